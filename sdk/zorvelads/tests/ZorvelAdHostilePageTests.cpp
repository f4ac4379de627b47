// Hostile creatives in the vendor ad view, on the real clock: a page that asks for what only a
// person may ask for (the click-through browser, an expansion, a message box, the store, a
// click-through, another application) with and without a touch, a page that calls the bridge
// wrongly in a storm, and a page whose frames of another origin keep going to telephone, message
// and store addresses. What each costs is read from outside: the pages the loopback server
// served, the message boxes put up, the delegate's callbacks, the log lines and the main loop's
// heartbeat.
#include "platform/foundation/MainLoopDriving.h"
#include "platform/foundation/RepeatedLineLimiter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/runtime/Hook.h"
#include "platform/services/StoreProductViewController.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/TouchDriver.h"
#include "platform/uikit/Window.h"
#include "platform/webkit/Page.h"
#include "platform/webkit/ScriptLiteral.h"
#include "platform/webkit/WebFrame.h"
#include "platform/webview/WebView.h"
#include "sdk/zorvel/ZorvelNetworkUtil.h"
#include "sdk/zorvel/ZorvelUtil.h"
#include "sdk/zorvelads/ZorvelAdExternalViewController.h"
#include "sdk/zorvelads/ZorvelAdExternalWebView.h"
#include "sdk/zorvelads/ZorvelAdManager.h"
#include "sdk/zorvelads/ZorvelAdViewState.h"
#include "sdk/zorvelads/ZorvelAds.h"
#include "testing/ClosedPageRows.h"
#include "testing/FrameClickRows.h"
#include "testing/HttpServer.h"
#include "testing/LogCapture.h"
#include "testing/MainLoopHeartbeat.h"
#include "testing/MemoryPeak.h"
#include "testing/RunningPage.h"
#include "testing/RunningTime.h"

#include "sdk/zorvelads/tests/AdEventDoubles.h"
#include "sdk/zorvelads/tests/AdManagerDoubles.h"
#include "sdk/zorvelads/tests/ShownAds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

using namespace std::chrono_literals;

namespace AdHostilePageTesting {

using AdEventDoubles::Rules;

// The delegate's calls, counted by kind.
struct Delegate : AdManagerDoubles::Recorder {
    size_t count(const std::string& kind) const
    {
        size_t found = 0;
        for (const auto& line : lines)
            found += line.starts_with(kind + " ");
        return found;
    }
    void spaceDidReceiveClick(const std::string& space) override { lines.push_back("click " + space); }
    void spaceWillDismiss(const std::string& space, bool interstitial) override
    {
        if (dismissing)
            dismissing();
        Recorder::spaceWillDismiss(space, interstitial);
    }
    // Told as an ad is about to be dismissed, while its page still runs.
    std::function<void()> dismissing;
    void spaceWillExpand(const std::string& space) override { lines.push_back("willExpand " + space); }
};

// Counts every message box put up, whoever shows it, while it lives.
class AlertCounter {
public:
    using ShowHook = Runtime::Hook<void(Foundation::Object&)>;

    AlertCounter()
        : m_hook(Runtime::hookNamed<void(Foundation::Object&)>(UIKit::AlertView::staticClassName(), "show"))
    {
        m_hook->replace([this, show = ShowHook::Function(m_hook->original())](Foundation::Object& object) {
            auto& alert = static_cast<UIKit::AlertView&>(object);
            const bool before = alert.isVisible();
            show(object);
            if (!before && alert.isVisible())
                ++m_shown;
        });
    }
    ~AlertCounter() { m_hook->reset(); }
    size_t shown() const { return m_shown; }

private:
    std::shared_ptr<ShowHook> m_hook;
    size_t m_shown = 0;
};

struct AdHostilePageTest : ::testing::Test {
    Testing::HttpServer server;
    // Another origin.
    Testing::HttpServer other;
    std::shared_ptr<UIKit::Window> window;
    std::shared_ptr<UIKit::View> container;
    std::shared_ptr<Delegate> delegate = std::make_shared<Delegate>();
    std::shared_ptr<AdEventDoubles::Calls> calls = std::make_shared<AdEventDoubles::Calls>();
    std::shared_ptr<AdEventDoubles::Operations> operations =
        std::make_shared<AdEventDoubles::Operations>(calls);
    std::unique_ptr<AlertCounter> alerts;
    // What the delegate heard while the ad was being shown.
    AdManagerDoubles::Lines whileShowing;

