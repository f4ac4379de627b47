#include "sdk/zorvel/Zorvel.h"
#include "sdk/zorvel/ZorvelImpl.h"
#include "sdk/zorvel/ZorvelNetworkUtil.h"
#include "sdk/zorvel/ZorvelPageViewDelegate.h"
#include "sdk/zorvel/ZorvelUtil.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/TabBarController.h"
#include "testing/HttpServer.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kKey = "ABCDEFGHIJ0123456789";

uint32_t bigEndian32(const std::string& bytes, size_t at)
{
    return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
           uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
}

struct Collector {
    Testing::HttpServer server;
    Collector()
    {
        server.on("POST", "/aas.do",
                  [](const Testing::HttpRequest&, Testing::HttpResponse& w) { w.setBody(""); });
        EXPECT_TRUE(server.start());
        ZorvelNetworkUtil::setAdServerHost("127.0.0.1");
        Zorvel::setServerURL(server.url("/aas.do"));
    }
    bool waitFor(size_t count)
    {
        return Foundation::RunLoop::main().runUntil([&] { return server.requestCount() >= count; },
                                                    std::chrono::seconds(10));
    }
};

// The envelope's start: format 26, the image cache's empty fields, the device family, 115;
// and its last four bytes are the CRC-32 of the rest.
void expectEnvelope(const std::string& body, uint16_t family)
{
    ASSERT_GT(body.size(), 20u);
    const unsigned char head[] = {0x00, 0x1A, 0x00, 0x00, 0,    0,    0,    0,    0,
                                  0,    0,    0,    0x00, 0x00, 0x00, 0x00, 0x00, 0x73};
    std::string expected(reinterpret_cast<const char*>(head), sizeof head);
    expected[15] = char(family);
    EXPECT_EQ(body.substr(0, sizeof head), expected);
    EXPECT_EQ(bigEndian32(body, body.size() - 4),
              ZorvelUtil::dataChecksum(Foundation::Data::fromString(body.substr(0, body.size() - 4))));
}

TEST(ZorvelAgentTest, EveryStartSendsAnEnvelopeAndAPauseSendsTheSession)
{
    Collector collector;
    Testing::LogCapture log;
    Zorvel::setAppVersion("1.0");
    Zorvel::startSession(" " + std::string(kKey));
    Zorvel::logEvent("ios_version", Foundation::Dictionary{{"version", "6.1"}}, true);
    ASSERT_TRUE(collector.waitFor(1));
    expectEnvelope(collector.server.requests()[0].body, 8);
    EXPECT_EQ(ZorvelImpl::instance()->apiKey(), kKey);
    EXPECT_TRUE(log.contains("Zorvel: Starting session on Agent Version [115] "));

    Foundation::NotificationCenter::defaultCenter().post(UIKit::ApplicationWillResignActiveNotification);
    ASSERT_TRUE(collector.waitFor(2));
    std::string body = collector.server.requests()[1].body;
    expectEnvelope(body, 8);
    // This session's record, with the event ended at the pause.
    EXPECT_NE(body.find("ios_version"), std::string::npos);
    EXPECT_NE(body.find("6.1"), std::string::npos);

    Zorvel::startSession("OTHERKEY000000000000");
    EXPECT_TRUE(log.contains(
        "Zorvel: startSession has been called already. It should only be called once. Returning."));
    Zorvel::setAppVersion("2.0");
    EXPECT_TRUE(log.contains("Zorvel: Please call setAppVersion before startSession."));
    EXPECT_EQ(Zorvel::appVersion(), "1.0");
}

TEST(ZorvelAgentTest, DebugLinesNeverShowTheKey)
{
    Collector collector;
    Testing::LogCapture log;
    Zorvel::setDebugLogEnabled(true);
    Zorvel::startSession(kKey);
    ASSERT_TRUE(collector.waitFor(1));
    ZorvelImpl::instance()->queue()->sync([] {});
    EXPECT_TRUE(log.contains("Zorvel: Start session called with apiKey[ABCD****]"));
    for (const auto& line : log.lines())
        EXPECT_EQ(line.find(kKey), std::string::npos) << line;
}

TEST(ZorvelAgentTest, ACrashReporterThatRaisesStaysInsideTheAgent)
{
    Collector collector;
    Testing::LogCapture log;
    int attempts = 0;
    Zorvel::setCrashReporterEnabler([&](Foundation::ErrorPtr*) -> bool {
        ++attempts;
        Foundation::Exception::raise("CrashReporterException", "already enabled");
    });
    Zorvel::setCrashReportingEnabled(true);
    EXPECT_NO_THROW(Zorvel::startSession(kKey));
    EXPECT_EQ(attempts, 1);
    EXPECT_TRUE(log.contains("Zorvel: crash reporting enabled"));
    // The start went on past the failed enable.
    ASSERT_TRUE(collector.waitFor(1));
}

