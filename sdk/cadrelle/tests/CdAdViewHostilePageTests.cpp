// Hostile ad pages against the ad view, served from a loopback server: what a page may do only for
// the user who touched the ad (one table row per command: refused with no touch, done once after
// one tap, done once when asked twice after one tap), and the storms a page can raise (commands
// with bad arguments, frames going where no frame can load, console lines), each measured by
// what the user would see (message boxes, pictures in the album, callbacks), the kit's log lines,
// the main loop's heartbeat and the process's peak memory.
#include "CdAdViewFixture.h"

#include "platform/foundation/RepeatedLineLimiter.h"
#include "platform/foundation/String.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/media/MoviePlayerTypes.h"
#include "platform/media/tests/MovieFixtures.h"
#include "platform/services/EventStore.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/SavedPhotosAlbum.h"
#include "platform/uikit/TouchDriver.h"
#include "platform/webkit/Page.h"
#include "platform/webkit/WebFrame.h"
#include "sdk/cadrelle/CdBrowserView.h"
#include "sdk/cadrelle/CdLog.h"
#include "sdk/cadrelle/detail/CdPageRefusals.h"
#include "testing/FrameClickRows.h"
#include "testing/LogCapture.h"
#include "testing/MainLoopHeartbeat.h"
#include "testing/MemoryPeak.h"

#include <algorithm>
#include <functional>
#include <map>

using namespace CdAdViewTesting;

namespace CdAdViewHostilePageTests {

using Foundation::RepeatedLineLimiter;

// Every callback of the ad, counted by name, and the reports of its loads in order.
class Counted : public Events {
public:
    void CdAdReceived() override
    {
        ++counts["Received"];
        reports.push_back("Received");
    }
    void CdAdFailed() override
    {
        ++counts["Failed"];
        reports.push_back("Failed");
    }
    void CdAdClicked() override { ++counts["Clicked"]; }
    void CdAdWillResize() override { ++counts["WillResize"]; }
    void CdAdWillExpand() override { ++counts["WillExpand"]; }
    void CdAdDidExpand() override { ++counts["DidExpand"]; }
    void CdAppShouldResume() override { ++counts["Resume"]; }
    void CdDismissScreen() override { ++counts["Dismiss"]; }
    std::map<std::string, int> counts;
    std::vector<std::string> reports;
};

size_t alertsTitled(const std::string& title)
{
    size_t count = 0;
    for (const auto& alert : UIKit::AlertView::visibleAlerts())
        count += alert->title() == title;
    return count;
}

size_t kitLines(const Testing::LogCapture& log)
{
    size_t count = 0;
    for (const std::string& line : log.lines())
        count += line.starts_with("Cadrelle: ");
    return count;
}

// The page keeps every error its two interfaces hear, as "interface|message|action", and counts
// the acknowledgements of its commands.
const std::string PageWatch = R"(<script>
window.heard = []; window.acks = 0;
ormma.addEventListener('error', function (m, a) { heard.push('ormma|' + m + '|' + a); });
mraid.addEventListener('error', function (m, a) { heard.push('mraid|' + m + '|' + a); });
var cdAck = mraidbridge.nativeCallComplete;
mraidbridge.nativeCallComplete = function () { acks++; return cdAck.apply(this, arguments); };
</script>)";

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
        if (peak.available()) {
            EXPECT_LT(peak.growthMb(), 64 + Testing::MemoryPeak::allocatorAllowanceMb());
        }
    }

    std::shared_ptr<Counted> counted = std::make_shared<Counted>();
};

// What each command does that a person would see, as a count.
enum class Effect { Picture, CalendarQuestion, Movie, Browser, Expansion, ExpandedCopy, Resize };

struct TouchRow {
    const char* name;
    const char* action;                                   // what the refusal names
    std::function<std::string(Testing::HttpServer&)> url; // the command
    Effect effect;
    bool needsTouch = true;
};

void PrintTo(const TouchRow& row, std::ostream* out)
{
    *out << row.name;
}

