// The launch splash: its timeline on the clock (fade in, hold, fade out, the delegate told once
// just before the view leaves the window), the picture of each family, and the logo turned to
// the tablet's interface orientation.
#include "toolkit/controllers/SplashViewController.h"

#include "platform/foundation/Data.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Painter.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/Window.h"
#include "testing/ManualClock.h"
#include "testing/TestEnvironment.h"
#include "toolkit/ToolkitClasses.h"
#include "toolkit/tests/ToolkitTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

namespace {

// Counts splashDidHide and notes whether the splash was still in the window then.
struct SplashHideCounter : Foundation::Named<SplashHideCounter, "SplashHideCounter">, SplashDelegate {
    void splashDidHide() override
    {
        ++calls;
        if (auto splash = watched.lock())
            viewStillInWindow = splash->view()->superview() != nullptr;
    }
    int calls = 0;
    bool viewStillInWindow = false;
    std::weak_ptr<SplashViewController> watched;
};

// The turn of the logo, in radians from 0 to 2π.
double turnOf(const UIKit::View& view)
{
    auto t = view.transform();
    double angle = std::atan2(t.b, t.a);
    return angle < -1e-6 ? angle + 2 * std::numbers::pi : std::max(angle, 0.0);
}

class SplashTest : public testing::Test {
protected:
    void SetUp() override { Toolkit::registerClasses(); }

    // The key window of the profile's screen with a root screen, the splash laid over it
    // through the launch splash the toolkit installs, as the launch does, and started.
    void launchSplash(System::DeviceProfile profile)
    {
        System::DeviceProfile::setCurrent(profile);
        window = std::make_shared<UIKit::Window>(UIKit::Screen::mainScreen()->bounds());
        window->setBackgroundColor(UIKit::Color::blackColor());
        window->setRootViewController(std::make_shared<UIKit::ViewController>());
        window->makeKeyAndVisible();
        auto launched = LaunchSplash::make();
        splash = std::dynamic_pointer_cast<SplashViewController>(launched);
        ASSERT_TRUE(splash);
        launched->setDelegate(counter);
        counter->watched = splash;
        window->addSubview(launched->view());
        launched->startSplashScreen();
    }
    bool splashShown() const { return splash->view()->superview() == window; }
    void snapshot(const std::string& name)
    {
        auto png = UIKit::Painter::screenPNG(window);
        ASSERT_TRUE(png);
        ASSERT_TRUE(png->writeToFile(folder + "/" + name + ".png", true));
    }

