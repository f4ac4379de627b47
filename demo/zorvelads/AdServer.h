// The demo server's ad server for the vendor ad SDK (sdk/zorvelads), under the vendor's ad host
// (AdHost, which the host table maps to the demo and the demo's certificate covers), on both
// listeners:
//
//   POST /postAdLog.do   an SdkLogRequest in Avro binary with the same headers, under the ad-log
//        host (LogHost): its logs and events kept, answered with an SdkLogResponse "success"
//        and its "fm-checksum"; a wrong checksum or body is answered 400.
//   POST /v5/getAds.do   an AdRequest in Avro binary ("content-type" and "accept" "avro/binary",
//        "fm-checksum" the body's CRC-32 as "%d"): read with the demo's own reader and answered
//        with the units of the space asked for (every demo space for the refresh's empty name;
//        none, with an error text, for another space) as an AdResponse with its "fm-checksum".
//        A request whose checksum or body is wrong is answered 400.
//
//   GET  /zorvelads/pages/<name>   the creatives' pages and their own "mraid.js"
//   GET  /zorvelads/click/<name>[/<hop>]   a click-through: 302 to the next hop, the last to the
//        store's web host
//   GET  /zorvelads/track/<what>   a notification a served action sends, answered 200
//   GET  /zorvelads/video.mp4   the video space's movie
//   GET  /adSpaceStyles/images/bttn-close-bw(@2x).png   the MRAID default close button
// The spaces and what their units carry are in DemoSpaces.h.
//
// Every request is kept as an exchange with its fields decoded and logged as one line, such as
// "zorvelads: ads for Banner (key K123, session 1700000000000, bindings 1,2,3,4,5, 1 keyword,
// 0 caps, view 320x50 of 768x1024, network 2, test no): 1 unit, 200, 1532 bytes".
//
// Switches (both listeners): POST "/_demo/zorvelads/next/ads" (or ".../next/adlog") answers the
// next ad request (or upload) once with a status from 201 to 599, "checksum" (a wrong checksum),
// "empty" (200 with no body) or "truncated" (the body cut in half, signed with its own
// checksum), and an upload also with "failure" (the result "failure"); an empty body clears it.
#pragma once

#include "demo/ExchangeLog.h"
#include "demo/NextAnswers.h"
#include "demo/Peer.h"
#include "demo/zorvelads/AdProtocol.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

namespace Demo::ZorvelAds {

struct Exchange {
    std::string route; // "ads", "adlog", or "page", "click", "track", "image", "movie"
    std::string path;  // the address asked for (its path)
    std::map<std::string, std::string> headers;
    std::string body;
    std::optional<AdRequestFields> request; // an ad request read (nothing when it could not be)
    std::optional<LogUpload> upload;        // an upload read
    std::string problem;                    // why the request was refused
    int status = 0;
    size_t units = 0;
    std::string answer;

    std::string header(std::string_view name) const { return headerNamed(headers, name); }
};

class AdServer : public Peer, public ExchangeLog<Exchange> {
public:
    static constexpr const char* AdHost = "ads.zorvel.com";
    static constexpr const char* LogHost = "adlog.zorvel.com";
    static constexpr const char* AdPath = "/v5/getAds.do";
    static constexpr const char* LogPath = "/postAdLog.do";
    static constexpr size_t MaxKept = 1000;
    // The length of the video space's movie.
    static constexpr uint32_t MovieSeconds = 10;
    // The spaces the demo fills.
    static const std::vector<std::string>& spaces();

    AdServer() : ExchangeLog(MaxKept) {}
    const char* name() const override { return "zorvelads"; }
    void registerRoutes(httplib::Server& server, bool overTLS) override;
    std::vector<std::string> hostNames() const override { return {AdHost, LogHost}; }

    // How the next request of the route ("ads", "adlog") is answered: a status, or "checksum",
    // "empty", "truncated" (and "failure" for an upload).
    void setNext(const std::string& route, std::optional<std::string> answer)
    {
        m_next.set(route, std::move(answer));
    }
    // The demo's units for a space (every space for the empty name), served now, their
    // addresses under `origin`.
    static std::vector<Unit> unitsFor(const std::string& space,
                                      const std::string& origin = std::string("https://") + AdHost);

private:
    struct Answer {
        int status = 200;
        std::string body;
        std::string note;
    };
    // Checks the headers and the checksum, reads the body with `read` (which fills the exchange
    // and answers, or says why it cannot), applies the route's switch, answers and keeps it.
    // Answers a GET of the creatives' files and keeps it as an exchange of the route.
    void serveFile(const std::string& route, const httplib::Request& request, httplib::Response& response,
                   bool overTLS, int status, const std::string& body, const std::string& type,
                   const std::string& location);
    template <class Read>
    void serve(const std::string& route, const httplib::Request& request, httplib::Response& response,
               bool overTLS, Read read);

    NextAnswers<std::string> m_next;
};

} // namespace Demo::ZorvelAds
