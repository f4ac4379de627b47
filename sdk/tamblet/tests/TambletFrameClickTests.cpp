// Someone else's frame in the demo's web ads (the banner view and the full-screen ad): a touch
// of the frame that opens a page is the ad's click, one click posted and one store opening, never
// the page in the ad's place. The whole face of both ads is their click, so no tap goes beside the
// frame.
#include "sdk/tamblet/TambletAdRedirector.h"
#include "sdk/tamblet/TambletBannerView.h"
#include "sdk/tamblet/TambletFullscreen.h"
#include "sdk/tamblet/TambletFullscreenViewController.h"
#include "sdk/tamblet/TambletStoreController.h"

#include "sdk/tamblet/tests/TambletUnitFixture.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/Application.h"
#include "testing/FrameClickRows.h"

using namespace TambletUnitTesting;
using Demo::Promotion::AdKind;

namespace {

class TambletFrameClickTest : public UnitTest {
protected:
    void SetUp() override
    {
        UnitTest::SetUp();
        promotion().setAdKind(AdKind::Web);
        m_stores = Foundation::NotificationCenter::defaultCenter().addObserver(
            TambletAdRedirector::DidOpenStoreNotification, {}, [this](const Foundation::Notification& note) {
                if (auto redirector = std::dynamic_pointer_cast<TambletAdRedirector>(note.object.object()))
                    stores.push_back(redirector->storeController());
            });
    }
    // Store sheets and other applications opened since the ad was shown.
    size_t openings() const
    {
        return stores.size() + UIKit::Application::sharedApplication()->openedURLs().size() - m_left;
    }
    // A new ad is shown: nothing opened for it yet.
    void shownAnew()
    {
        closeStores();
        m_left = UIKit::Application::sharedApplication()->openedURLs().size();
    }
    void closeStores()
    {
        for (const auto& store : std::exchange(stores, {}))
            if (store && store->storeViewController())
                store->productViewControllerDidFinish(store->storeViewController());
    }

    std::vector<std::shared_ptr<TambletStoreController>> stores;

private:
    Foundation::NotificationCenter::Observer m_stores;
    size_t m_left = 0;
};

TEST_F(TambletFrameClickTest, AFramesOpeningIsTheAdsOneClickNeverInTheAdsPlace)
{
    auto& loop = Foundation::RunLoop::main();
    auto clicks = [this] { return promotion().count("click"); };
    const Testing::FrameClickRow rows[] = {
        {"a banner view",
         [&](const std::string& frame) {
             shownAnew();
             auto banner = TambletAds::session()->bannerView();
             banner->setFrame({20, 30, 728, 90});
             container->addSubview(banner);
             bool received = false;
             banner->loadWithSuccessHandler(
                 [&received](const std::shared_ptr<TambletBannerView>&) { received = true; }, nullptr,
                 nullptr);
             EXPECT_TRUE(loop.runUntil([&] { return received; }, Wait));
             auto web = banner->model()->webview;
             Testing::insertFrame(*web, frame);
             return Testing::FrameClickAd{web, [this] { return openings(); }, clicks,
                                          [this, banner] {
                                              closeStores();
                                              banner->removeFromSuperview();
                                          }};
         },
         true},
        {"a full-screen ad",
         [&](const std::string& frame) {
             shownAnew();
             auto unit = TambletAds::session()->fullscreen();
             unit->setDelegate(journal);
             journal->take();
             unit->showAd();
             EXPECT_TRUE(loop.runUntil(
                 [&] {
                     const auto& events = journal->events;
                     return std::find(events.begin(), events.end(), "displayed") != events.end();
                 },
                 Wait));
             settle(); // its show animation
             auto screen = unit->viewController();
             auto web = screen->model()->webview;
             Testing::insertFrame(*web, frame);
             return Testing::FrameClickAd{
                 web, [this] { return openings(); }, clicks,
                 [this, unit, screen] {
                     closeStores();
                     if (!screen->clicked())
                         screen->adCloseButtonClicked();
                     Foundation::RunLoop::main().runUntil(
                         [] { return !TambletSessionManager::sharedManager()->showingFullscreenAd(); }, Wait);
                 }};
         },
         true},
    };
    Testing::runFrameClickRows(rows);
}

} // namespace
