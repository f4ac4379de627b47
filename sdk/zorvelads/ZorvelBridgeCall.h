// A call of an ad page to its ad view: the page loads "zorvel://zorvelcall?event=<name>&..."
// (the bridge script's executeCall, the onload hook, or a link of the creative), and the ad
// view's navigation policy reads it here instead of loading it. Only the scheme "zorvel" with the
// host "zorvelcall" is a call; a web address that merely contains "zorvelcall" is none. The query
// splits at "&" into key=value pairs (a later key wins): "+" reads as a blank and %XX escapes as
// UTF-8 (the bridge script writes encodeURIComponent's form), a value ends at a second "=", and a
// pair without "=" or whose escapes do not read as UTF-8 (escape()'s "%u041F", a lone "%E9") is
// skipped. Calls are read by the platform's bridge helper, so they count only from the web
// view's own main page, and a call past 256 KiB or 64 pairs is dropped whole.
//
//     auto received = ZorvelBridgeCall::receive(webView, request);  // in the navigation policy
//     if (received.verdict == ZorvelBridgeCall::Verdict::Call)
//         fire(received.call->event(), received.call->eventWithQuery(), received.call->params);
#pragma once

#include "platform/foundation/Dictionary.h"
#include "platform/foundation/URL.h"
#include "platform/network/URLRequest.h"

#include <optional>
#include <string>

namespace UIKit {
class WebView;
class WebViewBridge;
} // namespace UIKit

struct ZorvelBridgeCall {
    // The query as the URL carries it (nothing without a "?"), and its pairs read.
    std::optional<std::string> query;
    Foundation::Dictionary params;

    // The value of "event", when there is one.
    std::optional<std::string> event() const;
    // "<event>?<query>": the name the event controller reads the event's own pairs from.
    std::string eventWithQuery() const;

    enum class Verdict {
        NotACall, // any other address: the navigation policy decides
        Dropped,  // a call from another page than the web view's own, or past the bounds
        Call,
    };
    struct Received;

    static bool isBridgeCall(const std::optional<Foundation::URL>& url);
    // The call a URL carries; nothing for another URL or one past the bounds.
    static std::optional<ZorvelBridgeCall> read(const Foundation::URL& url);
    // The pairs of a query text; nothing past the bound on their number.
    static std::optional<Foundation::Dictionary> readQuery(std::string_view query);
    // In the web view delegate's policy: what the request is to the bridge. A call that is not
    // NotACall never loads.
    static Received receive(UIKit::WebView& webView, const Foundation::URLRequestPtr& request);

    static const UIKit::WebViewBridge& bridge();
};

struct ZorvelBridgeCall::Received {
    Verdict verdict = Verdict::NotACall;
    std::optional<ZorvelBridgeCall> call;
};
