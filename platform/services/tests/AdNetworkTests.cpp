// The iAd stand-in: its classes are found by name only while installed; with no inventory every
// banner and interstitial fails with the network's error on a later turn, so an application shows
// its other ads; when the network delivers, each shows a test ad whose tap asks its delegate and
// runs the action, and whose end (the action closed, the ad unloaded) the delegate hears last.
#include "platform/services/AdNetwork.h"
#include "platform/services/BannerView.h"
#include "platform/services/InterstitialAd.h"

#include "platform/foundation/RunLoop.h"
#include "platform/runtime/Class.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/TouchDriver.h"
#include "platform/uikit/Window.h"
#include "testing/ManualClock.h"

#include <gtest/gtest.h>

using namespace iAd;

namespace {

constexpr const char* kTestAd = "Test Advertisement";

// Hears both kinds of ad and writes down each call, with what the screen showed at that moment.
struct Recorder : BannerViewDelegate, InterstitialAdDelegate {
    std::vector<std::string> heard;
    bool allowAction = true;
    std::shared_ptr<UIKit::ViewController> root;

    std::string screen() const { return root && root->presentedViewController() ? " (action up)" : ""; }
    void bannerViewDidLoadAd(const std::shared_ptr<BannerView>&) override { heard.push_back("loaded"); }
    void bannerViewDidFailToReceiveAdWithError(const std::shared_ptr<BannerView>&,
                                               const Foundation::ErrorPtr& error) override
    {
        heard.push_back("failed " + error->domain() + " " + std::to_string(error->code()));
    }
    bool bannerViewActionShouldBegin(const std::shared_ptr<BannerView>&, bool willLeave) override
    {
        heard.push_back(std::string("should begin") + (willLeave ? " leaving" : ""));
        return allowAction;
    }
    void bannerViewActionDidFinish(const std::shared_ptr<BannerView>&) override
    {
        heard.push_back("finished" + screen());
    }
    void interstitialAdDidLoad(const std::shared_ptr<InterstitialAd>&) override { heard.push_back("loaded"); }
    void interstitialAdDidFailWithError(const std::shared_ptr<InterstitialAd>&,
                                        const Foundation::ErrorPtr& error) override
    {
        heard.push_back("failed " + error->domain() + " " + std::to_string(error->code()));
    }
    bool interstitialAdActionShouldBegin(const std::shared_ptr<InterstitialAd>&, bool willLeave) override
    {
        heard.push_back(std::string("should begin") + (willLeave ? " leaving" : ""));
        return allowAction;
    }
    void interstitialAdActionDidFinish(const std::shared_ptr<InterstitialAd>&) override
    {
        heard.push_back("finished" + screen());
    }
    void interstitialAdDidUnload(const std::shared_ptr<InterstitialAd>&) override
    {
        heard.push_back("unloaded" + screen());
    }
};

class AdNetworkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        System::DeviceProfile::setCurrent(System::DeviceProfile::tablet());
        AdNetwork::registerClasses();
        window = Foundation::Object::create<UIKit::Window>(CoreGraphics::Rect{0, 0, 768, 1024});
        recorder->root = Foundation::Object::create<UIKit::ViewController>();
        window->setRootViewController(recorder->root);
        window->makeKeyAndVisible();
    }
    void TearDown() override { AdNetwork::setDeliversTestAds(false); }

    // Runs the main loop until the delegate has heard `count` calls in all.
    void hear(size_t count)
    {
        for (int turn = 0; turn < 50 && recorder->heard.size() < count; ++turn)
            clock.advanceAndRun(0.1);
        ASSERT_EQ(recorder->heard.size(), count);
    }

    Testing::ManualClock clock;
    std::shared_ptr<UIKit::Window> window;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    UIKit::TouchDriver driver;
};

TEST_F(AdNetworkTest, WithoutInventoryEveryAdFailsWithTheNetworksErrorOnALaterTurn)
{
    ASSERT_TRUE(Runtime::classNamed("ADBannerView"));
    ASSERT_TRUE(Runtime::classNamed("ADInterstitialAd"));
    auto banner = std::dynamic_pointer_cast<BannerView>(Runtime::instantiate("ADBannerView"));
    ASSERT_TRUE(banner);
    banner->setDelegate(recorder);
    auto rectangle = Foundation::Object::create<BannerView>(AdType::MediumRectangle);
    rectangle->setDelegate(recorder);
    auto interstitial = std::dynamic_pointer_cast<InterstitialAd>(Runtime::instantiate("ADInterstitialAd"));
    ASSERT_TRUE(interstitial);
    interstitial->setDelegate(recorder);
    EXPECT_TRUE(recorder->heard.empty()) << "never inside creation";

    hear(3);
    EXPECT_EQ(recorder->heard, std::vector<std::string>(3, "failed ADErrorDomain 3"));
    EXPECT_EQ(AdNetwork::inventoryUnavailableError()->localizedDescription(), "Ad inventory unavailable");
    EXPECT_FALSE(banner->isBannerLoaded());
    EXPECT_TRUE(banner->subviews().empty());
    EXPECT_FALSE(interstitial->isLoaded());
    auto container = Foundation::Object::create<UIKit::View>(CoreGraphics::Rect{0, 0, 768, 1024});
    EXPECT_FALSE(interstitial->presentInView(container));
    EXPECT_TRUE(container->subviews().empty());

    AdNetwork::unregisterClasses();
    EXPECT_FALSE(Runtime::classNamed("ADBannerView"));
    EXPECT_FALSE(Runtime::classNamed("ADInterstitialAd"));
}

