// Full-screen takeovers driven by the touch driver on both families: presented modally from the
// ad's parent view controller or shown in a window of their own, closed by a control in the ad,
// the key window and the status bar given back, removeWindow twice harmless, a single tap on the
// ad reported after half a second and a double tap never, and video takeovers turned to
// landscape.
#include "sdk/zorvelads/takeover/TapDetectingWindowDelegate.h"
#include "sdk/zorvelads/takeover/ZorvelAdMraidViewController.h"
#include "sdk/zorvelads/takeover/ZorvelAdViewController.h"
#include "sdk/zorvelads/takeover/ZorvelAdWindowBasedMraidViewController.h"
#include "sdk/zorvelads/takeover/ZorvelAdWindowBasedViewController.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/Touch.h"
#include "platform/uikit/TouchDriver.h"
#include "platform/webview/WebView.h"
#include "sdk/zorvelads/ZorvelAd.h"
#include "sdk/zorvelads/ZorvelAdSpaceLayout.h"
#include "sdk/zorvelads/tests/AdEventDoubles.h"
#include "testing/LogCapture.h"
#include "testing/ManualClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace TakeoverTests {

using CoreGraphics::AffineTransform;
using CoreGraphics::Rect;

// A control the ad's page would draw: it closes the ad when touched.
class CloseControl : public Foundation::Named<CloseControl, "TakeoverTestsCloseControl", UIKit::View> {
public:
    using Named::Named;
    std::function<void()> onTap;
    void touchesEnded(const UIKit::TouchSet&, const UIKit::Event*) override
    {
        if (onTap)
            onTap();
    }
};

// An ad that hears the single taps its takeover window reports.
class TappedAd : public Foundation::Named<TappedAd, "TakeoverTestsTappedAd", ZorvelAd>,
                 public TapDetectingWindowDelegate {
public:
    std::vector<std::vector<std::string>> taps;
    void userDidTapView(const std::vector<std::string>& point) override { taps.push_back(point); }
};

class ZorvelAdTakeoverTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        System::DeviceProfile::setCurrent(std::string(GetParam()) == "phone"
                                              ? System::DeviceProfile::phone()
                                              : System::DeviceProfile::tablet());
        screen = UIKit::Screen::mainScreen()->bounds();
        appWindow = Foundation::Object::create<UIKit::Window>(screen);
        appWindow->setRootViewController(root);
        appWindow->makeKeyAndVisible();
        ad->setAdSpace("takeover");
    }
    void TearDown() override
    {
        ZorvelAd::removeWindow();
        driver.runUntilIdle();
    }

    // The ad with one takeover frame of the binding, a close control in its corner that closes
    // it, in the parent view controller when it is given one.
    void prepare(int32_t binding, bool mraid, bool withParent)
    {
        auto layout = std::make_shared<ZorvelAdSpaceLayout>();
        layout->setFormat("takeover");
        auto frame = std::make_shared<ZorvelAdFrame>();
        frame->setBinding(binding);
        frame->setAdSpaceLayout(layout);
        frame->setAdLogGUID("g0");
        auto unit = std::make_shared<ZorvelAdUnit>();
        unit->addAdFrame(frame);
        ad->addAdUnit(unit);
        ad->setMraidAdLoaded(mraid);
        if (withParent)
            ad->updateViewContainer(root);
        auto close = Foundation::Object::create<CloseControl>(Rect{0, 0, 50, 50});
        close->setAccessibilityLabel("close");
        close->onTap = [weak = std::weak_ptr<ZorvelAd>(ad)] {
            if (auto shown = weak.lock())
                shown->removeAd();
        };
        ad->addSubview(close);
        ad->showTakeover();
        driver.runUntilIdle();
    }
    std::string takeoverClass() const
    {
        auto controller = std::dynamic_pointer_cast<UIKit::ViewController>(ZorvelAd::takeoverController());
        return controller ? std::string(controller->className()) : std::string("none");
    }

    Testing::ManualClock clock;
    Testing::LogCapture log;
    UIKit::TouchDriver driver;
    Rect screen;
    std::shared_ptr<UIKit::ViewController> root = Foundation::Object::create<UIKit::ViewController>();
    std::shared_ptr<UIKit::Window> appWindow;
    std::shared_ptr<TappedAd> ad = Foundation::Object::create<TappedAd>();
};

