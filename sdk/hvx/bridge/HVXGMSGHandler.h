// A receiver of the gmsg messages an SDK web view's delegate offers it: it claims the messages
// whose names it registered with its router (addSelectorForGMSGActionName) and runs their
// operations. The delegate offers each message to all its handlers in order and re-posts one
// nobody claimed on the SDK's notification center. This base registers nothing; the handlers
// of the ad pages (HVXOpenerGMSGHandler, HVXDefaultGMSGHandler, ...) derive from it.
#pragma once

#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"
#include "platform/network/URLRequest.h"
#include "sdk/hvx/bridge/detail/HVXActionRouter.h"

#include <memory>
#include <optional>

class HVXWebView;

class HVXGMSGHandler : public Foundation::Named<HVXGMSGHandler, "HVXGMSGHandler"> {
public:
    HVXGMSGHandler();

    // Whether the URL is a gmsg URL (scheme "gmsg" in any case).
    static bool isGMSG(const std::optional<Foundation::URL>& url);

    const std::shared_ptr<HVXActionRouter>& actionRouter() const { return m_actionRouter; }
    void addSelectorForGMSGActionName(std::string selector, HVXActionRouter::Operation operation,
                                      const std::string& name);

    // Whether the handler claims the message the request carries: some operation is registered
    // for its name (they have run then). A request that is no gmsg URL, or a message that does
    // not read, is never claimed.
    virtual bool handleRequest(const Foundation::URLRequestPtr& request, HVXWebView* webView);

protected:
    void didCreate() override;

private:
    std::shared_ptr<HVXActionRouter> m_actionRouter;
};
