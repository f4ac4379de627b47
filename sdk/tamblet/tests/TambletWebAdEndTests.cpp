// How a web banner's ad load ends, whatever its page does, with the page served from a loopback
// server of the test's (the fetch link answers one banner ad whose "html" is that page) on the real
// clock: one report for the ad, received or failed, with a reason that says what happened. A page
// that reloads itself or goes elsewhere makes no new load of the ad and no failure; a page stopped
// for good before it was shown fails saying so; one stopped after that was received, and stays.
#include "sdk/tamblet/TambletAdFetcher.h"
#include "sdk/tamblet/TambletBannerView.h"

#include "platform/foundation/JSONSerialization.h"
#include "platform/webkit/Page.h"
#include "platform/webkit/WebFrame.h"
#include "platform/webview/WebView.h"
#include "testing/HttpServer.h"

#include "sdk/tamblet/tests/TambletUnitFixture.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace TambletUnitTesting {

using Foundation::Array;
using Foundation::Dictionary;

namespace {

std::string spin(int milliseconds)
{
    return "var t = Date.now(); while (Date.now() - t < " + std::to_string(milliseconds) + ") {}";
}

// A page that spins in its timer until its share of the main thread is spent.
const std::string Spinning = "setInterval(function () {" + spin(1900) + "}, 10);";
const std::string StoppedFailure = TambletContentAdFetcher::PageStoppedFailure;

struct EndRow {
    const char* name;
    std::string page; // the script of the page at /page; /slow answers only once the test ends
    std::vector<std::string> heard;
    bool stopped = false; // the page ends stopped for good
};

void PrintTo(const EndRow& row, std::ostream* out)
{
    *out << row.name;
}

const std::vector<std::string> Received = {"success", "didReceive"};

// What the page does once shown: 300 ms after its load, by when it was handed over.
std::string onceShown(const std::string& script)
{
    return "window.onload = function () { setTimeout(function () { " + script + " }, 300); };";
}

const EndRow EndRows[] = {
    {"ReloadsItselfWhileLoading", "location.reload();", Received},
    {"ReloadsItselfAtItsLoadEvent", "window.onload = function () { location.reload(); };", Received},
    {"ReloadsItselfOnceShown", onceShown("location.reload();"), Received},
    // Where it goes is allowed; its second going cancels the load of its first.
    {"GoesElsewhereTwiceOnceShown",
     onceShown("location.href = '/slow?1'; setTimeout(function () { location.href = '/slow?2'; }, 200);"),
     Received},
    // Spins of the clock until the share is spent: it counts running time, which a busy machine
    // gives out slowly, so it may take more than two of them.
    {"StoppedWhileLoading",
     [] {
         std::string scripts = spin(1900);
         for (int i = 1; i < 8; ++i)
             scripts += "</script><script>" + spin(1900);
         return scripts;
     }(),
     {"failure " + StoppedFailure, "didFail " + StoppedFailure},
     true},
    {"StoppedOnceShown", onceShown(Spinning), Received, true},
    // Stopped while the load of where it goes is under way.
    {"StoppedWhileGoingElsewhereOnceShown", onceShown("location.href = '/slow'; " + Spinning), Received,
     true},
};

} // namespace

class TambletWebAdEndTest : public UnitTest, public ::testing::WithParamInterface<EndRow> {
protected:
    ~TambletWebAdEndTest() override { *m_ended = true; }

    // Loads a banner whose ad's page at /page runs `script`, with the handlers writing to the
    // journal.
    std::shared_ptr<TambletBannerView> loadBanner(const std::string& script)
    {
        const std::string page = "<html><body><p>ad</p><script>" + script + "</script></body></html>";
        ads.on("GET", "/page", [page](const Testing::HttpRequest&, Testing::HttpResponse& w) {
            w.setBody(page, "text/html");
        });
        ads.onPrefix("GET", "/slow",
                     [ended = m_ended](const Testing::HttpRequest&, Testing::HttpResponse& w) {
                         for (int waited = 0; !*ended && waited < 1000; ++waited)
                             std::this_thread::sleep_for(std::chrono::milliseconds(20));
                         w.setBody("<html><body><p>elsewhere</p></body></html>", "text/html");
                     });
        EXPECT_TRUE(ads.start());
        Dictionary ad{{"links", Array{Dictionary{{"rel", "clicks"}, {"href", ads.url("/click")}},
                                      Dictionary{{"rel", "html"}, {"href", ads.url("/page")}}}},
                      {"app_or_site", "app"},
                      {"open_inside", false},
                      {"follow_redirect", true}};
        auto reply = Foundation::JSONSerialization::dataWithJSONObject(
            Foundation::Value(Dictionary{{"banners", Array{ad}}}), 0, nullptr);
        ads.on("POST", "/fetch",
               [text = reply->toString()](const Testing::HttpRequest&, Testing::HttpResponse& w) {
                   w.setBody(text, "application/json");
               });
        auto banner = TambletBannerView::initBannerWithFetchURL(ads.url("/fetch"));
        banner->setDelegate(journal);
        container->addSubview(banner);
        loadBannerView(banner);
        return banner;
    }

    // Where the page goes answers when the test has ended, so it is still loading meanwhile.
    std::shared_ptr<std::atomic<bool>> m_ended = std::make_shared<std::atomic<bool>>(false);
    Testing::HttpServer ads;
};

TEST_P(TambletWebAdEndTest, EachAdLoadEndsInOneReport)
{
    const EndRow& row = GetParam();
    auto banner = loadBanner(row.page);
    ASSERT_TRUE(heard(2));
    // What the page does next, and what its stop would still tell.
    auto stopped = [&] {
        const auto& web = banner->webView();
        return web && web->mainFrame().isStoppedForGood();
    };
    // A spinning page spends its share in running time, which a busy machine gives out slowly.
    Foundation::RunLoop::main().runUntil([&] { return !row.stopped || !banner->webView() || stopped(); },
                                         std::chrono::seconds(40));
    Foundation::RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(1500));

    std::string heardNow;
    for (const auto& event : journal->events)
        heardNow += (heardNow.empty() ? "" : ", ") + event;
    std::printf("%s: %s\n", row.name, heardNow.c_str());
    EXPECT_EQ(journal->events, row.heard);
    if (row.stopped) {
        EXPECT_EQ(
            log.count("[Tamblet] Error on banner: The ad's page was stopped: its pages' scripts took their "
                      "share of 3 s of the main thread within 10 s."),
            row.heard == Received ? 0u : 1u);
        EXPECT_EQ(log.count("[Tamblet] Banner's page stopped: "), row.heard == Received ? 1u : 0u);
    }
    banner->removeFromSuperview();
}

INSTANTIATE_TEST_SUITE_P(Rows, TambletWebAdEndTest, ::testing::ValuesIn(EndRows),
                         [](const ::testing::TestParamInfo<EndRow>& info) {
                             return std::string(info.param.name);
                         });

} // namespace TambletUnitTesting
