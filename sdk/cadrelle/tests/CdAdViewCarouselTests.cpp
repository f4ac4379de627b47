// Pictures in the rich-media ad, from a loopback server on the real clock: an honest full-screen
// carousel as agencies ship it (six phone-sized slides, shown one at a time) and the same in a
// banner show each slide in turn and are never stopped (testing/ShownCarousel.h); a full-screen
// ad whose page truly holds more than an ad may is stopped, closes, and its stop is said under
// the address the ad came from.
#include "CdAdViewFixture.h"
#include "CdFullScreenAds.h"

#include "platform/webkit/Document.h"
#include "platform/webkit/Page.h"
#include "platform/webkit/WebFrame.h"
#include "testing/LogCapture.h"
#include "testing/ShownCarousel.h"

using namespace CdAdViewTesting;

namespace CdAdViewCarouselTests {

class Counted : public Events {
public:
    void CdAdFailed() override
    {
        ++failed;
        Events::CdAdFailed();
    }
    int failed = 0;
};

class CdAdViewCarouselTest : public CdAdViewTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        CdAdViewTest::SetUp();
        Foundation::Clock::uninstallManual();
        events = counted;
    }
    void TearDown() override
    {
        CdTesting::closeFullScreenAds();
        CdAdViewTest::TearDown();
    }
    const std::vector<Testing::PhoneCarousel::Slide>& slides() const
    {
        return GetParam() ? Testing::PhoneCarousel::pngs() : Testing::PhoneCarousel::mixed();
    }
    // Shows the carousel as the creative of the ad's view.
    std::shared_ptr<CdAdView> shown(const std::shared_ptr<CdAdView>& view)
    {
        server.onPrefix("GET", "/slide/", Testing::PhoneCarousel::serve(slides()));
        serve("/ad",
              creative({.body = Testing::PhoneCarousel::page(server.url("/slide/"), slides().size())}));
        load(view, "/ad");
        EXPECT_TRUE(readyRan(view));
        return view;
    }

    std::shared_ptr<Counted> counted = std::make_shared<Counted>();
};

TEST_P(CdAdViewCarouselTest, AFullScreenAdShowsEverySlideUnstopped)
{
    Testing::MemoryPeak peak;
    auto made = makeAd({.type = CdAdTypeFullScreen, .slot = {0, 0, 320, 480}});
    auto view = shown(made.controller->fsView());
    ASSERT_TRUE(view->cdWebView());
    Testing::expectCarouselRuns("a full-screen ad", *view->cdWebView(), slides(), peak);
    EXPECT_EQ(counted->failed, 0);
}

TEST_P(CdAdViewCarouselTest, ABannerShowsEverySlideUnstopped)
{
    Testing::MemoryPeak peak;
    auto made = makeAd({});
    auto view = shown(made.controller->adView());
    ASSERT_TRUE(view->cdWebView());
    Testing::expectCarouselRuns("a banner", *view->cdWebView(), slides(), peak);
    EXPECT_EQ(counted->failed, 0);
}

INSTANTIATE_TEST_SUITE_P(Slides, CdAdViewCarouselTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("SixPngs") : std::string("PhotosAndPngs");
                         });

// Keeps `megabytes` strings of a megabyte each in the page's script heap.
std::string holding(int megabytes)
{
    return "<script>var mb = 'x'; while (mb.length < (1 << 20)) mb += mb; var kept = [];"
           " for (var i = 0; i < " +
           std::to_string(megabytes) + "; ++i) kept.push(mb + i);</script>";
}

// A full-screen ad whose page and frame keep 20 and 16 MB hold more than an ad may: it is stopped
// while it loads, fails and closes (its web view then shows an empty page), and the stop is said
// once, under the address the ad's page came from, not the empty page's; that page is not stopped.
TEST_F(CdAdViewTest, AFullScreenAdThatHoldsTooMuchIsStoppedUnderItsOwnAddress)
{
    Foundation::Clock::uninstallManual();
    Testing::LogCapture log;
    auto made = makeAd({.type = CdAdTypeFullScreen, .slot = {0, 0, 320, 480}});
    auto view = made.controller->fsView();
    // A picture that never comes keeps the page loading.
    server.on("GET", "/stalls", [](const Testing::HttpRequest&, Testing::HttpResponse& w) { w.stall(); });
    serve("/holds", holding(16));
    serve("/heavy",
          creative({.body = "<img src=\"/stalls\">" + holding(20) + "<iframe src=\"/holds\"></iframe>"}));
    load(view, "/heavy");
    const std::string stopped = "its scripts and timers are stopped: its pages held more than 32 MB";
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return log.contains(stopped); }, std::chrono::seconds(20)));
    RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(500));
    EXPECT_EQ(log.count(stopped), 1u);
    EXPECT_TRUE(log.contains("Page " + server.url("/heavy") + ": " + stopped))
        << "the stop names the ad's address";
    EXPECT_FALSE(log.contains("Page about:blank: ")) << "nor the empty page shown after";
    auto web = view->cdWebView();
    if (web && web->mainFrame().page() && web->mainFrame().page()->document().url() == "about:blank") {
        EXPECT_FALSE(web->mainFrame().page()->scriptsStopped()) << "the page shown after the close runs";
    }
}

} // namespace CdAdViewCarouselTests
