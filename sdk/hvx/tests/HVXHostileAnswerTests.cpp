// Hostile answers to a banner on the demo ad server, on the real clock: a creative that calls
// its MRAID container wrongly in a storm, and a mediation answer of a thousand networks. While
// each runs, the main loop's heartbeat measures how long a tap would have waited, the process's
// resident high-water mark what it cost, and the log capture what it wrote.
#include "sdk/hvx/HVXBannerView.h"
#include "sdk/hvx/HVXClasses.h"
#include "sdk/hvx/HVXRequest.h"
#include "sdk/hvx/bridge/HVXWebView.h"
#include "sdk/hvx/requests/HVXSlot.h"
#include "sdk/hvx/tests/HVXBannerEvents.h"
#include "sdk/hvx/tests/HVXDemoPeer.h"

#include "demo/DemoServer.h"
#include "demo/hvx/AdServer.h"
#include "platform/foundation/RunLoop.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/UIKitClasses.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"
#include "platform/webkit/Page.h"
#include "platform/webkit/WebFrame.h"
#include "testing/LogCapture.h"
#include "testing/MainLoopHeartbeat.h"
#include "testing/MemoryPeak.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace Foundation;
using namespace std::chrono_literals;
using Demo::Ads::AdAnswer;

namespace {

class HVXHostileAnswerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        System::DeviceProfile::setCurrent(System::DeviceProfile::phone());
        UIKit::registerClasses();
        HVX::registerClasses();
        ASSERT_TRUE(HVXTesting::startDemoPeer(server));
        window->makeKeyAndVisible();
        banner = HVXBannerView::initWithAdSize(kHVXAdSizeBanner, CoreGraphics::Point{0, 20});
        ASSERT_TRUE(banner);
        window->addSubview(banner);
        banner->setAdUnitID(Unit);
        banner->setDelegate(events);
        banner->setRootViewController(root);
    }
    void TearDown() override { HVXTesting::stopDemoPeer(); }

    // Loads the banner with `answer` and runs the main loop until `done` (or a minute).
    bool load(const AdAnswer& answer, const std::function<bool()>& done)
    {
        server.peer<Demo::Ads::AdServer>().setAdAnswer(Unit, answer);
        banner->loadRequest(HVXRequest::request());
        return RunLoop::main().runUntil(done, 60s);
    }

    // The bounds every hostile answer keeps: the loop's longest stall, the memory it took.
    void expectBounds(const Testing::MainLoopHeartbeat& heartbeat, const Testing::MemoryPeak& peak,
                      double memoryMb)
    {
        EXPECT_LE(heartbeat.longestStall().count(),
                  WebKit::ScriptTimeLimit + Testing::MainLoopHeartbeat::stallMargin().count())
            << "the longest stall, s";
        if (peak.available()) {
            EXPECT_LE(peak.growthMb(), memoryMb + Testing::MemoryPeak::allocatorAllowanceMb())
                << "peak memory growth";
        }
    }

    static constexpr const char* Unit = "hostile_unit";
    Demo::DemoServer server;
    std::shared_ptr<UIKit::Window> window =
        std::make_shared<UIKit::Window>(CoreGraphics::Rect{0, 0, 320, 480});
    std::shared_ptr<UIKit::ViewController> root = std::make_shared<UIKit::ViewController>();
    std::shared_ptr<HVXBannerView> banner;
    std::shared_ptr<HVXTesting::BannerEvents> events = std::make_shared<HVXTesting::BannerEvents>();
};

size_t logBytes(const std::vector<std::string>& lines)
{
    return std::accumulate(lines.begin(), lines.end(), size_t(0),
                           [](size_t sum, const std::string& line) { return sum + line.size() + 1; });
}

