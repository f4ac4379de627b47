// One ad's pages together, against web views on the real main run loop, each page served from a
// loopback server (a second one is another origin): the share of main-thread script time that a
// page and every frame beneath it draw on, the count of their pages stopped wherever they are,
// the documents a frame loads without a touch and the bytes an ad's pages load (pixels made with
// new Image() among them); a touch, which belongs to the frame touched; and what a frame reaches of
// the page around it (the page's functions for a frame of its origin, only its location for
// another's). What each costs is read from outside: the stop lines logged, the pages the servers
// served, a heartbeat on the main loop, pictures taken as the shell takes them and the main
// thread's processor time.
#include "platform/webview/WebView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/uikit/Painter.h"
#include "platform/uikit/TouchDriver.h"
#include "platform/uikit/Window.h"
#include "platform/webkit/Page.h"
#include "platform/webkit/WebFrame.h"
#include "platform/webview/tests/FrameTreeTesting.h"

#include "testing/HttpServer.h"
#include "testing/LogCapture.h"
#include "testing/MainLoopHeartbeat.h"
#include "testing/RunningTime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace FrameTreeTesting {

// A page, and the pages its frames show (their paths, on both servers).
struct SpinningRow {
    const char* name;
    std::string page; // "{other}" stands for the other server's origin
};

const SpinningRow SpinningRows[] = {
    {"APage", SpinningPage},
    {"FourFramesOfBothOrigins",
     "<body>" + frame("/spin") + frame("{other}/spin") + frame("/spin") + frame("{other}/spin") + "</body>"},
    {"FramesOfAFrame", "<body>" + frame("/two") + "</body>"},
};

void PrintTo(const SpinningRow& row, std::ostream* out)
{
    *out << row.name;
}

class AdPagesSpinningTest : public testing::TestWithParam<SpinningRow> {};

// Pages that spin just under the time limit again and again are never stopped by it; their tree
// is stopped whole once it took its share of script time, holding the loop about one limit at a
// time meanwhile, and from then on it costs the loop nothing.
TEST_P(AdPagesSpinningTest, AnAdWhosePagesSpinJustUnderTheLimitIsStoppedWholeAtItsShare)
{
    const SpinningRow& row = GetParam();
    Testing::LogCapture log;
    Testing::HttpServer server, other;
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(other.start());
    std::string page = row.page;
    for (auto at = page.find("{other}"); at != std::string::npos; at = page.find("{other}"))
        page.replace(at, 7, other.origin());
    html(server, "/page", page);
    html(server, "/two", "<body>" + frame("/spin") + frame(other.url("/spin")) + "</body>");
    for (auto* each : {&server, &other})
        html(*each, "/spin", SpinningPage);

    Testing::MainLoopHeartbeat heartbeat;
    Testing::RunningTime running;
    auto web = loading(server.url("/page"));
    bool stopped = Testing::runUntilWithinRunningTime([&] { return log.contains(ShareStop); }, 30s);
    Seconds toStop = running.elapsed();
    Foundation::RunLoop::main().runUntil([] { return false; }, 300ms);
    heartbeat.markSettled();
    Seconds busyAfter = processorTimeRunningFor(3s);

    std::printf("%s: stopped after %.2f s of running time, longest stall %.3f s, %.2f s of processor time in "
                "the 3 s after\n",
                row.name, toStop.count(), heartbeat.longestStall().count(), busyAfter.count());
    ASSERT_TRUE(stopped) << "never stopped";
    EXPECT_EQ(log.count(ShareStop), 1u) << "the tree's stop logged once";
    EXPECT_TRUE(stoppedWhole(web->mainFrame()));
    EXPECT_LE(heartbeat.longestStall(), StallBound);
    EXPECT_GE(heartbeat.keptShare(), 0.9);
    EXPECT_LE(busyAfter, 0.3s) << "a stopped ad costs the loop nothing";
}

