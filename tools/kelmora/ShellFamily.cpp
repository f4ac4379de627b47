#include "ShellFamily.h"

#include "screens/ipad/DeviceFamily_iPad.h"
#include "screens/ipad/ScreensIPadClasses.h"
#include "screens/iphone/DeviceFamily_iPhone.h"
#include "screens/iphone/ScreensIPhoneClasses.h"

#include <cstdio>
#include <memory>

namespace ShellFamily {

namespace {

// A family whose message boxes the shell also reports.
template <class Family> class Reporting : public Family {
public:
    explicit Reporting(AlertListener listener) : m_listener(std::move(listener)) {}

    void showAlertWithMessage(const std::string& message, const std::string& cancelButtonTitle) override
    {
        std::printf("kelmora: alert %s: %s\n", DeviceFamily::alertTitle().c_str(), message.c_str());
        std::fflush(stdout);
        if (m_listener)
            m_listener(message);
        Family::showAlertWithMessage(message, cancelButtonTitle);
    }

private:
    AlertListener m_listener;
};

} // namespace

void install(AlertListener listener)
{
    Screens_iPad::registerClasses();
    Screens_iPhone::registerClasses();
    DeviceFamily::setMaker(DeviceFamily::Kind::Tablet,
                           [listener] { return std::make_shared<Reporting<DeviceFamily_iPad>>(listener); });
    DeviceFamily::setMaker(DeviceFamily::Kind::Phone,
                           [listener] { return std::make_shared<Reporting<DeviceFamily_iPhone>>(listener); });
}

} // namespace ShellFamily
