// The leave a page's request of another origin asks first, as browsers ask it: a request whose
// method is not GET, HEAD or POST, or that carries a header field no form could send (CrossOrigin),
// goes to another origin only once an OPTIONS request to the same address (the pre-check, or
// "preflight") was answered with that origin's leave. The pre-check names the method
// ("Access-Control-Request-Method") and the fields' names ("Access-Control-Request-Headers", in lower
// case, sorted), carries the page's "Origin", no cookies and no body; its answer gives leave when it
// is a success (2xx, not redirected), lets the page's origin read it ("Access-Control-Allow-Origin",
// with "-Credentials: true" for a request with cookies), and allows the method and every such field
// ("Access-Control-Allow-Methods", "-Headers"; "*" allows any but for a request with cookies, and
// never Authorization). A leave is remembered for the page's origin, the address and whether cookies
// go, as long as the answer's "Access-Control-Max-Age" says, 5 s when it says nothing and 10 minutes
// at most, so that a page sending the same request again asks once. A request of the page's own
// origin, or one any form could send, is never pre-checked.
//
// The pre-check is one of the page's requests: it goes through the page's client as they do
// (PageClient::pageSendsRequest), so it counts in their bounds (so many under way, so many within
// the window, its bytes in the page's) and a storm of them stops where a storm of requests does.
//
//     exchange.handle = CorsPreflight::send(client, page, request, say, done);
//
// Main thread only.
#pragma once

#include "platform/network/URLRequest.h"
#include "platform/webkit/Loader.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace WebKit {

class Page;
class PageClient;

class CorsPreflight {
public:
    // How long a leave is remembered when the answer says nothing, and at most whatever it says:
    // the phone's web view's figures (the Fetch standard's default of 5 s; its engine caps what a
    // server asks for at 10 minutes, where Chromium allows 2 hours), so a leave a server withdraws
    // is asked again within minutes, as the creatives were written against.
    static constexpr std::chrono::seconds DefaultMaxAge{5};
    static constexpr std::chrono::seconds MaxAgeCap{600};
    // Leaves remembered at once, for all pages together; past it the one that ends first goes.
    static constexpr size_t RememberedLeaves = 256;

    // What the page's console is told of a refused pre-check (the caller says it once a page).
    using Say = std::function<void(const std::string& text)>;
    using Done = std::function<void(LoadedResource)>;

    // Sends `request`, made whole by the page (its "Origin", whether cookies go), through the page's
    // client, after the pre-check it needs: `done` has the request's answer, or an error when the
    // pre-check failed or was refused (then `say` is told why, and the request is never sent).
    // Letting go of the handle cancels whichever is under way, and nothing is answered.
    static std::shared_ptr<void> send(PageClient& client, Page& page,
                                      const Foundation::URLRequestPtr& request, Say say, Done done);
    // The same for a synchronous request, both within `wait` together.
    static LoadedResource sendNow(PageClient& client, Page& page, const Foundation::URLRequestPtr& request,
                                  std::chrono::nanoseconds wait, const Say& say);

    // Whether `request` from the page at `documentURL` needs a pre-check (a remembered leave aside).
    static bool isNeeded(const Foundation::URLRequest& request, const std::string& documentURL);
    // The pre-check of `request` from a page of `origin` (serialized).
    static Foundation::URLRequestPtr preflightRequest(const Foundation::URLRequest& request,
                                                      const std::string& origin);
    // Why the answer to the pre-check of `request` from a page of `origin` gives no leave; nothing
    // when it gives it.
    static std::optional<std::string>
    refusal(const LoadedResource& answer, const Foundation::URLRequest& request, const std::string& origin);
    // Whether a leave remembered (and not yet ended) covers `request` from a page of `origin`.
    static bool isRemembered(const Foundation::URLRequest& request, const std::string& origin);
    // Remembers the leave `answer` gave (which refusal() found to give it).
    static void remember(const LoadedResource& answer, const Foundation::URLRequest& request,
                         const std::string& origin);
};

} // namespace WebKit