INSTANTIATE_TEST_SUITE_P(Rows, AdPagesSpinningTest, testing::ValuesIn(SpinningRows),
                         [](const testing::TestParamInfo<SpinningRow>& info) { return info.param.name; });

// Three ads spinning just under the limit, driven as the shell's script drives the application:
// wait two seconds (the loop runs that long, then until it is idle), take a picture, again. One
// spin holds the loop at a time, the loop catching up between two, so the pictures keep coming:
// the first within five seconds of the launch, none more than four after the one before; each ad
// is stopped at its share.
TEST(AdPages, AdsSpinningJustUnderTheLimitLetThePicturesThrough)
{
    Testing::LogCapture log;
    Testing::HttpServer server;
    ASSERT_TRUE(server.start());
    html(server, "/page", SpinningPage);
    auto window = std::make_shared<UIKit::Window>(CoreGraphics::Rect{0, 0, 320, 480});
    window->makeKeyAndVisible();
    UIKit::TouchDriver driver;
    using Clock = std::chrono::steady_clock;
    // In the main thread's running time, as the pages' script time counts.
    Testing::RunningTime running;
    std::vector<Seconds> pictures{running.elapsed()}; // the launch, then each picture
    std::vector<std::shared_ptr<UIKit::WebView>> views;
    for (int i = 0; i < 3; ++i) {
        views.push_back(loading(server.url("/page"), {0, i * 60.0, 320, 50}));
        window->addSubview(views.back());
    }
    auto allStopped = [&] {
        return std::all_of(views.begin(), views.end(),
                           [](const auto& view) { return stoppedWhole(view->mainFrame()); });
    };
    for (auto until = Clock::now() + 90s; !allStopped() && Clock::now() < until;) {
        driver.wait(2);
        UIKit::Painter::renderScreen(window);
        pictures.push_back(running.elapsed());
    }
    // Two pictures more, of the stopped ads.
    for (int i = 0; i < 2; ++i) {
        driver.wait(2);
        UIKit::Painter::renderScreen(window);
        pictures.push_back(running.elapsed());
    }

    Seconds longestGap{0};
    for (size_t i = 2; i < pictures.size(); ++i)
        longestGap = std::max(longestGap, pictures[i] - pictures[i - 1]);
    const Seconds first = pictures[1] - pictures[0];
    std::printf("three spinning ads: %zu pictures, the first after %.2f s, longest gap %.2f s\n",
                pictures.size() - 1, first.count(), longestGap.count());
    ASSERT_TRUE(allStopped());
    EXPECT_EQ(log.count(ShareStop), 3u) << "each ad's stop logged once";
    EXPECT_LE(first, 5s + Testing::MainLoopHeartbeat::stallMargin());
    EXPECT_LE(longestGap, 4s + Testing::MainLoopHeartbeat::stallMargin());
}

// A rich-media ad that adds a 4-px frame every 100 ms, whose page adds a looping frame every 100
// ms: wherever in the tree its pages run away, they count for the ad, which is stopped whole
// within seconds and from then on frames nothing and costs the loop nothing.
TEST(AdPages, AnAdWhoseFramesFrameRunawaysIsStoppedWhole)
{
    Testing::LogCapture log;
    Testing::HttpServer server;
    ASSERT_TRUE(server.start());
    const std::string adds = "setInterval(function () { var f = document.createElement('iframe');"
                             " f.style.width = f.style.height = '4px'; f.src = '%s?r=' + Math.random();"
                             " document.body.appendChild(f); }, 100)";
    auto adding = [&](const std::string& path) {
        std::string script = adds;
        script.replace(script.find("%s"), 2, path);
        return "<body><script>" + script + "</script></body>";
    };
    html(server, "/page", adding("/framer"));
    server.onPrefix("GET", "/framer", [&](const Testing::HttpRequest&, Testing::HttpResponse& w) {
        w.setBody(adding("/loop"), "text/html");
    });
    server.onPrefix("GET", "/loop", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
        w.setBody("<script>while (true) {}</script>", "text/html");
    });

    Testing::MainLoopHeartbeat heartbeat;
    auto web = loading(server.url("/page"));
    const std::string rootStop = "/page: its scripts and timers are stopped: ";
    bool stopped = Testing::runUntilWithinRunningTime([&] { return log.contains(rootStop); }, 30s);
    Foundation::RunLoop::main().runUntil([] { return false; }, 300ms);
    size_t loadsWhenStopped = server.requestCount();
    heartbeat.markSettled();
    Seconds busyAfter = processorTimeRunningFor(3s);

    std::printf("frames framing runaways: %zu documents loaded, longest stall %.3f s, %.2f s of processor "
                "time in the 3 s after the stop\n",
                server.requestCount(), heartbeat.longestStall().count(), busyAfter.count());
    ASSERT_TRUE(stopped) << "never stopped";
    EXPECT_EQ(log.count(rootStop), 1u);
    EXPECT_TRUE(stoppedWhole(web->mainFrame()));
    EXPECT_EQ(server.requestCount(), loadsWhenStopped) << "documents loaded after the stop";
    EXPECT_LE(heartbeat.longestStall(), StallBound);
    EXPECT_LE(busyAfter, 0.3s) << "a stopped ad costs the loop nothing";
}

