// What the tests of one ad's pages together share: pages served from loopback servers, web views
// loading them on the real main run loop, and what a stopped tree looks like from outside.
#pragma once

#include "platform/foundation/RunLoop.h"
#include "platform/webkit/Page.h"
#include "platform/webkit/WebFrame.h"
#include "platform/webview/WebView.h"

#include "testing/HttpServer.h"
#include "testing/MainLoopHeartbeat.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <string>

namespace FrameTreeTesting {

using namespace std::chrono_literals;
using Seconds = std::chrono::duration<double>;

inline void html(Testing::HttpServer& server, const std::string& path, const std::string& body)
{
    server.on("GET", path, [body](const Testing::HttpRequest&, Testing::HttpResponse& w) {
        w.setBody(body, "text/html; charset=utf-8");
    });
}

inline size_t served(const Testing::HttpServer& server, const std::string& path)
{
    size_t found = 0;
    for (const auto& request : server.requests())
        found += request.path == path;
    return found;
}

inline std::shared_ptr<UIKit::WebView> loading(const std::string& url,
                                               CoreGraphics::Rect frame = {0, 0, 320, 50},
                                               const WebKit::PageLimits& limits = {})
{
    auto web = Foundation::Object::create<UIKit::WebView>(frame);
    web->setPageLimits(limits);
    web->loadRequest(Foundation::URLRequest::requestWithURL(Foundation::URL::fromString(url)));
    return web;
}

// Whether the frame's page and those of every frame beneath it are stopped.
inline bool stoppedWhole(const WebKit::WebFrame& frame)
{
    if (!frame.page() || !frame.page()->scriptsStopped())
        return false;
    const auto children = frame.childFrames();
    return std::all_of(children.begin(), children.end(),
                       [](const auto& child) { return !child->page() || stoppedWhole(*child); });
}

// Runs the main loop for `span`; the main thread's processor time spent meanwhile.
inline Seconds processorTimeRunningFor(std::chrono::milliseconds span)
{
    auto now = [] {
        timespec read{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &read);
        return Seconds(std::chrono::seconds(read.tv_sec) + std::chrono::nanoseconds(read.tv_nsec));
    };
    Seconds before = now();
    Foundation::RunLoop::main().runUntil([] { return false; }, span);
    return now() - before;
}

inline const Seconds StallBound = WebKit::ScriptTimeLimit * 1s + Testing::MainLoopHeartbeat::stallMargin();

// An interval that spins just under the script time limit, every 10 ms.
inline constexpr const char* SpinningPage =
    "<script>setInterval(function(){var t=Date.now();while(Date.now()-t<1900){}},10)</script>";
// Why a tree that spent its share of script time is stopped.
inline constexpr const char* ShareStop =
    "its scripts and timers are stopped: its pages' scripts took their share of";

inline std::string frame(const std::string& url)
{
    return "<iframe src=\"" + url + "\" style=\"width:4px;height:4px\"></iframe>";
}

} // namespace FrameTreeTesting
