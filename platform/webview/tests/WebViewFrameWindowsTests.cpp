// What an ad's pages in real frames reach of each other, against web views on the real main run
// loop, each page served from a loopback server (a second one is another origin): a frame of the
// page's origin calls the functions of the page around it (the bridge an ad's frame talks to), a
// frame of another origin reads nothing of it and moves it only for a touch of its own, and a
// tracking pixel made with new Image() is fetched as a picture of the ad and counted with its loads.
#include "platform/webview/WebView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/webkit/Page.h"
#include "platform/webkit/WebFrame.h"

#include "testing/HttpServer.h"
#include "testing/LogCapture.h"
#include "testing/RunningTime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

using namespace std::chrono_literals;

namespace FrameWindowsTesting {

void html(Testing::HttpServer& server, const std::string& path, const std::string& body)
{
    server.on("GET", path, [body](const Testing::HttpRequest&, Testing::HttpResponse& w) {
        w.setBody(body, "text/html; charset=utf-8");
    });
}

size_t served(const Testing::HttpServer& server, const std::string& path)
{
    size_t found = 0;
    for (const auto& request : server.requests())
        found += request.path == path;
    return found;
}

std::shared_ptr<UIKit::WebView> loading(const std::string& url)
{
    auto web = Foundation::Object::create<UIKit::WebView>(CoreGraphics::Rect{0, 0, 320, 50});
    web->loadRequest(Foundation::URLRequest::requestWithURL(Foundation::URL::fromString(url)));
    return web;
}

std::string frame(const std::string& url)
{
    return "<iframe src=\"" + url + "\" style=\"width:4px;height:4px;border:0\"></iframe>";
}

std::string title(WebKit::WebFrame& frame)
{
    return frame.evaluate("document.title");
}

// An ad's frame of the ad's own origin calls the bridge of the page around it, as creatives do:
// parent.mraid.open(url) reaches the page's function with its argument, and so does top's.
TEST(FrameWindows, AFrameOfTheAdsOriginCallsTheBridgeOfThePageAroundIt)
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
TEST(FrameWindows, AFrameOfAnotherOriginReadsNothingAroundItAndMovesItOnlyForItsOwnTouch)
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
TEST(FrameWindows, APixelMadeWithNewImageIsFetchedOnceAndCountsWithTheAdsLoads)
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

} // namespace FrameWindowsTesting
