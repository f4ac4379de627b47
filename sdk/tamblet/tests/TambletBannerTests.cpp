// The windowed banner: its placement for every interface orientation and the minimum sizes, the
// orientations its window allows, its status table against the demo (show before the load,
// repeated calls, hide), the window kept key while no full-screen ad is up, and a failure while
// it is shown, after which hiding still takes the window away.
#include "sdk/tamblet/TambletAds.h"
#include "sdk/tamblet/TambletBanner.h"
#include "sdk/tamblet/TambletBannerView.h"
#include "sdk/tamblet/TambletViewController.h"

#include "sdk/tamblet/tests/TambletUnitFixture.h"

#include "platform/uikit/Application.h"
#include "testing/ManualClock.h"

using namespace TambletUnitTesting;
using Demo::Promotion::PromotionServer;
using Events = std::vector<std::string>;
using UIKit::InterfaceOrientation;

namespace {

TEST(TambletViewControllerTest, TheWindowStandsAlongTheBottomOfTheInterfaceInEveryOrientation)
{
    struct Case {
        bool tablet;
        InterfaceOrientation orientation;
        CoreGraphics::Rect requested; // null: the default placement
        CoreGraphics::Rect view;
        CoreGraphics::Rect window;
        std::string line; // the log line of a raised size
    };
    const CoreGraphics::Rect none = CoreGraphics::Rect::null();
    const Case cases[] = {
        {false, UIKit::InterfaceOrientationPortrait, none, {0, 0, 320, 50}, {0, 430, 320, 50}, ""},
        {false, UIKit::InterfaceOrientationLandscapeRight, none, {0, 0, 50, 480}, {0, 0, 50, 480}, ""},
        {false, UIKit::InterfaceOrientationLandscapeLeft, none, {0, 0, 50, 480}, {270, 0, 50, 480}, ""},
        {false, UIKit::InterfaceOrientationPortraitUpsideDown, none, {0, 0, 320, 50}, {0, 0, 320, 50}, ""},
        {true, UIKit::InterfaceOrientationPortrait, none, {0, 0, 768, 114}, {0, 910, 768, 114}, ""},
        {false,
         UIKit::InterfaceOrientationPortrait,
         {0, 100, 200, 60},
         {0, 0, 320, 60},
         {0, 120, 320, 60},
         "[Tamblet] Specified banner width is too small, using a default value (320.000000)."},
        {true,
         UIKit::InterfaceOrientationPortrait,
         {10.7, 20.9, 500.5, 40},
         {0, 0, 500, 90},
         {10, 40, 500, 90},
         "[Tamblet] Specified banner height is too small, using a default value (90.000000)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.tablet ? "tablet " : "phone ") << int(c.orientation));
        System::DeviceProfile::setCurrent(c.tablet ? System::DeviceProfile::tablet()
                                                   : System::DeviceProfile::phone());
        UIKit::Application::sharedApplication()->setStatusBarOrientation(c.orientation);
        Testing::LogCapture log;
        auto controller = Foundation::Object::create<TambletViewController>();
        controller->setFrame(c.requested);
        controller->show();
        controller->updateAccordingToOrientation(c.orientation);
        EXPECT_EQ(controller->view()->frame(), c.view);
        EXPECT_EQ(controller->adWindow()->frame(), c.window);
        if (!c.line.empty()) {
            EXPECT_TRUE(log.contains(c.line));
        }
        controller->hide();
    }
    UIKit::Application::sharedApplication()->setStatusBarOrientation(UIKit::InterfaceOrientationPortrait);
}

TEST(TambletViewControllerTest, TheWindowTurnsOnlyToTheOrientationsAsked)
{
    struct Case {
        bool tablet;
        std::optional<std::vector<int>> orientations;
        UIKit::InterfaceOrientationMask mask;
    };
    for (const Case& c : {Case{true, std::nullopt, 30}, Case{false, std::nullopt, 26},
                          Case{false, std::vector<int>{3, 4}, 24}, Case{true, std::vector<int>{1}, 2},
                          Case{true, std::vector<int>{}, 0}}) {
        System::DeviceProfile::setCurrent(c.tablet ? System::DeviceProfile::tablet()
                                                   : System::DeviceProfile::phone());
        auto controller = Foundation::Object::create<TambletViewController>();
        controller->setOrientations(c.orientations);
        EXPECT_EQ(controller->supportedInterfaceOrientations(), c.mask);
        for (int o = 1; o <= 4; ++o)
            EXPECT_EQ(controller->shouldAutorotateToInterfaceOrientation(InterfaceOrientation(o)),
                      bool(c.mask & (1u << o)) || !c.orientations)
                << o;
        EXPECT_TRUE(controller->shouldAutorotate());
    }
}

class TambletBannerTest : public UnitTest {
protected:
    std::shared_ptr<TambletBanner> makeBanner()
    {
        auto banner = TambletBanner::initBannerWithFetchURL(manager->fetchURLforAdUnit(2, std::nullopt));
        banner->setDelegate(journal);
        return banner;
    }
    // Lets the show or close animation run to its end.
    void animate()
    {
        for (int i = 0; i < 20; ++i) {
            clock.advanceAndRun(0.1);
            Foundation::RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(10));
        }
    }

    Testing::ManualClock clock;
};

TEST_F(TambletBannerTest, ShowingBeforeTheLoadShowsWhenTheAdArrivesAndRepeatedCallsChangeNothing)
{
    EXPECT_FALSE(TambletBanner::init());
    auto banner = makeBanner();
    EXPECT_EQ(banner->status(), TambletBanner::NotLoaded);
    banner->hideAd(); // not shown: nothing
    banner->showAd();
    EXPECT_EQ(banner->status(), TambletBanner::Loading);
    EXPECT_TRUE(banner->shouldShow());
    banner->showAd();
    int calls = 0;
    banner->loadWithSuccessHandler([&](auto&) { ++calls; }, [&](auto&, auto&) { ++calls; },
                                   [&](auto&) { ++calls; });
    ASSERT_TRUE(heard(2));
    EXPECT_EQ(journal->take(), (Events{"didReceive", "displayed"}));
    EXPECT_TRUE(log.contains("[Tamblet] Banner displayed."));
    EXPECT_EQ(banner->status(), TambletBanner::Shown);
    EXPECT_FALSE(banner->shouldShow());
    EXPECT_FALSE(banner->isLoaded()) << "a shown banner answers no";
    EXPECT_EQ(promotion().count("fetch"), 1u);

    auto window = banner->controller()->adWindow();
    EXPECT_EQ(UIKit::Application::sharedApplication()->keyWindow(), window);
    EXPECT_EQ(window->frame(), (CoreGraphics::Rect{0, 910, 768, 114}));
    animate();
    EXPECT_EQ(banner->view()->superview(), banner->controller()->view());
    banner->showAd(); // shown: nothing
    EXPECT_TRUE(journal->take().empty());

    banner->hideAd();
    EXPECT_TRUE(log.contains("[Tamblet] Banner hid."));
    EXPECT_EQ(banner->status(), TambletBanner::Loaded);
    EXPECT_FALSE(banner->controller());
    animate();
    EXPECT_TRUE(window->isHidden());
    EXPECT_EQ(UIKit::Application::sharedApplication()->keyWindow(), this->window);
    EXPECT_EQ(calls, 0) << "a load while loading is ignored with its handlers";
}

TEST_F(TambletBannerTest, TheShownWindowIsKeptKeyUnlessAFullscreenAdIsUp)
{
    auto banner = makeBanner();
    banner->showAd();
    ASSERT_TRUE(heard(2));
    auto adWindow = banner->controller()->adWindow();
    this->window->makeKeyWindow();
    manager->setShowingFullscreenAd(true);
    clock.advanceAndRun(0.25);
    EXPECT_EQ(UIKit::Application::sharedApplication()->keyWindow(), this->window);
    manager->setShowingFullscreenAd(false);
    clock.advanceAndRun(0.1);
    EXPECT_EQ(UIKit::Application::sharedApplication()->keyWindow(), adWindow);
    banner.reset(); // going away hides it
    animate();
    EXPECT_TRUE(adWindow->isHidden());
    clock.advanceAndRun(0.5);
    EXPECT_NE(UIKit::Application::sharedApplication()->keyWindow(), adWindow) << "the timer stopped";
}

TEST_F(TambletBannerTest, AFailureWhileShownIsReportedAndHidingStillTakesTheWindowAway)
{
    auto banner = makeBanner();
    std::vector<std::string> heardByHandlers;
    banner->loadWithSuccessHandler([&](auto&) { heardByHandlers.push_back("success"); },
                                   [&](auto&, const Foundation::ErrorPtr& error) {
                                       heardByHandlers.push_back("failure " + error->domain());
                                   },
                                   [&](auto&) { heardByHandlers.push_back("click"); });
    ASSERT_TRUE(heard(1));
    banner->showAd();
    animate();
    journal->take();
    ASSERT_EQ(banner->status(), TambletBanner::Shown);

    promotion().setNext("click", PromotionServer::Pending{500});
    banner->view()->adClicked();
    ASSERT_TRUE(heard(2));
    Events events = journal->take();
    EXPECT_EQ(events[0], "didClick");
    EXPECT_EQ(events[1].rfind("didFail ", 0), 0u) << events[1];
    ASSERT_EQ(heardByHandlers.size(), 3u);
    EXPECT_EQ(heardByHandlers[1], "click");
    EXPECT_EQ(heardByHandlers[2].rfind("failure ", 0), 0u);
    EXPECT_EQ(banner->status(), TambletBanner::Shown) << "the window is still up";

    auto adWindow = banner->controller()->adWindow();
    banner->hideAd();
    animate();
    EXPECT_TRUE(adWindow->isHidden());
    EXPECT_EQ(banner->status(), TambletBanner::Loaded);
}

TEST_F(TambletBannerTest, TheFacadeShowsItsOneWindowedBannerAndHidingDropsIt)
{
    auto ads = TambletAds::session();
    EXPECT_NE(ads->banner(), ads->banner()) << "each a new one";
    EXPECT_EQ(ads->bannerWithPlacementId("P7")->fetchURL(), manager->fetchURLforAdUnit(2, "P7"));
    ads->showBanner();
    auto shown = ads->bannerForBasicUsage();
    ASSERT_TRUE(Foundation::RunLoop::main().runUntil([&] { return shown->status() == TambletBanner::Shown; }, Wait));
    auto adWindow = shown->controller()->adWindow();
    shown.reset();
    ads->hideBanner();
    animate();
    EXPECT_TRUE(adWindow->isHidden());
    EXPECT_EQ(ads->bannerForBasicUsage()->status(), TambletBanner::NotLoaded) << "a new one";
}

} // namespace
