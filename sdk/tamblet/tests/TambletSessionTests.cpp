// The facade and the session: a start against the demo's promotion server over TLS (the
// document it decodes, the install report, a repeated start), refused identifiers, the fetch
// URLs of every unit with and without the reply's links, replies the demo cannot make from
// loopback HTTPS servers (malformed, a status that is no 200, a User-Agent that would break the
// header), and the facade's settings.
#include "sdk/tamblet/TambletAds.h"
#include "sdk/tamblet/TambletAnalytics.h"
#include "sdk/tamblet/TambletHttpClient.h"
#include "sdk/tamblet/TambletInstallRegister.h"
#include "sdk/tamblet/TambletSessionManager.h"
#include "sdk/tamblet/TambletSessionStarter.h"

#include "demo/DemoServer.h"
#include "demo/tamblet/PromotionServer.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/network/NetworkReachability.h"
#include "platform/network/TrustSettings.h"
#include "platform/services/IdentifierManager.h"
#include "platform/system/DeviceProfile.h"
#include "sdk/tamblet/TambletDeviceInfo.h"
#include "testing/HttpServer.h"
#include "testing/LogCapture.h"
#include "testing/TestBundle.h"
#include "testing/TestEnvironment.h"
#include "testing/TlsCredentials.h"
#include "testing/demo/DemoPeer.h"

#include "platform/foundation/RepeatedLineLimiter.h"

#include "sdk/tamblet/TambletLog.h"

#include <gtest/gtest.h>

using namespace Foundation;
using Demo::Promotion::PromotionServer;
using SystemConfiguration::NetworkReachability;

namespace TambletSessionTests {

constexpr const char* AppId = "0123456789abcdef01234567";
const std::string AppBase =
    std::string(TambletSessionManager::DefaultServerBase) + "/api/v4/mobile_apps/" + AppId;

bool didInstall()
{
    return UserDefaults::standardUserDefaults()->boolForKey(TambletInstallRegister::DidInstallKey);
}

// A tablet on system 6.1 with the ad-support framework and a network.
class TambletSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Bundle::setMainBundlePath(Testing::TestBundle::make(
            "app", Dictionary{{"CFBundleIdentifier", "ru.kelmora.app"}, {"CFBundleVersion", "2.3"}}));
        System::DeviceProfile profile = System::DeviceProfile::tablet();
        profile.systemVersion = "6.1";
        profile.hardwareAddress = {0x02, 0x4B, 0x4C, 0x4D, 0x00, 0x01};
        System::DeviceProfile::setCurrent(profile);
        AdSupport::IdentifierManager::install("1e2dfa89-496a-47fd-9941-df1fc4e6484a", true);
        NetworkReachability::setOverride(NetworkReachability::FlagsReachable);
    }
    void TearDown() override
    {
        NetworkReachability::setOverride(std::nullopt);
        CFNetwork::TrustSettings::setExtraTrustedCAFiles({});
        TambletSessionManager::setServerBase(TambletSessionManager::DefaultServerBase);
    }

    // Waits until the session reply has filled the manager.
    static bool replyArrived()
    {
        return RunLoop::main().runUntil(
            [] { return TambletSessionManager::sharedManager()->links() != nullptr; },
            std::chrono::seconds(10));
    }

    Testing::LogCapture log;
    std::shared_ptr<TambletSessionManager> manager = TambletSessionManager::sharedManager();
};

class TambletDemoSessionTest : public TambletSessionTest {
protected:
    void SetUp() override
    {
        TambletSessionTest::SetUp();
        auto started = Testing::startDemoPeer(server, {.shows = 1});
        ASSERT_TRUE(started);
    }
    PromotionServer& promotion() { return server.peer<PromotionServer>(); }
    bool installAnswered()
    {
        return RunLoop::main().runUntil(
            [this] {
                return log.contains("registered in Tamblet servers") || log.contains("Fail with error");
            },
            std::chrono::seconds(10));
    }

    Demo::DemoServer server;
};