TEST(ZorvelAgentTest, LaunchOptions)
{
    Zorvel::setLaunchOptions(Foundation::Value(Foundation::Dictionary{
        {"UIApplicationLaunchOptionsURLKey", "kelmora://show/1"},
        {"UIApplicationLaunchOptionsRemoteNotificationKey", Foundation::Dictionary{{"aps", "x"}}}}));
    auto options = Zorvel::launchOptions();
    EXPECT_EQ(options["UIApplicationLaunchOptionsURLKey"].array().at(0).string(), "kelmora://show/1");
    EXPECT_TRUE(options.contains("UIApplicationLaunchOptionsRemoteNotificationKeyFlag"));

    // A map without the platform's keys: every value that converts to text, dates in milliseconds.
    Zorvel::setLaunchOptions(
        Foundation::Value(Foundation::Dictionary{{"campaign", "spring"},
                                                 {"count", 3},
                                                 {"when", Foundation::Date(1.5)},
                                                 {"list", Foundation::Array{"a", 2}},
                                                 {"blob", Foundation::Data::fromString("x")}}));
    options = Zorvel::launchOptions();
    EXPECT_EQ(options["campaign"].array().at(0).string(), "spring");
    EXPECT_EQ(options["count"].array().at(0).string(), "3");
    EXPECT_EQ(options["when"].array().at(0).string(), "1500");
    EXPECT_EQ(options["list"].array().size(), 2u);
    EXPECT_FALSE(options.contains("blob"));
    Zorvel::setLaunchOptions(Foundation::Value());
    EXPECT_EQ(Zorvel::launchOptions().size(), options.size());
}

struct NavigationRecorder : UIKit::NavigationControllerDelegate {
    int shown = 0;
    void navigationControllerDidShowViewController(const std::shared_ptr<UIKit::NavigationController>&,
                                                   const std::shared_ptr<UIKit::ViewController>&,
                                                   bool) override
    {
        ++shown;
    }
};

struct RefusingTabs : UIKit::TabBarControllerDelegate {
    bool tabBarControllerShouldSelectViewController(const std::shared_ptr<UIKit::TabBarController>&,
                                                    const std::shared_ptr<UIKit::ViewController>&) override
    {
        return false;
    }
};

TEST(ZorvelPageViewDelegateTest, ForwardsAndCounts)
{
    Collector collector;
    Zorvel::startSession(kKey);
    auto impl = ZorvelImpl::instance();

    auto plain = std::make_shared<UIKit::ViewController>();
    Zorvel::logAllPageViews(plain); // nothing to wrap

    auto navigation = std::make_shared<UIKit::NavigationController>();
    auto previous = std::make_shared<NavigationRecorder>();
    navigation->setDelegate(previous);
    Zorvel::logAllPageViews(navigation);
    auto wrapper = navigation->delegate();
    ASSERT_NE(wrapper, previous);
    wrapper->navigationControllerWillShowViewController(navigation, plain, false);
    EXPECT_EQ(impl->pageViewCount(), 0);
    wrapper->navigationControllerDidShowViewController(navigation, plain, false);
    EXPECT_EQ(previous->shown, 1);
    EXPECT_EQ(impl->pageViewCount(), 1);

    auto tabs = std::make_shared<UIKit::TabBarController>();
    Zorvel::logAllPageViews(tabs);
    EXPECT_TRUE(tabs->delegate()->tabBarControllerShouldSelectViewController(tabs, plain));
    auto refusing = std::make_shared<RefusingTabs>();
    auto other = std::make_shared<UIKit::TabBarController>();
    other->setDelegate(refusing);
    ZorvelPageViewDelegate::createDelegateOnTarget(other);
    EXPECT_FALSE(other->delegate()->tabBarControllerShouldSelectViewController(other, plain));
}

TEST(ZorvelImplTest, ReadsAnswerOnTheQueueAndBeforeTheStart)
{
    auto impl = ZorvelImpl::instance();
    EXPECT_EQ(impl->latitude(), 0.0);
    EXPECT_EQ(impl->gender(), 0);
    EXPECT_FALSE(impl->age());
    impl->setupForApiKey(std::string(kKey));
    impl->setLatitude(55.75589, 37.61729, 10, 20);
    double fromQueue = -1;
    impl->queue()->sync([&] { fromQueue = impl->latitude(); });
    EXPECT_DOUBLE_EQ(fromQueue, 55.755);
    EXPECT_EQ(impl->gender(), -1);
}

} // namespace
