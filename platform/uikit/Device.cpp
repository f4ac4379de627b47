#include "platform/uikit/Device.h"

#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/Application.h"

#include <cstdlib>

namespace UIKit {

std::shared_ptr<Device> Device::currentDevice()
{
    // Threads still working while the process ends ask for it too: it is never destroyed.
    static Foundation::NoDestructor<std::shared_ptr<Device>> s_device(std::make_shared<Device>());
    return *s_device;
}

UserInterfaceIdiom Device::userInterfaceIdiom() const
{
    return System::DeviceProfile::current().isPad() ? UserInterfaceIdiom::Pad : UserInterfaceIdiom::Phone;
}

std::string Device::model() const
{
    return System::DeviceProfile::current().model;
}

std::string Device::localizedModel() const
{
    return System::DeviceProfile::current().localizedModel;
}

std::string Device::name() const
{
    return System::DeviceProfile::current().name;
}

std::string Device::systemName() const
{
    return System::DeviceProfile::current().systemName;
}

std::string Device::systemVersion() const
{
    return System::DeviceProfile::current().systemVersion;
}

bool Device::isMultitaskingSupported() const
{
    return System::DeviceProfile::current().multitaskingSupported;
}

std::optional<std::string> Device::identifierForVendor() const
{
    std::string identifier = System::DeviceProfile::current().identifierForVendor;
    if (identifier.empty())
        return std::nullopt;
    return identifier;
}

int Device::systemMajorVersion() const
{
    return std::atoi(systemVersion().c_str());
}

DeviceOrientation Device::orientation() const
{
    return m_orientation >= 0 ? m_orientation : System::DeviceProfile::current().orientation;
}

void Device::setOrientation(DeviceOrientation orientation)
{
    Foundation::checkMainThread();
    if (orientation == this->orientation())
        return;
    m_orientation = orientation;
    // The device and interface numbers agree for the four upright orientations.
    if (isValidInterfaceOrientation(orientation))
        Application::sharedApplication()->rotateWindows(orientation);
    Foundation::NotificationCenter::defaultCenter().post(DeviceOrientationDidChangeNotification,
                                                         Foundation::Value(self<Device>()));
}

} // namespace UIKit
