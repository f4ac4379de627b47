// Where the application and every SDK it carries find their servers: one value that the shell
// builds once, for the built-in demo server or for the server --server names, and hands out
// where each part starts: the application's server and video site before the launch, the two
// agents at the launch (through the delegate's agent calls), the banner SDK and the beta SDK
// before a screen shows them. A value made by defaults() names each vendor's own hosts, as an
// SDK that is handed nothing uses them.
//
//     Endpoints endpoints = Endpoints::forServer("http://127.0.0.1:8080").value();
//     endpoints.install();
//     auto delegate = std::make_shared<AppDelegate>(endpoints.agents());
//
// With a server every host is that server's, so the application asks no name of DNS that the
// server's URL does not carry.
#pragma once

#include "app/AppDelegate.h"
#include "sdk/cadrelle/CdHosts.h"
#include "sdk/hvx/HVXHosts.h"

#include <optional>
#include <string>
#include <vector>

namespace Demo {
class DemoServer;
}

struct Endpoints {
    // The analytics agent: its collector's host (with a port when not 80), the host of the ad
    // server, which it also watches for reachability, and that of the ad log; the collector's
    // URL when it is not "http://<collector host>/aas.do" and the vendor ad SDK's ad server URL
    // when it is not "https://<ad server host>/v5/getAds.do" (empty: made from the host).
    struct Analytics {
        std::string collectorHost;
        std::string adServerHost;
        std::string adLogHost;
        std::string serverURL;
        std::string adServerURL;
    };
    // The performance agent: its collector's host (with a port when not the scheme's), whether
    // it is reached over TLS, and the host whose reachability says whether a carrier is there.
    struct Performance {
        std::string collectorHost;
        bool useSSL = true;
        std::string carrierCheckHost;
    };

    // The application's server (settings, catalogue, details); empty: the settings' own.
    std::string appServer;
    // The video site's host as the application's configuration names it; empty: the default.
    std::string videoSiteHost;
    // CA files trusted besides the system's.
    std::vector<std::string> trustedCAFiles;
    Analytics zorvel;
    Performance drovane;
    HVXHosts hvx;
    // The beta SDK's service host (its per-token hosts are one label under it).
    std::string bekloftHost;
    // The store-promotion SDK's server base ("https://host[:port]", no trailing slash): its
    // session and fallback fetch URLs start with it, and the session reply links the rest.
    std::string tambletServerBase;
    // The rich-media SDK's ad, registration and event endpoints (and its test servers).
    CdHosts cadrelle;

    // Every SDK at its vendor's hosts.
    static Endpoints defaults();
    // Every part at the server's host and port: the application's server and the analytics
    // collector at its origin; the video site, the performance collector and the banner,
    // store-promotion, rich-media and vendor ad SDKs' servers over https at the same host and
    // port (the URL's, else its scheme's), which answers TLS there too; nothing when the URL is
    // no http(s) URL with a host. (The beta SDK, which the application never starts, names
    // per-token hosts under the host alone.)
    static std::optional<Endpoints> forServer(const std::string& url);
    // The application and the agents at the running demo server's addresses, with its CA; the
    // banner, beta, store-promotion and rich-media SDKs keep their vendors' names, which the demo
    // answers for through the host table (demoHostNames() and the peers' own names) on its
    // listeners.
    static Endpoints forDemo(const Demo::DemoServer& demo);
    // The banner SDK's host names in defaults(), which the demo server answers for while it runs
    // (its beta service answers for the beta SDK's host by itself).
    static std::vector<std::string> demoHostNames();

    // Hands the value to what starts outside the launch: the application's server, video site
    // and trusted CAs, the banner, store-promotion and rich-media SDKs' hosts and the beta SDK's
    // host.
    void install() const;
    // The application's launch calls into the agents, each handed its hosts just before it
    // starts.
    AppDelegate::Agents agents() const;
};