// Pages that load again and again without a touch, each row watched for three seconds: a frame
// loads a few documents in a window (its first load and a redirect or two), then its pages'
// navigations are refused, logged once; an ad's page that reloads itself asks its server a few
// times, not hundreds.
TEST(AdPages, WithoutATouchAFrameLoadsAFewDocumentsAWindow)
{
    struct Row {
        const char* name;
        std::string page;
        std::string framed;  // the document at /x/framed
        const char* counted; // the path whose loads are counted
        size_t atMost;
    };
    const size_t few = WebKit::DocumentLoadsWithoutTouch;
    const Row rows[] = {
        {"a frame that reloads itself", frame("/x/framed"), "<script>location.reload()</script>", "/x/framed",
         few},
        {"a frame going to a new address each time", frame("/x/framed"),
         "<script>location.replace('/x/framed?r=' + Math.random())</script>", "/x/framed", few},
        {"a frame that submits a form to itself", frame("/x/framed"),
         "<form action=/x/framed><input name=q value=1></form>"
         "<script>document.querySelector('form').submit()</script>",
         "/x/framed", few},
        // The application's own load is not the page's: the page's reloads come on top of it.
        {"an ad's page that reloads itself 50 ms after its load",
         "<script>setTimeout(function () { location.reload() }, 50)</script>", "", "/page", 1 + few},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Testing::LogCapture log;
        Testing::HttpServer server;
        ASSERT_TRUE(server.start());
        html(server, "/page", row.page);
        server.onPrefix("GET", "/x/framed",
                        [framed = row.framed](const Testing::HttpRequest&, Testing::HttpResponse& w) {
                            w.setBody(framed, "text/html");
                        });
        auto web = loading(server.url("/page"));
        Foundation::RunLoop::main().runUntil([] { return false; }, 3s);
        std::printf("%s: %zu loads in 3 s\n", row.name, served(server, row.counted));
        EXPECT_LE(served(server, row.counted), row.atMost);
        EXPECT_GE(served(server, row.counted), row.atMost) << "the first ones load";
        EXPECT_EQ(log.count("Refused to load "), 1u) << "the refusals logged once";
    }
}

