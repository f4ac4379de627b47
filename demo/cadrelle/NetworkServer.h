// The demo server's rich-media network for the rich-media SDK (sdk/cadrelle), on the TLS
// listener only (the kit's endpoints are https), under the network's host names (AdHost for ad
// requests, RegistrationHost for the handshake, TrackingHost for tracking, StaticsHost for the
// images), which the host table maps to the demo and the demo's certificate covers:
//
//   GET  /simpleM2M/clientRequestWVBannerOnly?..., clientRequestWVTextOnly?...,
//        clientRequestWVFullScreenTouch?...   the ad: a creative (NetworkAnswers) answering
//        GetCdError(), GetCdAdWidth(), GetCdAdHeight() and GetCdCid()
//   POST /simpleM2M/actions/createClient   the handshake: <handShake status="OK"> with the
//        client ids and the adapters' values
//   GET  /simpleM2M/clickThrough?...   the click-through creative's link: 302 to the store
//   GET  /simpleM2M/actions/client/<impression|click>/<aid>/<report>/<engine>/<po>/<cid>   the
//        fallback network's tracking: kept as "tracking" (kind the event word, the segments
//        decoded as pairs), answered 200 with nothing
//   GET  /m2m-statics/<name>.png   the kit's images (cd_x.png, cd_x@2x.png) and the creatives'
//   any other /simpleM2M/ request   404, kept and logged as "other"
//
// Every request is kept as an exchange with its query or body decoded into name=value pairs
// in order (so a second "aid=" shows), and logged as one line, such as "cadrelle: ad banner of
// app 42 (v 2.1.0-iOS-2.0.3.7, po 642, screen 320x480, nt WIFI, cid c100001): creative click
// (OK) 320x50, 200, 2965 bytes over TLS".
//
// Switches (both listeners): POST "/_demo/cadrelle/creative" (a creative's name) chooses the
// creative of later ads; "/_demo/cadrelle/next/ad" (a creative's name, or a status from 201 to
// 599; empty: nothing pending) answers the next ad request so, once; "/_demo/cadrelle/next/
// handshake" (a status from 201 to 599, "broken" for XML cut off halfway, or another word for
// the reply's "status" attribute; empty: nothing pending) answers the next handshake so, once;
// "/_demo/cadrelle/ids" ("cid" or "cid\ncuid"; empty: the server's own) the client ids handed
// out by handshakes and creatives from then on; "/_demo/cadrelle/adapters" ("iAd=false&x=true";
// empty: none) the adapter elements of later handshake replies; "/_demo/cadrelle/iad" ("on" or
// "off") lets the platform's iAd network in this process deliver test ads or none.
#pragma once

#include "demo/ExchangeLog.h"
#include "demo/NextAnswers.h"
#include "demo/Peer.h"
#include "demo/PeerAnswer.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace Demo::Cadrelle {

using Pairs = std::vector<std::pair<std::string, std::string>>;

struct Exchange {
    // "ad", "handshake", "click", "tracking", "static" or "other".
    std::string route;
    std::string method;
    std::string path;
    std::map<std::string, std::string> headers; // as received
    std::string query;                          // as received, after "?"
    std::string body;
    Pairs pairs;          // the query's pairs (a handshake: its body's), decoded, in order
    std::string kind;     // an ad's "banner", "text" or "fullscreen"; a static's file name;
                          // a tracking report's "impression" or "click"
    std::string creative; // the creative an ad was answered with
    int status = 0;
    std::string answer; // the body sent back

    // The first value of a name (empty when absent), and every value of it.
    std::string value(std::string_view name) const;
    std::vector<std::string> values(std::string_view name) const;
    std::string header(std::string_view name) const;
};

// Its exchanges are asked for by route: exchangesFor("ad"), count, waitFor (ExchangeLog).
class NetworkServer : public Peer, public ExchangeLog<Exchange> {
public:
    static constexpr const char* AdHost = "ads.cadrelle.com";
    static constexpr const char* RegistrationHost = "cpd.cadrelle.com";
    static constexpr const char* TrackingHost = "track.cadrelle.com";
    static constexpr const char* StaticsHost = "statics.cadrelle.com";
    // Where the click-through leads: the promoted application's page on the store's web host
    // (StoreKit::Store.webHost), where clients stop following redirects.
    static constexpr const char* StoreURL = "https://apps.store.test/app/id100000002";
    static constexpr size_t MaxKept = 1000;

    NetworkServer() : ExchangeLog(MaxKept) {}
    const char* name() const override { return "cadrelle"; }
    void registerRoutes(httplib::Server& server, bool overTLS) override;
    std::vector<std::string> hostNames() const override
    {
        return {AdHost, RegistrationHost, TrackingHost, StaticsHost};
    }

    // What the next request of a route ("ad" or "handshake") gets, once: an HTTP status, a
    // creative (ads), a "status" attribute or a reply cut off halfway (handshakes).
    struct Pending {
        int status = 200;
        std::string creative{};
        std::string handshakeStatus{};
        bool broken = false;
    };
    void setNext(const std::string& route, std::optional<Pending> pending);
    // false for a name that is no creative.
    bool setCreative(std::string_view name);
    // Empty texts: the server's own ids.
    void setIds(std::string cid, std::string cuid);
    void setAdapters(Pairs adapters);
    // Where a rich-media creative's MRAID resize puts its close region: one of the seven
    // positions ("top-left", ..., "bottom-right"); false for another word.
    bool setClosePosition(std::string_view position);

private:
    using Answer = PeerAnswer;
    void keep(Exchange exchange, const std::string& summary, const Answer& answer,
              httplib::Response& response);
    std::optional<Pending> takeNext(const std::string& route);
    Answer adAnswer(Exchange& exchange, const std::string& origin);
    Answer handshakeAnswer(const Exchange& exchange);

    mutable std::mutex m_mutex;
    NextAnswers<Pending> m_next;
    std::string m_creative = "click";
    std::string m_cid, m_cuid;
    Pairs m_adapters = {{"iAd", "true"}};
    std::string m_closePosition = "top-right";
    unsigned m_clients = 0;
    unsigned m_ads = 0;
};

} // namespace Demo::Cadrelle
