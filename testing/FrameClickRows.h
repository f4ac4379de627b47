// Runs a table of ads whose page holds someone else's 300 × 250 frame that opens a landing page
// on a click, in the three ways a frame's page may ask for one: window.open, a link to "_blank",
// and setting top.location (which a frame of another origin may do on a touch of its own). For
// each row and each way the runner has the row show a new ad whose page
// holds the frame (served by a loopback server of its own: another origin) at its top left, taps
// beside it and then on it, and expects what a touch of a frame may do. Beside it:
// nothing. On it: the ad's click, as a tap on the ad's own link gives it, that is one opening
// of the SDK's browser or store and, where the SDK tracks a link's click, one click tracked.
// And never, in any way, the landing page in the ad's web view.
//
//     const Testing::FrameClickRow rows[] = {{"a banner", [&](const std::string& frame) {
//         auto banner = showBanner("<p>ad</p>" + frame);
//         return Testing::FrameClickAd{banner->webView(), [&] { return browsersOpened(); },
//                                      [&] { return clicksTracked(); }, [banner] { banner->close(); }};
//     }}};
//     Testing::runFrameClickRows(rows);
//
// Main thread only.
#pragma once

#include "platform/foundation/Object.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/TouchDriver.h"
#include "platform/webkit/Document.h"
#include "platform/webkit/ScriptLiteral.h"
#include "platform/webkit/WebFrame.h"
#include "platform/webview/WebView.h"
#include "testing/HttpServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace Testing {

// What a row shows, and what the runner reads of it.
struct FrameClickAd {
    // The ad's web view, its page loaded.
    std::shared_ptr<UIKit::WebView> page;
    // The browsers and stores opened for the ad so far.
    std::function<size_t()> openings;
    // The clicks tracked so far; none where the SDK tracks no click of a link of its page (it
    // opens its browser for one and counts nothing).
    std::function<size_t()> clicks;
    // Takes down what opened and the ad, before the next ad is shown.
    std::function<void()> close;
};

struct FrameClickRow {
    const char* name;
    // A new ad, shown, its page holding `frame` (an iframe element; a row whose creative the test
    // does not write puts it in with insertFrame once the page has loaded).
    std::function<FrameClickAd(const std::string& frame)> show;
    // A touch anywhere on the ad is its click (its whole face is one button): no tap beside the
    // frame, whose opening would take the ad away.
    bool wholeAdClicks = false;
};

// Puts `frame` at the end of the body of the page `view` shows.
inline void insertFrame(UIKit::WebView& view, const std::string& frame)
{
    view.stringByEvaluatingJavaScriptFromString("(function () { var d = document.createElement('div'); "
                                                "d.innerHTML = " +
                                                WebKit::scriptLiteral(frame) +
                                                "; document.body.appendChild(d); })()");
}

namespace FrameClickDetail {

enum class Opens { WindowOpen, BlankLink, TopLocation };

constexpr const char* Ways[] = {"window.open", "a link to _blank", "top.location"};

inline std::string framePage(Opens way, const std::string& landing)
{
    const std::string box = "display:block;width:300px;height:250px;margin:0;background:#fc0";
    const std::string to = WebKit::scriptLiteral(landing);
    switch (way) {
    case Opens::WindowOpen:
        return "<body style=\"margin:0\"><div style=\"" + box +
               "\">offer</div><script>"
               "document.addEventListener('click', function () { window.open(" +
               to + "); });</script></body>";
    case Opens::BlankLink:
        return "<body style=\"margin:0\"><a href=\"" + landing + "\" target=\"_blank\" style=\"" + box +
               "\">offer</a></body>";
    case Opens::TopLocation:
        return "<body style=\"margin:0\"><div style=\"" + box +
               "\">offer</div><script>"
               "document.addEventListener('click', function () { top.location.href = " +
               to + "; });</script></body>";
    }
    return {};
}

// The ad's main page's address, empty while it has none.
inline std::string shownURL(const UIKit::WebView& view)
{
    WebKit::Page* page = view.mainFrame().page();
    return page ? page->document().url() : std::string();
}

// How often the landing page was fetched.
inline size_t landings(const HttpServer& server)
{
    const auto requests = server.requests();
    return size_t(std::count_if(requests.begin(), requests.end(),
                                [](const HttpRequest& request) { return request.path == "/landing"; }));
}

} // namespace FrameClickDetail