TEST_F(TambletDemoSessionTest, AStartSendsOneSessionAndReportsTheInstallOnce)
{
    ASSERT_EQ(TambletAds::startSessionWithAppID(AppId), TambletAds::sharedObject());
    EXPECT_TRUE(log.contains("[Tamblet] Starting TambletAds"));
    EXPECT_EQ(manager->testingMode(), 0);
    EXPECT_EQ(manager->sdkName(), "ios");
    EXPECT_EQ(manager->sdkVersion(), "7.4.0");
    EXPECT_EQ(manager->connectionTimeout(), 30u);
    ASSERT_TRUE(replyArrived());
    ASSERT_TRUE(installAnswered());
    EXPECT_TRUE(log.contains("[Tamblet] App successfully registered in Tamblet servers"));
    EXPECT_TRUE(didInstall());

    auto sessions = promotion().exchangesFor("session");
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0].appId, AppId);
    EXPECT_EQ(sessions[0].header("User-Agent"), TambletDeviceInfo().userAgent());
    ASSERT_TRUE(sessions[0].document) << sessions[0].documentError;
    const Dictionary& document = *sessions[0].document;
    EXPECT_EQ(document["sdk"], Value(Dictionary{{"version", "7.4.0"}, {"name", "ios"}}));
    EXPECT_EQ(document["app"]["install_not_registered"], Value("true"));
    const Value& device = document["device"];
    EXPECT_EQ(device["screen"], Value(Dictionary{{"width", "768"}, {"height", "1024"}, {"scale", "1.0"}}));
    EXPECT_EQ(device["identities"]["identifier_for_advertising"],
              Value("1E2DFA89-496A-47FD-9941-DF1FC4E6484A"));
    EXPECT_EQ(device["identities"]["ma_base64"], Value("MDI6NEI6NEM6NEQ6MDA6MDE="));
    EXPECT_EQ(promotion().exchangesFor("install").size(), 1u);

    // The reply's links are the fetch URLs from now on.
    EXPECT_EQ(manager->fetchURLforAdUnit(2, std::nullopt), AppBase + "/banners/fetch.json");
    EXPECT_EQ(manager->fetchURLforAdUnit(4, "P7"), AppBase + "/placements/P7/fullscreens/fetch.json");

    // A repeated start, with any identifier, sends nothing and only sets testing mode 0.
    log.clear();
    TambletAds::startSessionWithAppID("another");
    TambletAds::startSessionWithAppID(AppId);
    RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(log.count("[Tamblet] Testing mode off"), 2u);
    EXPECT_FALSE(log.contains("Starting TambletAds"));
    EXPECT_EQ(promotion().count("session"), 1u);
    EXPECT_EQ(promotion().count("install"), 1u);
}

TEST_F(TambletDemoSessionTest, OnlyA200202Or204InstallAnswerIsKeptAndTheRestIsTriedAgain)
{
    TambletAds::startSessionWithAppID(AppId);
    ASSERT_TRUE(replyArrived());
    ASSERT_TRUE(installAnswered());
    const std::string installURL = AppBase + "/installs.json";
    struct Case {
        int status;
        bool kept;
    };
    for (Case c : {Case{201, false}, Case{500, false}, Case{203, false}, Case{202, true}, Case{204, true}}) {
        SCOPED_TRACE(c.status);
        UserDefaults::standardUserDefaults()->setBool(false, TambletInstallRegister::DidInstallKey);
        promotion().setNext("install", PromotionServer::Pending{c.status});
        size_t before = promotion().count("install");
        log.clear();
        TambletInstallRegister::registerWithURL(installURL)->registerInstall();
        ASSERT_TRUE(installAnswered());
        EXPECT_EQ(promotion().count("install"), before + 1);
        EXPECT_EQ(didInstall(), c.kept);
        EXPECT_TRUE(log.contains(c.kept ? "[Tamblet] App successfully registered in Tamblet servers"
                                        : "[Tamblet] App can't be registered in Tamblet servers"));
    }
    // Once kept, a later register posts nothing.
    TambletInstallRegister::registerWithURL(installURL)->registerInstall();
    RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(promotion().count("install"), 6u);
}

