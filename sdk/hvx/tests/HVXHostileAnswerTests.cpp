// Hostile answers to a banner on the demo ad server, on the real clock: a creative that calls
// its MRAID container wrongly in a storm, a mediation answer of a thousand networks, and creatives
// whose pages are stopped for good, alone and in a waterfall. While each runs, the main loop's heartbeat
// measures how long a tap would have waited, the process's resident high-water mark what it cost, and the log
// capture what it wrote.
#include "sdk/hvx/HVXBannerView.h"
#include "sdk/hvx/HVXClasses.h"
#include "sdk/hvx/HVXRequest.h"
#include "sdk/hvx/bridge/HVXWebView.h"
#include "sdk/hvx/requests/HVXSlot.h"
#include "sdk/hvx/tests/HVXBannerEvents.h"
#include "sdk/hvx/tests/HVXDemoPeer.h"

#include "demo/DemoServer.h"
#include "demo/hvx/AdServer.h"
#include "demo/hvx/CreativePictures.h"
#include "demo/hvx/MediationAnswers.h"
#include "platform/foundation/JSONSerialization.h"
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

#include <chrono>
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

// One entry into a page's script that spins this long (ms): under the script time limit, and two
// of them past the share of the main thread an ad's pages draw on together (on an idle machine).
std::string spin(int milliseconds)
{
    return "var t = Date.now(); while (Date.now() - t < " + std::to_string(milliseconds) + ") {}";
}

// A creative whose page is stopped for good before it has loaded fails its request saying that
// its page was stopped, and why: not as a network error, nor received as a shown ad.
TEST_F(HVXHostileAnswerTest, AnAdWhosePageIsStoppedWhileLoadingFailsSayingSo)
{
    struct Row {
        const char* name;
        std::string page;
        std::string reason;
    } rows[] = {
        // Spins of the clock until the share is spent: it counts running time, which a busy machine
        // gives out slowly, so it may take more than two of them.
        {"spent its share",
         [] {
             std::string scripts;
             for (int i = 0; i < 8; ++i)
                 scripts += "<script>" + spin(1900) + "</script>";
             return scripts + "<p>ad</p>";
         }(),
         "its pages' scripts took their share of 3 s of the main thread within 10 s"},
        {"ran away", "<script>for (;;) {}</script><p>ad</p>", "its scripts ran past the time limit of 2 s"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        events->events.clear();
        events->lastError = nullptr;
        ASSERT_TRUE(
            load(AdAnswer{200, {{"Content-Type", "text/html"}}, "<html><body>" + row.page + "</body></html>"},
                 [&] { return !events->events.empty(); }));
        // Whatever the stop would still tell.
        RunLoop::main().runUntil([] { return false; }, 500ms);
        std::printf("a page that %s while loading: %s \"%s\"\n", row.name, events->events.front().c_str(),
                    events->lastError ? events->lastError->localizedDescription().c_str() : "");
        EXPECT_EQ(events->events, std::vector<std::string>{"failed 2"});
        ASSERT_TRUE(events->lastError);
        EXPECT_EQ(events->lastError->localizedDescription(),
                  "Request Error: The ad's page was stopped: " + row.reason + ".");
        EXPECT_EQ(banner->slot()->state(), HVXSlot::StateFailed);
    }
}

// A creative of five hundred pictures of a heavy SVG of the ad server's own: the pictures' bytes
// count in the ad's loads as they come and its pictures are asked for a few at a time, so the ad
// is stopped by its bounds (in one line) having fetched no more than its load bound allows; their
// documents are read off the main thread, so the loop keeps its turns, and the process's peak
// stays within the ad's memory bound and a margin.
TEST_F(HVXHostileAnswerTest, AnAdOfFiveHundredHeavySvgPicturesStopsWithinItsLoadBound)
{
    Testing::LogCapture log;
    Testing::MainLoopHeartbeat heartbeat;
    Testing::MemoryPeak peak;
    std::string page = "<html><body style='margin:0'>";
    for (int i = 0; i < 500; ++i)
        page += "<img src='" + std::string(Demo::Ads::PicturesPrefix) + std::to_string(i) +
                ".svg' width=40 height=40>";
    const std::string stop = "its scripts and timers are stopped: its pages ";
    load(AdAnswer{200, {{"Content-Type", "text/html"}}, page + "</body></html>"},
         [&] { return log.contains(stop); });
    RunLoop::main().runUntil([] { return false; }, 500ms);
    auto& ads = server.peer<Demo::Ads::AdServer>();
    const size_t fetched = ads.count(Demo::Ads::PicturesPrefix);
    const WebKit::PageLimits limits;
    std::printf("an ad of five hundred heavy SVG pictures: %zu fetched, longest stall %.2f s, peak %.0f MB\n",
                fetched, heartbeat.longestStall().count(), peak.available() ? peak.growthMb() : -1.0);
    EXPECT_EQ(log.count(stop), 1u) << ::testing::PrintToString(log.lines());
    EXPECT_LE(fetched, limits.tree.loadBytes / Demo::Ads::blurredSquaresSvg().size() +
                           WebKit::WebFrame::FetchesPerHost + 1);
    expectBounds(heartbeat, peak, double(limits.tree.memoryBytes >> 20) + 64);
}

// A waterfall whose first network's page is blank and spins until its ad's share of the main
// thread is spent, with a time-out of 30 s: the stop ends that network's turn at once as its
// failure (exit code 2, not 3 for a time-out), and the next network's banner is shown. The share
// is counted in the main thread's running time, which a loaded machine stretches in real time:
// the time-out leaves it room enough.
TEST_F(HVXHostileAnswerTest, AMediatedNetworkWhosePageIsStoppedEndsItsTurnAtOnce)
{
    using Foundation::Array;
    using Foundation::Dictionary;
    auto network = [](const char* id, const std::string& html) {
        return Dictionary{
            {"id", id}, {"adapters", Array{"HVXMAdapterHTML"}}, {"data", Dictionary{{"kestor_html", html}}}};
    };
    Dictionary document{
        {"ad_type", "banner"},
        {"qdata", "q-stopped"},
        {"settings", Dictionary{{"refresh", 0}, {"ad_network_timeout_millis", 30000}}},
        {"ad_networks", Array{network("spinning", "<html><body><script>setInterval(function () {" +
                                                      spin(1900) + "}, 10)</script></body></html>"),
                              network("drawn", Demo::Ads::MediationAnswers::drawnBannerHTML(Unit))}},
    };
    auto body = Foundation::JSONSerialization::dataWithJSONObject(Foundation::Value(document), 0, nullptr);
    ASSERT_TRUE(body);
    auto& ads = server.peer<Demo::Ads::AdServer>();
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(load(
        AdAnswer{200, {{"Content-Type", "application/json"}, {"X-Dudo-Mediation", "true"}}, body->toString()},
        [&] { return !events->events.empty(); }));
    const std::chrono::duration<double> blank = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(RunLoop::main().runUntil(
        [&] { return ads.count(Demo::Ads::MediationAnswers::ImpressionPath) >= 1; }, 10s));
    const std::string query = ads.exchangesFor(Demo::Ads::MediationAnswers::ImpressionPath).front().query;
    std::printf("a mediated network whose page is stopped: the slot blank for %.2f s, then %s; %s\n",
                blank.count(), events->events.front().c_str(), query.c_str());
    EXPECT_EQ(events->events, std::vector<std::string>{"received"});
    EXPECT_NE(query.find("ad_network_id=drawn&"), std::string::npos) << query;
    EXPECT_NE(query.find("&aec=2,0"), std::string::npos) << query;
}

} // namespace
