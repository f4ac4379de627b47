// What an ad's pictures cost in a web view on the real main run loop, its pages served from a
// loopback server, and how a stop is said: pictures of few bytes and many pixels shown small are
// shown, the process's peak bounded, and the page is not stopped for them; heavy SVG pictures
// count in the ad's loads as they come and never hold the main loop; a page stopped for holding
// too much is said under its own address though its host shows another page at once.
#include "platform/webview/WebView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/uikit/Painter.h"
#include "platform/uikit/Window.h"
#include "platform/webkit/Document.h"
#include "platform/webkit/Page.h"
#include "platform/webkit/WebFrame.h"
#include "platform/webview/WebViewDelegate.h"
#include "platform/webview/tests/FrameTreeTesting.h"

#include "demo/hvx/CreativePictures.h"
#include "testing/HostileImages.h"
#include "testing/HttpServer.h"
#include "testing/LogCapture.h"
#include "testing/MainLoopHeartbeat.h"
#include "testing/MemoryPeak.h"
#include "testing/Sanitizer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

using namespace std::chrono_literals;

namespace WebViewPicturesTesting {

// A page whose script keeps `megabytes` strings of a megabyte each.
std::string holding(int megabytes)
{
    return "<script>var mb = 'x'; while (mb.length < (1 << 20)) mb += mb; var kept = [];"
           " for (var i = 0; i < " +
           std::to_string(megabytes) + "; ++i) kept.push(mb + i);</script>";
}

// Shows an empty page of its own as soon as it hears that its page was stopped, as an ad that
// closes on the failure does.
struct ShowsAnotherPage : UIKit::WebViewDelegate {
    int failures = 0;
    void webViewDidFailLoadWithError(UIKit::WebView& web, const Foundation::ErrorPtr& error) override
    {
        ++failures;
        if (WebKit::pageStoppedReason(error))
            web.loadHTMLString("<p>closed</p>", std::nullopt);
    }
};

// Twenty pictures of 4000 x 4000 pixels in 46 KB each, shown at 16 x 16 in a web view on screen:
// each is decoded at the size drawn, a paint's share at a time, so the page is shown within a few
// seconds (the paints it asks for painted as they come) and the process's peak stays bounded; the
// page is not stopped for them.
TEST(AdPictures, TwentyHugePicturesShownSmallAreShownWithTheirPeakBounded)
{
    Testing::HttpServer server;
    ASSERT_TRUE(server.start());
    // Below the status bar.
    std::string page = "<body style='margin:0; padding-top:100px'>";
    const std::string png = Testing::HostileImages::solidPng(4000, 4000, 10, 200, 40);
    for (int i = 0; i < 20; ++i) {
        server.on(
            "GET", "/huge" + std::to_string(i) + ".png",
            [png](const Testing::HttpRequest&, Testing::HttpResponse& w) { w.setBody(png, "image/png"); });
        page += "<img src=huge" + std::to_string(i) + ".png width=16 height=16>";
    }
    FrameTreeTesting::html(server, "/page", page + "</body>");
    auto window = Foundation::Object::create<UIKit::Window>(CoreGraphics::Rect{0, 0, 320, 480});
    window->makeKeyAndVisible();
    Testing::MemoryPeak peak;
    const auto began = std::chrono::steady_clock::now();
    auto web = FrameTreeTesting::loading(server.url("/page"), {0, 0, 320, 480});
    window->addSubview(web);
    ASSERT_TRUE(Foundation::RunLoop::main().runUntil([&] { return !web->isLoading(); }, 30s));
    auto shown = [&] {
        auto screen = UIKit::Painter::renderScreen(window);
        const CoreGraphics::Image picture = screen->bitmapImage();
        const CoreGraphics::Float scale = screen->scale();
        const CoreGraphics::Point origin = web->convertRectToView(web->bounds(), nullptr).origin;
        int count = 0;
        for (int i = 0; i < 20; ++i) {
            auto p = picture.pixel(int((origin.x + i * 16 + 8) * scale), int((origin.y + 108) * scale));
            count += p == CoreGraphics::Image::Pixel{10, 200, 40, 255};
        }
        return count;
    };
    int count = 0;
    Foundation::RunLoop::main().runUntil([&] { return (count = shown()) == 20; }, 60s);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::printf("twenty pictures of 4000 x 4000 shown at 16 x 16: %d shown in %.1f s, peak %.0f MB\n", count,
                seconds, peak.available() ? peak.growthMb() : -1.0);
    EXPECT_EQ(count, 20);
    EXPECT_FALSE(web->mainFrame().isStoppedForGood());
    if (peak.available()) {
        EXPECT_LT(peak.growthMb(), 250 + Testing::MemoryPeak::allocatorAllowanceMb());
    }
    window->setHidden(true);
}

// An ad's page of five hundred pictures of a heavy SVG of its own server, in a web view on screen:
// the bytes count in the ad's loads as they come and its pictures are loaded a few at a time, so
// its bounds stop it (in one line) having fetched no more than its load bound allows; reading and
// drawing them never holds the main loop, and the process's peak stays within the ad's memory
// bound and a margin.
TEST(AdPictures, FiveHundredHeavySvgsFetchNoMoreThanTheAdsLoadBound)
{
    Testing::LogCapture log;
    Testing::HttpServer server;
    // 185 KB of SVG: two thousand blurred squares, a quarter of a second or more of librsvg's time.
    const std::string& svg = Demo::Ads::blurredSquaresSvg();
    server.onPrefix("GET", "/s/", [svg](const Testing::HttpRequest&, Testing::HttpResponse& w) {
        w.setBody(svg, "image/svg+xml");
    });
    ASSERT_TRUE(server.start());
    std::string page = "<body style='margin:0; padding-top:100px'>";
    for (int i = 0; i < 500; ++i)
        page += "<img src=/s/" + std::to_string(i) + ".svg width=40 height=40>";
    FrameTreeTesting::html(server, "/page", page + "</body>");
    auto window = Foundation::Object::create<UIKit::Window>(CoreGraphics::Rect{0, 0, 320, 480});
    window->makeKeyAndVisible();
    Testing::MemoryPeak peak;
    Testing::MainLoopHeartbeat heartbeat;
    auto web = FrameTreeTesting::loading(server.url("/page"), {0, 0, 320, 480});
    window->addSubview(web);
    const std::string stop = "its scripts and timers are stopped: its pages ";
    // The screen is painted as the application's would be, as the pictures come.
    Foundation::RunLoop::main().runUntil(
        [&] {
            UIKit::Painter::renderScreen(window);
            return log.contains(stop);
        },
        60s);
    Foundation::RunLoop::main().runUntil([] { return false; }, 500ms);
    size_t fetched = 0;
    for (const auto& request : server.requests())
        fetched += request.path.starts_with("/s/");
    const WebKit::PageLimits limits;
    std::printf("five hundred heavy SVGs: %zu fetched, longest stall %.2f s, peak %.0f MB\n", fetched,
                heartbeat.longestStall().count(), peak.available() ? peak.growthMb() : -1.0);
    EXPECT_EQ(log.count(stop), 1u) << ::testing::PrintToString(log.lines());
    EXPECT_TRUE(web->mainFrame().isStoppedForGood());
    EXPECT_LE(fetched, limits.tree.loadBytes / svg.size() + WebKit::WebFrame::FetchesPerHost + 1);
    EXPECT_LE(heartbeat.longestStall(), 250ms + Testing::MainLoopHeartbeat::stallMargin());
    // (A sanitizer's allocator keeps what librsvg's threads free in its quarantine as well.)
    if (peak.available() && !Testing::UnderSanitizer) {
        EXPECT_LT(peak.growthMb(),
                  double(limits.tree.memoryBytes >> 20) + 64 + Testing::MemoryPeak::allocatorAllowanceMb());
    }
    window->setHidden(true);
}

// An ad's page and its frame hold more than the ad may while the page is still loading: the load
// fails naming the stop, and the host shows an empty page of its own at once. The stop is said
// once, under the address of the page stopped, and the host's new page is not stopped.
TEST(AdPictures, AStopIsSaidUnderThePagesOwnAddressThoughItsHostShowsAnotherAtOnce)
{
    Testing::LogCapture log;
    Testing::HttpServer server;
    ASSERT_TRUE(server.start());
    // A picture that never comes keeps the page loading.
    server.on("GET", "/stalls", [](const Testing::HttpRequest&, Testing::HttpResponse& w) { w.stall(); });
    FrameTreeTesting::html(server, "/page",
                           "<body><img src=\"/stalls\">" + holding(20) +
                               "<iframe src=\"/holds\"></iframe></body>");
    FrameTreeTesting::html(server, "/holds", holding(16));
    auto delegate = std::make_shared<ShowsAnotherPage>();
    auto web = Foundation::Object::create<UIKit::WebView>(CoreGraphics::Rect{0, 0, 320, 480});
    web->setDelegate(delegate);
    web->loadRequest(
        Foundation::URLRequest::requestWithURL(Foundation::URL::fromString(server.url("/page"))));
    const std::string stop = "its scripts and timers are stopped: its pages held more than 32 MB";
    ASSERT_TRUE(Foundation::RunLoop::main().runUntil([&] { return log.contains(stop); }, 30s));
    Foundation::RunLoop::main().runUntil([] { return false; }, 500ms);
    EXPECT_EQ(log.count(stop), 1u);
    EXPECT_TRUE(log.contains("Page " + server.url("/page") + ": " + stop));
    EXPECT_FALSE(log.contains("Page about:blank")) << "the host's own page is not the one stopped";
    ASSERT_TRUE(web->mainFrame().page());
    EXPECT_EQ(web->mainFrame().page()->document().url(), "about:blank");
    EXPECT_FALSE(web->mainFrame().page()->scriptsStopped());
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.body.textContent + (6 * 7)"), "closed42");
}

} // namespace WebViewPicturesTesting