// The transform numbers (a, b, c, d, tx, ty), to the platform's rounding.
void expectTransform(const AffineTransform& t, const std::vector<double>& expected)
{
    const std::vector<double> got{t.a, t.b, t.c, t.d, t.tx, t.ty};
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], expected[i], 1e-9) << "element " << i;
}

void expectFrame(const Rect& frame, const Rect& expected)
{
    EXPECT_NEAR(frame.origin.x, expected.origin.x, 1e-9);
    EXPECT_NEAR(frame.origin.y, expected.origin.y, 1e-9);
    EXPECT_NEAR(frame.width(), expected.width(), 1e-9);
    EXPECT_NEAR(frame.height(), expected.height(), 1e-9);
}

} // namespace TakeoverTests

using namespace TakeoverTests;

TEST_P(ZorvelAdTakeoverTest,
       AModalTakeoverCoversTheScreenHidesTheStatusBarAndGivesItBackWhenItsControlClosesIt)
{
    struct Case {
        bool mraid;
        bool statusBarHidden;
        const char* controller;
    };
    for (const Case& c :
         {Case{true, false, "ZorvelAdMraidViewController"}, Case{false, true, "ZorvelAdViewController"}}) {
        SCOPED_TRACE(c.controller);
        ad = Foundation::Object::create<TappedAd>();
        ad->setAdSpace("takeover");
        UIKit::Application::sharedApplication()->setStatusBarHidden(c.statusBarHidden);
        prepare(2, c.mraid, true);

        EXPECT_EQ(takeoverClass(), c.controller);
        auto modal = root->presentedViewController();
        ASSERT_TRUE(modal);
        EXPECT_EQ(modal, std::dynamic_pointer_cast<UIKit::ViewController>(ZorvelAd::takeoverController()));
        EXPECT_EQ(ad->superview(), modal->view());
        EXPECT_EQ(ad->frame(), screen);
        EXPECT_EQ(ad->window(), appWindow);
        EXPECT_TRUE(UIKit::Application::sharedApplication()->isStatusBarHidden());

        auto tapped = driver.tapLabel("close");
        EXPECT_TRUE(tapped.ok) << tapped.message;
        EXPECT_FALSE(root->presentedViewController());
        EXPECT_EQ(takeoverClass(), "none");
        EXPECT_FALSE(ad->superview());
        EXPECT_EQ(UIKit::Application::sharedApplication()->isStatusBarHidden(), c.statusBarHidden);

        // Nothing is left to undo.
        modal.reset();
        ZorvelAd::removeWindow();
        driver.runUntilIdle();
        EXPECT_EQ(UIKit::Application::sharedApplication()->isStatusBarHidden(), c.statusBarHidden);
        EXPECT_TRUE(appWindow->isKeyWindow());
    }
}

TEST_P(ZorvelAdTakeoverTest,
       AWindowTakeoverIsKeyAboveTheStatusBarUntilItsControlClosesItAndGivesTheKeyRoleBack)
{
    struct Case {
        bool mraid;
        const char* controller;
        double level;
        std::function<std::shared_ptr<TapDetectingWindow>()> window;
    };
    for (const Case& c :
         {Case{false, "ZorvelAdWindowBasedViewController", UIKit::WindowLevelStatusBar + 1,
               &ZorvelAdWindowBasedViewController::window},
          Case{true, "ZorvelAdWindowBasedMraidViewController", UIKit::WindowLevelStatusBar + 2,
               &ZorvelAdWindowBasedMraidViewController::window}}) {
        SCOPED_TRACE(c.controller);
        ad = Foundation::Object::create<TappedAd>();
        ad->setAdSpace("takeover");
        prepare(2, c.mraid, false);

        EXPECT_EQ(takeoverClass(), c.controller);
        auto window = c.window();
        ASSERT_TRUE(window);
        EXPECT_EQ(window->windowLevel(), c.level);
        EXPECT_TRUE(window->isKeyWindow());
        EXPECT_EQ(ad->window(), window);
        EXPECT_EQ(ad->frame(), screen);
        EXPECT_EQ(window->viewToObserve(), ad);
        EXPECT_FALSE(UIKit::Application::sharedApplication()->isStatusBarHidden());
        std::shared_ptr<IZorvelAdViewController> controller = ZorvelAd::takeoverController();

        auto tapped = driver.tapLabel("close");
        EXPECT_TRUE(tapped.ok) << tapped.message;
        EXPECT_EQ(takeoverClass(), "none");
        EXPECT_FALSE(c.window());
        EXPECT_TRUE(window->isHidden());
        EXPECT_TRUE(appWindow->isKeyWindow());

        // A later key window keeps its role: a second removal finds nothing to give back.
        auto other = Foundation::Object::create<UIKit::Window>(screen);
        other->makeKeyAndVisible();
        ZorvelAd::removeWindow();
        controller->removeWindow();
        controller.reset();
        driver.runUntilIdle();
        EXPECT_TRUE(other->isKeyWindow());
        other->setHidden(true);
        appWindow->makeKeyAndVisible();
    }
}