// An ad's pages together load at most the tree's bound: a page and its frame that keep adding
// pictures of half a megabyte are stopped whole once what came passed it, and load nothing more.
TEST(AdPages, AnAdsPagesLoadAtMostTheirBoundTogether)
{
    Testing::LogCapture log;
    Testing::HttpServer server, other;
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(other.start());
    constexpr size_t Picture = 512u << 10;
    auto pictures = std::make_shared<std::atomic<size_t>>(0);
    for (auto* each : {&server, &other})
        each->onPrefix("GET", "/big", [pictures](const Testing::HttpRequest&, Testing::HttpResponse& w) {
            ++*pictures;
            w.setBody(std::string(Picture, 'x'), "image/png");
        });
    const std::string adds = "<body><script>var n = 0; setInterval(function () {"
                             " var i = document.createElement('img'); i.src = '/big?' + (++n);"
                             " document.body.appendChild(i); }, 50)</script></body>";
    html(server, "/page", adds + frame(other.url("/framed")));
    html(other, "/framed", adds);

    auto web = loading(server.url("/page"));
    const char* boundStop = "its scripts and timers are stopped: its pages loaded more than 4 MB";
    bool stopped = Testing::runUntilWithinRunningTime([&] { return log.contains(boundStop); }, 30s);
    Foundation::RunLoop::main().runUntil([] { return false; }, 300ms);
    size_t whenStopped = pictures->load();
    Foundation::RunLoop::main().runUntil([] { return false; }, 2s);

    std::printf("pictures of half a megabyte: %zu loaded\n", pictures->load());
    ASSERT_TRUE(stopped) << pictures->load() << " pictures loaded";
    EXPECT_EQ(log.count(boundStop), 1u);
    EXPECT_TRUE(stoppedWhole(web->mainFrame()));
    EXPECT_EQ(pictures->load(), whenStopped) << "pictures loaded after the stop";
}

// What an ad SDK's delegate does: a navigation of the page that is not its own first load is a
// click, opened in the in-app browser for the person who touched the page and refused otherwise;
// the frames' own loads go on.
struct Opener : UIKit::WebViewDelegate {
    std::vector<std::string> opened;
    bool webViewShouldStartLoadWithRequest(UIKit::WebView& web, const Foundation::URLRequestPtr& request,
                                           UIKit::WebViewNavigationType) override
    {
        const std::string url = request->url()->absoluteString();
        if (url.find("/click") == std::string::npos)
            return true;
        if (web.consumeTransientActivation("opening " + url + " in the in-app browser"))
            opened.push_back(url);
        return false;
    }
};

// A touch activates the frame under the finger (and the frames of its own origin above it), not
// the page's other frames: a frame of another origin that keeps asking for a click opens nothing
// for a touch of the page around it, and one thing for a touch of its own; the tap goes to the
// element under the finger in the frame touched.
TEST(AdPagesTouch, ATouchBelongsToTheFrameTouched)
{
    auto tapped = [](const std::string& title) {
        return "<script>document.addEventListener('click', function () { document.title = '" + title +
               "'; })</script>";
    };
    Testing::LogCapture log;
    Testing::HttpServer server, other;
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(other.start());
    const std::string box = "position:absolute;width:4px;height:4px;border:0;left:300px;top:";
    html(server, "/page",
         "<html><body style=\"margin:0\"><div style=\"height:480px;background:red\"></div>" +
             tapped("page tapped") + "<iframe src=\"" + other.url("/frame") + "\" style=\"" + box +
             "400px\"></iframe>"
             "<iframe src=\"/own\" style=\"" +
             box + "440px\"></iframe></body></html>");
    // Someone else's pixel: it asks for a click every 0.3 s.
    html(other, "/frame",
         "<body style=\"margin:0\"><div style=\"height:4px\"></div>" + tapped("frame tapped") +
             "<script>setInterval(function () {"
             " location.href = '/click'; }, 300)</script></body>");
    html(server, "/own", "<body style=\"margin:0\"></body>");

    auto window = std::make_shared<UIKit::Window>(CoreGraphics::Rect{0, 0, 320, 480});
    window->makeKeyAndVisible();
    auto web = loading(server.url("/page"), {0, 0, 320, 480});
    window->addSubview(web);
    auto opener = std::make_shared<Opener>();
    web->setDelegate(opener);
    ASSERT_TRUE(Foundation::RunLoop::main().runUntil(
        [&] { return web->mainFrame().childFrames().size() == 2 && !web->isLoading(); }, 10s));
    auto pixel = web->mainFrame().childFrames().at(0);
    auto own = web->mainFrame().childFrames().at(1);
    auto title = [](WebKit::WebFrame& frame) { return frame.evaluate("document.title"); };
    UIKit::TouchDriver driver;

    // The page around it is touched where nothing links: its click, the frame's nothing.
    ASSERT_TRUE(driver.tapPoint({100, 100}).ok);
    Foundation::RunLoop::main().runUntil([] { return false; }, 1s);
    EXPECT_EQ(title(web->mainFrame()), "page tapped");
    EXPECT_EQ(title(*pixel), "");
    EXPECT_EQ(opener->opened, std::vector<std::string>{}) << "a touch of the page is not the frame's";
    EXPECT_TRUE(log.contains("refused opening " + other.url("/click")));

    // The frame itself is touched: one opening for its page, and its click, not the page's.
    web->mainFrame().evaluate("document.title = ''");
    ASSERT_TRUE(driver.tapPoint({302, 402}).ok);
    Foundation::RunLoop::main().runUntil([&] { return !opener->opened.empty(); }, 2s);
    Foundation::RunLoop::main().runUntil([] { return false; }, 1s);
    EXPECT_EQ(title(*pixel), "frame tapped");
    EXPECT_EQ(title(web->mainFrame()), "");
    EXPECT_EQ(opener->opened, std::vector<std::string>{other.url("/click")}) << "one touch, one opening";

    // A frame of the page's own origin touched: the page above it is activated with it.
    ASSERT_TRUE(driver.tapPoint({302, 442}).ok);
    EXPECT_TRUE(own->hasTransientActivation());
    EXPECT_TRUE(web->mainFrame().hasTransientActivation());
    EXPECT_FALSE(pixel->hasTransientActivation());
}

