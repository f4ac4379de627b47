// The application's turn between the pages' stalls, against web views on the real main run loop,
// driven as the shell's script drives the application: the loop runs until the moment an action
// is asked for, then until it is idle, then the action runs (a picture taken as the shell takes
// it, a tap, an ad loading its page again). Each row's pages keep the loop from being idle in a
// way of their own; whatever they do, the application's work that fell due runs between any two
// of their stalls, so the pictures asked every 2 s keep coming and a tap runs soon after it was
// asked. Its times are the main thread's running time (Testing::RunningTime), as a person's
// laptop doing other things hands the thread its processor slowly: the schedule and the bounds
// are the thread's, not the machine's.
#include "platform/webview/WebView.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/Timer.h"
#include "platform/runtime/Messages.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Painter.h"
#include "platform/uikit/TouchDriver.h"
#include "platform/uikit/Window.h"
#include "platform/webkit/Page.h"
#include "platform/webkit/WebFrame.h"
#include "platform/webview/WebViewDelegate.h"

#include "testing/HttpServer.h"
#include "testing/LogCapture.h"
#include "testing/MainLoopHeartbeat.h"
#include "testing/RunningTime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace TurnTesting {

using Seconds = std::chrono::duration<double>;
// The main thread's running time since the launch.
using Now = std::function<Seconds()>;

// A document of 20,000 rows whose interval changes their height every millisecond, so that each
// run has the whole document laid out again for the screen: what a page that grows its document
// without end costs the loop, without the memory. Its rendering is never stopped here (the rows
// raise the limit of what rendering a page's changes may cost), so only the turn lets the
// application's work through.
const std::string Relaying =
    R"(<html><head><style>.a div { height: 1px } .b div { height: 2px }</style></head>
<body><script>
for (var i = 0; i < 20000; i++) document.body.appendChild(document.createElement('div'));
var n = 0; setInterval(function () { document.body.className = n++ % 2 ? 'a' : 'b'; }, 1);
</script></body></html>)";

// Five intervals that spin just under the script time limit, each run logged as it begins and
// ends: the first run holds the loop 1.9 s, the second runs into what is left of the ad's share of
// script time, which stops the ad.
const std::string Spinning = R"(<script>var k = 0;
for (var i = 0; i < 5; i++) setInterval(function () {
    var run = ++k; console.log('spin ' + run + ' begins');
    var t = Date.now(); while (Date.now() - t < 1900) {}
    console.log('spin ' + run + ' ends');
}, 10);</script>)";

// Where a row's pages show: a banner's slot, a full-screen ad's window, or nowhere (an
// interstitial loaded before it is shown).
enum class Place { Banner, FullScreen, Hidden };

struct TurnRow {
    const char* name;
    const std::string* page;
    std::vector<Place> atLaunch; // the pages loaded at the launch
    // At 1 s: a tap on a button that loads these, or (none) the first page loading itself again,
    // as an ad's reload does.
    std::vector<Place> tapped;
    bool reloadAt1s = false;
    bool renderingUnbounded = false; // the pages' rendering is never stopped
};

const TurnRow TurnRows[] = {
    {.name = "BannersAndAnInterstitialRelayingOutTheirDocuments",
     .page = &Relaying,
     .atLaunch = {Place::Banner, Place::Banner, Place::Hidden},
     .tapped = {},
     .renderingUnbounded = true},
    {.name = "AnAdWithThreeMoreTappedIn",
     .page = &Relaying,
     .atLaunch = {Place::Banner},
     .tapped = {Place::Banner, Place::Banner, Place::FullScreen},
     .renderingUnbounded = true},
    {.name = "IntervalsSpinningJustUnderTheLimitAtTheAdsReload",
     .page = &Spinning,
     .atLaunch = {Place::Banner},
     .tapped = {},
     .reloadAt1s = true},
};

void PrintTo(const TurnRow& row, std::ostream* out)
{
    *out << row.name;
}

// The log lines that mark where a stall of the spinning page began or ended, with when they came
// (the pages log them on the main thread).
class Stalls {
public:
    struct Mark {
        Seconds at;
        bool begins;
    };

