// What one ad's pages hold together, against web views on the real main run loop, each page served
// from a loopback server: the frames they make, the memory they hold, the lines they make the
// application log, and what a stopped ad gives back. What each costs is read from outside: the
// lines logged, the process's resident memory and its high-water mark, a picture of the screen.
#include "platform/webview/WebView.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/RepeatedLineLimiter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/Painter.h"
#include "platform/uikit/Window.h"
#include "platform/webkit/Page.h"
#include "platform/webkit/WebFrame.h"
#include "platform/webview/tests/FrameTreeTesting.h"

#include "testing/HttpServer.h"
#include "testing/LogCapture.h"
#include "testing/MemoryPeak.h"
#include "testing/RunningTime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

using namespace std::chrono_literals;

namespace FrameTreeHoldingTesting {

using namespace FrameTreeTesting;

// The frames of the tree below `frame` that show a page of their own.
size_t framesWithPages(const WebKit::WebFrame& frame)
{
    size_t found = 0;
    for (const auto& child : frame.childFrames())
        found += (child->page() ? 1 : 0) + framesWithPages(*child);
    return found;
}

// What the tree's pages hold by the pages' own count.
size_t heldBy(const WebKit::WebFrame& frame)
{
    size_t held = frame.page() ? frame.page()->memoryBytes() : 0;
    for (const auto& child : frame.childFrames())
        held += heldBy(*child);
    return held;
}

// A page whose script keeps `megabytes` strings of a megabyte each.
std::string holding(int megabytes)
{
    return "<script>var mb = 'x'; while (mb.length < (1 << 20)) mb += mb; var kept = [];"
           " for (var i = 0; i < " +
           std::to_string(megabytes) + "; ++i) kept.push(mb + i);</script>";
}

// The lines that say why pages were stopped.
std::string stopLines(const Testing::LogCapture& log)
{
    std::string lines;
    for (const auto& line : log.lines())
        if (line.find("stopped") != std::string::npos)
            lines += line + "\n";
    return lines;
}

const char* const FrameRefusal = "in a new frame: the pages of this web view made";

// Pages that make frames without end: however they go about it, the ad's pages make a bounded
// number of frames, the refusal of the rest logged once, and nothing is stopped for it.
TEST(AdPagesHoldings, AnAdsPagesMakeABoundedNumberOfFrames)
{
    struct Row {
        const char* name;
        std::string page;
    };
    const Row rows[] = {
        {"three thousand empty frames at once",
         "<body><script>for(var i=0;i<3000;i++){var f=document.createElement(\"iframe\");"
         "f.style.cssText=\"width:1px;height:1px;border:0\";f.src=\"about:blank\";"
         "document.body.appendChild(f)}</script></body>"},
        {"frames that frame themselves four times",
         frame("/nest") + frame("/nest") + frame("/nest") + frame("/nest")},
        {"a new frame every 10 ms", "<body><script>setInterval(function () { var f = "
                                    "document.createElement('iframe'); f.src = '/nest?' + Math.random();"
                                    " document.body.appendChild(f); }, 10)</script></body>"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Testing::LogCapture log;
        Testing::HttpServer server;
        ASSERT_TRUE(server.start());
        html(server, "/page", row.page);
        server.onPrefix("GET", "/nest",
                        [page = rows[1].page](const Testing::HttpRequest&, Testing::HttpResponse& w) {
                            w.setBody(page, "text/html");
                        });
        Testing::MemoryPeak peak;
        auto web = loading(server.url("/page"));
        bool refused = Testing::runUntilWithinRunningTime([&] { return log.contains(FrameRefusal); }, 30s);
        Foundation::RunLoop::main().runUntil([] { return false; }, 2s);

        std::printf("%s: %zu frames with pages, memory growth %.0f MB\n", row.name,
                    framesWithPages(web->mainFrame()), peak.growthMb());
        ASSERT_TRUE(refused) << framesWithPages(web->mainFrame()) << " frames made";
        EXPECT_LE(framesWithPages(web->mainFrame()), size_t(WebKit::FrameTreeBudget::Limits{}.frames));
        EXPECT_EQ(log.count(FrameRefusal), 1u) << "the refusals logged once";
        EXPECT_FALSE(web->mainFrame().page()->scriptsStopped()) << "refusing frames stops nothing";
        if (peak.available()) {
            EXPECT_LE(peak.growthMb(), 64 + Testing::MemoryPeak::allocatorAllowanceMb());
        }
    }
}

// Pages that each keep within their own memory budget but hold more than the ad may together, in
// their script heaps or in a DOM grown without end: the ad is stopped whole once they passed its
// bound, logged once, and what they held is given back. (Pictures cost what is shown of them:
// WebViewPicturesTests.)
TEST(AdPagesHoldings, WhatAnAdsPagesHoldTogetherHasOneBound)
{
    struct Row {
        const char* name;
        std::string page;
    };
    const std::string holds = holding(8);
    std::string frames;
    for (int i = 0; i < 6; ++i)
        frames += frame("/holds");
    const Row rows[] = {
        {"six frames holding 8 MB each", "<body>" + holds + frames + "</body>"},
        {"a DOM grown without end in a frame, beside 8 MB",
         "<body>" + holding(8) + frame("/grows") + "</body>"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Testing::LogCapture log;
        Testing::HttpServer server;
        ASSERT_TRUE(server.start());
        html(server, "/page", row.page);
        html(server, "/holds", holds);
        // The grown DOM is not shown: laying out megabytes of text would spend the ad's share of
        // script time on a slow machine before its memory passed the bound.
        html(server, "/grows",
             "<body><div id=kept style='display:none'></div><script>var text = new Array(1 << 16).join('x');"
             " var kept = document.getElementById('kept'); setInterval(function () {"
             " for (var i = 0; i < 10; ++i) { var d = document.createElement('div');"
             " d.appendChild(document.createTextNode(text + Math.random())); kept.appendChild(d); }"
             " }, 10)</script></body>");
        // The bound in question is the memory's: the ad's share of script time, which the appends
        // can spend first on a processor slowed by other processes, is out of its way.
        WebKit::PageLimits limits;
        limits.tree.scriptTime = 2 * limits.tree.scriptWindow;
        Testing::MemoryPeak peak;
        auto web = loading(server.url("/page"), {0, 0, 320, 50}, limits);
        const std::string stop =
            Foundation::format("its scripts and timers are stopped: its pages held more than %zu MB",
                               WebKit::FrameTreeBudget::Limits{}.memoryBytes >> 20);
        bool stopped = Testing::runUntilWithinRunningTime([&] { return log.contains(stop); }, 30s);
        Foundation::RunLoop::main().runUntil([] { return false; }, 1s);

        std::printf("%s: memory growth %.0f MB, %zu bytes held after the stop\n", row.name, peak.growthMb(),
                    heldBy(web->mainFrame()));
        ASSERT_TRUE(stopped) << heldBy(web->mainFrame()) << " bytes held, never stopped\n" << stopLines(log);
        EXPECT_EQ(log.count(stop), 1u);
        EXPECT_TRUE(stoppedWhole(web->mainFrame()));
        EXPECT_LE(heldBy(web->mainFrame()), 1u << 20) << "what the stopped ad still holds";
        if (peak.available()) {
            EXPECT_LE(peak.growthMb(), 2 * (WebKit::FrameTreeBudget::Limits{}.memoryBytes >> 20) + 48 +
                                           Testing::MemoryPeak::allocatorAllowanceMb());
        }
    }
}

// An ad of twenty frames whose pages log in a storm, stopped whole: its pages' lines pass one
// limiter, as one page's would, and its stop is said once, not once for each frame.
TEST(AdPagesHoldings, AStoppedAdIsSaidOnceAndItsPagesLogTogether)
{
    Testing::LogCapture log;
    Testing::HttpServer server;
    ASSERT_TRUE(server.start());
    std::string page = "<body>";
    for (int i = 0; i < 20; ++i)
        page += frame("/chatty");
    // Once the frames have chattered a while, the page spins until the ad is stopped.
    html(server, "/page",
         page + "<script>setTimeout(function () { setInterval(function () { var t = Date.now();"
                " while (Date.now() - t < 1900) {} }, 10) }, 1500)</script></body>");
    html(server, "/chatty",
         "<script>setInterval(function () { console.log('line ' + Math.random().toString(36).slice(2)) }, "
         "5)</script>");

    Testing::RunningTime running;
    const auto began = std::chrono::steady_clock::now();
    auto web = loading(server.url("/page"));
    bool stopped = Testing::runUntilWithinRunningTime([&] { return log.contains(ShareStop); }, 30s);
    Foundation::RunLoop::main().runUntil([] { return false; }, 1s);
    // The limiter's windows are real time.
    const double windows =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count() / 10 + 1;

    std::printf("twenty chatty frames: %zu console lines, %zu stop lines in %.1f s\n",
                log.count("Page console log: line"), log.count("stopped"), running.elapsed().count());
    ASSERT_TRUE(stopped);
    EXPECT_GE(log.count("Page console log: line"), 20u) << "the frames chattered";
    EXPECT_EQ(log.count("its scripts and timers are stopped"), 1u) << "the ad's stop, said once\n"
                                                                   << stopLines(log);
    EXPECT_EQ(log.count("the page it is framed in was stopped"), 0u);
    EXPECT_LE(double(log.count("Page console log: line")),
              windows * double(Foundation::RepeatedLineLimiter::LinesPerWindow))
        << "the frames' lines pass one limiter";
}

// An ad whose frames hold megabytes, stopped whole: within a few seconds what it held is given
// back to the system, and it keeps showing its last picture.
TEST(AdPagesHoldings, AStoppedAdGivesBackAllButItsPicture)
{
    Testing::LogCapture log;
    Testing::HttpServer server;
    ASSERT_TRUE(server.start());
    const std::string holds = holding(2);
    std::string frames;
    for (int i = 0; i < 8; ++i)
        frames += frame("/holds");
    // Red above, blue below: the picture kept stands as the page stood.
    html(server, "/page",
         "<html><body style=\"margin:0;background:#0000ff\"><div style=\"height:100px;background:#ff0000\">"
         "</div>" +
             holds + frames + SpinningPage + "</body></html>");
    html(server, "/holds", holds);
    // The phone's screen, of two pixels a point: the picture kept is as sharp, and as large.
    System::DeviceProfile::setCurrent(System::DeviceProfile::phone());
    auto window = std::make_shared<UIKit::Window>(CoreGraphics::Rect{0, 0, 320, 480});
    window->makeKeyAndVisible();

    const double before = Testing::MemoryPeak::heldMb();
    Testing::MemoryPeak peak;
    auto web = loading(server.url("/page"), {0, 0, 320, 200});
    window->addSubview(web);
    bool stopped = Testing::runUntilWithinRunningTime(
        [&] { return log.contains("its scripts and timers are stopped"); }, 30s);
    Foundation::RunLoop::main().runUntil([] { return false; }, 5s);
    const double after = Testing::MemoryPeak::heldMb();
    auto screen = UIKit::Painter::renderScreen(window);

    std::printf("a stopped ad of 18 MB: %.0f MB held before, resident memory growth %.0f MB at most, %.0f MB "
                "held 5 s after the stop\n",
                before, peak.growthMb(), after);
    ASSERT_TRUE(stopped) << stopLines(log);
    EXPECT_TRUE(web->mainFrame().childFrames().empty()) << "the stopped ad's frames are gone";
    EXPECT_LE(heldBy(web->mainFrame()), 1u << 20) << "what the stopped ad still holds";
    if (Testing::MemoryPeak::givesBackMemory()) {
        EXPECT_LE(after, before + 50) << "memory given back";
    }
    ASSERT_TRUE(screen);
    // Below the status bar, inside the web view: 40 and 150 points down.
    const auto pixels = screen->bitmapImage();
    ASSERT_EQ(pixels.width(), 640);
    auto pixel = pixels.pixel(20, 80);
    EXPECT_EQ(pixel.red, 255) << "the ad still shows its last picture";
    EXPECT_EQ(pixel.green, 0);
    EXPECT_EQ(pixel.blue, 0) << "the picture's top stays at the top";
    pixel = pixels.pixel(20, 300);
    EXPECT_EQ(pixel.blue, 255) << "the picture's bottom stays at the bottom";
    EXPECT_EQ(pixel.red, 0);
}

} // namespace FrameTreeHoldingTesting