std::string title(WebKit::WebFrame& frame)
{
    return frame.evaluate("document.title");
}

// An ad's frame of the ad's own origin calls the bridge of the page around it, as creatives do:
// parent.mraid.open(url) reaches the page's function with its argument, and so does top's.
TEST(AdFrameWindows, AFrameOfTheAdsOriginCallsTheBridgeOfThePageAroundIt)
{
    Testing::HttpServer server;
    ASSERT_TRUE(server.start());
    html(server, "/page",
         "<script>var mraid = { opened: [], open: function (url) { this.opened.push(url);"
         " document.title = 'opened ' + url } };</script>" +
             frame("/framed"));
    html(server, "/framed",
         "<script>parent.mraid.open('http://127.0.0.1/click?from=frame');"
         " top.mraid.opened.push('top is ' + (top === parent ? 'the parent' : 'another'))</script>");

    auto web = loading(server.url("/page"));
    ASSERT_TRUE(Foundation::RunLoop::main().runUntil(
        [&] { return title(web->mainFrame()) == "opened http://127.0.0.1/click?from=frame"; }, 10s))
        << title(web->mainFrame());
    EXPECT_EQ(web->mainFrame().evaluate("mraid.opened.join()"),
              "http://127.0.0.1/click?from=frame,top is the parent");
}

