#include "MediationFixtures.h"

#include "sdk/hvx/HVXHosts.h"
#include "sdk/hvx/HVXLocation.h"
#include "sdk/hvx/HVXRequest.h"
#include "sdk/hvx/mediation/HVXMAdManager.h"
#include "sdk/hvx/mediation/HVXMConfig.h"
#include "sdk/hvx/mediation/HVXMUtilities.h"
#include "sdk/hvx/support/HVXMacros.h"
#include "sdk/hvx/support/HVXNetworkUtilities.h"
#include "sdk/hvx/support/HVXSession.h"

#include "platform/foundation/RunLoop.h"
#include "testing/HttpServer.h"
#include "testing/LogCapture.h"
#include "testing/ManualClock.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>

using namespace Foundation;
using namespace MediationFixtures;
using namespace std::chrono_literals;

namespace {

class HVXMAdManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerScriptedAdapter();
        HVXNetworkUtilities::setUserAgentString("KelmoraTest/1.0 (SDK)");
        server.onPrefix("GET", "/", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
            w.setBody("ok", "text/plain");
        });
        ASSERT_TRUE(server.start());
        HVXHosts hosts;
        hosts.mediationReportingOrigin = "http://127.0.0.1:" + std::to_string(server.port());
        HVXHosts::set(hosts);
        manager->setDelegate(delegate);
    }
    void TearDown() override { HVXHosts::reset(); }

    std::shared_ptr<HVXMConfig> config(const std::string& body)
    {
        auto dictionary = HVXMacros::readJsonIntoDictionary(body);
        EXPECT_TRUE(dictionary) << body;
        ErrorPtr error;
        auto parsed = HVXMConfig::create("unit-1", dictionary.value_or(Dictionary{}), &error);
        EXPECT_TRUE(parsed) << (error ? error->description() : "");
        return parsed;
    }

    // The ping requests once `count` have arrived (and a moment for strays).
    std::vector<Testing::HttpRequest> pings(size_t count)
    {
        EXPECT_TRUE(RunLoop::main().runUntil([&] { return server.requests().size() >= count; }, 5s))
            << server.requests().size() << " of " << count;
        for (int i = 0; i < 5; ++i)
            Testing::ManualClock::runMainPending();
        return server.requests();
    }

    static std::string entry(const std::string& id, const std::string& act)
    {
        return R"({"id": ")" + id + R"(", "adapters": ["ScriptedAdapter"], "data": {"act": ")" + act +
               R"("}})";
    }

    Testing::ManualClock clock;
    Testing::HttpServer server;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<HVXMAdManager> manager = std::make_shared<HVXMAdManager>();
    std::shared_ptr<HVXAdType> banner = HVXAdType::bannerAdTypeForSize(kHVXAdSizeBanner);
};

TEST_F(HVXMAdManagerTest, EveryExitCodeIsRecordedAndTheImpressionCarriesTheJoinedLists)
{
    auto parsed = config(R"({"qdata": "Q", "ad_networks": [
        {"id": "gone", "adapters": ["Missing"]},)" +
                         entry("n1", "nofill") + "," + entry("n2", "fail") + "," + entry("n3", "silent") +
                         "," + entry("n4", "deliver") + R"(]})");
    manager->mediateForAdType(banner, parsed);
    // One attempt a turn: the entry without an adapter is skipped in the same step, and a
    // network that fails at once leaves the next one to a later turn.
    EXPECT_EQ(delegate->exitCodes, (std::vector<int32_t>{4, 1}));
    Testing::ManualClock::runMainPending();
    EXPECT_EQ(delegate->exitCodes, (std::vector<int32_t>{4, 1, 2}));
    EXPECT_TRUE(manager->requestInProgress());
    EXPECT_EQ(manager->requestingConnector()->networkConfig()->networkID(), "n3");

    clock.advanceAndRun(9.9);
    EXPECT_EQ(manager->requestingConnector()->networkConfig()->networkID(), "n3") << "not yet timed out";
    clock.advanceAndRun(0.2);
    EXPECT_EQ(delegate->exitCodes, (std::vector<int32_t>{4, 1, 2, 3, 0}));
    EXPECT_EQ(delegate->events, std::vector<std::string>{"didReceiveAd"});
    EXPECT_FALSE(manager->requestInProgress());
    EXPECT_FALSE(manager->adNetworkTimeoutTimer());
    EXPECT_EQ(manager->receivedConnector()->networkConfig()->networkID(), "n4");

    auto requests = pings(1);
    ASSERT_EQ(requests.size(), 1u);
    const auto& imp = requests[0];
    EXPECT_EQ(imp.path, "/imp");
    EXPECT_EQ(imp.queryValue("ad_loc"), "unit-1");
    EXPECT_EQ(imp.queryValue("qdata"), "Q");
    EXPECT_EQ(imp.queryValue("ad_network_id"), "n4");
    EXPECT_EQ(imp.queryValue("js"), HVXRequest::sdkVersion());
    EXPECT_EQ(imp.queryValue("session_id"), HVXSession::sharedInstance()->sessionIDAsString());
    EXPECT_EQ(imp.queryValue("nr"), "0");
    EXPECT_EQ(imp.queryValue("aec"), "4,1,2,3,0");
    std::string adt = imp.queryValue("adt");
    EXPECT_EQ(std::count(adt.begin(), adt.end(), ','), 4) << adt;
    EXPECT_NE(adt.find("10000"), std::string::npos) << "the silent network took its 10 s: " << adt;
    EXPECT_FALSE(delegate->stats->adapterExitCodesParameter()) << "the lists are reset after the impression";
}

