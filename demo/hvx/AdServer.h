// The demo server's ad server for the banner SDK: its core script, its ad endpoint, its
// trackers and its bad-ad report, on both listeners (the core script on the TLS one only, as
// the SDK fetches it over https alone).
//
//   GET  /mads/static/sdk/native/sdk-core-v40.js  the core script (pages/sdk-core-v40.js), with
//        "Last-Modified"; "If-Modified-Since" at or after that date answers 304 without a body
//   GET  /mads/gma?slotname=..&request_id=..&params=<JSON>   the ad URL the script builds: an
//        HTML creative per slot name with the "X-Dudo-" headers (trackers on this server,
//        refresh rate, debug text)
//   GET  /mads/track/...   trackers: 204; "/mads/track/store" redirects to an "itms-apps:" URL
//   POST /s/reportAd       the bad-ad report (JSON), kept
//   GET  /mraid/v1/...     the MRAID scripts and an MRAID creative (MraidPages)
//   GET  /mads/static/pictures/<name>.svg   a creative's SVG picture (CreativePictures)
//
// Every request is kept as an Exchange (what a test reads back) and logged as one line
// ("hvx: GET /mads/gma slot "banner" request 1: 200, 312 bytes over TLS"). The ad request's
// query is read by AdRequestReader (fuzzed as hvx-ad-request).
//
// What it answers next is chosen with POST "/_demo/hvx/script" (body "500": the script route
// answers that status; "bump": a newer "Last-Modified"; "garbage": a newer "Last-Modified" and a
// body that is no script; empty: normal again) and POST
// "/_demo/hvx/ad/<slot name>" (body an answer written as "STATUS\nName: value\n...\n\nBODY";
// empty: the generated creative again), or the same through the methods below.
#pragma once

#include "demo/ExchangeLog.h"
#include "demo/Peer.h"
#include "demo/hvx/AdRequestReader.h"

#include <cstdint>
#include <functional>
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
} // namespace httplib

namespace Demo::Ads {

struct Exchange {
    std::string method;
    std::string path;
    std::string query; // as received, without "?"
    bool overTLS = false;
    std::map<std::string, std::string> headers; // as received (names as the client wrote them)
    std::string body;
    int status = 0;
    // The ad endpoint's request, read from the query; none for other paths and for a query
    // the reader refused.
    std::optional<AdRequest> adRequest;

    std::string header(std::string_view name) const;
    bool hasHeader(std::string_view name) const;
};

struct AdAnswer {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // "STATUS\nName: value\n...\n\nBODY" (lines may end in "\r\n"); none when the status line
    // is no status from 100 to 599 or a header line has no ":".
    static std::optional<AdAnswer> parse(std::string_view text);
};

// An exchange is asked for by its path, or by a prefix of it that ends in "/".
struct PathMatches {
    bool operator()(const Exchange& exchange, std::string_view path) const;
};

// Its exchanges are asked for by path: exchangesFor(AdPath), count, waitFor (ExchangeLog); it
// keeps them all, and record() keeps one and logs its line (also for the routes of MraidPages,
// SearchPages and MediationAnswers).
class AdServer : public Peer, public ExchangeLog<Exchange, PathMatches> {
public:
    static constexpr const char* ScriptPath = "/mads/static/sdk/native/sdk-core-v40.js";
    static constexpr const char* AdPath = "/mads/gma";
    static constexpr const char* TrackPrefix = "/mads/track/";
    static constexpr const char* ReportPath = "/s/reportAd";
    // The advertiser's landing page the demo creatives link to, and the page it links on to
    // (LandingPages.cpp).
    static constexpr const char* LandingPath = "/landing/kelmora";
    static constexpr const char* LandingNextPath = "/landing/kelmora/seasons";
    // Where "/mads/track/store" sends the client.
    static constexpr const char* StoreURL = "itms-apps://apps.example/app/id100000001";
    // The script's first "Last-Modified": 1 September 2013, 10:00 UTC.
    static constexpr int64_t FirstScriptDate = 1378029600;

    // The core script's text.
    static std::string_view coreScript();

    const char* name() const override { return "hvx"; }
    void registerRoutes(httplib::Server& server, bool overTLS) override;
    void registerLandingPages(httplib::Server& server, bool overTLS);

    // The script route answers `status` (200: the script again, with 304 as usual).
    void setScriptStatus(int status);
    // The script changes: its "Last-Modified" moves one hour on. Answers the new date.
    int64_t bumpScript();
    // The script route serves `body` in place of the core script (none: the core script again);
    // either way the script changes (bumpScript).
    void setScriptBody(std::optional<std::string> body);
    // What "garbage" serves: text that is no script.
    static constexpr const char* GarbageScript = "<html>502 Bad Gateway</html> }{ not a script";
    int64_t scriptDate() const;
    // How the ad endpoint answers a slot; none: the generated creative.
    void setAdAnswer(const std::string& slotName, std::optional<AdAnswer> answer);
    // The generated creative for a slot, its tracker URLs on `origin` ("https://host:port").
    static AdAnswer generatedAd(const std::string& slotName, const std::string& origin);

    // What a request to this server was, for record().
    static Exchange exchangeFor(const httplib::Request& request, bool overTLS);

private:
    mutable std::mutex m_mutex;
    int m_scriptStatus = 200;
    int64_t m_scriptDate = FirstScriptDate;
    std::optional<std::string> m_scriptBody;
    std::map<std::string, AdAnswer> m_adAnswers;
};

} // namespace Demo::Ads