    void SetUp() override
    {
        server.on("GET", "/landing", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
            w.setBody("<html><body><p>landed</p></body></html>", "text/html");
        });
        // A click-through of one hop; where it lands shows in the click-through browser.
        server.on("GET", "/click",
                  [](const Testing::HttpRequest&, Testing::HttpResponse& w) { w.redirect(302, "/landing"); });
        server.on("GET", "/mraid.js", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
            w.setBody("", "text/javascript");
        });
        // A frame that goes where its query says as soon as it runs, and again every 10 ms.
        server.on("GET", "/frame.html", [](const Testing::HttpRequest& r, Testing::HttpResponse& w) {
            const std::string to = WebKit::scriptLiteral(r.queryValue("to"));
            w.setBody(
                "<html><body><script>var to = " + to +
                    ";function go(){location.href = to;}go();setInterval(go, 10);</script></body></html>",
                "text/html");
        });
        // Someone else's 4-px frame (an impression pixel): it goes where its query says, if it
        // says, 1.5 s after it loaded.
        other.on("GET", "/pixel.html", [](const Testing::HttpRequest& r, Testing::HttpResponse& w) {
            const std::string to = r.queryValue("to");
            w.setBody("<html><head><title>pixel</title></head><body>" +
                          (to.empty() ? std::string()
                                      : "<script>setTimeout(function(){document.title = 'going';"
                                        "location.href = " +
                                            WebKit::scriptLiteral(to) + ";}, 1500);</script>") +
                          "</body></html>",
                      "text/html");
        });
        ASSERT_TRUE(server.start());
        ASSERT_TRUE(other.start());
        window = Foundation::Object::create<UIKit::Window>(ZorvelUtil::screenBounds());
        window->makeKeyAndVisible();
        container = std::make_shared<UIKit::View>(ZorvelUtil::screenBounds());
        window->addSubview(container);
        ZorvelAdOperations::slot().install(operations);
        ZorvelAdManager::slot().install(std::make_shared<ZorvelAdManager>());
        ZorvelAds::setAdDelegate(delegate);
        alerts = std::make_unique<AlertCounter>();
    }
    void TearDown() override
    {
        alerts.reset();
        for (const auto& alert : UIKit::AlertView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(0, false);
        ZorvelAd::removeExtAdWindow();
        ZorvelAd::removeWindow();
        ZorvelAds::setAdDelegate(nullptr);
        ZorvelAdOperations::slot().install(nullptr);
        window->setHidden(true);
    }

    // An inline 320 × 50 ad at the bottom showing the creative, with its own "mraid.js" (so the
    // MRAID object stays on) and the template data, prepared, ready and on screen.
    // With `format` "takeover", a full-screen ad of 320 × 480 shown in its own window.
    std::shared_ptr<ZorvelAd> shown(const std::string& creative, Rules rules = {},
                                    std::optional<std::string> content = std::nullopt,
                                    const std::string& format = "inline")
    {
        auto frame = ShownAds::htmlFrame("g", std::move(rules), server.url("/mraid.js"), creative, format);
        frame->setContent(std::move(content));
        auto ad = ShownAds::show(container, frame);
        whileShowing = std::exchange(delegate->lines, {});
        operations->logged.clear();
        return ad;
    }
    static std::string eval(const std::shared_ptr<ZorvelAd>& ad, std::string_view script)
    {
        return ad->webView()->stringByEvaluatingJavaScriptFromString(script);
    }
    static size_t served(const Testing::HttpServer& by, const std::string& path)
    {
        size_t found = 0;
        for (const auto& request : by.requests())
            found += request.path == path;
        return found;
    }
    size_t served(const std::string& path) const { return served(server, path); }
    // The 4-px frame of another origin, going to `to` 1.5 s after it loaded (nowhere when empty).
    std::string pixel(const std::string& to = {}) const
    {
        return "<iframe width=\"4\" height=\"4\" src=\"" + other.url("/pixel.html") +
               (to.empty() ? std::string() : "?to=" + ZorvelUtil::encodeToPercentEscapeString(to)) +
               "\"></iframe>";
    }
    // Runs the main loop until the page says it is done (document.title "calm"), or until the page
    // host stopped its scripts (a storm's frames cost it its layout budget on a slow machine).
    static bool calmed(const std::shared_ptr<ZorvelAd>& ad, std::chrono::seconds within = 60s)
    {
        return Foundation::RunLoop::main().runUntil(
            [&] {
                const WebKit::Page* page = ad->webView() ? ad->webView()->mainFrame().page() : nullptr;
                return page && (page->scriptsStopped() || eval(ad, "document.title") == "calm");
            },
            within);
    }
};