TEST_F(HVXMAdManagerTest, AnEmptyWaterfallReportsNoFillAtOnceWithThePlaceholdersLeft)
{
    manager->mediateForAdType(banner, config(R"({"ad_networks": []})"));
    EXPECT_FALSE(manager->adNetworkTimeoutTimer());
    EXPECT_TRUE(delegate->exitCodes.empty());
    EXPECT_EQ(delegate->events, std::vector<std::string>{"didFail 9"});
    EXPECT_EQ(delegate->lastError->domain(), HVXRequestErrorDomain);
    auto requests = pings(1);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/nofill");
    EXPECT_EQ(requests[0].queryValue("qdata"), "") << "no qdata gives an empty value";
    EXPECT_TRUE(requests[0].hasQueryValue("qdata"));
    EXPECT_EQ(requests[0].queryValue("aec"), "@gw_aec@");
    EXPECT_EQ(requests[0].queryValue("adt"), "@gw_adt@");
}

TEST_F(HVXMAdManagerTest, NoFillAfterFailuresSendsTheConfiguredTemplatesWithTheirCodes)
{
    auto parsed = config(R"({"qdata": 77, "settings": {"nofill_urls": [")" +
                         server.url("/nf/a?c=@gw_aec@&q=@gw_qdata@") + R"(", 5, ")" +
                         server.url("/nf/b?s=@gw_seqnum@") + R"("]}, "ad_networks": [)" +
                         entry("n1", "fail") + "," + entry("n2", "nofill") + "]}");
    manager->mediateForAdType(banner, parsed);
    Testing::ManualClock::runMainPending();
    EXPECT_EQ(delegate->events, std::vector<std::string>{"didFail 9"});
    auto requests = pings(2);
    ASSERT_EQ(requests.size(), 2u);
    std::map<std::string, Testing::HttpRequest> byPath;
    for (const auto& r : requests)
        byPath[r.path] = r;
    EXPECT_EQ(byPath["/nf/a"].queryValue("c"), "2,1");
    EXPECT_EQ(byPath["/nf/a"].queryValue("q"), "77") << "a numeric qdata is sent as its text";
    EXPECT_FALSE(byPath["/nf/b"].queryValue("s").empty());
}

TEST_F(HVXMAdManagerTest, AQdataThatIsNeitherTextNorNumberLeavesItsPlaceholder)
{
    manager->mediateForAdType(banner, config(R"({"qdata": ["q"], "ad_networks": []})"));
    auto requests = pings(1);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].queryValue("qdata"), "@gw_qdata@");
}

