// Hostile ad pages against the ad view, served from a loopback server: the storms a page can
// raise (frames going where no frame can load, console lines), each measured by the callbacks the
// application hears, the kit's log lines, the main loop's heartbeat and the process's peak memory.
#include "CdAdViewFixture.h"

#include "platform/foundation/RepeatedLineLimiter.h"
#include "platform/webkit/Page.h"
#include "sdk/cadrelle/CdLog.h"
#include "testing/LogCapture.h"
#include "testing/MainLoopHeartbeat.h"
#include "testing/MemoryPeak.h"

#include <map>

using namespace CdAdViewTesting;

namespace CdAdViewHostilePageTests {

using Foundation::RepeatedLineLimiter;

// Every callback of the ad, counted by name.
class Counted : public Events {
public:
    void CdAdReceived() override { ++counts["Received"]; }
    void CdAdFailed() override { ++counts["Failed"]; }
    void CdAdClicked() override { ++counts["Clicked"]; }
    void CdAdWillResize() override { ++counts["WillResize"]; }
    void CdAdWillExpand() override { ++counts["WillExpand"]; }
    void CdAdDidExpand() override { ++counts["DidExpand"]; }
    void CdAppShouldResume() override { ++counts["Resume"]; }
    void CdDismissScreen() override { ++counts["Dismiss"]; }
    std::map<std::string, int> counts;
};
size_t kitLines(const Testing::LogCapture& log)
{
    size_t count = 0;
    for (const std::string& line : log.lines())
        count += line.starts_with("Cadrelle: ");
    return count;
}
class CdAdViewHostilePageTest : public CdAdViewTest {
protected:
    void SetUp() override
    {
        CdAdViewTest::SetUp();
        events = counted;
    }

    std::shared_ptr<CdAdView> shown(const Ad& made, const std::string& body)
    {
        auto view = made.controller->cdAdType() == CdAdTypeFullScreen ? made.controller->fsView()
                                                                      : made.controller->adView();
        serve("/ad", creative({.body = body}));
        load(view, "/ad");
        EXPECT_TRUE(readyRan(view));
        return view;
    }
    static std::string page(const std::shared_ptr<CdAdView>& view, const std::string& script)
    {
        return view->cdWebView()->stringByEvaluatingJavaScriptFromString(script);
    }
    // The ad's page goes to the command URL; waits for the acknowledgement.
    static void command(const std::shared_ptr<CdAdView>& view, const std::string& url)
    {
        const std::string before = page(view, "acks");
        page(view, "location.href = " + WebKit::scriptLiteral(url));
        EXPECT_TRUE(RunLoop::main().runUntil([&] { return page(view, "acks") != before; }, Wait)) << url;
    }
    // The main loop runs a while (the clock stands): what a command started has its chance to
    // show.
    static void settle()
    {
        RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(300));
        Testing::ManualClock::runMainPending();
    }
    // The page's storm runs for `seconds` of the clock, a hundredth of a second at a time.
    void storm(double seconds)
    {
        for (double run = 0; run < seconds; run += 0.01)
            clock.advanceAndRun(0.01);
    }
    static void expectWithinBounds(const Testing::MainLoopHeartbeat& heartbeat,
                                   const Testing::MemoryPeak& peak)
    {
        EXPECT_LE(heartbeat.longestStall().count(),
                  WebKit::ScriptTimeLimit + Testing::MainLoopHeartbeat::stallMargin().count());
        if (peak.available())
            EXPECT_LT(peak.growthMb(), 64 + Testing::MemoryPeak::allocatorAllowanceMb());
    }

    std::shared_ptr<Counted> counted = std::make_shared<Counted>();
};
// Frames of another origin that keep going to a telephone, a text message or the store (one of
// them ending in the full-screen ad's skip word) fail the ad once per load; a banner closes no
// full-screen ad, tells no one its screen was dismissed and stays in its slot.
TEST_F(CdAdViewHostilePageTest, FramesGoingWhereNoFrameLoadsFailTheAdOnceAndCloseNothing)
{
    Testing::HttpServer other;
    ASSERT_TRUE(other.start());
    other.on("GET", "/frame", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
        w.setBody("<script>var n = 0; setInterval(function () {"
                  " location.href = ['tel:5550100', 'sms:5550100', 'itms-apps://apps.store.test/app/id1',"
                  " 'itms-apps://apps.store.test/app/id1?cadrelle-skip'][n++ % 4]; }, 20);</script>",
                  "text/html");
    });
    const std::string frames = "<script>setInterval(function () { var f = document.createElement('iframe');"
                               " f.src = " +
                               WebKit::scriptLiteral(other.url("/frame")) +
                               "; document.body.appendChild(f); }, 200);</script>";
    for (CdAdType type : {CdAdTypeBanner, CdAdTypeFullScreen}) {
        SCOPED_TRACE(type);
        counted->counts.clear();
        Testing::MemoryPeak peak;
        auto made = makeAd({.type = type});
        shown(made, frames);
        Testing::MainLoopHeartbeat heartbeat;
        storm(3);
        EXPECT_LE(counted->counts["Failed"], 1);
        if (type == CdAdTypeBanner) {
            EXPECT_EQ(counted->counts["Failed"], 1);
            EXPECT_EQ(counted->counts["Resume"] + counted->counts["Dismiss"], 0);
            EXPECT_EQ(made.ad->superview(), window) << "the banner stays in its slot";
            made.ad->removeFromSuperview();
        } else {
            EXPECT_EQ(counted->counts["Resume"], 1) << "the full-screen ad closed once";
            EXPECT_EQ(counted->counts["Dismiss"], 1);
        }
        expectWithinBounds(heartbeat, peak);
    }
}
// The kit's log passes one limiter: a page that writes hundreds of console lines of many kinds
// gets a few dozen written, and the rest counted.
TEST_F(CdAdViewHostilePageTest, APagesConsoleStormIsWrittenWithinTheLimitAndTheRestCounted)
{
    auto made = makeAd({});
    auto view = shown(made, "");
    Testing::LogCapture log;
    const size_t droppedBefore = CdLogDroppedLines();
    const auto start = std::chrono::steady_clock::now();
    page(view,
         "var words = 'alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron pi"
         " rho sigma tau upsilon phi chi psi omega'.split(' ');"
         "for (var i = 0; i < 240; i++) { var f = document.createElement('iframe');"
         " f.src = 'ios-log:' + words[i % words.length] + '%20' + words[(i / 24) | 0];"
         " document.body.appendChild(f); }");
    ASSERT_TRUE(RunLoop::main().runUntil(
        [&] { return kitLines(log) + (CdLogDroppedLines() - droppedBefore) >= 240; }, Wait));
    // A window of the limiter each ten seconds the page took (one, unless the machine crawls).
    const size_t windows =
        1 + size_t((std::chrono::steady_clock::now() - start) / RepeatedLineLimiter::Window);
    EXPECT_GE(kitLines(log), RepeatedLineLimiter::LinesPerWindow);
    EXPECT_LE(kitLines(log), windows * RepeatedLineLimiter::LinesPerWindow);
    EXPECT_EQ(kitLines(log) + (CdLogDroppedLines() - droppedBefore), 240u) << "every other line counted";
}

} // namespace CdAdViewHostilePageTests
