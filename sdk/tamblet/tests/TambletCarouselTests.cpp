// An honest full-screen carousel as agencies ship it (six phone-sized slides, shown one at a time)
// as the full-screen web ad's page, served by the demo's promotion server, its slides by a
// loopback server: the ad is shown, each slide shows in turn and the page is never stopped
// (testing/ShownCarousel.h).
#include "sdk/tamblet/TambletFullscreen.h"
#include "sdk/tamblet/TambletWebViewController.h"

#include "platform/webview/WebView.h"
#include "testing/HttpServer.h"
#include "testing/ShownCarousel.h"

#include "sdk/tamblet/tests/TambletUnitFixture.h"

using Demo::Promotion::AdKind;

namespace TambletUnitTesting {

class TambletCarouselTest : public UnitTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TambletCarouselTest, AFullScreenWebAdShowsEverySlideUnstopped)
{
    const auto& slides = GetParam() ? Testing::PhoneCarousel::pngs() : Testing::PhoneCarousel::mixed();
    Testing::HttpServer pictures;
    pictures.onPrefix("GET", "/slide/", Testing::PhoneCarousel::serve(slides));
    ASSERT_TRUE(pictures.start());
    promotion().setAdKind(AdKind::Web);
    promotion().setPageMarkup("<html><body>" +
                              Testing::PhoneCarousel::page(pictures.url("/slide/"), slides.size()) +
                              "</body></html>");

    Testing::MemoryPeak peak;
    auto unit = TambletAds::session()->fullscreen();
    unit->setDelegate(journal);
    unit->showAd();
    ASSERT_TRUE(Foundation::RunLoop::main().runUntil(
        [&] { return unit->viewController() && manager->showingFullscreenAd(); }, std::chrono::seconds(30)))
        << "never shown: " << ::testing::PrintToString(journal->events);
    Testing::expectCarouselRuns("the full-screen web ad", *unit->viewController()->model()->webview, slides,
                                peak);
    unit->viewController()->adCloseButtonClicked();
}

INSTANTIATE_TEST_SUITE_P(Slides, TambletCarouselTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("SixPngs") : std::string("PhotosAndPngs");
                         });

} // namespace TambletUnitTesting