TEST_F(HVXMAdManagerTest, ASecondDeliveryIsTheNetworksRefreshAndItsFailureKeepsTheAd)
{
    manager->mediateForAdType(
        banner, config(R"({"ad_networks": [)" + entry("n1", "silent") + "," + entry("n2", "deliver") + "]}"));
    auto adapter = ScriptedAdapter::last();
    ASSERT_TRUE(adapter);
    adapter->deliver();
    auto first = pings(1);
    adapter->deliver();
    auto both = pings(2);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0].queryValue("nr"), "0");
    EXPECT_EQ(both[1].queryValue("nr"), "1");
    EXPECT_EQ(delegate->exitCodes, (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(ScriptedAdapter::made().size(), 1u) << "the second network is never asked";

    adapter->fail(Error::withDescription("other.network", 5, "refresh broke"));
    EXPECT_EQ(delegate->events.back(), "refreshFailed 3");
    EXPECT_EQ(delegate->lastError->localizedDescription(), "refresh broke");
    EXPECT_EQ(ScriptedAdapter::made().size(), 1u) << "a failed refresh does not go on";
    EXPECT_EQ(manager->receivedConnector().get(), adapter->connector().get());
}

TEST_F(HVXMAdManagerTest, OneClickPingPerWinner)
{
    auto body = R"({"qdata": "Q", "ad_networks": [)" + entry("n1", "deliver") + "]}";
    manager->mediateForAdType(banner, config(body));
    auto adapter = ScriptedAdapter::last();
    auto connector = adapter->connector();
    connector->adapterClickDidOccurInBanner(*adapter, adapter->view);
    connector->adapterWillPresentFullScreenModal(*adapter);
    connector->adapterWillLeaveApplication(*adapter);
    // The pings travel on connections of their own, so they may arrive in either order.
    auto byPath = [](const std::vector<Testing::HttpRequest>& requests) {
        std::multimap<std::string, Testing::HttpRequest> paths;
        for (const auto& request : requests)
            paths.emplace(request.path, request);
        return paths;
    };
    auto first = byPath(pings(2));
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first.count("/imp"), 1u);
    ASSERT_EQ(first.count("/clk"), 1u);
    EXPECT_EQ(first.find("/clk")->second.queryValue("ad_network_id"), "n1");
    EXPECT_EQ(first.find("/clk")->second.queryValue("nr"), "0");
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"didReceiveAd", "willPresentFullScreenModal",
                                                          "willLeaveApplication"}));

    // A new response whose network wins reports its first click again.
    manager->mediateForAdType(banner, config(body));
    auto winner = ScriptedAdapter::last();
    ASSERT_NE(winner.get(), adapter.get());
    winner->connector()->adapterClickDidOccurInBanner(*winner, winner->view);
    auto all = byPath(pings(4));
    EXPECT_EQ(all.size(), 4u);
    EXPECT_EQ(all.count("/clk"), 2u);
}

TEST_F(HVXMAdManagerTest, AnInterstitialPingsItsImpressionAtPresentationAndNeverAClick)
{
    auto interstitial = HVXAdType::interstitialAdType();
    manager->mediateForAdType(interstitial, config(R"({"ad_networks": [)" + entry("n1", "deliver") + "]}"));
    EXPECT_EQ(delegate->events, std::vector<std::string>{"didReceiveInterstitial"});
    EXPECT_FALSE(manager->requestingConnector());
    auto adapter = ScriptedAdapter::last();
    auto connector = adapter->connector();
    connector->adapterWillLeaveApplication(*adapter);
    connector->adapterClickDidOccurInBanner(*adapter, adapter->view);
    for (int i = 0; i < 5; ++i)
        Testing::ManualClock::runMainPending();
    EXPECT_TRUE(server.requests().empty()) << "nothing before presentation";

    manager->presentInterstitialFromRootViewController(nullptr);
    EXPECT_EQ(adapter->presented, 1);
    auto requests = pings(1);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/imp");
    EXPECT_EQ(requests[0].queryValue("nr"), "0");
    EXPECT_EQ(requests[0].queryValue("aec"), "0");
}

TEST_F(HVXMAdManagerTest, AnEntrysEmptyImpressionListSuppressesItsImpression)
{
    auto parsed = config(R"({"settings": {"imp_urls": [")" + server.url("/settings-imp") + R"("]},
        "ad_networks": [{"id": "n1", "adapters": ["ScriptedAdapter"], "data": {"act": "deliver"}, "imp_urls": []}]})");
    manager->mediateForAdType(banner, parsed);
    EXPECT_EQ(delegate->events, std::vector<std::string>{"didReceiveAd"});
    for (int i = 0; i < 20; ++i)
        Testing::ManualClock::runMainPending();
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(HVXMAdManagerTest, ASecondResponseMidWaterfallDoesNotRestartIt)
{
    manager->mediateForAdType(
        banner, config(R"({"ad_networks": [)" + entry("a1", "silent") + "," + entry("a2", "silent") + "]}"));
    auto replacement = config(R"({"settings": {"ad_network_timeout_millis": 2000}, "ad_networks": [)" +
                              entry("b1", "deliver") + "]}");
    manager->mediateForAdType(banner, replacement);
    EXPECT_EQ(ScriptedAdapter::made().size(), 1u);
    EXPECT_EQ(manager->requestingConnector()->networkConfig()->networkID(), "a1");
    clock.advanceAndRun(10.1);
    ASSERT_EQ(ScriptedAdapter::made().size(), 2u);
    auto second = ScriptedAdapter::last()->connector();
    EXPECT_EQ(second->networkConfig()->networkID(), "a2") << "the old queue goes on";
    EXPECT_EQ(second->mediationConfig().get(), replacement.get()) << "with the new configuration";
    clock.advanceAndRun(2.1);
    EXPECT_EQ(delegate->events, std::vector<std::string>{"didFail 9"}) << "the new 2 s time-out";
    EXPECT_EQ(delegate->exitCodes, (std::vector<int32_t>{3, 3}));
}