    explicit Stalls(Now now)
        : m_token(Foundation::addLogObserver([this, now = std::move(now)](const std::string& line) {
              bool begins =
                  line.find("begins") != std::string::npos && line.find("Page console") != std::string::npos;
              bool ends = (line.find("ends") != std::string::npos &&
                           line.find("Page console") != std::string::npos) ||
                          line.starts_with("Script stopped:");
              if ((!begins && !ends) || !Foundation::Thread::isMainThread())
                  return;
              std::lock_guard lock(m_mutex);
              m_marks.push_back({now(), begins});
          }))
    {
    }
    ~Stalls() { Foundation::removeLogObserver(m_token); }
    std::vector<Mark> marks() const
    {
        std::lock_guard lock(m_mutex);
        return m_marks;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Mark> m_marks;
    Foundation::LogObserverToken m_token;
};

struct Loads : UIKit::WebViewDelegate {
    explicit Loads(Now now) : now(std::move(now)) {}
    Now now;
    std::optional<Seconds> finished;
    void webViewDidFinishLoad(UIKit::WebView& web) override
    {
        if (!web.isLoading() && !finished)
            finished = now();
    }
};

class TurnTest : public testing::TestWithParam<TurnRow> {};

TEST_P(TurnTest, AfterAnyStallOfThePagesTheApplicationsWorkThatFellDueRunsFirst)
{
    const TurnRow& row = GetParam();
    Testing::LogCapture log;
    Testing::RunningTime running;
    const Now now = [&running] { return running.elapsed(); };
    Stalls stalls(now);
    Testing::HttpServer server;
    ASSERT_TRUE(server.start());
    server.on("GET", "/page", [&](const Testing::HttpRequest&, Testing::HttpResponse& w) {
        w.setBody(*row.page, "text/html; charset=utf-8");
    });
    const auto url = Foundation::URL::fromString(server.url("/page"));
    auto window = std::make_shared<UIKit::Window>(CoreGraphics::Rect{0, 0, 320, 480});
    window->makeKeyAndVisible();
    UIKit::TouchDriver driver;

    std::vector<std::shared_ptr<UIKit::WebView>> views;
    std::vector<std::shared_ptr<Loads>> loads;
    double slots = 0;
    auto load = [&](Place place) {
        CoreGraphics::Rect frame{0, 480 - 50 - slots++ * 60, 320, 50};
        if (place == Place::FullScreen)
            frame = {0, 0, 320, 480};
        views.push_back(Foundation::Object::create<UIKit::WebView>(frame));
        loads.push_back(std::make_shared<Loads>(now));
        views.back()->setDelegate(loads.back());
        if (row.renderingUnbounded) {
            WebKit::PageLimits limits;
            limits.script.seconds = 60; // what rendering a page's changes may cost, too
            views.back()->setPageLimits(limits);
        }
        if (place != Place::Hidden)
            window->addSubview(views.back());
        views.back()->loadRequest(Foundation::URLRequest::requestWithURL(url));
    };
    // The tap's button, under the ads' slots.
    struct Receiver : Foundation::Object {
        std::function<void()> tapped;
    };
    auto receiver = std::make_shared<Receiver>();
    receiver->tapped = [&] {
        for (Place place : row.tapped)
            load(place);
    };
    auto button = UIKit::Button::buttonWithType(UIKit::ButtonType::Custom);
    button->setFrame({20, 20, 280, 44});
    button->addTarget(receiver, Runtime::actionOf<Receiver>([](Receiver& r, auto) { r.tapped(); }),
                      UIKit::ControlEventTouchUpInside);
    window->addSubview(button);
    // A loop that never catches up would hold every action until the pages end: from 12 s on, the
    // watch ends every page there is (those a late tap loads too), so that such a run ends.
    running.restart(); // the launch
    auto watch = Foundation::Timer::create(0.25, true, [&](Foundation::Timer&) {
        if (now() < 12s)
            return;
        for (const auto& view : views)
            if (auto* page = view->mainFrame().page())
                page->stopScripts("the watch is over");
    });
    Foundation::RunLoop::main().addTimer(watch);

    for (Place place : row.atLaunch)
        load(place);
    // Runs the loop until `at` seconds from the launch, then until it is idle, as the shell's wait
    // (in one run of the loop, as the shell's; ctest's time-out bounds the real time).
    auto until = [&](double at) {
        Foundation::RunLoop::main().runUntil([&] { return now() >= Seconds(at); }, 10min);
        driver.runUntilIdle();
    };
    const std::vector<double> asked{0.25, 2.25, 4.25, 6.25, 8.25};
    std::vector<Seconds> pictures;
    std::optional<Seconds> acted;
    for (double at : asked) {
        if (!acted && at > 1) {
            until(1);
            acted = now();
            if (row.reloadAt1s)
                views.front()->loadRequest(Foundation::URLRequest::requestWithURL(url));
            else if (!row.tapped.empty()) {
                EXPECT_TRUE(driver.tapView(button).ok);
            }
        }
        until(at);
        UIKit::Painter::renderScreen(window);
        pictures.push_back(now());
    }
    // Loading a page of these rows is work of the main thread's own (parsing them, laying them
    // out), and what it costs in the thread's running time depends on the processor: a machine
    // busy with other processes runs it slower per second, though not for want of its turn. So
    // the tapped-in pages, loading together among the first page's stalls, get 4 s after the tap
    // and three times what loading the first page alone at the launch took, measured in this run.
    const Seconds margin = Testing::MainLoopHeartbeat::stallMargin();
    const Seconds firstLoad = loads.front()->finished.value_or(Seconds(0));
    const Seconds tappedLoadBound = 4s + margin + 3 * firstLoad;
    auto tappedInLoaded = [&] {
        for (size_t i = row.atLaunch.size(); i < views.size(); ++i)
            if (!loads[i]->finished)
                return false;
        return true;
    };
    if (acted)
        Foundation::RunLoop::main().runUntil(
            [&] { return tappedInLoaded() || now() >= *acted + tappedLoadBound; }, 10min);
    watch->invalidate();

    const Seconds first = pictures.front();
    Seconds longestGap{0};
    for (size_t i = 1; i < pictures.size(); ++i)
        longestGap = std::max(longestGap, pictures[i] - pictures[i - 1]);
    const Seconds actionAt = acted.value_or(Seconds(0));
    std::printf("%s: the first picture after %.2f s, longest gap %.2f s, the action at 1 s ran at %.2f s\n",
                row.name, first.count(), longestGap.count(), actionAt.count());
    EXPECT_LE(first, 5s + margin);
    EXPECT_LE(longestGap, 4s + margin);
    EXPECT_LE(actionAt, 1s + WebKit::ScriptTimeLimit * 1s + margin) << "the action asked at 1 s";
    for (size_t i = row.atLaunch.size(); i < views.size(); ++i) {
        ASSERT_TRUE(loads[i]->finished) << "tapped-in page " << i << " did not finish loading within "
                                        << tappedLoadBound.count() << " s of the tap";
        std::printf("  tapped-in page %zu finished loading %.2f s after the tap (the first page alone: "
                    "%.2f s)\n",
                    i, (*loads[i]->finished - *acted).count(), firstLoad.count());
        EXPECT_LE(*loads[i]->finished - *acted, tappedLoadBound);
    }
    // A stall that ended after a picture was asked is followed by the picture before the pages'
    // next stall begins.
    const auto marks = stalls.marks();
    for (size_t i = 0; i < pictures.size(); ++i) {
        const Seconds ask(asked[i]);
        for (const auto& end : marks) {
            if (end.begins || end.at <= ask || end.at >= pictures[i])
                continue;
            for (const auto& next : marks)
                EXPECT_FALSE(next.begins && next.at >= end.at && next.at < pictures[i])
                    << "a stall began before picture " << i << " and after one that ended once it was asked";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, TurnTest, testing::ValuesIn(TurnRows),
                         [](const testing::TestParamInfo<TurnRow>& info) { return info.param.name; });

} // namespace TurnTesting
