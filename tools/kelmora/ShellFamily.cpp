#include "ShellFamily.h"

#include "platform/foundation/String.h"
#include "platform/runtime/Hook.h"
#include "platform/uikit/AlertView.h"
#include "screens/ads/ADSManager.h"
#include "screens/ads/ScreensAdsClasses.h"
#include "screens/ipad/DeviceFamily_iPad.h"
#include "screens/ipad/ScreensIPadClasses.h"
#include "screens/iphone/DeviceFamily_iPhone.h"
#include "screens/iphone/ScreensIPhoneClasses.h"

#include <cstdio>
#include <memory>

namespace ShellFamily {

std::string alertLine(const std::string& title, const std::string& message)
{
    // One line per alert, whatever its texts hold.
    auto flat = [](const std::string& text) {
        return Foundation::replaceOccurrences(Foundation::replaceOccurrences(text, "\r", " "), "\n", " ");
    };
    return "kelmora: alert " + flat(title) + ": " + flat(message);
}

void install(AlertListener listener)
{
    Screens_iPad::registerClasses();
    Screens_iPhone::registerClasses();
    DeviceFamily::setMaker(DeviceFamily::Kind::Tablet, [] { return std::make_shared<DeviceFamily_iPad>(); });
    DeviceFamily::setMaker(DeviceFamily::Kind::Phone, [] { return std::make_shared<DeviceFamily_iPhone>(); });
    // The ad placement, before the launch fetches the first settings document.
    Screens_Ads::registerClasses();
    ADSManager::install();

    using ShowHook = Runtime::Hook<void(Foundation::Object&)>;
    auto hook = Runtime::hookNamed<void(Foundation::Object&)>(UIKit::AlertView::staticClassName(), "show");
    if (!hook)
        return;
    // Around the alert's own show (not the one an earlier install put in), so installs never stack.
    hook->replace([show = ShowHook::Function(hook->original()), listener](Foundation::Object& object) {
        auto& alert = static_cast<UIKit::AlertView&>(object);
        bool shownBefore = alert.isVisible();
        show(object);
        if (shownBefore || !alert.isVisible())
            return;
        std::printf("%s\n", alertLine(alert.title(), alert.message()).c_str());
        std::fflush(stdout);
        if (listener)
            listener(alert.message());
    });
}

} // namespace ShellFamily