TEST_F(HVXMAdManagerTest, ALateAnswerAfterItsTimeOutIsNotHeard)
{
    manager->mediateForAdType(
        banner, config(R"({"ad_networks": [)" + entry("n1", "silent") + "," + entry("n2", "silent") + "]}"));
    auto late = ScriptedAdapter::last();
    auto lateConnector = late->connector(); // kept alive, as an adapter's network might
    clock.advanceAndRun(10.1);
    EXPECT_EQ(late->stopped, 1);
    late->deliver();
    EXPECT_TRUE(delegate->events.empty());
    EXPECT_EQ(manager->requestingConnector()->networkConfig()->networkID(), "n2");
}

TEST_F(HVXMAdManagerTest, ResetAfterCancelLetsTheManagerMediateAgain)
{
    manager->mediateForAdType(banner, config(R"({"ad_networks": [)" + entry("n1", "silent") + "]}"));
    auto first = ScriptedAdapter::last();
    manager->setDelegate({});
    manager->cancel();
    EXPECT_EQ(first->stopped, 1);
    EXPECT_TRUE(manager->requestInProgress()) << "cancel leaves the request state as it was";
    EXPECT_FALSE(manager->adNetworkTimeoutTimer());

    manager->setDelegate(delegate);
    manager->reset();
    manager->mediateForAdType(banner, config(R"({"ad_networks": [)" + entry("n2", "deliver") + "]}"));
    EXPECT_EQ(delegate->events, std::vector<std::string>{"didReceiveAd"});
    EXPECT_EQ(manager->receivedConnector()->networkConfig()->networkID(), "n2");
}

TEST_F(HVXMAdManagerTest, EventsFromAWorkerThreadArriveOnMain)
{
    manager->mediateForAdType(banner, config(R"({"ad_networks": [)" + entry("n1", "silent") + "]}"));
    auto adapter = ScriptedAdapter::last();
    std::thread worker([&] {
        adapter->deliver();
        adapter->connector()->adapterWillPresentFullScreenModal(*adapter);
    });
    worker.join();
    EXPECT_TRUE(delegate->events.empty()) << "nothing is handled on the worker";
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return delegate->events.size() == 2; }, 5s));
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"didReceiveAd", "willPresentFullScreenModal"}));
    EXPECT_EQ(delegate->onMainThread, (std::vector<bool>{true, true}));
    EXPECT_EQ(delegate->exitCodes, (std::vector<int32_t>{0}));
}

TEST_F(HVXMAdManagerTest, AnExpansionThatIsNoURLIsDroppedAndLogged)
{
    Testing::LogCapture log;
    HVXMAdManager::pingMediationURLs(Array{"http://[broken/@gw_adnetid@", server.url("/ok?a=@gw_allocid@")},
                                     "unused", std::string("n 1"), std::string("9"), std::string(""), "unit",
                                     false, std::nullopt, std::nullopt);
    auto requests = pings(1);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].queryValue("a"), "9");
    EXPECT_TRUE(
        log.contains("<Harlund> Mediation ping http://[broken/n 1 is not a valid URL; it is not sent."));
}

TEST(HVXMUtilitiesTest, PlaceholdersAreReplacedAsTextAndAbsentOnesStay)
{
    std::string expanded = HVXMUtilities::expandTemplate(
        "x=@gw_adlocid@&q=@gw_qdata@&d=@gw_devid@&r=@gw_adnetrefresh@&n=@gw_adnetid@&a=@gw_allocid@&a2=@gw_"
        "allocid@"
        "&s=@gw_sessid@&e=@gw_aec@&t=@gw_adt@&v=@gw_sdkver@&k=@gw_seqnum@",
        std::string("loc/1"), true, std::nullopt, std::string("a&b"), std::string(""), std::string("77"),
        std::string("3"), std::string("0,3"), std::nullopt);
    EXPECT_EQ(expanded, "x=loc/1&q=&d=&r=1&n=a&b&a=@gw_allocid@&a2=@gw_allocid@&s=77&e=0,3&t=@gw_adt@&v=" +
                            HVXRequest::sdkVersion() + "&k=3");
}

} // namespace