inline void runFrameClickRows(std::span<const FrameClickRow> rows)
{
    using namespace std::chrono_literals;
    using FrameClickDetail::Opens;
    HttpServer other;
    other.on("GET", "/landing", [](const HttpRequest&, HttpResponse& w) {
        w.setBody("<title>landing</title><p>landed</p>", "text/html");
    });
    for (Opens way : {Opens::WindowOpen, Opens::BlankLink, Opens::TopLocation})
        other.on("GET", "/frame" + std::to_string(int(way)),
                 [&other, way](const HttpRequest&, HttpResponse& w) {
                     w.setBody(FrameClickDetail::framePage(way, other.url("/landing")), "text/html");
                 });
    ASSERT_TRUE(other.start());
    auto& loop = Foundation::RunLoop::main();

    for (const FrameClickRow& row : rows) {
        for (Opens way : {Opens::WindowOpen, Opens::BlankLink, Opens::TopLocation}) {
            SCOPED_TRACE(std::string(row.name) + ", " + FrameClickDetail::Ways[int(way)]);
            const std::string source = other.url("/frame" + std::to_string(int(way)));
            FrameClickAd ad = row.show("<iframe src=\"" + source +
                                       "\" style=\"position:absolute;left:0;top:0;width:300px;height:250px;"
                                       "border:0;z-index:2147483647\"></iframe>");
            if (::testing::Test::HasFatalFailure())
                return;
            ASSERT_TRUE(ad.page && ad.openings && ad.close);
            std::shared_ptr<WebKit::WebFrame> frame;
            ASSERT_TRUE(loop.runUntil(
                [&] {
                    for (const auto& child : ad.page->mainFrame().childFrames())
                        if (child->page() && child->page()->document().url() == source && !child->isLoading())
                            frame = child;
                    return frame != nullptr;
                },
                10s))
                << "the frame loads in the ad's page";
            // Whether the ad's web view ever showed the page the frame asks for.
            const std::string landing = other.url("/landing");
            bool replaced = false;
            auto watch = [&](std::chrono::milliseconds span, const std::function<bool()>& until) {
                loop.runUntil(
                    [&] {
                        replaced = replaced || FrameClickDetail::shownURL(*ad.page) == landing;
                        return until();
                    },
                    span);
            };
            const double height = std::min<double>(ad.page->bounds().size.height, 250);
            const CoreGraphics::Point onFrame{150, height / 2};
            const CoreGraphics::Point beside{std::min<double>(ad.page->bounds().size.width - 5, 310),
                                             height / 2};
            const size_t clicksBefore = ad.clicks ? ad.clicks() : 0;
            EXPECT_EQ(ad.page->mainFrame().hitTest(onFrame).frame, frame)
                << "the frame is where it is tapped";
            EXPECT_EQ(ad.page->mainFrame().hitTest(beside).frame.get(), &ad.page->mainFrame());

            if (!row.wholeAdClicks) {
                auto tapped = UIKit::TouchDriver().tapPoint(ad.page->convertPointToView(beside, nullptr));
                ASSERT_TRUE(tapped.ok) << tapped.message;
                watch(500ms, [] { return false; });
                EXPECT_EQ(ad.openings(), 0u) << "a tap beside the frame";
                if (ad.clicks) {
                    EXPECT_EQ(ad.clicks() - clicksBefore, 0u) << "a tap beside the frame";
                }
            }

            const size_t landedBefore = FrameClickDetail::landings(other);
            auto tapped = UIKit::TouchDriver().tapPoint(ad.page->convertPointToView(onFrame, nullptr));
            ASSERT_TRUE(tapped.ok) << tapped.message;
            // Until something opened, or the frame or the ad's view went to the landing page.
            watch(5s, [&] {
                WebKit::Page* framePage = frame->page();
                return ad.openings() > 0 || replaced || (framePage && framePage->document().url() == landing);
            });
            watch(1s, [] { return false; });
            EXPECT_EQ(ad.openings(), 1u) << "the frame's touch is the ad's click: one opening";
            if (ad.clicks) {
                EXPECT_EQ(ad.clicks() - clicksBefore, 1u) << "the ad's click, tracked once";
            }
            EXPECT_FALSE(replaced) << "the frame's page took the ad's place";
            EXPECT_LE(FrameClickDetail::landings(other) - landedBefore, 1u)
                << "the landing page, fetched once at most (by the one opening)";
            ad.close();
            ad = {};
            loop.runUntil([] { return false; }, 100ms);
        }
    }
}

} // namespace Testing