class CdAdViewTouchTest : public CdAdViewHostilePageTest, public ::testing::WithParamInterface<TouchRow> {
protected:
    void SetUp() override
    {
        CdAdViewHostilePageTest::SetUp();
        EventKit::EventStore::registerClasses();
        auto pixels = CoreGraphics::Image::fromPixels(7, 5, std::vector<uint32_t>(35, 0xff2050c0u), false);
        const std::optional<Data> png =
            UIKit::ImagePNGRepresentation(UIKit::Image::imageWithCGImage(*pixels));
        ASSERT_TRUE(png);
        server.on("GET", "/poster.png",
                  [text = png->toString()](const Testing::HttpRequest&, Testing::HttpResponse& w) {
                      w.setBody(text, "image/png");
                  });
        server.on("GET", "/clip.mp4",
                  [movie = MovieFixtures::movie(1)](const Testing::HttpRequest& r, Testing::HttpResponse& w) {
                      w.setBody(movie, "video/mp4");
                      w.applyRange(r);
                  });
        serve("/landing", "<p>landing</p>");
        serve("/expanded", creative({}));
        movies = NotificationCenter::defaultCenter().addObserver(
            MediaPlayer::InlineMoviePlayerDidEnterFullscreenNotification, {},
            [this](const Notification&) { ++moviesShown; });
        made = makeAd({});
        view = shown(made, PageWatch);
    }

    size_t count(Effect effect)
    {
        switch (effect) {
        case Effect::Picture:
            return albumSize();
        case Effect::CalendarQuestion:
            return alertsTitled("Event Status");
        case Effect::Movie:
            return moviesShown;
        case Effect::Browser:
            return counted->counts["Clicked"];
        case Effect::Expansion:
            return counted->counts["DidExpand"];
        case Effect::ExpandedCopy:
            return counted->counts["WillExpand"];
        case Effect::Resize:
            return counted->counts["WillResize"];
        }
        return 0;
    }

    // Puts back what the effect left in front of the ad, so the next tap reaches its page.
    void undo(Effect effect)
    {
        if (effect == Effect::Picture) {
            ASSERT_TRUE(RunLoop::main().runUntil([] { return alertsTitled("Success") > 0; }, Wait));
        }
        for (const auto& alert : UIKit::AlertView::visibleAlerts())
            alert->clickButtonAtIndex(0);
        clock.advanceAndRun(1);
        switch (effect) {
        case Effect::Movie:
            if (view->videoWebView() && view->videoWebView()->moviePlayer())
                view->videoWebView()->moviePlayer()->userExited();
            ASSERT_TRUE(RunLoop::main().runUntil(
                [&] { return !view->videoWebView() || !view->videoWebView()->moviePlayer(); }, Wait));
            break;
        case Effect::Browser:
            if (auto browser = made.controller->browserView())
                browser->closeButtonPressed();
            break;
        case Effect::Expansion:
            view->closeAd(*view->cdWebView());
            break;
        case Effect::Resize:
            // An MRAID resize goes back through its close region, to where it was; an ORMMA one
            // by the page's close, keeping its place.
            if (std::any_of(view->subviews().begin(), view->subviews().end(), [](const auto& v) {
                    return std::dynamic_pointer_cast<UIKit::Button>(v) != nullptr;
                }))
                view->closeResized();
            else
                view->closeAd(*view->cdWebView());
            break;
        case Effect::ExpandedCopy:
            made.controller->closeExpandedAdView();
            break;
        default:
            break;
        }
        ASSERT_EQ(view->currentState(), 0);
    }

    bool heardRefusal(const char* action)
    {
        return Foundation::containsString(page(view, "heard.join('\\n')"),
                                          "mraid|" + std::string(CdPageRefusals::UntouchedMessage) + "|" +
                                              action);
    }
    void tap()
    {
        UIKit::TouchDriver::Result tapped = UIKit::TouchDriver().tapView(view->cdWebView());
        ASSERT_TRUE(tapped.ok) << tapped.message;
    }