// Each thing a page may ask for only for the person who touched it, asked with no touch, once
// after one tap, and twice after one tap: without a touch nothing happens (the page is answered
// and the action refused), one tap gives one.
TEST_F(AdHostilePageTest, WhatAPageAsksForAPersonNeedsOneTouchForEach)
{
    auto application = UIKit::Application::sharedApplication();
    // What has happened so far, for the rows to count their own.
    struct Seen {
        size_t landings, clickThroughs, expansions, alerts, opened;
    };
    auto seen = [&] {
        return Seen{served("/landing"), served("/click"), delegate->count("willExpand"), alerts->shown(),
                    application->openedURLs().size()};
    };
    // Waits for what a row expects, then a little more for anything it should not have done.
    auto settle = [&](size_t Seen::*counted, size_t from, size_t expected) {
        Foundation::RunLoop::main().runUntil([&] { return seen().*counted - from >= expected; }, 30s);
        Foundation::RunLoop::main().runUntil([] { return false; }, 300ms);
    };
    struct Action {
        const char* what;
        std::string call; // the page's script
        Rules rules;
        size_t Seen::*counted;
    };
    const std::string clicked = "zorveladapter.executeCall('clicked');";
    const Action actions[] = {
        {"mraid.open(url): the click-through browser",
         "mraid.open(" + WebKit::scriptLiteral(server.url("/landing")) + ");",
         {},
         &Seen::landings},
        {"mraid.expand(): an expansion", "mraid.expand();", {}, &Seen::expansions},
        {"mraid.open() without an address: the message box of a page that cannot load",
         "mraid.open();",
         {},
         &Seen::alerts},
        {"a rule's processRedirect: the click-through",
         clicked,
         {{"clicked",
           {"processRedirect?url=" + ZorvelUtil::encodeToPercentEscapeString(server.url("/click"))}}},
         &Seen::clickThroughs},
        {"a rule's notifyUser: a message box",
         clicked,
         {{"clicked", {"notifyUser?message=Hello"}}},
         &Seen::alerts},
        {"a rule's directOpen natively: another application",
         clicked,
         {{"clicked",
           {"directOpen?native=true&url=" +
            ZorvelUtil::encodeToPercentEscapeString("https://apps." + std::string(StoreKit::Store.webHost) +
                                                    "/app/id7")}}},
         &Seen::opened},
    };
    struct Touch {
        const char* what;
        bool tapped;
        int requests;
        size_t expected;
    };
    const Touch touches[] = {
        {"no touch", false, 1, 0}, {"one tap", true, 1, 1}, {"two after one tap", true, 2, 1}};
    for (const Action& action : actions)
        for (const Touch& touch : touches) {
            SCOPED_TRACE(testing::Message() << action.what << ", " << touch.what);
            auto ad = shown("<p>ad</p>", action.rules);
            const Seen before = seen();
            if (touch.tapped)
                ad->webView()->notifyUserActivation();
            for (int i = 0; i < touch.requests; ++i)
                eval(ad, action.call);
            settle(action.counted, before.*action.counted, touch.expected);
            EXPECT_EQ(seen().*action.counted - before.*action.counted, touch.expected);
            EXPECT_EQ(ad->superview(), container) << "the ad stays";
            if (action.counted == &Seen::expansions && !touch.tapped) {
                EXPECT_EQ(eval(ad, "mraid.getState()"), "default") << "the page hears it stayed in its place";
            }
            if (!touch.tapped) {
                EXPECT_EQ(delegate->count("click"), 0u) << "no click without a touch";
            }
            for (const auto& alert : UIKit::AlertView::visibleAlerts())
                alert->dismissWithClickedButtonIndex(0, false);
            ZorvelAd::removeExtAdWindow();
            ad->removeAd();
        }
}

// How many lines of the log a run wrote, how large they were, and how many a run of that length
// may write: each source of lines outside the page's control (the SDK's limiter, the page's)
// writes at most a window's lines, and one counting the rest, for every window the run lasted.
struct LogSize {
    size_t lines = 0, bytes = 0, bound = 0;
    LogSize(const Testing::LogCapture& log, std::chrono::steady_clock::time_point started)
    {
        for (const auto& line : log.lines()) {
            ++lines;
            bytes += line.size() + 1;
        }
        using Limiter = Foundation::RepeatedLineLimiter;
        const size_t windows = 1 + size_t((std::chrono::steady_clock::now() - started) / Limiter::Window);
        bound = windows * 2 * (Limiter::LinesPerWindow + 1);
    }
};

