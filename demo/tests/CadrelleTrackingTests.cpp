// The demo's rich-media network as the fallback network meets it: tracking reports written by
// hand as the kit writes them, over the TLS listener at the event host, kept with their path's
// segments decoded one by one; and the switch that lets the platform's iAd network deliver.
#include "demo/DemoServer.h"
#include "demo/cadrelle/NetworkServer.h"
#include "platform/foundation/Data.h"
#include "platform/network/HTTPURLResponse.h"
#include "platform/network/MutableURLRequest.h"
#include "platform/network/TrustSettings.h"
#include "platform/network/URLConnection.h"
#include "platform/services/AdNetwork.h"
#include "testing/LogCapture.h"
#include "testing/demo/DemoPeer.h"

#include <gtest/gtest.h>

using namespace Foundation;
using Demo::Cadrelle::NetworkServer;

namespace CadrelleTrackingTests {

const std::string Events =
    std::string("https://") + NetworkServer::TrackingHost + "/simpleM2M/actions/client/";

int status(const std::string& url, const std::optional<std::string>& body = std::nullopt)
{
    auto request = MutableURLRequest::create(URL::fromString(url));
    if (body) {
        request->setHTTPMethod("POST");
        request->setHTTPBody(Data::fromString(*body));
    }
    URLResponsePtr response;
    ErrorPtr error;
    URLConnection::sendSynchronousRequest(request, &response, &error);
    auto http = std::dynamic_pointer_cast<HTTPURLResponse>(response);
    return http ? http->statusCode() : 0;
}

class CadrelleTrackingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto started = Testing::startDemoPeer(server, {.shows = 1});
        ASSERT_TRUE(started);
        switches = started->baseURL + "/_demo/cadrelle/";
    }
    void TearDown() override
    {
        iAd::AdNetwork::setDeliversTestAds(false);
        CFNetwork::TrustSettings::setExtraTrustedCAFiles({});
    }
    NetworkServer& network() { return server.peer<NetworkServer>(); }

    Testing::LogCapture log;
    Demo::DemoServer server;
    std::string switches;
};

TEST_F(CadrelleTrackingTest, ReportsAreKeptByEventWithEachSegmentDecodedOnItsOwn)
{
    ASSERT_EQ(status(Events + "impression/APPID/2936/18459/642/c100001"), 200);
    ASSERT_EQ(status(Events + "click/A%2FB%3Fc/2936/18459/642/c%201%2F2/more"), 200);
    std::vector<Demo::Cadrelle::Exchange> kept = network().exchangesFor("tracking");
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].kind, "impression");
    Demo::Cadrelle::Pairs expected = {
        {"aid", "APPID"}, {"report", "2936"}, {"engine", "18459"}, {"po", "642"}, {"cid", "c100001"}};
    EXPECT_EQ(kept[0].pairs, expected);
    EXPECT_EQ(kept[1].kind, "click");
    expected = {{"aid", "A/B?c"}, {"report", "2936"}, {"engine", "18459"},
                {"po", "642"},    {"cid", "c 1/2"},   {"extra", "more"}};
    EXPECT_EQ(kept[1].pairs, expected);
    EXPECT_TRUE(log.contains("cadrelle: impression of app APPID (report 2936, engine 18459, po 642, cid "
                             "c100001): 200, 0 bytes over TLS"));
    EXPECT_EQ(network().count("other"), 0u);
}

TEST_F(CadrelleTrackingTest, TheIAdSwitchTurnsThePlatformsTestAdsOnAndOff)
{
    ASSERT_FALSE(iAd::AdNetwork::deliversTestAds());
    EXPECT_EQ(status(switches + "iad", "on"), 204);
    EXPECT_TRUE(iAd::AdNetwork::deliversTestAds());
    EXPECT_EQ(status(switches + "iad", "maybe"), 400);
    EXPECT_TRUE(iAd::AdNetwork::deliversTestAds());
    EXPECT_EQ(status(switches + "iad", "off\n"), 204);
    EXPECT_FALSE(iAd::AdNetwork::deliversTestAds());
}

} // namespace CadrelleTrackingTests
