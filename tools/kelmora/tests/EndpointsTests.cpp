// The endpoints value as the shell builds it: the store-promotion SDK's server base and the
// rich-media SDK's endpoints reach the demo's peers over TLS when the demo runs, and with a
// --server every peer is at that server's host and port.
#include "tools/kelmora/Endpoints.h"

#include "app/Helper.h"
#include "demo/cadrelle/NetworkServer.h"
#include "demo/tamblet/PromotionServer.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/URL.h"
#include "platform/network/HTTPURLResponse.h"
#include "platform/network/MutableURLRequest.h"
#include "platform/network/TrustSettings.h"
#include "platform/network/URLConnection.h"
#include "sdk/cadrelle/CdHosts.h"
#include "sdk/hvx/HVXHosts.h"
#include "sdk/tamblet/TambletSessionManager.h"
#include "testing/demo/DemoPeer.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace Foundation;

namespace {

// The status of a POST of `body` to `url`, or 0 with a failure saying why.
int post(const std::string& url, const std::string& body)
{
    auto request = MutableURLRequest::create(URL::fromString(url),
                                             URLRequestCachePolicy::ReloadIgnoringLocalCacheData, 20);
    request->setHTTPMethod("POST");
    request->setHTTPBody(Data::fromString(body));
    URLResponsePtr response;
    ErrorPtr error;
    URLConnection::sendSynchronousRequest(request, &response, &error);
    auto http = std::dynamic_pointer_cast<HTTPURLResponse>(response);
    if (!http) {
        ADD_FAILURE() << (error ? error->localizedDescription() : "no answer");
        return 0;
    }
    return http->statusCode();
}

} // namespace

TEST(EndpointsTest, TheStorePromotionServerBaseIsTheDemosOverTLSOrTheServersHost)
{
    Demo::DemoServer demo;
    ASSERT_TRUE(Testing::startDemoPeer(demo, {.shows = 1}));
    Endpoints endpoints = Endpoints::forDemo(demo);
    EXPECT_EQ(endpoints.tambletServerBase, TambletSessionManager::DefaultServerBase);

    EXPECT_EQ(post(endpoints.tambletServerBase + "/api/v4/mobile_apps/0123456789abcdef01234567/sessions.json",
                   R"({"sdk":{"version":"7.4.0","name":"ios"}})"),
              200);
    EXPECT_EQ(demo.peer<Demo::Promotion::PromotionServer>().count("session"), 1u);
    CFNetwork::TrustSettings::setExtraTrustedCAFiles({});

    EXPECT_EQ(Endpoints::forServer("http://kelmora.test:8080")->tambletServerBase,
              "https://kelmora.test:8080");
    EXPECT_EQ(Endpoints::defaults().tambletServerBase, "https://api.tambletads.com");
    // Installing the endpoints hands the base to the SDK.
    Endpoints::forServer("http://kelmora.test:8080")->install();
    EXPECT_EQ(TambletSessionManager::serverBase(), "https://kelmora.test:8080");
}

TEST(EndpointsTest, TheRichMediaEndpointsAreHttpsAtTheVendorsNamesTheDemoOrTheServer)
{
    // The demo answers for the vendor's names over TLS.
    Demo::DemoServer demo;
    ASSERT_TRUE(Testing::startDemoPeer(demo, {.shows = 1}));
    Endpoints endpoints = Endpoints::forDemo(demo);
    EXPECT_EQ(endpoints.cadrelle.adBase, "https://ads.cadrelle.com/simpleM2M/");
    EXPECT_EQ(endpoints.cadrelle.registrationBase, "https://cpd.cadrelle.com/simpleM2M/");
    EXPECT_EQ(endpoints.cadrelle.eventBase, "https://track.cadrelle.com/simpleM2M/");
    for (const std::string& base : endpoints.cadrelle.testBases)
        EXPECT_TRUE(base.starts_with("https://")) << base;
    endpoints.install();
    EXPECT_EQ(post(CdHosts::current().registrationBase + "actions/createClient", "cn=42&v=2.1.0-iOS-2.0.3.7"),
              200);
    EXPECT_EQ(demo.peer<Demo::Cadrelle::NetworkServer>().count("handshake"), 1u);
    CFNetwork::TrustSettings::setExtraTrustedCAFiles({});

    // A server takes all three, over https at its host and port.
    Endpoints::forServer("http://kelmora.test:8080")->install();
    CdHosts hosts = CdHosts::current();
    EXPECT_EQ(hosts.adBase, "https://kelmora.test:8080/simpleM2M/");
    EXPECT_EQ(hosts.registrationBase, "https://kelmora.test:8080/simpleM2M/");
    EXPECT_EQ(hosts.eventBase, "https://kelmora.test:8080/simpleM2M/");
}

// With a server, every peer is at its host and port: the application's server and the analytics
// collector as the URL says, every peer the SDKs reach over https at the same port over TLS.
TEST(EndpointsTest, WithAServerEveryPeerIsAtItsHostAndPort)
{
    struct Case {
        std::string server;
        std::string plain;  // the origin of the application's server and the analytics collector
        std::string secure; // the origin of every https peer
    };
    const Case cases[] = {
        {"http://kelmora.test:8080", "http://kelmora.test:8080", "https://kelmora.test:8080"},
        {"http://kelmora.test", "http://kelmora.test", "https://kelmora.test:80"},
        {"https://kelmora.test:8443", "https://kelmora.test:8443", "https://kelmora.test:8443"},
        {"https://kelmora.test", "https://kelmora.test", "https://kelmora.test"},
        // The scheme's case is the address's own; the peers' origins name it as they always do.
        {"HTTPS://kelmora.test:8443", "https://kelmora.test:8443", "https://kelmora.test:8443"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server);
        std::optional<Endpoints> endpoints = Endpoints::forServer(c.server);
        ASSERT_TRUE(endpoints);
        endpoints->install();
        HVXHosts hvx = HVXHosts::current();
        CdHosts cadrelle = CdHosts::current();
        const std::vector<std::pair<const char*, std::string>> secure = {
            {"video site", "https://" + Helper::videoSiteHost()},
            {"performance collector",
             (endpoints->drovane.useSSL ? "https://" : "http://") + endpoints->drovane.collectorHost},
            {"banner script", hvx.scriptOrigin},
            {"banner media", hvx.mediaOrigin},
            {"banner mediation", hvx.mediationReportingOrigin},
            {"banner report", hvx.reportOrigin},
            {"banner exchange", hvx.adExchangeOrigin},
            {"store promotion", TambletSessionManager::serverBase()},
            {"rich-media ads", cadrelle.adBase.substr(0, cadrelle.adBase.size() - 11)},
            {"rich-media registration",
             cadrelle.registrationBase.substr(0, cadrelle.registrationBase.size() - 11)},
            {"rich-media events", cadrelle.eventBase.substr(0, cadrelle.eventBase.size() - 11)},
            {"vendor ads",
             endpoints->zorvel.adServerURL.substr(0, endpoints->zorvel.adServerURL.find("/v5/"))},
            {"vendor ad log", "https://" + endpoints->zorvel.adLogHost},
        };
        for (const auto& [peer, origin] : secure)
            EXPECT_EQ(origin, c.secure) << peer;
        EXPECT_EQ(endpoints->appServer, c.server);
        EXPECT_EQ(endpoints->zorvel.serverURL, c.plain + "/aas.do");
    }
}