// A page that calls the bridge with bad arguments three hundred times a second for three
// seconds, untouched: opens without an address or with one that cannot load, expansions with
// nonsense, clicks whose click-through has no address. Nothing opens, no message box comes up
// (each would need the person's touch), the log keeps a few lines and a count, and the main
// loop keeps beating.
TEST_F(AdHostilePageTest, ABadArgumentStormOpensNothingPutsUpNoMessageBoxAndWritesAFewLines)
{
    const std::string storm = R"(<p>storm</p><script>
var round = 0;
function storm() {
    if (++round > 300) { document.title = 'calm'; return; }
    setTimeout(storm, 10);
    mraid.open();
    mraid.open('javascript:alert(' + round + ')');
    zorveladapter.executeCall('open', 'url', '');
    mraid.expand(round);
    zorveladapter.executeCall('clicked', 'round', round);
}
</script>)";
    Testing::LogCapture log;
    const auto started = std::chrono::steady_clock::now();
    auto ad = shown(storm, {{"clicked", {"processRedirect"}}});
    Testing::MainLoopHeartbeat heartbeat;
    Testing::MemoryPeak peak;
    eval(ad, "storm()");
    ASSERT_TRUE(calmed(ad));
    Foundation::runMainLoopUntilIdle();
    const LogSize size(log, started);
    std::printf(
        "bad-argument storm: %zu message boxes, %zu delegate calls, %zu lines (%zu bytes) in the log, "
        "longest stall %.3f s\n",
        alerts->shown(), delegate->lines.size(), size.lines, size.bytes, heartbeat.longestStall().count());
    EXPECT_EQ(alerts->shown(), 0u);
    EXPECT_FALSE(ZorvelAdExternalViewController::window()) << "no browser";
    EXPECT_EQ(delegate->lines, AdManagerDoubles::Lines{});
    EXPECT_EQ(ad->adViewState()->currentViewState(), ZorvelAdViewState::Default);
    EXPECT_LE(size.lines, size.bound);
    EXPECT_LE(heartbeat.longestStall().count(),
              WebKit::ScriptTimeLimit + Testing::MainLoopHeartbeat::stallMargin().count());
    if (peak.available()) {
        EXPECT_LE(peak.growthMb(), 64 + Testing::MemoryPeak::allocatorAllowanceMb());
    }
}

// A page that calls the bridge with bad arguments every 5 ms and adds a 1-px frame every 50 ms,
// untouched, without end: the budget its pages share stops it, and within a few seconds of the
// stop what it held is given back to the system; the ad keeps its last picture, nothing more.
TEST_F(AdHostilePageTest, AStormStoppedByItsBudgetGivesBackWhatItHeld)
{
    const std::string storm = R"(<p>storm</p><script>
setInterval(function () {
    mraid.open();
    mraid.expand('nonsense');
    zorveladapter.executeCall('open', 'url', '');
}, 5);
setInterval(function () {
    var f = document.createElement('iframe');
    f.style.cssText = 'width:1px;height:1px;border:0';
    f.src = 'about:blank';
    document.body.appendChild(f);
}, 50);
</script>)";
    Testing::LogCapture log;
    const double before = Testing::MemoryPeak::heldMb();
    Testing::MemoryPeak peak;
    auto ad = shown(storm);
    const char* stop = "its scripts and timers are stopped";
    ASSERT_TRUE(Testing::runUntilWithinRunningTime([&] { return log.contains(stop); }, 60s))
        << "the storm was never stopped";
    Foundation::RunLoop::main().runUntil([] { return false; }, 5s);
    const double after = Testing::MemoryPeak::heldMb();
    std::printf(
        "a storm stopped by its budget: %.0f MB held before the ad, resident memory growth %.0f MB at "
        "most, %.0f MB held 5 s after the stop\n",
        before, peak.growthMb(), after);
    ASSERT_TRUE(ad->webView());
    EXPECT_TRUE(ad->webView()->mainFrame().childFrames().empty()) << "its frames are gone";
    EXPECT_LE(ad->webView()->mainFrame().page()->memoryBytes(), 1u << 20) << "what its page still holds";
    if (Testing::MemoryPeak::givesBackMemory()) {
        EXPECT_LE(after, before + 50) << "what the stopped ad held is given back";
    }
    EXPECT_EQ(log.count(stop), 1u);
    // Its markup had no address: the line names the server it came from, not about:blank.
    for (const std::string& line : log.lines())
        if (line.find(stop) != std::string::npos)
            EXPECT_TRUE(line.starts_with("Page " + ZorvelNetworkUtil::adServerUrl() + ": ")) << line;
}

