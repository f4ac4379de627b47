// The SDK's one notification center: the platform's default center itself, so observers and
// posters that use either meet. The SDK's web views post their load notifications and the
// gmsg messages no handler claims there (named after the message, the web view as object,
// the parameters as user info); the core-script controller listens for its answers there.
// It also sends messages into a page: DUDO_ReceiveMessage('<name>', <JSON user info>).
//
//     HVXNotificationCenter::postNotificationFromURL(url, webView, 0); // on a later turn
#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/URL.h"

#include <optional>
#include <string>

namespace UIKit {
class WebView;
}

class HVXNotificationCenter {
public:
    HVXNotificationCenter() = delete;

    static Foundation::NotificationCenter& defaultCenter();

    // Reads the gmsg URL and, when it reads, posts the message now.
    static void postNotificationFromURL(const Foundation::URL& url, const Foundation::Value& object);
    // The same after `delay` seconds on the current run loop (0: on a later turn); the URL is
    // read when the post runs.
    static void postNotificationFromURL(const Foundation::URL& url, const Foundation::Value& object,
                                        double delay);
    // Evaluates DUDO_ReceiveMessage('<name>', <user info as JSON>) in the page (without user
    // info: DUDO_ReceiveMessage('<name>')) through the bridge's answer (UIKit::WebViewBridge):
    // the name goes in as a script literal, so a quote in it cannot end the string; the result
    // is not read.
    static void postJSNotification(const std::string& name,
                                   const std::optional<Foundation::Dictionary>& userInfo,
                                   UIKit::WebView& webView);
};