TEST_F(AdNetworkTest, ADeliveredBannerShowsTheTestAdWhoseTapRunsTheActionUntilItIsClosed)
{
    AdNetwork::setDeliversTestAds(true);
    auto banner = Foundation::Object::create<BannerView>();
    banner->setFrame({0, 0, 768, 66});
    banner->setDelegate(recorder);
    recorder->root->view()->addSubview(banner);
    hear(1);
    EXPECT_TRUE(banner->isBannerLoaded());

    // A delegate that says no keeps the action from starting.
    recorder->allowAction = false;
    {
        auto tapped = driver.tapLabel(kTestAd);
        ASSERT_TRUE(tapped.ok) << tapped.message;
    }
    clock.advanceAndRun(1);
    EXPECT_FALSE(recorder->root->presentedViewController());
    EXPECT_FALSE(banner->isBannerViewActionInProgress());

    recorder->allowAction = true;
    {
        auto tapped = driver.tapLabel(kTestAd);
        ASSERT_TRUE(tapped.ok) << tapped.message;
    }
    clock.advanceAndRun(1);
    EXPECT_TRUE(recorder->root->presentedViewController());
    EXPECT_TRUE(banner->isBannerViewActionInProgress());
    {
        auto tapped = driver.tapLabel("Close");
        ASSERT_TRUE(tapped.ok) << tapped.message;
    }
    hear(4);
    EXPECT_EQ(recorder->heard,
              (std::vector<std::string>{"loaded", "should begin", "should begin", "finished"}));
    EXPECT_FALSE(banner->isBannerViewActionInProgress());

    // The network's next refresh finds no inventory: the ad goes.
    AdNetwork::setDeliversTestAds(false);
    banner->refresh();
    hear(5);
    EXPECT_EQ(recorder->heard.back(), "failed ADErrorDomain 3");
    EXPECT_FALSE(banner->isBannerLoaded());
    EXPECT_FALSE(driver.tapLabel(kTestAd).ok);
}

TEST_F(AdNetworkTest, ADeliveredInterstitialShowsInItsContainerRunsItsActionAndUnloads)
{
    AdNetwork::setDeliversTestAds(true);
    auto interstitial = Foundation::Object::create<InterstitialAd>();
    interstitial->setDelegate(recorder);
    hear(1);
    ASSERT_TRUE(interstitial->isLoaded());

    auto container = Foundation::Object::create<UIKit::View>(CoreGraphics::Rect{0, 0, 768, 1024});
    recorder->root->view()->addSubview(container);
    ASSERT_TRUE(interstitial->presentInView(container));
    ASSERT_EQ(container->subviews().size(), 1u);
    // Shown again in a turned container, it fills the new bounds.
    container->setFrame({0, 0, 1024, 768});
    ASSERT_TRUE(interstitial->presentInView(container));
    ASSERT_EQ(container->subviews().size(), 1u);
    EXPECT_EQ(container->subviews()[0]->frame(), (CoreGraphics::Rect{0, 0, 1024, 768}));

    {
        auto tapped = driver.tapLabel(kTestAd);
        ASSERT_TRUE(tapped.ok) << tapped.message;
    }
    clock.advanceAndRun(1);
    EXPECT_TRUE(interstitial->isActionInProgress());
    {
        auto tapped = driver.tapLabel("Close");
        ASSERT_TRUE(tapped.ok) << tapped.message;
    }
    hear(3);
    interstitial->unload();
    EXPECT_TRUE(container->subviews().empty());
    EXPECT_FALSE(interstitial->isLoaded());
    EXPECT_EQ(recorder->heard, (std::vector<std::string>{"loaded", "should begin", "finished", "unloaded"}));
}

TEST_F(AdNetworkTest, AnInterstitialShownOverAControllerIsUsedUpWhenTheUserClosesIt)
{
    AdNetwork::setDeliversTestAds(true);
    auto interstitial = Foundation::Object::create<InterstitialAd>();
    interstitial->setDelegate(recorder);
    hear(1);
    interstitial->presentFromViewController(recorder->root);
    clock.advanceAndRun(1);
    ASSERT_TRUE(recorder->root->presentedViewController());
    {
        auto tapped = driver.tapLabel("Close");
        ASSERT_TRUE(tapped.ok) << tapped.message;
    }
    hear(2);
    EXPECT_EQ(recorder->heard, (std::vector<std::string>{"loaded", "unloaded"}));
    EXPECT_FALSE(interstitial->isLoaded());
    EXPECT_FALSE(recorder->root->presentedViewController());
}

TEST_F(AdNetworkTest, BannersFitTheScreensStandardSizesAndTheRectangleItsOwn)
{
    struct Case {
        System::DeviceProfile profile;
        UIKit::InterfaceOrientation orientation;
        AdType type;
        CoreGraphics::Size size;
    };
    const std::vector<Case> cases = {
        {System::DeviceProfile::phone(), UIKit::InterfaceOrientationPortrait, AdType::Banner, {320, 50}},
        {System::DeviceProfile::phone(), UIKit::InterfaceOrientationLandscapeLeft, AdType::Banner, {480, 32}},
        {System::DeviceProfile::tablet(), UIKit::InterfaceOrientationPortrait, AdType::Banner, {768, 66}},
        {System::DeviceProfile::tablet(),
         UIKit::InterfaceOrientationLandscapeRight,
         AdType::Banner,
         {1024, 66}},
        {System::DeviceProfile::tablet(),
         UIKit::InterfaceOrientationLandscapeRight,
         AdType::MediumRectangle,
         {300, 250}},
    };
    for (const Case& c : cases) {
        System::DeviceProfile::setCurrent(c.profile);
        UIKit::Application::sharedApplication()->setStatusBarOrientation(c.orientation);
        auto banner = Foundation::Object::create<BannerView>(c.type);
        EXPECT_EQ(banner->sizeThatFits({}), c.size) << c.size.width;
        EXPECT_EQ(banner->adType(), c.type);
    }
}

} // namespace