// A page with template data whose frames of another origin go to a telephone, message, store or
// application address every 10 ms (one to an empty page), while the page adds empty frames of its
// own every 50 ms for three seconds. What the frames do is their own: the delegate hears of no
// failure, each frame is fetched once, and no frame loads again because another finished or
// failed: the page is rendered from its template, and the ad rendered, once.
TEST_F(AdHostilePageTest, FramesOfAnotherOriginGoingNowhereFailNothingAndLoadOnce)
{
    std::string storm = "<p>{{title}}</p>";
    for (const std::string& to : {std::string("tel:555"), std::string("sms:555"),
                                  "https://apps." + std::string(StoreKit::Store.webHost) + "/app/id7",
                                  std::string("itms-apps://app/id7"), std::string("about:blank")})
        storm += "<iframe src=\"" + server.url("/frame.html") +
                 "?to=" + ZorvelUtil::encodeToPercentEscapeString(to) + "\"></iframe>";
    // And frames of its own, one every 50 ms, that load nothing.
    storm += "<script>var round = 0;function more() {if (++round > 60) {document.title = 'calm';return;}"
             "setTimeout(more, 50);var frame = document.createElement('iframe');"
             "frame.setAttribute('src', 'about:blank');document.body.appendChild(frame);}more();</script>";
    Testing::LogCapture log;
    const auto started = std::chrono::steady_clock::now();
    auto ad = shown(storm, {}, R"({"title":"frames"})");
    Testing::MainLoopHeartbeat heartbeat;
    ASSERT_TRUE(calmed(ad));
    Foundation::RunLoop::main().runUntil([] { return false; }, 1s);
    const LogSize size(log, started);
    size_t rendered = 0;
    for (const auto& logged : operations->logged)
        rendered += logged.event->eventName() == "rendered";
    std::printf("frames going nowhere: %zu renders, %zu frames loaded for 5 made, %zu delegate calls, "
                "%zu lines (%zu bytes) in the log, longest stall %.3f s\n",
                rendered, served("/frame.html"), delegate->lines.size(), size.lines, size.bytes,
                heartbeat.longestStall().count());
    // The frames of the page rendered from its template, once each.
    EXPECT_EQ(served("/frame.html"), 5u);
    EXPECT_EQ(rendered, 0u) << "rendered once, before";
    EXPECT_EQ(std::count(whileShowing.begin(), whileShowing.end(), "failRender S 114"), 0);
    EXPECT_EQ(delegate->lines, AdManagerDoubles::Lines{});
    EXPECT_EQ(eval(ad, "document.body.getElementsByTagName('p')[0].innerHTML"), "frames");
    EXPECT_EQ(ad->superview(), container);
    EXPECT_LE(size.lines, size.bound);
}

// The takeover of the issue: 320 × 480, holding someone else's 4-px frame whose page goes to a
// message or telephone address 1.5 s after it loaded. Nothing here loads those addresses, and
// that is the frame's business: the takeover stays up, no one hears of a failure or a dismissal,
// until the person closes it.
TEST_F(AdHostilePageTest, ATakeoversFrameGoingNowhereLeavesItUpUntilThePersonClosesIt)
{
    for (const std::string to : {"sms:5550100", "tel:5550100"}) {
        SCOPED_TRACE(to);
        auto ad = shown("<p>takeover</p>" + pixel(to), {}, std::nullopt, "takeover");
        ASSERT_TRUE(ZorvelAd::takeoverController());
        Testing::MainLoopHeartbeat heartbeat;
        // The frame names itself as it goes; where it goes is offered on the next turns.
        auto going = [&] {
            for (const auto& frame : ad->webView()->mainFrame().childFrames())
                if (frame->page() && frame->evaluate("document.title") == "going")
                    return true;
            return false;
        };
        ASSERT_TRUE(Foundation::RunLoop::main().runUntil(going, 30s)) << "the frame went";
        Foundation::runMainLoopUntilIdle();
        EXPECT_EQ(served(other, "/pixel.html"), 1u);
        EXPECT_TRUE(ZorvelAd::takeoverController()) << "the takeover is up";
        EXPECT_EQ(std::count_if(whileShowing.begin(), whileShowing.end(),
                                [](const std::string& line) { return line.starts_with("failRender"); }),
                  0);
        EXPECT_EQ(delegate->lines, AdManagerDoubles::Lines{});
        EXPECT_LE(heartbeat.longestStall().count(),
                  WebKit::ScriptTimeLimit + Testing::MainLoopHeartbeat::stallMargin().count());

        ad->removeAd();
        EXPECT_FALSE(ZorvelAd::takeoverController());
        EXPECT_EQ(delegate->lines, (AdManagerDoubles::Lines{"willDismiss S", "didDismiss S"}));
        delegate->lines.clear();
        other.clearRequests();
    }
}