// A frame of another origin reads nothing of the page around it (a SecurityError, as browsers
// throw), and its setting the page's location moves the page only for a touch of the frame itself:
// refused without one (logged once), loaded with one.
TEST(AdFrameWindows, AFrameOfAnotherOriginReadsNothingAroundItAndMovesItOnlyForItsOwnTouch)
{
    Testing::LogCapture log;
    Testing::HttpServer server, other;
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(other.start());
    html(server, "/page", "<title>the ad</title>" + frame(other.url("/framed")));
    html(server, "/moved", "<title>moved</title>");
    html(other, "/framed",
         "<script>try { document.title = 'read ' + parent.document.title } catch (e) {"
         " document.title = e.name + ': ' + e.message }"
         " function go() { parent.location.href = '" +
             server.url("/moved") + "' }</script>");

    auto web = loading(server.url("/page"));
    ASSERT_TRUE(Foundation::RunLoop::main().runUntil(
        [&] { return web->mainFrame().childFrames().size() == 1 && !web->isLoading(); }, 10s));
    auto framed = web->mainFrame().childFrames().front();
    EXPECT_EQ(title(*framed), "SecurityError: Blocked a frame with origin \"" + other.origin() +
                                  "\" from accessing a cross-origin frame.");

    framed->evaluate("go(); go()");
    Foundation::RunLoop::main().runUntil([] { return false; }, 1s);
    EXPECT_EQ(served(server, "/moved"), 0u) << "moved without a touch";
    EXPECT_EQ(title(web->mainFrame()), "the ad");
    EXPECT_EQ(log.count("Refused a navigation of a frame above"), 1u);

    framed->notifyUserActivation();
    framed->evaluate("go()");
    EXPECT_TRUE(Foundation::RunLoop::main().runUntil([&] { return title(web->mainFrame()) == "moved"; }, 10s))
        << "not moved for the frame's own touch";
    EXPECT_EQ(served(server, "/moved"), 1u);
}

// A tracking pixel made with new Image() and never put in the page is fetched once, its load heard;
// and such pictures count with the ad's loads: an ad that keeps making pixels of half a megabyte is
// stopped whole at the bound of its pages' loads.
TEST(AdFrameWindows, APixelMadeWithNewImageIsFetchedOnceAndCountsWithTheAdsLoads)
{
    Testing::LogCapture log;
    Testing::HttpServer server;
    ASSERT_TRUE(server.start());
    auto pixel = CoreGraphics::Image::fromPixels(1, 1, std::vector<uint32_t>(1, 0xff000000), false);
    const std::string png = pixel->pngData()->toString();
    server.on("GET", "/pixel.png",
              [png](const Testing::HttpRequest&, Testing::HttpResponse& w) { w.setBody(png, "image/png"); });
    constexpr size_t Picture = 512u << 10;
    auto pictures = std::make_shared<std::atomic<size_t>>(0);
    server.onPrefix("GET", "/big", [pictures](const Testing::HttpRequest&, Testing::HttpResponse& w) {
        ++*pictures;
        w.setBody(std::string(Picture, 'x'), "image/png");
    });
    html(server, "/pixel",
         "<script>function heard() { document.title = 'pixel ' + this.tagName }"
         "(function () { var p = new Image(1, 1); p.onload = heard; p.src = '/pixel.png?ad=1' })();"
         "new Image(1, 1).src = '/pixel.png?ad=1';</script>");
    html(
        server, "/pixels",
        "<script>var n = 0; setInterval(function () { new Image(1, 1).src = '/big?' + (++n) }, 50)</script>");

    auto web = loading(server.url("/pixel"));
    ASSERT_TRUE(
        Foundation::RunLoop::main().runUntil([&] { return title(web->mainFrame()) == "pixel IMG"; }, 10s))
        << title(web->mainFrame());
    Foundation::RunLoop::main().runUntil([] { return false; }, 300ms);
    EXPECT_EQ(served(server, "/pixel.png"), 1u);

    auto ad = loading(server.url("/pixels"));
    const char* boundStop = "its scripts and timers are stopped: its pages loaded more than 4 MB";
    bool stopped = Testing::runUntilWithinRunningTime([&] { return log.contains(boundStop); }, 30s);
    Foundation::RunLoop::main().runUntil([] { return false; }, 300ms);
    const size_t whenStopped = pictures->load();
    Foundation::RunLoop::main().runUntil([] { return false; }, 1s);
    std::printf("pixels of half a megabyte made with new Image(): %zu loaded\n", pictures->load());
    ASSERT_TRUE(stopped) << pictures->load() << " pictures loaded";
    EXPECT_EQ(log.count(boundStop), 1u);
    EXPECT_TRUE(ad->mainFrame().page()->scriptsStopped());
    EXPECT_EQ(pictures->load(), whenStopped) << "pictures loaded after the stop";
}

} // namespace FrameTreeTesting
