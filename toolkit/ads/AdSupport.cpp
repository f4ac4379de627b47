#include "toolkit/ads/AdSupport.h"

#include "app/AppDelegate.h"
#include "app/SettingsManager.h"
#include "platform/foundation/Dictionary.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"
#include "sdk/zorvel/Zorvel.h"

namespace AdSupport {

std::shared_ptr<SettingsManager> settings()
{
    if (auto manager = AppDelegate::sharedDelegate()->settingsManager())
        return manager;
    return std::make_shared<SettingsManager>();
}

std::shared_ptr<UIKit::ViewController> windowRootViewController()
{
    auto window = AppDelegate::sharedDelegate()->window();
    if (!window)
        window = UIKit::Application::sharedApplication()->keyWindow();
    return window ? window->rootViewController() : nullptr;
}

void logLoadResult(const char* status)
{
    Zorvel::logEvent(
        "ads",
        Foundation::Dictionary{{"device", UIKit::Device::currentDevice()->model()}, {"ads_status", status}},
        true);
}

} // namespace AdSupport