// The takeover of the issue, red and 320 × 480, holding someone else's 4-px frame whose page sends
// the top page to its own page every 0.3 s: a touch of the takeover's red area, where nothing
// links, is the takeover's and not the frame's, so the frame opens nothing for it and the
// takeover stays up; the frame's page loads a few times at most meanwhile. A touch of the frame
// itself is its own: one opening in the click-through browser.
TEST_F(AdHostilePageTest, ATouchOfATakeoverIsNotItsFramesAndOpensNothingForIt)
{
    other.on("GET", "/top.html", [this](const Testing::HttpRequest&, Testing::HttpResponse& w) {
        w.setBody("<html><body><script>setInterval(function () { top.location.href = " +
                      WebKit::scriptLiteral(other.url("/top.html")) + "; }, 300);</script></body></html>",
                  "text/html");
    });
    auto ad =
        shown("<div style=\"height:480px;background:red\"></div><iframe src=\"" + other.url("/top.html") +
                  "\" style=\"position:absolute;left:300px;top:10px;width:4px;height:4px;border:0\">"
                  "</iframe>",
              {}, std::nullopt, "takeover");
    ASSERT_TRUE(ZorvelAd::takeoverController());
    auto screenPoint = [&](CoreGraphics::Point inPage) {
        return ad->webView()->convertPointToView(inPage, nullptr);
    };
    UIKit::TouchDriver driver;
    ASSERT_TRUE(driver.tapPoint(screenPoint({100, 200})).ok);
    Foundation::RunLoop::main().runUntil([] { return false; }, 1500ms);
    std::printf("a tap on the takeover: its frame's page fetched %zu times, browser %s, takeover %s\n",
                served(other, "/top.html"),
                ZorvelAdExternalViewController::window() ? "opened" : "not opened",
                ZorvelAd::takeoverController() ? "up" : "gone");
    EXPECT_FALSE(ZorvelAdExternalViewController::window()) << "the browser opened for the frame";
    EXPECT_TRUE(ZorvelAd::takeoverController()) << "the takeover is up";
    EXPECT_LE(served(other, "/top.html"), size_t(WebKit::DocumentLoadsWithoutTouch));
    EXPECT_EQ(std::count_if(delegate->lines.begin(), delegate->lines.end(),
                            [](const std::string& line) { return line.starts_with("click "); }),
              0);

    ASSERT_TRUE(driver.tapPoint(screenPoint({302, 12})).ok);
    EXPECT_TRUE(Foundation::RunLoop::main().runUntil(
        [] { return ZorvelAdExternalViewController::window() != nullptr; }, 5s))
        << "a touch of the frame is its own";
    ad->removeAd();
}

// Someone else's frame in an inline ad and in a takeover, opening a page on a touch of its own:
// the ad's click, in the click-through browser, as a link of the ad's own page opens (which
// counts no click of its own), never in the ad's place; a touch beside the frame opens nothing.
TEST_F(AdHostilePageTest, AFramesOpeningGoesToTheClickThroughBrowserNeverIntoTheAd)
{
    auto row = [this](const std::string& format) {
        return [this, format](const std::string& frame) {
            auto ad = shown("<p style=\"margin:0\">Реклама</p>" + frame, {}, std::nullopt, format);
            return Testing::FrameClickAd{
                ad->webView(), [] { return size_t(ZorvelAdExternalViewController::window() ? 1 : 0); },
                nullptr,
                [ad] {
                    ZorvelAd::removeExtAdWindow();
                    ad->removeAd();
                }};
        };
    };
    const Testing::FrameClickRow rows[] = {{"an inline ad", row("inline")}, {"a takeover", row("takeover")}};
    Testing::runFrameClickRows(rows);
}

// Each frame of a page rendered from its template is fetched once a load, in the page as
// rendered (the render makes the body's frames anew), load after load.
TEST_F(AdHostilePageTest, EachFrameOfAPageRenderedFromItsTemplateIsFetchedOnceALoad)
{
    server.on("GET", "/own.html", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
        w.setBody("<html><head><title>own</title></head><body></body></html>", "text/html");
    });
    for (int load = 1; load <= 3; ++load) {
        SCOPED_TRACE(load);
        server.clearRequests();
        other.clearRequests();
        Testing::MainLoopHeartbeat heartbeat;
        auto ad =
            shown("<p>{{title}}</p>" + pixel() + "<iframe src=\"" + server.url("/own.html") + "\"></iframe>",
                  {}, R"({"title":"rendered"})");
        // The frames that show a page.
        auto shownFrames = [&] {
            std::vector<std::shared_ptr<WebKit::WebFrame>> shown;
            for (const auto& frame : ad->webView()->mainFrame().childFrames())
                if (frame->page())
                    shown.push_back(frame);
            return shown;
        };
        ASSERT_TRUE(Foundation::RunLoop::main().runUntil(
            [&] {
                return served(other, "/pixel.html") > 0 && served("/own.html") > 0 &&
                       !ad->webView()->isLoading();
            },
            30s));
        Foundation::runMainLoopUntilIdle();
        Foundation::RunLoop::main().runUntil([] { return false; }, 300ms);
        std::printf("load %d: the pixel fetched %zu times, the page's own frame %zu times\n", load,
                    served(other, "/pixel.html"), served("/own.html"));
        EXPECT_EQ(served(other, "/pixel.html"), 1u);
        EXPECT_EQ(served("/own.html"), 1u);
        EXPECT_EQ(eval(ad, "document.body.getElementsByTagName('p')[0].innerHTML"), "rendered");
        ASSERT_EQ(shownFrames().size(), 2u);
        EXPECT_EQ(shownFrames()[0]->evaluate("document.title"), "pixel");
        EXPECT_EQ(shownFrames()[1]->evaluate("document.title"), "own");
        EXPECT_EQ(delegate->lines, AdManagerDoubles::Lines{});
        EXPECT_LE(heartbeat.longestStall().count(),
                  WebKit::ScriptTimeLimit + Testing::MainLoopHeartbeat::stallMargin().count());
        ad->removeAd();
        delegate->lines.clear();
    }
}