    Ad made;
    std::shared_ptr<CdAdView> view;
    size_t moviesShown = 0;
    NotificationCenter::Observer movies;
};

TEST_P(CdAdViewTouchTest, WithoutATouchNothingHappensAndOneTapDoesItOnce)
{
    const TouchRow& row = GetParam();
    const std::string url = row.url(server);
    size_t before = count(row.effect);

    // No touch: refused, the page hears why, nothing shows.
    command(view, url);
    settle();
    EXPECT_EQ(count(row.effect) - before, row.needsTouch ? 0u : 1u) << "no touch";
    EXPECT_EQ(heardRefusal(row.action), row.needsTouch);
    if (row.needsTouch)
        EXPECT_TRUE(UIKit::AlertView::visibleAlerts().empty());
    else
        undo(row.effect);

    // One tap, one request: done once.
    before = count(row.effect);
    tap();
    command(view, url);
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return count(row.effect) > before; }, Wait)) << "one tap";
    settle();
    EXPECT_EQ(count(row.effect) - before, 1u) << "one tap";
    undo(row.effect);

    // One tap, two requests: still done once.
    before = count(row.effect);
    tap();
    command(view, url);
    command(view, url);
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return count(row.effect) > before; }, Wait)) << "two requests";
    settle();
    EXPECT_EQ(count(row.effect) - before, 1u) << "two requests";
}

const std::string EventData =
    escaped(R"({"description":"Премьера","summary":"Новый сезон","start":"2013-05-01T10:00:00Z"})");

INSTANTIATE_TEST_SUITE_P(
    Commands, CdAdViewTouchTest,
    testing::Values(
        TouchRow{"storePicture", "storePicture",
                 [](auto& s) { return "mraid://storePicture?uri=" + escaped(s.url("/poster.png")); },
                 Effect::Picture},
        TouchRow{"calendar", "createCalendarEvent",
                 [](auto&) { return "mraid://calendar?eventData=" + EventData; }, Effect::CalendarQuestion},
        TouchRow{"playVideo", "playVideo",
                 [](auto& s) { return "mraid://playVideo?url=" + escaped(s.url("/clip.mp4")); },
                 Effect::Movie},
        TouchRow{"ormmaPlayVideo", "playVideo",
                 [](auto& s) { return "ormma://playVideo?url=" + escaped(s.url("/clip.mp4")); },
                 Effect::Movie},
        TouchRow{"open", "open", [](auto& s) { return "mraid://open?url=" + escaped(s.url("/landing")); },
                 Effect::Browser},
        TouchRow{"expand", "expand", [](auto&) { return std::string("mraid://expand"); }, Effect::Expansion},
        TouchRow{"ormmaExpand", "expand", [](auto&) { return std::string("ormma://expand"); },
                 Effect::Expansion},
        TouchRow{"expandWithAddress", "expand",
                 [](auto& s) { return "mraid://expand?url=" + escaped(s.url("/expanded")); },
                 Effect::ExpandedCopy},
        TouchRow{"ormmaResizePastTheSlot", "resize",
                 [](auto&) { return std::string("ormma://resize?w=320&h=100"); }, Effect::Resize},
        TouchRow{"mraidResizePastTheSlot", "resize",
                 [](auto&) { return std::string("mraid://mraidresize?width=320&height=100"); },
                 Effect::Resize},
        TouchRow{"mraidResizeOffTheSlot", "resize",
                 [](auto&) { return std::string("mraid://mraidresize?width=300&height=50&offsetY=-40"); },
                 Effect::Resize},
        // Within its slot an ad covers nothing of the application's: no touch needed.
        TouchRow{"mraidResizeWithinTheSlot", "resize",
                 [](auto&) { return std::string("mraid://mraidresize?width=300&height=40&offsetX=10"); },
                 Effect::Resize, false}),
    [](const testing::TestParamInfo<TouchRow>& info) { return std::string(info.param.name); });

