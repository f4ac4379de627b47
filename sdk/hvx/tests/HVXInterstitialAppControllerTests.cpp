#include "sdk/hvx/views/HVXInterstitialAppController.h"

#include "platform/uikit/Application.h"
#include "platform/uikit/GraphicsContext.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Window.h"
#include "sdk/hvx/HVXInterstitial.h"
#include "sdk/hvx/HVXInterstitialDelegate.h"
#include "sdk/hvx/HVXRequestError.h"
#include "sdk/hvx/requests/HVXSlot.h"
#include "sdk/hvx/statistics/HVXSlotStatistics.h"
#include "sdk/hvx/support/HVXDelegateManager.h"
#include "testing/LogCapture.h"
#include "testing/ManualClock.h"

#include <gtest/gtest.h>

namespace {

struct Publisher : HVXInterstitialDelegate {
    std::vector<int64_t> failures;
    void interstitialDidFailToReceiveAdWithError(const std::shared_ptr<HVXInterstitial>&,
                                                 const Foundation::ErrorPtr& error) override
    {
        failures.push_back(error->code());
    }
};

class HVXInterstitialAppControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_shared<UIKit::Window>(CoreGraphics::Rect{0, 0, 768, 1024});
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        window->addSubview(badge);
        userViews = window->subviews();
        interstitial->setDelegate(publisher);
        UIKit::GraphicsBeginImageContextWithOptions({768, 1024}, true, 1);
        launchImage = UIKit::GraphicsGetImageFromCurrentImageContext();
        UIKit::GraphicsEndImageContext();
    }

    std::shared_ptr<HVXInterstitialAppController> cover(double timeout = 5)
    {
        auto splash = HVXInterstitialAppController::create(window, launchImage, timeout, interstitial);
        interstitial->slot()->delegateManager()->setSdkInterstitialDelegate(splash);
        return splash;
    }

    bool restored() const
    {
        return window->subviews() == userViews && window->rootViewController() == root &&
               !UIKit::Application::sharedApplication()->isStatusBarHidden();
    }

    unsigned flag(const char* name) const
    {
        return interstitial->slot()->slotStats()->valueForParameter(name);
    }

    Testing::ManualClock clock;
    std::shared_ptr<UIKit::ViewController> root = std::make_shared<UIKit::ViewController>();
    std::shared_ptr<UIKit::Label> badge = std::make_shared<UIKit::Label>(CoreGraphics::Rect{10, 10, 100, 20});
    std::shared_ptr<UIKit::Window> window;
    std::vector<std::shared_ptr<UIKit::View>> userViews;
    std::shared_ptr<UIKit::Image> launchImage;
    std::shared_ptr<HVXInterstitial> interstitial = Foundation::Object::create<HVXInterstitial>();
    std::shared_ptr<Publisher> publisher = std::make_shared<Publisher>();
};

TEST_F(HVXInterstitialAppControllerTest, TheSplashCoversTheWindowAndGivesItBackWhenTheTimeRunsOut)
{
    Testing::LogCapture log;
    std::weak_ptr<HVXInterstitialAppController> splash = cover();
    ASSERT_FALSE(splash.expired()) << "it holds itself";
    ASSERT_EQ(window->subviews().size(), 1u);
    EXPECT_EQ(window->subviews()[0], splash.lock()->view());
    EXPECT_EQ(window->rootViewController(), root) << "the root controller is not replaced";
    EXPECT_TRUE(UIKit::Application::sharedApplication()->isStatusBarHidden());

    clock.advanceAndRun(4.9);
    EXPECT_FALSE(restored());
    clock.advanceAndRun(0.2);
    EXPECT_TRUE(restored());
    EXPECT_TRUE(splash.expired());
    EXPECT_TRUE(log.contains("Interstitial request timed out."));
    EXPECT_EQ(publisher->failures, std::vector<int64_t>{5});
    EXPECT_EQ(flag("aoi_timedout"), 1u);
    EXPECT_EQ(interstitial->slot()->delegateManager()->sdkInterstitialDelegate(), nullptr);
}

TEST_F(HVXInterstitialAppControllerTest, AFailureGivesTheWindowBackAndCountsOnlyNoFill)
{
    for (int code : {2, 1}) {
        auto splash = cover();
        splash->interstitialDidFailToReceiveAdWithError(interstitial, HVXRequestError::errorWithCode(code));
        std::weak_ptr<HVXInterstitialAppController> gone = splash;
        splash.reset();
        EXPECT_TRUE(gone.expired());
        EXPECT_TRUE(restored()) << code;
        EXPECT_EQ(flag("aoi_nofill"), code == 1 ? 1u : 0u) << code;
    }
    clock.advanceAndRun(10);
    EXPECT_TRUE(publisher->failures.empty()) << "no time-out after the window went back";
}

TEST_F(HVXInterstitialAppControllerTest, AWindowWithoutViewsGetsNoneBack)
{
    for (const auto& view : userViews)
        view->removeFromSuperview();
    userViews.clear();
    auto splash = cover();
    splash->interstitialWillDismissScreen(interstitial);
    EXPECT_TRUE(window->subviews().empty());
}

} // namespace
