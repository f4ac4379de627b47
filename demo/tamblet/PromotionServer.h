// The demo server's promotion server for the store-promotion SDK (sdk/tamblet), on the TLS
// listener only (the SDK's server base is https), under the vendor's host name DefaultHost,
// which the host table maps to the demo and the demo's certificate covers:
//
//   POST /api/v4/mobile_apps/<app>/sessions.json   the session: its reply links every fetch, the
//        install and the analytics post back to this server (AdReplies::session)
//   POST /api/v4/mobile_apps/<app>[/placements/<p>]/<unit>/fetch.json, and fetch_only.json (the
//        SDK's fallback URLs): the ad of the unit word (banners, fullscreens, anchors, pop_ups,
//        local_notifications), native or web as the "ads" switch says (AdReplies::ad)
//   POST /api/v4/mobile_apps/<app>/impressions/<ad>.json, .../clicks/<ad>.json (302 to the
//        store; its body, empty as the SDK sends it, is read only when there is one),
//        .../installs.json, .../analytics.json
//   GET  /api/v4/assets/<name>-<w>x<h>.png, /api/v4/pages/<unit>.html   pictures and ad pages
//
// Every POST body is read as the SDK's JSON document (DocumentReader) and kept with its
// exchange; a body that is no JSON object is answered 400. Every exchange is logged as one line,
// such as "tamblet: fetch banners of app 0123456789abcdef01234567: sdk ios 7.4.0, screen
// 768x1024@1.0, identities identifier_for_vendor: native ad banners-1, 200, 931 bytes over TLS".
//
// Switches (both listeners): POST "/_demo/tamblet/next/<route>" (route session, fetch,
// impression, click, install, analytics, asset or page; body a status from 200 to 599, or
// "broken" for a 200 whose body is cut off halfway; empty: nothing pending) sets how the next
// request of that route is answered, once (a click's 302 or 303 still leads to the store); POST
// "/_demo/tamblet/ads" ("native", "web" or "markup") how banner and full-screen ads come from then on; POST
// "/_demo/tamblet/user-agent" (a text; empty: none) the "customUserAgent" of later session replies.
#pragma once

#include "demo/ExchangeLog.h"
#include "demo/NextAnswers.h"
#include "demo/Peer.h"
#include "demo/PeerAnswer.h"
#include "demo/tamblet/AdReplies.h"
#include "platform/foundation/Dictionary.h"

#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace Demo::Promotion {

struct Exchange {
    // "session", "fetch", "impression", "click", "install", "analytics", "asset" or "page".
    std::string route;
    std::string method;
    std::string path;
    std::map<std::string, std::string> headers; // as received
    std::string body;
    std::string appId;     // the "mobile_apps" path segment
    std::string unit;      // a fetch's unit word, an asset's or a page's name
    std::string placement; // a fetch's placement, if any
    bool fallback = false; // a fetch of "fetch_only.json"
    std::string adId;      // an impression's or a click's ad, or the ad a fetch answered
    // The request document as read; none (with the reason) for a body that is no JSON object.
    std::optional<Foundation::Dictionary> document;
    std::string documentError;
    int status = 0;
    std::string answer; // the body sent back

    std::string header(std::string_view name) const;
};

// Its exchanges are asked for by route: exchangesFor("fetch"), count, waitFor (ExchangeLog).
class PromotionServer : public Peer, public ExchangeLog<Exchange> {
public:
    static constexpr const char* DefaultHost = "api.tambletads.com";
    // Where a click leads: the promoted application's page on the store's web host, where the
    // SDK stops following redirects.
    static constexpr const char* StoreURL = "https://apps.store.test/app/id100000002";
    static constexpr size_t MaxKept = 1000;

    PromotionServer() : ExchangeLog(MaxKept) {}
    const char* name() const override { return "tamblet"; }
    void registerRoutes(httplib::Server& server, bool overTLS) override;
    std::vector<std::string> hostNames() const override { return {DefaultHost}; }

    // How the next request of a route is answered, once: a status, or a 200 cut off halfway
    // ("broken"); none: as usual.
    struct Pending {
        int status = 200;
        bool broken = false;
    };
    void setNext(const std::string& route, std::optional<Pending> pending);
    // Holds the next answer of a route until `release` is ready (or 30 s pass), so a test can
    // act while the SDK waits for it.
    void holdNext(const std::string& route, std::shared_future<void> release);
    void setAdKind(AdKind kind);
    void setCustomUserAgent(std::optional<std::string> userAgent);
    // The page web ads link to from then on, for every unit (none: the demo's own ad page).
    void setPage(std::optional<std::string> html);

private:
    using Answer = PeerAnswer;
    // Reads the body, answers with `normal` unless a pending answer or an unreadable document
    // says otherwise, keeps the exchange and logs its line.
    void serve(Exchange exchange, const httplib::Request& request, httplib::Response& response,
               const std::function<Answer(const Exchange&)>& normal, bool readsDocument);
    std::optional<Pending> takeNext(const std::string& route);

    mutable std::mutex m_mutex;
    NextAnswers<Pending> m_next;
    NextAnswers<std::shared_future<void>> m_held;
    AdKind m_adKind = AdKind::Native;
    std::optional<std::string> m_customUserAgent;
    std::optional<std::string> m_page;
    unsigned m_adsServed = 0;
};

} // namespace Demo::Promotion