// A page calling its interfaces with bad arguments some 300 times a second puts up no message
// box and saves nothing without a touch, and the kit's log stays within its limit; after one tap,
// one message box at most.
TEST_F(CdAdViewHostilePageTest, ABadArgumentStormPutsUpNoMessageBoxWithoutATouch)
{
    auto made = makeAd({});
    Testing::LogCapture log;
    Testing::MemoryPeak peak;
    auto view = shown(made, R"(<script>setInterval(function () {
        mraid.storePicture('junk'); mraid.storePicture('file:///etc/passwd');
        mraid.playVideo('junk'); mraid.createCalendarEvent('junk'); mraid.open('%%');
        mraid.expand('javascript:void 0'); ormma.open(''); ormma.resize('x', 'y');
    }, 25);</script>)");
    Testing::MainLoopHeartbeat heartbeat;
    storm(2);
    EXPECT_TRUE(UIKit::AlertView::visibleAlerts().empty());
    EXPECT_EQ(albumSize(), 0u);
    EXPECT_EQ(counted->counts["Clicked"] + counted->counts["WillExpand"], 0);
    EXPECT_LE(kitLines(log), RepeatedLineLimiter::LinesPerWindow + 1);
    expectWithinBounds(heartbeat, peak);

    UIKit::TouchDriver().tapView(view->cdWebView());
    storm(2);
    EXPECT_LE(UIKit::AlertView::visibleAlerts().size(), 1u) << "one touch, one message box";
    EXPECT_EQ(albumSize(), 0u);
}

// Frames of another origin that keep going to a telephone, a text message or the store (one of
// them ending in the full-screen ad's skip word): where a frame goes is its own business. No ad
// fails: a banner stays in its slot with its reload to come, a full-screen ad stays up, and nobody
// is told its screen was dismissed.
TEST_F(CdAdViewHostilePageTest, FramesGoingWhereNoFrameLoadsFailNoAdAndCloseNothing)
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
        auto view = shown(made, frames);
        Testing::MainLoopHeartbeat heartbeat;
        storm(3);
        EXPECT_FALSE(other.requests().empty()) << "the frames went";
        EXPECT_EQ(counted->counts["Failed"], 0);
        EXPECT_EQ(counted->counts["Resume"] + counted->counts["Dismiss"], 0);
        if (type == CdAdTypeBanner) {
            EXPECT_EQ(made.ad->superview(), window) << "the banner stays in its slot";
            EXPECT_TRUE(view->cdTimer()) << "and reloads when its time comes";
            made.ad->removeFromSuperview();
        } else {
            EXPECT_TRUE(made.controller->cdWindow() && !made.controller->cdWindow()->isHidden())
                << "the full-screen ad is up";
            made.controller->closeFullScreen();
            EXPECT_EQ(counted->counts["Dismiss"], 1) << "until it is closed";
        }
        expectWithinBounds(heartbeat, peak);
        other.clearRequests();
    }
}

// Someone else's frame in a banner and in a full-screen ad, opening a page on a touch of its own:
// the ad's click (CdAdClicked, the kit's browser), as a tapped link of the ad's own page is, never
// the page in the ad's place; a touch beside the frame opens nothing.
TEST_F(CdAdViewHostilePageTest, AFramesOpeningIsTheAdsClickInTheKitsBrowserNeverInTheAdsPlace)
{
    auto row = [this](CdAdType type) {
        return [this, type](const std::string& frame) {
            counted->counts.clear();
            auto made = makeAd({.type = type});
            auto view = shown(made, "<p style=\"margin:0\">Сериалы без рекламы</p>" + frame);
            auto controller = made.controller;
            return Testing::FrameClickAd{view->cdWebView(),
                                         [controller] { return size_t(controller->browserView() ? 1 : 0); },
                                         [this] { return size_t(counted->counts["Clicked"]); },
                                         [made] {
                                             if (auto browser = made.controller->browserView())
                                                 browser->closeButtonPressed();
                                             if (made.controller->cdAdType() == CdAdTypeFullScreen)
                                                 made.controller->closeFullScreen();
                                             else
                                                 made.ad->removeFromSuperview();
                                         }};
        };
    };
    const Testing::FrameClickRow rows[] = {{"a banner", row(CdAdTypeBanner)},
                                           {"a full-screen ad", row(CdAdTypeFullScreen)}};
    Testing::runFrameClickRows(rows);
}