TEST_P(ZorvelAdTakeoverTest, ASingleTapOnTheAdIsReportedAfterHalfASecondAndADoubleTapNever)
{
    prepare(2, false, false);
    std::vector<std::shared_ptr<UIKit::View>> touched;
    auto observer = Foundation::NotificationCenter::defaultCenter().addObserver(
        ZorvelTapWindowTouchEvent, {}, [&](const Foundation::Notification& notification) {
            auto touch = notification.userInfo.get("touch").objectAs<UIKit::Touch>();
            touched.push_back(touch ? touch->view() : nullptr);
        });
    const std::vector<std::string> centre{Foundation::format("%f", screen.width() / 2),
                                          Foundation::format("%f", screen.height() / 2)};

    EXPECT_TRUE(driver.tapView(ad).ok);
    clock.advanceAndRun(0.49);
    EXPECT_TRUE(ad->taps.empty());
    clock.advanceAndRun(0.02);
    EXPECT_EQ(ad->taps, (std::vector<std::vector<std::string>>{centre}));
    EXPECT_TRUE(log.contains("TapPoint = " + centre[0] + ", " + centre[1]));
    EXPECT_EQ(touched, (std::vector<std::shared_ptr<UIKit::View>>{ad}));

    ad->taps.clear();
    EXPECT_TRUE(driver.doubleTapView(ad).ok);
    clock.advanceAndRun(2);
    EXPECT_TRUE(ad->taps.empty()) << "a double tap is no single tap";

    // The close control is inside the ad: its tap is one too, until the window goes with it.
    EXPECT_TRUE(driver.tapLabel("close").ok);
    clock.advanceAndRun(1);
    EXPECT_TRUE(ad->taps.empty());
    observer.remove();
}

TEST_P(ZorvelAdTakeoverTest, AVideoTakeoverIsTurnedToLandscapeOnThePhoneAndNeverOnTheTablet)
{
    const bool phone = std::string(GetParam()) == "phone";
    // Half the difference between the screen's height and width, in portrait.
    const double half = std::floor((screen.height() - screen.width()) * 0.5);

    // Window-based: a quarter turn to the left on the phone, as the status bar stands on the tablet.
    prepare(3, false, true);
    EXPECT_EQ(takeoverClass(), "ZorvelAdWindowBasedViewController") << "video ignores the parent controller";
    expectTransform(ad->transform(), phone ? std::vector<double>{0, -1, 1, 0, -half, half}
                                           : std::vector<double>{1, 0, 0, 1, 0, 0});
    // It covers the screen, its content laid out landscape on the phone.
    expectFrame(ad->frame(), screen);
    const Rect landscape{0, 0, screen.height(), screen.width()};
    expectFrame(ad->bounds(), phone ? landscape : Rect{0, 0, screen.width(), screen.height()});
    auto controller =
        std::dynamic_pointer_cast<ZorvelAdWindowBasedViewController>(ZorvelAd::takeoverController());
    UIKit::Application::sharedApplication()->setStatusBarOrientation(
        UIKit::InterfaceOrientationLandscapeRight);
    controller->didRotateToInterfaceOrientation();
    expectTransform(ad->transform(), phone ? std::vector<double>{0, 1, -1, 0, -half, half}
                                           : std::vector<double>{1, 0, 0, 1, 0, 0});
    EXPECT_EQ(controller->previousOrientation(), phone ? "landscapeRight" : "portrait");
    UIKit::Application::sharedApplication()->setStatusBarOrientation(UIKit::InterfaceOrientationPortrait);
    controller.reset();
    ZorvelAd::removeWindow();

    // Presented modally in portrait, it is turned the same way on both families.
    auto modal = ZorvelAdViewController::initWithAd(ad);
    root->presentViewController(modal, false);
    driver.runUntilIdle();
    modal->adjustViewForCurrentUserInterface();
    expectTransform(ad->transform(), {0, -1, 1, 0, -half, half});
    expectFrame(ad->frame(), screen);
    expectFrame(ad->bounds(), {0, 0, screen.height(), screen.width()});
    modal->adjustToOrientation(UIKit::InterfaceOrientationPortraitUpsideDown);
    expectTransform(ad->transform(), {0, 1, -1, 0, -half, half});
    modal->adjustToOrientation(UIKit::InterfaceOrientationLandscapeLeft);
    expectTransform(ad->transform(), {1, 0, 0, 1, 0, 0});
    modal->removeWindow();
    driver.runUntilIdle();
}

