// What a web view's delegate hears when the page shown is stopped for good, against pages served
// from a loopback server on the real main run loop, under tight limits so that a stop comes soon:
// the stop once, with its reason, after the failure of a load it ended (which names the reason);
// nothing for a frame of the page stopped on its own.
#include "platform/webview/WebView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/network/URLError.h"
#include "platform/webkit/Page.h"
#include "platform/webkit/WebFrame.h"

#include "testing/HttpServer.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace PageStopTesting {

// Every failure and stop the delegate hears, in order: "fail <code>", "fail <code> stopped:
// <reason>" for a load a stop ended, "stopped: <reason>".
struct StopCalls : UIKit::WebViewDelegate {
    std::vector<std::string> heard;
    void webViewDidFailLoadWithError(UIKit::WebView&, const Foundation::ErrorPtr& error) override
    {
        auto reason = WebKit::pageStoppedReason(error);
        heard.push_back("fail " + std::to_string(error->code()) + (reason ? " stopped: " + *reason : ""));
    }
    void webViewDidStopPage(UIKit::WebView&, const std::string& reason) override
    {
        heard.push_back("stopped: " + reason);
    }
};

std::string spin(int milliseconds)
{
    return "var t = Date.now(); while (Date.now() - t < " + std::to_string(milliseconds) + ") {}";
}

// The time limit of one entry into a page's script, and the share of script time the pages of a
// tree take together: one spin of Spin fits both, the second is cut short at the share.
constexpr double EntryLimit = 0.4;
constexpr auto Share = 600ms;
constexpr int Spin = 350;
const std::string ShareReason = "its pages' scripts took their share of 0.6 s of the main thread within 10 s";
const std::string RunawayReason = "its scripts ran past the time limit of 0.4 s";

// A web view with those limits, telling `calls`.
std::shared_ptr<UIKit::WebView> tightlyBoundView(const std::shared_ptr<StopCalls>& calls)
{
    auto web = Foundation::Object::create<UIKit::WebView>(CoreGraphics::Rect{0, 0, 320, 50});
    WebKit::PageLimits limits;
    limits.script.seconds = EntryLimit;
    limits.tree.scriptTime = Share;
    web->setPageLimits(limits);
    web->setDelegate(calls);
    return web;
}

struct StopRow {
    const char* name;
    std::string page;   // at /page, which may frame /frame
    std::string framed; // at /frame
    std::vector<std::string> heard;
};

const StopRow StopRows[] = {
    {"SpentAfterItsLoad",
     "<p>ad</p><script>setInterval(function () {" + spin(Spin) + "}, 10)</script>",
     "",
     {"stopped: " + ShareReason}},
    // Spins of the clock while loading until the share is spent: the share counts running time,
    // which a busy machine gives out slowly, so it may take more than two of them.
    {"SpentWhileLoading",
     [] {
         std::string scripts;
         for (int i = 0; i < 12; ++i)
             scripts += "<script>" + spin(Spin) + "</script>";
         return scripts + "<p>ad</p>";
     }(),
     "",
     {"fail -999 stopped: " + ShareReason, "stopped: " + ShareReason}},
    {"RanAwayWhileLoading", "<script>for (;;) {}</script><p>ad</p>", "", {"stopped: " + RunawayReason}},
    {"RanAwayAfterItsLoad",
     "<p>ad</p><script>setTimeout(function () { for (;;) {} }, 50)</script>",
     "",
     {"stopped: " + RunawayReason}},
    // A frame's page stopped on its own is the frame's: the page around it runs on.
    {"AFrameRanAway", "<p>ad</p><iframe src=/frame></iframe>", "<script>for (;;) {}</script>", {}},
};

void PrintTo(const StopRow& row, std::ostream* out)
{
    *out << row.name;
}

class PageStopTest : public testing::TestWithParam<StopRow> {};

TEST_P(PageStopTest, TheDelegateHearsTheStopOnceWithItsReason)
{
    const StopRow& row = GetParam();
    Testing::LogCapture log;
    Testing::HttpServer server;
    for (const auto& [path, body] : {std::pair{"/page", row.page}, std::pair{"/frame", row.framed}})
        server.on("GET", path, [body = body](const Testing::HttpRequest&, Testing::HttpResponse& w) {
            w.setBody("<html><body>" + body + "</body></html>", "text/html");
        });
    ASSERT_TRUE(server.start());
    auto calls = std::make_shared<StopCalls>();
    auto web = tightlyBoundView(calls);
    web->loadRequest(
        Foundation::URLRequest::requestWithURL(Foundation::URL::fromString(server.url("/page"))));

    const char* stopLine = "its scripts and timers are stopped";
    ASSERT_TRUE(Foundation::RunLoop::main().runUntil([&] { return log.contains(stopLine); }, 20s));
    // Whatever would still come of the stop, and of the pages that run on.
    Foundation::RunLoop::main().runUntil([] { return false; }, 600ms);

    EXPECT_EQ(calls->heard, row.heard);
    const bool stopped = !row.heard.empty();
    EXPECT_EQ(web->mainFrame().isStoppedForGood(), stopped);
    if (stopped) {
        ASSERT_TRUE(web->mainFrame().page());
        EXPECT_EQ("stopped: " + web->mainFrame().page()->scriptsStoppedReason(), row.heard.back());
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, PageStopTest, testing::ValuesIn(StopRows),
                         [](const testing::TestParamInfo<StopRow>& info) { return info.param.name; });

// A stop is told once a page: the application's next page starts afresh and its stop is told
// again, and a view closed before its page's stop tells nothing.
TEST(PageStops, EachPageTheApplicationLoadsIsToldOnce)
{
    auto calls = std::make_shared<StopCalls>();
    auto web = tightlyBoundView(calls);
    const std::string spinning = "<script>setInterval(function () {" + spin(Spin) + "}, 10)</script>";
    for (int page = 1; page <= 2; ++page) {
        web->loadHTMLString(spinning, std::nullopt);
        ASSERT_TRUE(
            Foundation::RunLoop::main().runUntil([&] { return calls->heard.size() == size_t(page); }, 20s));
        Foundation::RunLoop::main().runUntil([] { return false; }, 300ms);
        EXPECT_EQ(calls->heard, std::vector<std::string>(size_t(page), "stopped: " + ShareReason));
    }
    web->loadHTMLString(spinning, std::nullopt);
    Foundation::RunLoop::main().runUntil([] { return false; }, 100ms);
    web->closePage();
    Foundation::RunLoop::main().runUntil([] { return false; }, 1s);
    EXPECT_EQ(calls->heard.size(), 2u) << "the closed page's stop";
}

} // namespace PageStopTesting
