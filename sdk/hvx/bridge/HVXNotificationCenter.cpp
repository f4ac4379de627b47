#include "sdk/hvx/bridge/HVXNotificationCenter.h"

#include "platform/foundation/RunLoop.h"
#include "platform/webview/WebViewBridge.h"
#include "sdk/hvx/bridge/HVXNotification.h"
#include "sdk/hvx/support/HVXMacros.h"

Foundation::NotificationCenter& HVXNotificationCenter::defaultCenter()
{
    return Foundation::NotificationCenter::defaultCenter();
}

void HVXNotificationCenter::postNotificationFromURL(const Foundation::URL& url,
                                                    const Foundation::Value& object)
{
    std::shared_ptr<HVXNotification> message = HVXNotification::notificationFromURL(url);
    if (!message)
        return;
    defaultCenter().post(message->name(), object, message->parameters());
}

void HVXNotificationCenter::postNotificationFromURL(const Foundation::URL& url,
                                                    const Foundation::Value& object, double delay)
{
    Foundation::RunLoop::current().performAfterDelay(nullptr, delay,
                                                     [url, object] { postNotificationFromURL(url, object); });
}

void HVXNotificationCenter::postJSNotification(const std::string& name,
                                               const std::optional<Foundation::Dictionary>& userInfo,
                                               UIKit::WebView& webView)
{
    using Bridge = UIKit::WebViewBridge;
    if (!userInfo)
        Bridge::answer(webView, "DUDO_ReceiveMessage", {name});
    else
        Bridge::answer(webView, "DUDO_ReceiveMessage",
                       {name, Bridge::Argument::json(
                                  HVXMacros::jsonifyDictionary(Foundation::Value(*userInfo)).value_or(""))});
}