    Testing::ManualClock clock;
    std::string folder = Testing::TestEnvironment::makeTempDir("splash");
    std::shared_ptr<SplashHideCounter> counter = std::make_shared<SplashHideCounter>();
    std::shared_ptr<UIKit::Window> window;
    std::shared_ptr<SplashViewController> splash;
};

TEST_F(SplashTest, FadesInHoldsFadesOutAndTellsItsDelegateOnceAsItLeavesAt2_9Seconds)
{
    for (bool tablet : {true, false}) {
        SCOPED_TRACE(tablet ? "tablet" : "phone");
        counter = std::make_shared<SplashHideCounter>();
        launchSplash(tablet ? System::DeviceProfile::tablet() : System::DeviceProfile::phone());
        auto view = splash->view();
        EXPECT_EQ(window->subviews().back(), view) << "over the root screen";
        EXPECT_EQ(view->frame(), UIKit::Screen::mainScreen()->bounds());
        EXPECT_EQ(splash->bgView()->frame(), UIKit::Screen::mainScreen()->bounds())
            << "the family's picture fills the screen";
        EXPECT_EQ(splash->topLogoImageView()->center(),
                  (CoreGraphics::Point{view->frame().size.width / 2, view->frame().size.height / 2}));
        // Appearing: picture and logo go to full opacity over the first second.
        EXPECT_EQ(splash->bgView()->alpha(), 1);
        EXPECT_EQ(splash->topLogoImageView()->alpha(), 1);

        clock.advanceAndRun(1.2);
        snapshot(tablet ? "tablet-splash" : "phone-splash");
        clock.advanceAndRun(0.49); // t = 1.69: still holding
        EXPECT_EQ(view->alpha(), 1);
        EXPECT_TRUE(splashShown());

        clock.advanceAndRun(0.02); // t = 1.71: fading out, logo and view together
        EXPECT_EQ(view->alpha(), 0);
        EXPECT_EQ(splash->topLogoImageView()->alpha(), 0);
        EXPECT_TRUE(splashShown());
        EXPECT_EQ(counter->calls, 0);

        clock.advanceAndRun(1.17); // t = 2.88
        EXPECT_TRUE(splashShown());
        EXPECT_EQ(counter->calls, 0);
        clock.advanceAndRun(0.04); // t = 2.92
        EXPECT_EQ(counter->calls, 1);
        EXPECT_TRUE(counter->viewStillInWindow) << "told before the view leaves";
        EXPECT_FALSE(view->superview());
        EXPECT_EQ(window->subviews().size(), 1u) << "the root screen is what is left";
        snapshot(tablet ? "tablet-handed-over" : "phone-handed-over");

        clock.advanceAndRun(10);
        EXPECT_EQ(counter->calls, 1);
        EXPECT_EQ(splash->view()->alpha(), 0);
    }
}

TEST_F(SplashTest, ASplashWhoseDelegateWentAwayStillLeaves)
{
    counter = std::make_shared<SplashHideCounter>();
    launchSplash(System::DeviceProfile::phone());
    counter.reset();
    clock.advanceAndRun(3);
    EXPECT_FALSE(splashShown());
}

TEST_F(SplashTest, TheTabletsLogoFollowsTheInterfaceOrientationFromTheFirstFrameWithoutMovingTheTimeline)
{
    struct Case {
        UIKit::InterfaceOrientation launchedIn;
        double turn;
    };
    for (Case c : {Case{UIKit::InterfaceOrientationPortrait, 0},
                   Case{UIKit::InterfaceOrientationPortraitUpsideDown, std::numbers::pi},
                   Case{UIKit::InterfaceOrientationLandscapeRight, std::numbers::pi / 2},
                   Case{UIKit::InterfaceOrientationLandscapeLeft, 3 * std::numbers::pi / 2}}) {
        SCOPED_TRACE(c.launchedIn);
        UIKit::Application::sharedApplication()->setStatusBarOrientation(c.launchedIn);
        launchSplash(System::DeviceProfile::tablet());
        EXPECT_NEAR(turnOf(*splash->topLogoImageView()), c.turn, 1e-6);
        clock.advanceAndRun(3);
    }

    // A rotation while the splash is up turns the logo; the timeline keeps its times.
    UIKit::Application::sharedApplication()->setStatusBarOrientation(UIKit::InterfaceOrientationPortrait);
    counter = std::make_shared<SplashHideCounter>();
    launchSplash(System::DeviceProfile::tablet());
    clock.advanceAndRun(0.9);
    std::static_pointer_cast<LaunchSplash>(splash)->convertSplashToOrientation(
        UIKit::InterfaceOrientationLandscapeLeft, 0.4);
    EXPECT_NEAR(turnOf(*splash->topLogoImageView()), 3 * std::numbers::pi / 2, 1e-6);
    clock.advanceAndRun(0.79); // t = 1.69: the rotation's end did not start the hold again
    EXPECT_EQ(splash->view()->alpha(), 1);
    clock.advanceAndRun(0.02);
    EXPECT_EQ(splash->view()->alpha(), 0);
    clock.advanceAndRun(1.2);
    EXPECT_EQ(counter->calls, 1);

    // The phone's logo never turns.
    launchSplash(System::DeviceProfile::phone());
    splash->convertSplashToOrientation(UIKit::InterfaceOrientationLandscapeRight, 0);
    EXPECT_TRUE(splash->topLogoImageView()->transform().isIdentity());
}

} // namespace