TEST_F(TambletDemoSessionTest, ABrokenOrRefusedSessionReplyLeavesTheFallbackURLs)
{
    // One process, one start: each case is its own start of a new starter.
    manager->setAppID(AppId);
    manager->setStarted(true);
    manager->setConnectionTimeout(30);
    for (PromotionServer::Pending pending : {PromotionServer::Pending{200, true},
                                             PromotionServer::Pending{404}, PromotionServer::Pending{500}}) {
        SCOPED_TRACE(pending.status);
        manager->setLinks(nullptr);
        log.clear();
        promotion().setNext("session", pending);
        size_t before = promotion().count("session");
        TambletSessionStarter::initWithAppId(AppId)->start();
        ASSERT_TRUE(
            RunLoop::main().runUntil([&] { return manager->links() || log.contains("Session start fail"); },
                                     std::chrono::seconds(10)));
        EXPECT_EQ(promotion().count("session"), before + 1);
        EXPECT_EQ(manager->fetchURLforAdUnit(2, std::nullopt), AppBase + "/banners/fetch_only.json");
    }
    EXPECT_EQ(promotion().count("install"), 0u);
}

TEST_F(TambletSessionTest, AnIdentifierOtherThan24CharactersIsRefusedForTheProcess)
{
    EXPECT_EQ(TambletAds::session(), nullptr);
    EXPECT_TRUE(log.contains("[Tamblet] Warning: Tamblet session was not started"));
    for (const char* id : {"0123456789abcdef0123456", "0123456789abcdef012345678", ""}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(TambletSessionManager::validateAppID(std::string(id)));
    }
    EXPECT_FALSE(TambletSessionManager::validateAppID(std::nullopt));

    log.clear();
    TambletAds::startSessionWithAppID("0123456789abcdef0123456");
    EXPECT_TRUE(log.contains(std::string("[Tamblet] ") + TambletSessionManager::AppIdWarning));
    ASSERT_EQ(TambletAds::session(), TambletAds::sharedObject());
    EXPECT_FALSE(manager->started());
    EXPECT_EQ(manager->fetchURLforAdUnit(2, std::nullopt), std::nullopt);
    EXPECT_TRUE(log.contains("[Tamblet] WARNING: SESSION NOT STARTED!! UNEXPECT BEHAVIOUR CAN OCCOUR!!"));
    // Refused for good: a valid identifier later only sets the testing mode.
    TambletAds::startSessionWithAppID(AppId);
    EXPECT_FALSE(manager->started());
}