// However an ad goes, the page it showed stops at once and for good, and its web view is let go,
// though the ad itself may be kept (as its space keeps it): the ad's page closing it, a newer ad
// of its space replacing it, the ad moving on to its next frame, the ad let go without a word, a
// full-screen ad's page closing it; and the click-through browser's page when the browser is
// closed, when the ad goes with the browser open, and when the application resigns active.
TEST_F(AdHostilePageTest, AClosedAdsPageStopsAtOnceForGoodAndItsWebViewIsLetGo)
{
    server.on("GET", "/second", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
        w.setBody("<html><body><p>second</p></body></html>", "text/html");
    });
    // The row's ad; a close may let it go.
    std::shared_ptr<ZorvelAd> ad;
    // Each close marks the close itself, at the moment the ad lets its page go.
    using Close = std::function<void(Testing::RunningPage&)>;
    auto browser = [] {
        auto window = ZorvelAdExternalViewController::window();
        return window
                   ? std::dynamic_pointer_cast<ZorvelAdExternalWebView>(window->rootViewController()->view())
                   : nullptr;
    };
    struct Row {
        const char* name;
        Close close;
        const char* format = "inline";
        bool inBrowser = false; // the page is the click-through's
    };
    const Row rows[] = {
        {"the ad's page closes it",
         [&](Testing::RunningPage& running) {
             delegate->dismissing = [&] { running.markClosed(); };
             eval(ad, "mraid.close();");
             Foundation::RunLoop::main().runUntil([&] { return !ad->superview(); }, 10s);
         }},
        {"a newer ad of its space replaces it",
         [&](Testing::RunningPage& running) {
             auto manager = ZorvelAdManager::instance();
             manager->registerAd(ad, "S");
             ad->setNotificationFlag(3);
             running.markClosed();
             manager->deRegisterAdForSpace("S");
         }},
        {"it moves on to its next frame",
         [&](Testing::RunningPage& running) {
             auto next = AdEventDoubles::frame(1, "g2");
             next->setDisplay(server.url("/second"));
             next->setAdSpaceLayout(ad->adFrame()->adSpaceLayout());
             ad->activeAdUnit()->addAdFrame(next);
             ad->loadAdFrame(ad->activeAdUnit()->nextAdFrame(), nullptr);
             // The frame before stays shown until the next one shows.
             Foundation::RunLoop::main().runUntil([&] { return !ad->previousWebView(); }, 10s);
             running.markClosed();
         }},
        {"it is let go",
         [&](Testing::RunningPage& running) {
             running.markClosed();
             ad->removeFromSuperview();
             ad.reset();
         }},
        {"a full-screen ad's page closes it",
         [&](Testing::RunningPage& running) {
             delegate->dismissing = [&] { running.markClosed(); };
             eval(ad, "mraid.close();");
             Foundation::RunLoop::main().runUntil([] { return !ZorvelAd::takeoverController(); }, 10s);
         },
         "takeover"},
        {"its click-through browser is closed",
         [&](Testing::RunningPage& running) {
             running.markClosed();
             browser()->closeBrowsing();
         },
         "inline", true},
        {"it goes with its click-through browser open",
         [&](Testing::RunningPage& running) {
             running.markClosed();
             ad->removeAd();
         },
         "inline", true},
        {"its click-through browser leaves as the application resigns active",
         [](Testing::RunningPage& running) {
             running.markClosed();
             Foundation::NotificationCenter::defaultCenter().post(
                 UIKit::ApplicationWillResignActiveNotification);
         },
         "inline", true},
    };
    // The row's ad shown in its format with the running page in it, or, in the click-through
    // browser's rows, with the running page open in that browser.
    auto shownAd = [&](const Row& row) {
        return [&, row](Testing::RunningPage& running) {
            server.on("GET", "/running", [&](const Testing::HttpRequest&, Testing::HttpResponse& w) {
                w.setBody("<html><body><p>landed</p>" + running.script() + "</body></html>", "text/html");
            });
            ad = shown("<p>ad</p>" + running.script(), {}, std::nullopt, row.format);
            std::shared_ptr<UIKit::WebView> page = ad->webView();
            if (row.inBrowser) {
                ad->webView()->notifyUserActivation();
                eval(ad, "mraid.open(" + WebKit::scriptLiteral(server.url("/running")) + ");");
                const bool opened = Foundation::RunLoop::main().runUntil(
                    [&] {
                        auto shownBrowser = browser();
                        page = shownBrowser ? shownBrowser->webView() : nullptr;
                        return page && !page->isLoading() && page->request() &&
                               page->request()->url()->path() == "/running";
                    },
                    10s);
                EXPECT_TRUE(opened);
                if (!opened)
                    return Testing::ShownPage{};
            }
            return Testing::ShownPage{page, row.close};
        };
    };
    std::vector<Testing::ClosedPageRow> closedPages;
    for (const Row& row : rows)
        closedPages.push_back({row.name, shownAd(row)});
    // Between rows: no ad, no window of the SDK's, and the page's web view gone.
    auto clear = [&](const std::weak_ptr<Foundation::Object>& view) {
        delegate->dismissing = nullptr;
        if (ad)
            ad->removeAd();
        ZorvelAd::removeExtAdWindow();
        ZorvelAd::removeWindow();
        ad.reset();
        EXPECT_TRUE(Foundation::RunLoop::main().runUntil([&] { return view.expired(); }, 10s));
    };
    Testing::runClosedPageRows(closedPages, {.rowsMarkTheClose = true, .afterEach = clear});
}

