// A receiver of the gmsg messages an SDK web view's delegate offers it: it claims the messages
// whose names it knows. The delegate offers each message to all its handlers in order and
// re-posts one nobody claimed on the SDK's notification center. This base claims nothing; the
// handlers of the ad pages (open, click, log, ...) derive from it.
#pragma once

#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"
#include "platform/network/URLRequest.h"

#include <optional>

class HVXWebView;

class HVXGMSGHandler : public Foundation::Named<HVXGMSGHandler, "HVXGMSGHandler"> {
public:
    // Whether the URL is a gmsg URL (scheme "gmsg" in any case).
    static bool isGMSG(const std::optional<Foundation::URL>& url);

    // Whether the handler claims the message the request carries (a request that is no gmsg
    // URL is never claimed).
    virtual bool handleRequest(const Foundation::URLRequestPtr& request, HVXWebView* webView)
    {
        return false;
    }
};
