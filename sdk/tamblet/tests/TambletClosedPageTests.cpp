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
    // What a row shows (the web view of the page) and how it closes it.
    struct Shown {
        std::shared_ptr<UIKit::WebView> page;
        std::function<void(Testing::RunningPage& running)> close;
        // What the application keeps meanwhile.
        std::shared_ptr<void> kept = nullptr;
    };
    struct Row {
        const char* name;
        std::function<Shown()> show;
    };
    // A banner view in the container showing a web ad.
    auto webBanner = [this] {
        promotion().setAdKind(AdKind::Web);
        auto banner = TambletAds::session()->bannerView();
        container->addSubview(banner);
        banner->loadAd();
        EXPECT_TRUE(until([&] { return banner->webView() != nullptr; }));
        return banner;
    };
    const Row rows[] = {
        {"a full-screen web ad closed",
         [&] {
             promotion().setAdKind(AdKind::Web);
             auto unit = TambletAds::session()->fullscreen();
             unit->setDelegate(journal);
             unit->showAd();
             EXPECT_TRUE(until([&] { return unit->viewController() && manager->showingFullscreenAd(); }));
             return Shown{unit->viewController()->model()->webview,
                          [unit](Testing::RunningPage&) { unit->viewController()->adCloseButtonClicked(); },
                          unit};
         }},
        {"a banner view let go",
         [&] {
             auto banner = webBanner();
             return Shown{banner->webView(), [banner](Testing::RunningPage&) mutable {
                              banner->removeFromSuperview();
                              banner.reset();
                          }};
         }},
        {"a banner view showing a picture ad in its place",
         [&] {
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
         [&] {
             promotion().setAdKind(AdKind::Web);
             TambletAds::session()->showBanner();
             auto banner = TambletAds::session()->bannerForBasicUsage();
             EXPECT_TRUE(until([&] { return banner->status() == TambletBanner::Shown; }));
             return Shown{banner->view()->webView(),
                          [](Testing::RunningPage&) { TambletAds::session()->hideBanner(); }};
         }},
        {"the in-app browser closed",
         [&] {
             auto browser = Foundation::Object::create<TambletWebViewController>(
                 *Foundation::URL::fromString(landing.url("/landing")));
             browser->showWithCloseHandler([](const std::shared_ptr<TambletWebViewController>&) {});
             return Shown{browser->webView(), [browser](Testing::RunningPage&) { browser->close(); }};
         }},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.name);
        Testing::RunningPage running("page" + std::string(1, char('a' + i)));
        Shown shown = row.show();
        ASSERT_TRUE(shown.page);
        ASSERT_TRUE(until([&] { return !shown.page->isLoading(); }));
        shown.page->stringByEvaluatingJavaScriptFromString(running.source() + running.start());
        ASSERT_TRUE(running.waitForRounds(2));
        const std::weak_ptr<Foundation::Object> view = std::exchange(shown.page, nullptr);
        running.markClosed();
        shown.close(running);
        shown.close = nullptr;
        const auto after = running.afterClose(row.name, view);
        EXPECT_EQ(after.rounds, 0u);
        EXPECT_TRUE(after.released);
        for (const auto& subview : container->subviews())
            subview->removeFromSuperview();
    }
}

} // namespace TambletUnitTesting