TEST_F(TambletSessionTest, TheFetchURLOfEveryUnitWithAndWithoutTheReplysLinks)
{
    manager->setAppID("A");
    manager->setStarted(true);
    auto links = std::make_shared<TambletLinks>();
    links->banner = "https://h/b";
    links->bannerWithPlacement = "https://h/PLACEMENT_ID/b?p=PLACEMENT_ID";
    links->link = "https://h/l";
    links->localNotificationWithPlacement = "https://h/n/PLACEMENT_ID";
    const std::string base = std::string(TambletSessionManager::DefaultServerBase) + "/api/v4/mobile_apps/A";
    struct Case {
        int unit;
        std::optional<std::string> placement;
        std::optional<std::string> withLinks;
        std::optional<std::string> withoutLinks;
    };
    const Case cases[] = {
        {0, std::nullopt, std::nullopt, std::nullopt},
        {7, "P", std::nullopt, std::nullopt},
        {1, std::nullopt, "https://h/l", base + "/anchors/fetch_only.json"},
        {1, "P", base + "/placements/P/anchors/fetch_only.json",
         base + "/placements/P/anchors/fetch_only.json"},
        {2, std::nullopt, "https://h/b", base + "/banners/fetch_only.json"},
        {2, "P", "https://h/P/b?p=P", base + "/placements/P/banners/fetch_only.json"},
        {3, std::nullopt, "https://h/l", base + "/anchors/fetch_only.json"},
        {4, std::nullopt, base + "/fullscreens/fetch_only.json", base + "/fullscreens/fetch_only.json"},
        {4, "P", base + "/placements/P/fullscreens/fetch_only.json",
         base + "/placements/P/fullscreens/fetch_only.json"},
        {5, std::nullopt, base + "/pop_ups/fetch_only.json", base + "/pop_ups/fetch_only.json"},
        {6, std::nullopt, base + "/local_notifications/fetch_only.json",
         base + "/local_notifications/fetch_only.json"},
        {6, "P", "https://h/n/P", base + "/placements/P/local_notifications/fetch_only.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.unit << " " << c.placement.value_or("-"));
        manager->setLinks(nullptr);
        EXPECT_EQ(manager->fetchURLforAdUnit(c.unit, c.placement), c.withoutLinks);
        manager->setLinks(links);
        EXPECT_EQ(manager->fetchURLforAdUnit(c.unit, c.placement), c.withLinks);
    }
    // The shell's server base starts every fallback URL.
    manager->setLinks(nullptr);
    TambletSessionManager::setServerBase("https://127.0.0.1:8443");
    EXPECT_EQ(manager->fetchURLforAdUnit(2, std::nullopt),
              "https://127.0.0.1:8443/api/v4/mobile_apps/A/banners/fetch_only.json");
}

// Replies the demo does not make, from a loopback HTTPS server at the server base.
class TambletScriptedSessionTest : public TambletSessionTest {
protected:
    void SetUp() override
    {
        TambletSessionTest::SetUp();
        CFNetwork::TrustSettings::setExtraTrustedCAFiles({credentials.caFile});
        ASSERT_TRUE(server.start());
        std::string base = server.url("");
        TambletSessionManager::setServerBase(base.substr(0, base.size() - (base.ends_with("/") ? 1 : 0)));
    }
    // Starts the session against a reply and waits until it was read.
    void startWith(int status, const std::string& body)
    {
        server.on("POST", std::string("/api/v4/mobile_apps/") + AppId + "/sessions.json",
                  [=](const Testing::HttpRequest&, Testing::HttpResponse& w) {
                      w.status = status;
                      w.setBody(body, "application/json");
                  });
        TambletAds::startSessionWithAppID(AppId);
        ASSERT_TRUE(replyArrived());
    }
    std::string appBase() const
    {
        return TambletSessionManager::serverBase() + "/api/v4/mobile_apps/" + AppId;
    }

    Testing::TlsCredentials credentials =
        Testing::TlsCredentials::generate(Testing::TestEnvironment::makeTempDir("tls"));
    Testing::HttpServer server{credentials.serverTls()};
};

TEST_F(TambletScriptedSessionTest, AReplyWhateverItsStatusGivesItsLinksAndAnalyticsURL)
{
    startWith(500, R"({"links":[{"rel":"fetch_banner","href":"https://h/first"},)"
                   R"({"rel":"fetch_banner","href":"https://h/second"},{"rel":"fetch_pop_up"}],)"
                   R"("customUserAgent":"Agent/2","analytics":{"v1":{"session_url":"https://h/a"}}})");
    EXPECT_EQ(manager->fetchURLforAdUnit(2, std::nullopt), "https://h/first");
    EXPECT_EQ(manager->fetchURLforAdUnit(5, std::nullopt), appBase() + "/pop_ups/fetch_only.json");
    EXPECT_EQ(manager->customUserAgent(), "Agent/2");
    EXPECT_EQ(TambletAnalytics::session()->url(), "https://h/a");
}

TEST_F(TambletScriptedSessionTest, AMalformedReplyLeavesTheFallbackURLs)
{
    // Each start is a new process's: the starter alone reads each reply.
    manager->setAppID(AppId);
    manager->setStarted(true);
    manager->setConnectionTimeout(30);
    for (const char* body :
         {"not json", R"({"links":{"rel":"fetch_banner"}})", R"({"links":[1,"x",null,[]]})",
          R"([{"rel":"fetch_banner","href":"https://h/b"}])", R"({"links":[{"rel":"fetch_banner",)",
          R"({"links":[{"rel":"fetch_banner","href":7}]})"}) {
        SCOPED_TRACE(body);
        manager->setLinks(nullptr);
        server.on("POST", std::string("/api/v4/mobile_apps/") + AppId + "/sessions.json",
                  [body](const Testing::HttpRequest&, Testing::HttpResponse& w) { w.setBody(body); });
        TambletSessionStarter::initWithAppId(AppId)->start();
        ASSERT_TRUE(replyArrived());
        EXPECT_EQ(manager->fetchURLforAdUnit(2, std::nullopt), appBase() + "/banners/fetch_only.json");
        EXPECT_EQ(manager->customUserAgent(), TambletDeviceInfo().userAgent());
    }
}

TEST_F(TambletScriptedSessionTest, AUserAgentWithAControlCharacterIsIgnored)
{
    startWith(200, R"({"links":[],"customUserAgent":"Agent/3\r\nX-Injected: 1"})");
    EXPECT_EQ(manager->customUserAgent(), TambletDeviceInfo().userAgent());
    for (const char* text : {"A\nB", "A\rB", "A\tB",
                             "A\x7F"
                             "B"})
        EXPECT_FALSE(TambletHttpClient::isHeaderValue(text)) << text;
}

TEST_F(TambletSessionTest, TheFacadesSettingsAndTheirLines)
{
    auto ads = TambletAds::sharedObject();
    for (uint32_t seconds : {0u, 301u, 300u, 300u})
        ads->setConnectionTimeout(seconds);
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"[Tamblet] Connection timeout should be greater than 1 seconds",
                                        "[Tamblet] Connection timeout should be lower than 300 seconds",
                                        "[Tamblet] Connection timeout = 300 seconds"}));
    EXPECT_EQ(manager->connectionTimeout(), 300u);

    log.clear();
    for (int mode : {1, 2, 3, 0})
        ads->setTestingMode(mode);
    ads->setParallaxMode(0);
    EXPECT_FALSE(manager->parallaxEnabled());
    ads->setParallaxMode(1);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "[Tamblet] Testing mode with ads", "[Tamblet] Testing mode without ads",
                               "[Tamblet] Testing mode off", "[Tamblet] Parallax effect disabled",
                               "[Tamblet] Parallax effect enabled"}));

    for (auto [latitude, longitude, accuracy] :
         {std::tuple{10.0, 10.0, 0.0}, std::tuple{90.5, 0.0, 1.0}, std::tuple{0.0, 180.5, 1.0}})
        ads->setUserLatitude(latitude, longitude, accuracy);
    EXPECT_FALSE(manager->latitudeAndLongitudeAreSet());
    ads->setUserLatitude(90, -180, 0.1);
    EXPECT_TRUE(manager->latitudeAndLongitudeAreSet());
    EXPECT_EQ(manager->userLongitude(), -180);

    ads->setUserInterests(Array{Value("films"), Value(3), Value("series")});
    ads->setUserInterests(Array{});
    EXPECT_EQ(ads->userInterests(), (std::vector<std::string>{"films", "series"}));
}

} // namespace TambletSessionTests

// The SDK's lines pass one limiter: a storm of one line (a page failing in a loop) writes a few
// of it and counts the rest.
TEST(TambletLogTest, AStormOfOneLineWritesAFewAndCountsTheRest)
{
    Testing::LogCapture log;
    size_t dropped = TambletLogDropped();
    for (int i = 0; i < 300; ++i)
        TambletLog("Error on banner: frame " + std::to_string(i) + " failed");
    EXPECT_EQ(log.count("[Tamblet] Error on banner"), Foundation::RepeatedLineLimiter::LinesAlike);
    EXPECT_EQ(TambletLogDropped() - dropped, 300 - Foundation::RepeatedLineLimiter::LinesAlike);
}
