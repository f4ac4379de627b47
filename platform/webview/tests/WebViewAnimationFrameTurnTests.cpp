// An ad whose animation frames spin just under the script time limit, against a banner web view on
// the real main run loop driven as the shell's script drives it (the loop runs until the moment a
// picture is asked for, then until it is idle, then the picture is taken): its frames are bounded
// as an interval is, so the pictures asked every 2 s keep coming between its stalls, and its frame
// tree's share of script time stops it, said in one line.
#include "platform/webview/WebView.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/uikit/Painter.h"
#include "platform/uikit/TouchDriver.h"
#include "platform/uikit/Window.h"
#include "platform/webkit/Page.h"
#include "platform/webkit/WebFrame.h"

#include "testing/HttpServer.h"
#include "testing/LogCapture.h"
#include "testing/MainLoopHeartbeat.h"
#include "testing/RunningTime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace FrameTurnTesting {

using Seconds = std::chrono::duration<double>;

// Each frame logs its beginning, holds the loop 1.9 s and logs its end.
const char* const SpinningFrames = R"(<script>var k = 0;
requestAnimationFrame(function spin() {
    requestAnimationFrame(spin);
    var run = ++k; console.log('frame ' + run + ' begins');
    var t = Date.now(); while (Date.now() - t < 1900) {}
    console.log('frame ' + run + ' ends');
});</script>)";

// Times are the main thread's running time since the launch (Testing::RunningTime), as the pages'
// script time counts: a busy machine stretches the schedule in real time, not in running time.
struct Mark {
    Seconds at;
    bool begins;
};

TEST(AnimationFrameTurnTest, PicturesComeBetweenTheStallsOfSpinningFramesUntilTheAdIsStopped)
{
    Testing::LogCapture log;
    Testing::RunningTime running;
    std::mutex mutex;
    std::vector<Mark> marks;
    auto token = Foundation::addLogObserver([&](const std::string& line) {
        if (line.find("Page console") == std::string::npos && !line.starts_with("Script stopped:"))
            return;
        if (!Foundation::Thread::isMainThread())
            return; // the pages log on the main thread, whose running time the marks are in
        bool begins = line.find("begins") != std::string::npos;
        bool ends = line.find("ends") != std::string::npos || line.starts_with("Script stopped:");
        if (begins || ends) {
            std::lock_guard lock(mutex);
            marks.push_back({running.elapsed(), begins});
        }
    });
    Testing::HttpServer server;
    ASSERT_TRUE(server.start());
    server.on("GET", "/page", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
        w.setBody(SpinningFrames, "text/html; charset=utf-8");
    });
    auto window = std::make_shared<UIKit::Window>(CoreGraphics::Rect{0, 0, 320, 480});
    window->makeKeyAndVisible();
    auto banner = Foundation::Object::create<UIKit::WebView>(CoreGraphics::Rect{0, 430, 320, 50});
    window->addSubview(banner);
    UIKit::TouchDriver driver;
    running.restart(); // the launch
    banner->loadRequest(
        Foundation::URLRequest::requestWithURL(Foundation::URL::fromString(server.url("/page"))));

    const std::vector<double> asked{0.25, 2.25, 4.25, 6.25, 8.25};
    std::vector<Seconds> pictures;
    for (double at : asked) {
        // In one run of the loop, as the shell's wait; ctest's time-out bounds the real time.
        Foundation::RunLoop::main().runUntil([&] { return running.elapsed() >= Seconds(at); }, 10min);
        driver.runUntilIdle();
        UIKit::Painter::renderScreen(window);
        pictures.push_back(running.elapsed());
    }
    Foundation::removeLogObserver(token);

    const Seconds margin = Testing::MainLoopHeartbeat::stallMargin();
    Seconds longestGap{0};
    for (size_t i = 1; i < pictures.size(); ++i)
        longestGap = std::max(longestGap, pictures[i] - pictures[i - 1]);
    EXPECT_LE(pictures.front(), 5s + margin);
    EXPECT_LE(longestGap, 4s + margin);
    // A stall that ended after a picture was asked is followed by the picture before the next begins.
    std::lock_guard lock(mutex);
    ASSERT_GE(marks.size(), 2u) << "the frames never ran";
    for (size_t i = 0; i < pictures.size(); ++i) {
        const Seconds ask(asked[i]);
        for (const auto& end : marks) {
            if (end.begins || end.at <= ask || end.at >= pictures[i])
                continue;
            for (const auto& next : marks)
                EXPECT_FALSE(next.begins && next.at >= end.at && next.at < pictures[i])
                    << "a frame began before picture " << i
                    << " and after a stall that ended once it was asked";
        }
    }
    ASSERT_TRUE(banner->mainFrame().page());
    EXPECT_TRUE(banner->mainFrame().page()->scriptsStopped());
    std::string stops;
    for (const std::string& line : log.lines())
        if (line.find("share") != std::string::npos)
            stops += "\n" + line;
    EXPECT_EQ(log.count("its scripts and timers are stopped: its pages' scripts took their share of 3 s"), 1u)
        << stops;
}

} // namespace FrameTurnTesting