// A creative that calls its MRAID container with bad arguments, 300 rounds every 10 ms: calls
// that do not exist, errors it logs, messages the SDK logs for it, an error left uncaught. The
// page's lines and the SDK's lines about its messages go through one limiter: the first few of
// each kind are written, the rest counted in one line when the page goes.
TEST_F(HVXHostileAnswerTest, AnMRAIDCallStormWritesAFewLinesAndACountOfTheRest)
{
    const std::string storm = R"(<html><head><script src="mraid.js"></script></head><body><p>storm</p><script>
var bad = [undefined, null, 42, {}, 'x', 'javascript:void(0)'], round = 0;
function storm() {
    if (++round > 300) { document.title = 'calm'; return; }
    setTimeout(storm, 10);
    for (var i = 0; i < bad.length; ++i) {
        try { mraid.resize(bad[i]); } catch (e) { console.log('resize ' + round + ': ' + e); }
        try { mraid.setOrientationProperties(bad[i]); } catch (e) { console.error(e); }
        mraid.useCustomClose(bad[i]);
        mraid.addEventListener(bad[i], bad[i]);
        location.href = 'gmsg://mobileads.harlund.com/log?string=bad%20call%20' + round + '%20' + i;
    }
    mraid.noSuchCall(round);
}
storm();
</script></body></html>)";
    Testing::LogCapture log;
    Testing::MainLoopHeartbeat heartbeat;
    Testing::MemoryPeak peak;
    // The storm ends calm, or at its pages' share of script time where a loaded machine runs its
    // rounds slowly: either way its lines are bounded.
    ASSERT_TRUE(load(AdAnswer{200, {{"Content-Type", "text/html"}}, storm}, [&] {
        auto web = banner->slot()->webView();
        auto* page = web ? web->mainFrame().page() : nullptr;
        return page && (page->scriptsStopped() ||
                        web->stringByEvaluatingJavaScriptFromString("document.title") == "calm");
    }));
    EXPECT_TRUE(log.contains("Page console log: resize 1: TypeError"));
    EXPECT_TRUE(log.contains("bad call 1 0"));
    // The page goes: what was dropped is counted.
    banner->slot()->webView()->loadHTMLString("<p>next</p>", std::nullopt);
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return log.contains("more of its log lines"); }, 10s));

    auto lines = log.lines();
    std::printf("MRAID call storm: %zu lines, %zu bytes in the log\n", lines.size(), logBytes(lines));
    // 300 rounds make some 6,000 lines; a page writes at most 50 in 10 s, then a count.
    EXPECT_LE(lines.size(), 200u);
    EXPECT_LE(logBytes(lines), 64u << 10);
    expectBounds(heartbeat, peak, 64);
}

// A mediation answer listing a thousand networks of adapters the application does not have
// (45 KB). No ad server lists more than a few dozen for one impression: past the bound the
// configuration is refused as invalid (7) before any entry is read, the waterfall never
// starts, and the log holds a line or two instead of one a network.
TEST_F(HVXHostileAnswerTest, AMediationAnswerOfAThousandNetworksIsRefusedAsInvalid)
{
    std::string body = R"({"ad_type": "banner", "ad_networks": [)";
    for (int i = 0; i < 1000; ++i)
        body += (i ? "," : "") + std::string(R"({"id": ")") + std::to_string(i) +
                R"(", "adapters": ["HVXMAdapterNotLinked)" + std::to_string(i) + R"("]})";
    body += "]}";
    Testing::LogCapture log;
    Testing::MainLoopHeartbeat heartbeat;
    Testing::MemoryPeak peak;
    ASSERT_TRUE(
        load(AdAnswer{200, {{"Content-Type", "application/json"}, {"X-Dudo-Mediation", "true"}}, body},
             [&] { return !events->events.empty(); }));
    EXPECT_EQ(events->events, std::vector<std::string>{"failed 7"});
    EXPECT_EQ(banner->slot()->state(), HVXSlot::StateFailed);
    EXPECT_EQ(log.count("Cannot find an ad network adapter"), 0u);
    EXPECT_TRUE(log.contains("lists 1000 ad networks"));

    auto lines = log.lines();
    std::printf("mediation answer of 1,000 networks: %zu lines, %zu bytes in the log, longest stall %.3f s\n",
                lines.size(), logBytes(lines), heartbeat.longestStall().count());
    EXPECT_LE(lines.size(), 20u);
    expectBounds(heartbeat, peak, 64);
}

// An ad server answering every request with an error page and a refresh rate of a hundredth of
// a second: the banner shows the page (any complete answer is a finished load) and asks again
// no sooner than its reload timer's floor, so its delegate hears once in a few seconds, not ten
// times a second, and the server is not asked in a storm.
TEST_F(HVXHostileAnswerTest, AnErrorAnswerWithANearZeroRefreshRateIsAskedAgainOnlyAfterTheFloor)
{
    Testing::LogCapture log;
    Testing::MainLoopHeartbeat heartbeat;
    ASSERT_TRUE(load(AdAnswer{500,
                              {{"Content-Type", "text/html"}, {"X-Dudo-Refresh-Rate", "0.01"}},
                              "<p>Server error</p>"},
                     [&] { return !events->events.empty(); }));
    RunLoop::main().runUntil([] { return false; }, 2s);
    size_t requests = server.peer<Demo::Ads::AdServer>().count(Demo::Ads::AdServer::AdPath);
    std::printf("error answer, refresh 0.01 s: %zu requests, %zu callbacks, %zu lines in the log\n", requests,
                events->events.size(), log.lines().size());
    EXPECT_EQ(requests, 1u);
    EXPECT_EQ(events->events.size(), 1u);
    EXPECT_EQ(banner->slot()->reloadInterval(), HVXSlot::MinimumReloadInterval);
    EXPECT_TRUE(banner->slot()->hasReloadTimer());
    EXPECT_LE(log.lines().size(), 10u);
}

} // namespace
