#include "sdk/hvx/bridge/detail/HVXDefaultGMSGHandler.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/String.h"
#include "platform/runtime/Messages.h"
#include "platform/services/SystemSound.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/ViewController.h"
#include "sdk/hvx/bridge/HVXNotification.h"
#include "sdk/hvx/bridge/HVXNotificationCenter.h"
#include "sdk/hvx/bridge/HVXWebView.h"
#include "sdk/hvx/requests/HVXRequestSignals.h"
#include "sdk/hvx/statistics/HVXClickTrackerCollection.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

HVXDefaultGMSGHandler::HVXDefaultGMSGHandler()
{
    addSelectorForGMSGActionName(
        "didReceiveTrackHTTPNotification:", [this](const auto& a) { didReceiveTrackHTTPNotification(a); },
        "httpTrack");
    addSelectorForGMSGActionName(
        "didReceiveLogNotification:", [this](const auto& a) { didReceiveLogNotification(a); }, "log");
    addSelectorForGMSGActionName(
        "didReceiveTouchNotification:", [this](const auto& a) { didReceiveTouchNotification(a); }, "touch");
    addSelectorForGMSGActionName(
        "didReceiveVibrateNotification:", [this](const auto& a) { didReceiveVibrateNotification(a); },
        "vibrate");
    addSelectorForGMSGActionName(
        "didReceiveCanOpenURLsNotification:", [this](const auto& a) { didReceiveCanOpenURLsNotification(a); },
        "canOpenURLs");
    addSelectorForGMSGActionName(
        "didReceiveCloseNotification:", [this](const auto& a) { didReceiveCloseNotification(a); }, "close");
}

int64_t HVXDefaultGMSGHandler::integerForKey(const std::string& key, const Foundation::Dictionary& dictionary,
                                             int64_t defaultValue)
{
    const Foundation::Value* value = dictionary.find(key);
    if (!value)
        return defaultValue;
    if (value->isInteger())
        return value->integerValue();
    if (!value->isString())
        return defaultValue;
    std::string text = value->stringValue();
    const char* start = text.c_str();
    while (std::isspace(static_cast<unsigned char>(*start)))
        ++start;
    char* end = nullptr;
    errno = 0;
    long long number = std::strtoll(start, &end, 10);
    if (end == start || errno == ERANGE)
        return defaultValue;
    return number;
}

void HVXDefaultGMSGHandler::didReceiveTrackHTTPNotification(const HVXGMSGArguments& arguments)
{
    const Foundation::Value& u = arguments.parameters()["u"];
    if (u.isString())
        HVXClickTrackerCollection::sharedInstance()->trackURL(Foundation::URL::fromString(u.stringValue()));
}

void HVXDefaultGMSGHandler::didReceiveLogNotification(const HVXGMSGArguments& arguments)
{
    const Foundation::Value& text = arguments.parameters()["string"];
    if (!text.isString())
        return;
    // The page's own words: limited with its other lines.
    if (arguments.webView)
        arguments.webView->logPageLine(text.stringValue());
    else
        Foundation::log("%@", text.stringValue());
}

void HVXDefaultGMSGHandler::didReceiveTouchNotification(const HVXGMSGArguments& arguments)
{
    // The signal only notes that a touch was seen; the coordinates are read as the page sent
    // them and go no further.
    const Foundation::Dictionary& params = arguments.parameters();
    (void)integerForKey("tx", params, -1);
    (void)integerForKey("ty", params, -1);
    (void)integerForKey("td", params, -1);
    HVXSignalTouchSeen();
}

void HVXDefaultGMSGHandler::didReceiveVibrateNotification(const HVXGMSGArguments& arguments)
{
    // A person feels it: only for a touch of the ad, once a touch.
    if (arguments.webView && !arguments.webView->consumeTransientActivation("the device's vibration"))
        return;
    AudioToolbox::AudioServicesPlaySystemSound(AudioToolbox::SystemSoundID_Vibrate);
}

void HVXDefaultGMSGHandler::didReceiveCanOpenURLsNotification(const HVXGMSGArguments& arguments)
{
    if (!arguments.webView)
        return;
    std::string urls = arguments.parameters()["urls"].stringValue();
    auto application = UIKit::Application::sharedApplication();
    Foundation::Dictionary openable;
    for (const std::string& text : Foundation::componentsSeparatedByString(urls, ",")) {
        std::optional<Foundation::URL> url = Foundation::URL::fromString(text);
        bool canOpen = url && application && application->canOpenURL(*url);
        openable.set(text, Foundation::Value(canOpen));
    }
    HVXNotificationCenter::postJSNotification("openableURLs", openable, *arguments.webView);
}

void HVXDefaultGMSGHandler::didReceiveCloseNotification(const HVXGMSGArguments& arguments)
{
    // Only a full-screen ad's controller answers relinquishScreen.
    if (auto controller = arguments.webView ? arguments.webView->viewController() : nullptr)
        Runtime::perform(*controller, "relinquishScreen");
}
