// The built-in local server: everything the application talks to, served on 127.0.0.1 from
// generated sample data. One plain HTTP listener is the maker's fixed server and the catalogue
// server at once (settings "data/init.json", alerts "data/alerts.json", the catalogue archives
// "data/data_ru.zip" and "data/data_stat.zip" with "Last-Modified", show and episode details,
// the problem-report page, the pictures), and the video site's files and embed pages; a second,
// TLS listener with a certificate from the demo's own CA serves the embed pages and the files as
// the site's https address. The pages name the files on the plain listener ("http://"), or on the
// TLS one ("https://") when the options ask for it. Every request is logged as one line: method,
// path, status, bytes, and the scheme and port it came in on ("(https on port 8080)"). With
// tlsOnPlainPort the plain port answers TLS too, so a client told one address reaches both
// listeners there (what the standalone program serves). GET "/_demo/ca.pem" on the plain
// listener answers the CA file, so a client that was given this server's plain address can
// trust the TLS listener at that address.
//
//     Demo::DemoServer server;
//     auto addresses = server.start({.shows = 40, .seed = 7});
//     // point the application at addresses->baseURL, its video site at server.videoSiteHost(),
//     // and trust addresses->caFile (KELMORA_EXTRA_CA_FILES)
//
// The catalogue is made from the seed and the show count when the server starts; the alternative
// data set ("data_stat.zip") is a smaller catalogue of its own with identifiers after the main
// one's. An archive's "Last-Modified" follows the catalogue alone, never the ports, so a server
// started again on the same seed and show count announces the archive a client already has.
// POST "/_demo/bump" (or bumpCatalogue()) stands for a change of the data: both archives get a
// newer "Last-Modified" and one more news entry. POST "/_demo/report_problem" with a page makes
// the problem-report address answer that page from then on (an empty body: the generated page
// again), so a test can show the application any page there. POST "/_demo/ad_networks" with
// "ipad=NAME&iphone=NAME&fullscreen=NAME" (any of the three) makes the settings document name
// those ad networks from the next fetch on (an empty body: the options' networks again); it
// answers the three as the document now names them. The generated archives, the CA
// and the certificates are written into the data folder. Both listeners carry the peers, one per
// SDK (Peer.h), made from one list: the analytics collector at POST "/aas.do" (demo/zorvel),
// which reads, keeps and logs every report, the performance collector (demo/drovane), the banner
// SDK's ad server (demo/hvx: its core script on the TLS listener, ads, trackers, the bad-ad
// report), the beta-testing service (demo/bekloft) and the store-promotion SDK's server
// (demo/tamblet: sessions, ads of every unit, impressions, clicks, installs and analytics on
// the TLS listener) and the rich-media SDK's network (demo/cadrelle: ad requests answered with
// creatives, the client handshake, the click-through and the kit's images on the TLS listener).
// A test reaches a peer by its type:
//
//     server.peer<Demo::Analytics::Collector>().waitForEnvelopes(1, std::chrono::seconds(5));
#pragma once

#include "demo/Catalogue.h"
#include "demo/Documents.h"
#include "demo/Peer.h"
#include "platform/foundation/Exception.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Demo {

class DemoServer {
public:
    struct Options {
        uint16_t port = 0;    // plain HTTP; 0 takes a free port
        uint16_t tlsPort = 0; // the video site's TLS listener; 0 takes a free port
        // The plain port answers TLS as well (SharedPort): a connection that opens with a TLS
        // handshake reaches the TLS listener's routes, any other the plain ones, so one address
        // serves every http:// and https:// peer. The plain listener then sits on a free port
        // of its own behind it, and the addresses' TLS base is the shared port too.
        bool tlsOnPlainPort = false;
        int shows = 500;
        uint64_t seed = 1;
        std::string dataDir{}; // empty: a new folder in the system's temporary folder, removed at the stop
        bool removeDataDirAtStop = false; // the folder dataDir names goes at the stop too
        bool useStatDataSet = false;      // the settings document's "stat_2"
        bool httpsFileAddresses = false;  // embed pages name the files on the TLS listener
        // When set, the files of one voice-over have this size (Catalogue::largeFileVoiceOver).
        uint64_t largeFileSize = 0;
        // Host names the server answers for while it runs: the host table (HostTable.h) sends
        // each name's port 80 to the plain listener and its port 443 to the TLS one, whose
        // certificate names them too. A name that is no host name fails the start.
        // The peers' own names (Peer::hostNames()) are added to these.
        std::vector<std::string> hostNames = {};
        // The ad networks the settings document names (POST "/_demo/ad_networks" changes them).
        AdNetworks adNetworks = {};
    };
    struct Addresses {
        std::string baseURL;    // "http://127.0.0.1:PORT", no trailing "/"
        std::string tlsBaseURL; // "https://127.0.0.1:TLSPORT"
        std::string caFile;     // the CA that signed the TLS listener's certificate
    };

    DemoServer();
    // Stops the server.
    ~DemoServer();
    DemoServer(const DemoServer&) = delete;
    DemoServer& operator=(const DemoServer&) = delete;

    // Generates the data and starts both listeners. Nothing when already running or when a
    // folder, a certificate or a port could not be had; `error` then says why.
    std::optional<Addresses> start(const Options& options, std::string* error = nullptr);
    // Ends both listeners and their connections; the data folder stays.
    void stop();
    bool isRunning() const;

    const Addresses& addresses() const;
    // The ports the plain and the TLS listener took (with tlsOnPlainPort: the shared port, and
    // the TLS listener's own port, which the shared one reaches too).
    uint16_t port() const;
    uint16_t tlsPort() const;
    // "127.0.0.1:TLSPORT": the video site's host as the application's configuration names it.
    std::string videoSiteHost() const;
    const std::string& dataDir() const;
    // The main data set ("data_ru.zip") and the alternative one ("data_stat.zip"); valid while
    // the server runs.
    const Catalogue& catalogue() const;
    const Catalogue& statCatalogue() const;

    // Marks the data as changed: answers the new revision (0 at start).
    int bumpCatalogue();
    // The ad networks the settings document of the running server names from the next fetch on.
    void setAdNetworks(const AdNetworks& networks);
    AdNetworks adNetworks() const;

    // POSTs the body to one of the running server's switches ("/_demo/..."), as a client of
    // its plain listener would: the switch's answer when it took the body, else nothing and
    // `error` says why (no such switch, a refused body, a server not running).
    std::optional<std::string> postSwitch(const std::string& path, const std::string& body,
                                          std::string* error = nullptr);

    // The peers, made with the server (so a test may set one up before the start).
    const std::vector<std::unique_ptr<Peer>>& peers() const;
    // The peer of that type (Analytics::Collector, Performance::Collector, Ads::AdServer,
    // Beta::Service: include its header); raises when the server has none.
    template <class P> P& peer() const
    {
        for (const std::unique_ptr<Peer>& each : peers())
            if (auto* found = dynamic_cast<P*>(each.get()))
                return *found;
        throw Foundation::Exception("NSInvalidArgumentException", "the demo server has no such peer");
    }

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace Demo