// The tablet's banner in its 728 × 90 slot, placed as the ad placement does (the slot's size
// required), whose page tells no size: a page stopped for running away, or one without its page
// functions. The banner keeps its slot, and the main loop was held only for the page's script
// time limit.
TEST_F(CdAdViewHostilePageTest, ABannerWhosePageTellsNoSizeKeepsItsSlot)
{
    System::DeviceProfile::setCurrent(System::DeviceProfile::tablet());
    window = Object::create<UIKit::Window>(UIKit::Screen::mainScreen()->bounds());
    window->makeKeyAndVisible();
    slotParent = std::make_shared<UIKit::View>(CoreGraphics::Rect{20, 110, 728, 90});
    window->addSubview(slotParent);
    const CoreGraphics::Rect slot{20, 110, 728, 90};
    struct Row {
        const char* what;
        std::string page;
        bool stopped;
    } rows[] = {
        {"stopped for running away",
         creative({.width = "728", .height = "90", .body = "<script>for (;;) {}</script>"}), true},
        {"without its page functions", "<p>Сериалы</p>", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        serve("/ad", row.page);
        Testing::MainLoopHeartbeat heartbeat;
        auto made = makeAd({.slot = {0, 0, 728, 90}, .requiredWidth = 728, .requiredHeight = 90});
        auto view = made.controller->adView();
        load(view, "/ad");
        ASSERT_TRUE(readyRan(view));
        const WebKit::Page* page = view->cdWebView()->mainFrame().page();
        ASSERT_TRUE(page);
        EXPECT_EQ(page->scriptsStopped(), row.stopped);
        EXPECT_EQ(view->convertRectToView(view->bounds(), window), slot);
        EXPECT_EQ(view->cdWebView()->convertRectToView(view->cdWebView()->bounds(), window), slot);

        EXPECT_LE(heartbeat.longestStall().count(),
                  WebKit::ScriptTimeLimit + Testing::MainLoopHeartbeat::stallMargin().count());
        made.ad->removeFromSuperview();
    }
}

// Frames that keep starting and finishing inside the ad's page make it ready once per ad load:
// the ad tells it was received once, and no frame restarts its reload timer; the next ad load is
// told once more.
TEST_F(CdAdViewHostilePageTest, FramesFinishingInAStormTellTheAdReceivedOncePerLoad)
{
    constexpr size_t Frames = 12;
    serve("/frame", "<p>frame</p>");
    auto framesServed = [&] {
        size_t count = 0;
        for (const auto& r : server.requests())
            count += r.path == "/frame";
        return count;
    };
    auto made = makeAd({});
    const std::string storming = "<script>var frames = 0; var storm = setInterval(function () {"
                                 " if (++frames > " +
                                 std::to_string(Frames) +
                                 ") return clearInterval(storm);"
                                 " var f = document.createElement('iframe'); f.src = '/frame';"
                                 " document.body.appendChild(f); }, 100);</script>";
    for (int load = 1; load <= 2; ++load) {
        SCOPED_TRACE(load);
        server.clearRequests();
        auto view = shown(made, storming);
        ASSERT_TRUE(RunLoop::main().runUntil(
            [&] { return counted->counts["Received"] == load && view->loadBalance() == 0; }, Wait));
        const auto timer = view->cdTimer();
        ASSERT_TRUE(timer);
        for (size_t frame = 1; frame <= Frames; ++frame) {
            clock.advanceAndRun(0.1);
            ASSERT_TRUE(RunLoop::main().runUntil(
                [&] { return framesServed() == frame && view->loadBalance() == 0; }, Wait))
                << "frame " << frame;
        }
        settle();
        EXPECT_EQ(counted->counts["Received"], load);
        EXPECT_EQ(view->cdTimer().get(), timer.get()) << "no frame restarted the reload timer";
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

std::string spin(int milliseconds)
{
    return "var t = Date.now(); while (Date.now() - t < " + std::to_string(milliseconds) + ") {}";
}

const std::string ShareSpent = "its pages' scripts took their share of 3 s of the main thread within 10 s";

struct EndRow {
    const char* name;
    std::string body;
    const char* report;
    std::string stop; // the reason logged, if the page is stopped
};

void PrintTo(const EndRow& row, std::ostream* out)
{
    *out << row.name;
}

const EndRow EndRows[] = {
    {"ReloadsItselfWhileLoading", "<script>location.reload();</script>", "Received", ""},
    {"ReloadsItselfOnceShown", "<script>setTimeout(function () { location.reload(); }, 300);</script>",
     "Received", ""},
    // Spins of the clock until the share is spent: it counts running time, which a busy machine
    // gives out slowly, so it may take more than two of them.
    {"StoppedWhileLoading",
     [] {
         std::string scripts;
         for (int i = 0; i < 8; ++i)
             scripts += "<script>" + spin(1900) + "</script>";
         return scripts;
     }(),
     "Failed", ShareSpent},
    {"RunsAwayWhileLoading", "<script>for (;;) {}</script>", "Failed",
     "its scripts ran past the time limit of 2 s"},
    {"StoppedOnceShown",
     "<script>setTimeout(function () { setInterval(function () {" + spin(1900) + "}, 10); }, 300);</script>",
     "Received", ShareSpent},
};

class CdAdViewEndTest : public CdAdViewHostilePageTest, public ::testing::WithParamInterface<EndRow> {};

// A banner's creative whose page reloads itself or is stopped for good, loaded twice (the second
// time as the banner's reload loads it) on the real clock, where its pages' share of the main
// thread is spent in seconds: each load of the ad ends in one report, the same for both, and a
// stop is logged with its reason. A page reloading itself makes no new load of the ad and no
// failure; a page stopped before the ad told its outcome fails it; one stopped after stays
// received.
TEST_P(CdAdViewEndTest, EachAdLoadEndsInOneReportHoweverItsPageEnds)
{
    const EndRow& row = GetParam();
    Foundation::Clock::uninstallManual();
    auto made = makeAd({});
    auto view = made.controller->adView();
    serve("/ad", creative({.body = row.body}));
    const std::string stopLine = "Cadrelle: The ad's page was stopped: " + row.stop + ".";
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        counted->reports.clear();
        Testing::LogCapture log;
        load(view, "/ad");
        EXPECT_TRUE(RunLoop::main().runUntil(
            [&] { return !counted->reports.empty() && (row.stop.empty() || log.contains(stopLine)); },
            std::chrono::seconds(20)));
        // What the page does next, and what its stop would still tell.
        RunLoop::main().runUntil([] { return false; }, std::chrono::seconds(1));
        std::string reports;
        for (const std::string& report : counted->reports)
            reports += (reports.empty() ? "" : " then ") + report;
        std::printf("%s, load %d: %s\n", row.name, round, reports.empty() ? "no report" : reports.c_str());
        EXPECT_EQ(counted->reports, std::vector<std::string>{row.report});
        EXPECT_EQ(log.count("Cadrelle: The ad's page was stopped: "), row.stop.empty() ? 0u : 1u);
        if (!row.stop.empty()) {
            EXPECT_TRUE(log.contains(stopLine));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, CdAdViewEndTest, ::testing::ValuesIn(EndRows),
                         [](const ::testing::TestParamInfo<EndRow>& info) {
                             return std::string(info.param.name);
                         });

} // namespace CdAdViewHostilePageTests