TEST_P(ZorvelAdTakeoverTest,
       TheModalMraidTakeoverStaysInPortraitWhileTheOtherTurnsWithTheDeviceAndLeavesVideoUnturned)
{
    struct Case {
        bool mraid;
        UIKit::InterfaceOrientation after;
    };
    for (const Case& c : {Case{true, UIKit::InterfaceOrientationPortrait},
                          Case{false, UIKit::InterfaceOrientationLandscapeRight}}) {
        SCOPED_TRACE(c.mraid ? "MRAID" : "plain");
        ad = Foundation::Object::create<TappedAd>();
        ad->setAdSpace("takeover");
        auto modal = c.mraid ? std::static_pointer_cast<ZorvelAdModalController>(
                                   ZorvelAdMraidViewController::initWithAd(ad))
                             : ZorvelAdViewController::initWithAd(ad);
        root->presentViewController(modal, false);
        driver.runUntilIdle();

        driver.rotate(UIKit::DeviceOrientationLandscapeLeft);
        auto application = UIKit::Application::sharedApplication();
        EXPECT_EQ(application->statusBarOrientation(), c.after);
        EXPECT_EQ(modal->view()->frame(), screen) << "portrait bounds in either case";

        // A video frame turned for portrait is straight again once the interface is landscape.
        if (!c.mraid) {
            auto layout = std::make_shared<ZorvelAdSpaceLayout>();
            layout->setFormat("takeover");
            auto frame = std::make_shared<ZorvelAdFrame>();
            frame->setBinding(3);
            frame->setAdSpaceLayout(layout);
            auto unit = std::make_shared<ZorvelAdUnit>();
            unit->addAdFrame(frame);
            ad->addAdUnit(unit);
            modal->loadAd(ad);
            std::static_pointer_cast<ZorvelAdViewController>(modal)->adjustToOrientation(
                UIKit::InterfaceOrientationPortrait);
            driver.rotate(UIKit::DeviceOrientationPortrait);
            driver.rotate(UIKit::DeviceOrientationLandscapeLeft);
            expectTransform(ad->transform(), {1, 0, 0, 1, 0, 0});
        }
        modal->removeWindow();
        driver.rotate(UIKit::DeviceOrientationPortrait);
    }
}

TEST_P(ZorvelAdTakeoverTest, ARenderedTakeoverFrameShowsItsWebViewFullScreenUntilTheAdIsRemoved)
{
    ZorvelAdOperations::slot().install(
        std::make_shared<AdEventDoubles::Operations>(std::make_shared<AdEventDoubles::Calls>()));
    auto layout = std::make_shared<ZorvelAdSpaceLayout>();
    layout->setFormat("takeover");
    auto frame = std::make_shared<ZorvelAdFrame>();
    frame->setBinding(2);
    frame->setDisplay("<html><body><p>Takeover</p></body></html>");
    frame->setAdSpaceLayout(layout);
    frame->setAdLogGUID("g0");
    auto unit = std::make_shared<ZorvelAdUnit>();
    unit->addAdFrame(frame);
    auto shown = ZorvelAd::initWithViewContainer(root->view(), "takeover");
    shown->updateViewContainer(root);
    shown->addAdUnit(unit);
    ASSERT_TRUE(shown->loadAdFrame(frame, nullptr));
    shown->renderView();
    driver.runUntilIdle();

    EXPECT_EQ(takeoverClass(), "ZorvelAdViewController");
    ASSERT_TRUE(shown->webView());
    EXPECT_EQ(ZorvelAd::takeoverController()->adView(), shown->webView());
    auto modal = root->presentedViewController();
    ASSERT_TRUE(modal);
    EXPECT_EQ(shown->webView()->superview(), modal->view());
    EXPECT_EQ(shown->webView()->frame(), screen);

    shown->removeAd();
    driver.runUntilIdle();
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_EQ(takeoverClass(), "none");
    ZorvelAdOperations::slot().install(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Families, ZorvelAdTakeoverTest, ::testing::Values("phone", "tablet"));