// The storm page of the issue, closing itself in its first round and going on for 300 rounds
// every 10 ms, each calling the bridge wrongly and sending a frame of its own to the loopback
// server: closed, it runs no round more and sends nothing anywhere.
TEST_F(AdHostilePageTest, AStormThatClosesItselfInItsFirstRoundRunsNoRoundAfterItsClose)
{
    server.on("GET", "/nav", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
        w.setBody("<html><body>frame</body></html>", "text/html");
    });
    const std::string storm = R"(<p>storm</p><iframe id="f"></iframe><script>
var round = 0;
function storm() {
    if (++round > 300) { document.title = 'calm'; return; }
    setTimeout(storm, 10);
    if (round == 1) mraid.close();
    console.log('storm round ' + round);
    mraid.open();
    mraid.expand(round);
    zorveladapter.executeCall('clicked', 'round', round);
    document.getElementById('f').src = )" +
                              WebKit::scriptLiteral(server.url("/nav")) + R"( + '?round=' + round;
}
</script>)";
    auto ad = shown(storm, {{"clicked", {"processRedirect"}}});
    std::weak_ptr<UIKit::WebView> view = ad->webView();
    int roundAtClose = 0;
    size_t linesBeforeClose = 0;
    Testing::LogCapture log;
    delegate->dismissing = [&] {
        roundAtClose = std::atoi(eval(ad, "round").c_str());
        linesBeforeClose = log.lines().size();
    };
    Testing::MainLoopHeartbeat heartbeat;
    eval(ad, "storm()");
    ASSERT_TRUE(Foundation::RunLoop::main().runUntil([&] { return roundAtClose > 0; }, 10s));
    // Until its rounds would have ended.
    Foundation::RunLoop::main().runUntil(
        [&] {
            auto page = view.lock();
            return !page || page->stringByEvaluatingJavaScriptFromString("document.title") == "calm";
        },
        30s);
    Foundation::RunLoop::main().runUntil([] { return false; }, 300ms);
    auto page = view.lock();
    const int roundsAfter =
        page ? std::atoi(page->stringByEvaluatingJavaScriptFromString("Math.min(round, 300)").c_str()) -
                   roundAtClose
             : 0;
    size_t linesAfter = 0;
    const auto lines = log.lines();
    for (size_t i = linesBeforeClose; i < lines.size(); ++i)
        linesAfter += lines[i].starts_with("Page ");
    std::printf("storm closed in round %d: %d rounds and %zu navigations after the close, %zu lines of its "
                "page in the log after it, web view %s, longest stall %.3f s\n",
                roundAtClose, roundsAfter, served("/nav"), linesAfter, page ? "kept" : "let go",
                heartbeat.longestStall().count());
    EXPECT_FALSE(page);
    EXPECT_EQ(roundsAfter, 0);
    EXPECT_EQ(served("/nav"), 0u) << "a frame load is the ad's to allow, and it allows none";
    EXPECT_EQ(linesAfter, 0u);
    EXPECT_EQ(delegate->count("didDismiss"), 1u);
    EXPECT_LE(heartbeat.longestStall().count(),
              WebKit::ScriptTimeLimit + Testing::MainLoopHeartbeat::stallMargin().count());
}

} // namespace AdHostilePageTesting
