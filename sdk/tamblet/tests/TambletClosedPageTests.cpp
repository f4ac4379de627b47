// What becomes of a web ad's page once the SDK no longer shows it, against the demo's promotion
// server on the real clock: a full-screen web ad closed, a banner view let go or showing a picture
// ad in its place, the windowed banner hidden through the facade, and the in-app browser closed.
// Each page runs until it is stopped (testing/RunningPage, put into the page once shown); it must
// stop at its close, and its web view be let go.
#include "sdk/tamblet/TambletBanner.h"
#include "sdk/tamblet/TambletBannerView.h"
#include "sdk/tamblet/TambletFullscreen.h"
#include "sdk/tamblet/TambletWebViewController.h"

#include "platform/webview/WebView.h"
#include "testing/ClosedPageRows.h"
#include "testing/HttpServer.h"
#include "testing/RunningPage.h"

#include "sdk/tamblet/tests/TambletUnitFixture.h"

#include <functional>

using Demo::Promotion::AdKind;

namespace TambletUnitTesting {

class TambletClosedPageTest : public UnitTest {
protected:
    static bool until(const std::function<bool()>& done)
    {
        return Foundation::RunLoop::main().runUntil(done, Wait);
    }
};

TEST_F(TambletClosedPageTest, AWebAdsPageStopsAtItsCloseAndItsWebViewIsLetGo)
{
    Testing::HttpServer landing;
    landing.on("GET", "/landing", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
        w.setBody("<html><body><p>landed</p></body></html>", "text/html");
    });
    ASSERT_TRUE(landing.start());
    using Shown = Testing::ShownPage;
    // A banner view in the container showing a web ad.
    auto webBanner = [this] {
        promotion().setAdKind(AdKind::Web);
        auto banner = TambletAds::session()->bannerView();
        container->addSubview(banner);
        banner->loadAd();
        EXPECT_TRUE(until([&] { return banner->webView() != nullptr; }));
        return banner;
    };
    const Testing::ClosedPageRow rows[] = {
        {"a full-screen web ad closed",
         [&](Testing::RunningPage&) {
             promotion().setAdKind(AdKind::Web);
             auto unit = TambletAds::session()->fullscreen();
             unit->setDelegate(journal);
             unit->showAd();
             EXPECT_TRUE(until([&] { return unit->viewController() && manager->showingFullscreenAd(); }));
             return Shown{unit->viewController()->model()->webview,
                          [unit](Testing::RunningPage&) { unit->viewController()->adCloseButtonClicked(); },
                          false, unit};
         }},
        {"a banner view let go",
         [&](Testing::RunningPage&) {
             auto banner = webBanner();
             return Shown{banner->webView(), [banner](Testing::RunningPage&) mutable {
                              banner->removeFromSuperview();
                              banner.reset();
                          }};
         }},
        {"a banner view showing a picture ad in its place",
         [&](Testing::RunningPage&) {
             auto banner = webBanner();
             return Shown{banner->webView(), [this, banner](Testing::RunningPage& running) {
                              promotion().setAdKind(AdKind::Native);
                              banner->loadAd();
                              // The picture takes the page's place once it has come.
                              until([&] { return banner->adView() != nullptr; });
                              running.markClosed();
                          }};
         }},
        {"the windowed banner hidden",
         [&](Testing::RunningPage&) {
             promotion().setAdKind(AdKind::Web);
             TambletAds::session()->showBanner();
             auto banner = TambletAds::session()->bannerForBasicUsage();
             EXPECT_TRUE(until([&] { return banner->status() == TambletBanner::Shown; }));
             return Shown{banner->view()->webView(),
                          [](Testing::RunningPage&) { TambletAds::session()->hideBanner(); }};
         }},
        {"the in-app browser closed",
         [&](Testing::RunningPage&) {
             auto browser = Foundation::Object::create<TambletWebViewController>(
                 *Foundation::URL::fromString(landing.url("/landing")));
             browser->showWithCloseHandler([](const std::shared_ptr<TambletWebViewController>&) {});
             return Shown{browser->webView(), [browser](Testing::RunningPage&) { browser->close(); }};
         }},
    };
    // The pages are the promotion server's and the landing page: the running script goes into
    // each once it has loaded.
    Testing::runClosedPageRows(rows, {.script = Testing::ClosedPageRun::Script::Evaluated,
                                      .afterEach = [this](const std::weak_ptr<Foundation::Object>&) {
                                          for (const auto& subview : container->subviews())
                                              subview->removeFromSuperview();
                                      }});
}

} // namespace TambletUnitTesting
