#include "platform/foundation/Clock.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Event.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Painter.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/Touch.h"
#include "platform/uikit/TouchDriver.h"
#include "platform/uikit/TreeDump.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"
#include "platform/uikit/tests/TouchSupport.h"
#include "testing/ManualClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace UIKit;
using CoreGraphics::Point;
using CoreGraphics::Rect;
using UIKitTesting::Finger;
using Float = CoreGraphics::Float;

namespace {

// Writes down what the alert tells it, with the time in hundredths of a second.
struct AlertRecorder : Foundation::Object, AlertViewDelegate {
    std::vector<std::string> journal;
    double origin = Foundation::Clock::monotonic();
    std::function<void(AlertView&, int)> onClick;

    void note(const std::string& what)
    {
        journal.push_back(what + " at " +
                          std::to_string(std::lround((Foundation::Clock::monotonic() - origin) * 100)));
    }
    void alertViewClickedButtonAtIndex(AlertView& alert, int index) override
    {
        note("clicked " + std::to_string(index));
        if (onClick)
            onClick(alert, index);
    }
    void willPresentAlertView(AlertView&) override { note("will present"); }
    void didPresentAlertView(AlertView&) override { note("did present"); }
    void alertViewWillDismissWithButtonIndex(AlertView&, int index) override
    {
        note("will dismiss " + std::to_string(index));
    }
    void alertViewDidDismissWithButtonIndex(AlertView& alert, int index) override
    {
        note("did dismiss " + std::to_string(index) + (alert.isVisible() ? " visible" : ""));
    }
};

std::shared_ptr<Window> appWindow()
{
    auto window = std::make_shared<Window>(Screen::mainScreen()->bounds());
    window->makeKeyAndVisible();
    return window;
}

// A finger down and up at the centre of the alert's button, through the alert's window.
void tapButton(const std::shared_ptr<AlertView>& alert, int index)
{
    auto window = alert->window();
    ASSERT_TRUE(window);
    window->layoutIfPending();
    Rect button = *alert->buttonFrameAtIndex(index);
    Point at = alert->convertPointToView(button.center(), window);
    auto touch = std::make_shared<Touch>(window, at);
    window->sendEvent(std::make_shared<Event>(TouchSet{touch}));
    ASSERT_TRUE(touch->view());
    EXPECT_EQ(touch->view()->superview(), alert) << "hit testing finds the button, a subview of the alert";
    EXPECT_EQ(touch->view()->accessibilityLabel(), alert->buttonTitleAtIndex(index));
    touch->setPhase(TouchPhase::Ended);
    window->sendEvent(std::make_shared<Event>(TouchSet{touch}));
}

// The delete question: cancel button "No" (0), "Yes" (1).
std::shared_ptr<AlertView> areYouSure(const std::shared_ptr<AlertRecorder>& delegate)
{
    return std::make_shared<AlertView>("Келмора", "Are you sure?", delegate, "No",
                                       std::vector<std::string>{"Yes"});
}

} // namespace

TEST(AlertView, ATappedButtonIsClickedThenDismissedWhenTheAnimationEnds)
{
    Testing::ManualClock clock;
    auto app = appWindow();
    auto delegate = std::make_shared<AlertRecorder>();
    auto alert = areYouSure(delegate);
    alert->show();
    EXPECT_TRUE(alert->isVisible());
    EXPECT_EQ(AlertView::visibleAlerts(), (std::vector<std::shared_ptr<AlertView>>{alert}));
    auto key = Application::sharedApplication()->keyWindow();
    ASSERT_TRUE(key);
    EXPECT_EQ(key->className(), "_UIAlertOverlayWindow") << "an alert up is the key window";
    EXPECT_EQ(alert->window(), key);
    clock.advanceAndRun(0.3);

    tapButton(alert, 1);
    EXPECT_TRUE(alert->isVisible()) << "still up while it goes";
    clock.advanceAndRun(0.19);
    EXPECT_EQ(delegate->journal.size(), 4u);
    clock.advanceAndRun(0.01);
    EXPECT_EQ(delegate->journal,
              (std::vector<std::string>{"will present at 0", "did present at 30", "clicked 1 at 30",
                                        "will dismiss 1 at 30", "did dismiss 1 at 50"}));
    EXPECT_FALSE(alert->isVisible());
    EXPECT_TRUE(AlertView::visibleAlerts().empty());
    EXPECT_EQ(alert->window(), nullptr);
    EXPECT_EQ(Application::sharedApplication()->keyWindow(), app) << "the key role comes back";

    // Gone, a button does nothing.
    alert->clickButtonAtIndex(0);
    EXPECT_EQ(delegate->journal.size(), 5u);
}

TEST(AlertView, DismissingFromCodeTellsTheDismissalButNoClick)
{
    Testing::ManualClock clock;
    auto app = appWindow();
    auto delegate = std::make_shared<AlertRecorder>();
    auto alert = std::make_shared<AlertView>("", "Gone soon", delegate, "OK");

    // Not animated: all at once.
    alert->show();
    alert->dismissWithClickedButtonIndex(-1, false);
    EXPECT_EQ(delegate->journal,
              (std::vector<std::string>{"will present at 0", "will dismiss -1 at 0", "did dismiss -1 at 0"}));
    clock.advanceAndRun(1);
    EXPECT_EQ(delegate->journal.size(), 3u) << "no did-present for an alert already gone";

    // Animated: the end on the clock; a second dismissal meanwhile changes nothing.
    delegate->journal.clear();
    delegate->origin = Foundation::Clock::monotonic();
    alert->show();
    alert->dismissWithClickedButtonIndex(0, true);
    alert->dismissWithClickedButtonIndex(0, false);
    clock.advanceAndRun(0.2);
    EXPECT_EQ(delegate->journal,
              (std::vector<std::string>{"will present at 0", "will dismiss 0 at 0", "did dismiss 0 at 20"}));

    // A delegate that dismisses the alert itself when a button is clicked: one dismissal, the
    // delegate's.
    delegate->journal.clear();
    delegate->origin = Foundation::Clock::monotonic();
    delegate->onClick = [](AlertView& alert, int index) {
        alert.dismissWithClickedButtonIndex(index, false);
    };
    alert->show();
    alert->clickButtonAtIndex(0);
    clock.advanceAndRun(1);
    EXPECT_EQ(delegate->journal, (std::vector<std::string>{"will present at 0", "clicked 0 at 0",
                                                           "will dismiss 0 at 0", "did dismiss 0 at 0"}));
}

TEST(AlertView, ButtonsAreNumberedAndPlacedAsThePlatformDoes)
{
    AlertView twoButtons("Title", "Message", {}, "No", {"Yes"});
    EXPECT_EQ(twoButtons.numberOfButtons(), 2);
    EXPECT_EQ(twoButtons.cancelButtonIndex(), 0);
    EXPECT_EQ(twoButtons.firstOtherButtonIndex(), 1);
    EXPECT_EQ(twoButtons.buttonTitleAtIndex(1), "Yes");
    EXPECT_EQ(twoButtons.buttonTitleAtIndex(2), "");

    // No cancel button at first; one named later.
    AlertView update("Update", "Notes", {}, std::nullopt, {"Install"});
    EXPECT_EQ(update.cancelButtonIndex(), -1);
    EXPECT_EQ(update.firstOtherButtonIndex(), 0);
    EXPECT_EQ(update.addButtonWithTitle("Not Now"), 1);
    EXPECT_EQ(update.addButtonWithTitle("Skip This Build"), 2);
    update.setCancelButtonIndex(2);
    EXPECT_EQ(update.cancelButtonIndex(), 2);
    EXPECT_EQ(update.firstOtherButtonIndex(), 0);

    // Two side by side with the cancel button on the left; three in a column with it at the
    // bottom.
    Rect size = {{0, 0}, twoButtons.sizeThatFits({320, 480})};
    EXPECT_EQ(size.width(), 284);
    twoButtons.setBounds(size);
    Rect no = *twoButtons.buttonFrameAtIndex(0);
    Rect yes = *twoButtons.buttonFrameAtIndex(1);
    EXPECT_EQ(no.minY(), yes.minY());
    EXPECT_LT(no.maxX(), yes.minX());
    EXPECT_LT(yes.maxY(), size.maxY());

    update.setBounds({{0, 0}, update.sizeThatFits({320, 480})});
    Rect install = *update.buttonFrameAtIndex(0);
    Rect notNow = *update.buttonFrameAtIndex(1);
    Rect skip = *update.buttonFrameAtIndex(2);
    EXPECT_EQ(install.width(), notNow.width());
    EXPECT_LT(install.maxY(), notNow.minY());
    EXPECT_LT(notNow.maxY(), skip.minY());
    EXPECT_EQ(update.buttonFrameAtIndex(3), std::nullopt);

    // A message too long for the screen is cut to what fits.
    std::string tooLong(5000, 'x');
    tooLong += " end";
    AlertView longMessage("T", tooLong, {}, "OK");
    EXPECT_LE(longMessage.sizeThatFits({320, 480}).height, 440);
}

namespace {

// Fifty numbered lines: more than any screen holds in an alert.
std::string fiftyLines()
{
    std::string text;
    for (int line = 1; line <= 50; ++line)
        text += (line > 1 ? "\n" : "") + ("Line " + std::to_string(line));
    return text;
}

std::shared_ptr<ScrollView> messageScroller(const AlertView& alert)
{
    for (const auto& subview : alert.subviews())
        if (auto scroller = std::dynamic_pointer_cast<ScrollView>(subview))
            return scroller;
    return nullptr;
}

} // namespace

TEST(AlertView, AMessageTooLongForTheRoomScrollsBetweenTheTitleAndTheButtons)
{
    // Phone portrait, phone landscape and tablet, each less the margins the alert keeps.
    for (Float screenHeight : {480.0, 320.0, 1024.0}) {
        auto shared = std::make_shared<AlertView>("Update", fiftyLines(), std::weak_ptr<AlertViewDelegate>(),
                                                  "Not Now", std::vector<std::string>{"Install", "Later"});
        AlertView& alert = *shared;
        alert.setBounds({{0, 0}, alert.sizeThatFits({320, screenHeight})});
        alert.layoutIfNeeded();
        Rect box = alert.bounds();
        EXPECT_LE(box.height(), screenHeight - 40) << screenHeight;
        auto scroller = messageScroller(alert);
        ASSERT_TRUE(scroller) << screenHeight;
        Rect room = scroller->frame();
        EXPECT_GE(room.height(), Font::systemFontOfSize(16)->lineHeight()) << screenHeight;
        EXPECT_GE(scroller->contentSize().height, 50 * Font::systemFontOfSize(16)->lineHeight())
            << "every line is in the content";
        EXPECT_GT(scroller->contentSize().height, room.height());
        for (int i = 0; i < alert.numberOfButtons(); ++i) {
            Rect button = *alert.buttonFrameAtIndex(i);
            EXPECT_GE(button.minY(), room.maxY()) << "button " << i << " below the message";
            EXPECT_LE(button.maxY(), box.maxY()) << "button " << i << " inside the alert";
        }
    }

    // A message that fits does not scroll.
    auto shortOne =
        std::make_shared<AlertView>("Update", "Two\nlines", std::weak_ptr<AlertViewDelegate>(), "OK");
    shortOne->setBounds({{0, 0}, shortOne->sizeThatFits({320, 480})});
    shortOne->layoutIfNeeded();
    ASSERT_TRUE(messageScroller(*shortOne));
    EXPECT_EQ(messageScroller(*shortOne)->contentSize().height,
              messageScroller(*shortOne)->bounds().height());
}

TEST(AlertView, AFingerDragsALongMessageToItsLastLineAndTheButtonsStillTakeTaps)
{
    Testing::ManualClock clock;
    System::DeviceProfile::setCurrent(System::DeviceProfile::phone());
    auto app = appWindow();
    auto delegate = std::make_shared<AlertRecorder>();
    auto alert = std::make_shared<AlertView>("Update", fiftyLines(), delegate, "Not Now",
                                             std::vector<std::string>{"Install", "Later"});
    alert->show();
    clock.advanceAndRun(0.3);
    auto window = alert->window();
    window->layoutIfPending();
    auto scroller = messageScroller(*alert);
    ASSERT_TRUE(scroller);
    EXPECT_EQ(scroller->contentOffset().y, 0) << "the message opens at its first line";

    // Drags upwards, each of 100 points, until the content rests at its end.
    Point middle = scroller->convertPointToView(
        {scroller->bounds().midX(), scroller->bounds().minY() + scroller->bounds().height() / 2}, window);
    for (int drag = 0; drag < 20 && scroller->bounds().maxY() < scroller->contentSize().height; ++drag) {
        Finger finger(window, middle);
        for (int step = 1; step <= 10; ++step)
            finger.moveTo({middle.x, middle.y - step * 10});
        finger.lift();
        clock.advanceAndRun(3);
    }
    EXPECT_EQ(scroller->bounds().maxY(), scroller->contentSize().height) << "the last line is in view";
    EXPECT_EQ(delegate->journal.size(), 2u) << "dragging the message clicks nothing";

    // Each button is still where a finger finds it.
    for (int i = 0; i < alert->numberOfButtons(); ++i) {
        Point at = alert->convertPointToView(alert->buttonFrameAtIndex(i)->center(), window);
        auto hit = window->hitTest(at, nullptr);
        ASSERT_TRUE(hit) << i;
        EXPECT_EQ(hit->accessibilityLabel(), alert->buttonTitleAtIndex(i));
        EXPECT_TRUE(Screen::mainScreen()->bounds().contains(at)) << i;
    }
    tapButton(alert, 1);
    ASSERT_EQ(delegate->journal.size(), 4u);
    EXPECT_EQ(delegate->journal[2].rfind("clicked 1 at", 0), 0u) << delegate->journal[2];
    clock.advanceAndRun(0.2);
}

TEST(AlertView, ANewerAlertCoversAnOlderOneUntilItIsGone)
{
    Testing::ManualClock clock;
    System::DeviceProfile::setCurrent(System::DeviceProfile::phone());
    auto app = appWindow();
    auto first = std::make_shared<AlertView>("First", "", std::weak_ptr<AlertViewDelegate>(), "OK");
    auto second = std::make_shared<AlertView>("Second", "", std::weak_ptr<AlertViewDelegate>(), "OK");
    first->show();
    auto firstWindow = first->window();
    second->show();
    EXPECT_EQ(AlertView::visibleAlerts(), (std::vector<std::shared_ptr<AlertView>>{first, second}));
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(firstWindow->isHidden()) << "only the newest alert is on screen";
    EXPECT_EQ(Application::sharedApplication()->keyWindow(), second->window());

    // Centred on the screen, whole points.
    second->window()->layoutIfPending();
    Rect frame = second->frame();
    EXPECT_EQ(frame.midX(), 160);
    EXPECT_EQ(frame.minY(), std::round(frame.minY()));

    second->dismissWithClickedButtonIndex(0, false);
    EXPECT_FALSE(firstWindow->isHidden());
    EXPECT_EQ(Application::sharedApplication()->keyWindow(), firstWindow);
    first->dismissWithClickedButtonIndex(0, false);
    EXPECT_EQ(Application::sharedApplication()->keyWindow(), app);
}

TEST(AlertView, TheDumpListsItAndTheTouchDriverPressesItsButtons)
{
    Testing::ManualClock clock;
    auto app = appWindow();
    auto delegate = std::make_shared<AlertRecorder>();
    auto alert = areYouSure(delegate);
    alert->show();

    auto dump = TreeDump::dump(nullptr);
    ASSERT_EQ(dump["alerts"].array().size(), 1u);
    EXPECT_EQ(TreeDump::json(dump["alerts"].array().front()),
              TreeDump::json(Foundation::Dictionary{{"title", "Келмора"},
                                                    {"message", "Are you sure?"},
                                                    {"buttons", Foundation::Array{"No", "Yes"}}}));

    TouchDriver driver;
    auto pressed = driver.pressAlertButton("Yes");
    ASSERT_TRUE(pressed.ok) << pressed.message;
    clock.advanceAndRun(0.2);
    EXPECT_EQ(delegate->journal.back(), "did dismiss 1 at 20");
    EXPECT_FALSE(alert->isVisible());
    EXPECT_EQ(driver.pressAlertButton("No").message, "no alert is shown");
}

TEST(AlertView, APictureOfTheScreenShowsTheApplicationDimmedBehindTheAlert)
{
    System::DeviceProfile::setCurrent(System::DeviceProfile::tablet());
    auto app = appWindow();
    app->setBackgroundColor(Color::whiteColor());
    auto alert = std::make_shared<AlertView>("Келмора", "", std::weak_ptr<AlertViewDelegate>(), "OK");
    alert->show();
    ASSERT_EQ(Application::sharedApplication()->keyWindow(), alert->window());

    auto screen = Painter::renderScreen(nullptr);
    ASSERT_TRUE(screen);
    auto pixel = screen->bitmapImage().pixel(100, 900);
    // White under black at 40%: 60% white.
    EXPECT_NEAR(pixel.red, 153, 2);
    EXPECT_EQ(pixel.red, pixel.blue);
    auto box = screen->bitmapImage().pixel(384, 512);
    EXPECT_LT(box.red, box.blue) << "the alert's dark-blue box in the middle";
}

namespace {

// While an alert is up its overlay is the key window, which has no controller to turn: turning
// the device still turns the application's window and the status bar, and the alert follows.
TEST(AlertView, TurningTheDeviceWhileAnAlertIsUpTurnsTheInterfaceUnderIt)
{
    Testing::ManualClock clock;
    auto window = appWindow();
    window->setRootViewController(std::make_shared<ViewController>());
    auto alert = std::make_shared<AlertView>("Turn", "me", std::weak_ptr<AlertViewDelegate>(), "OK");
    alert->show();
    ASSERT_TRUE(alert->window() && alert->window()->isKeyWindow());
    Device::currentDevice()->setOrientation(DeviceOrientationLandscapeLeft); // interface: landscape right
    clock.advanceAndRun(1);
    EXPECT_EQ(Application::sharedApplication()->statusBarOrientation(), InterfaceOrientationLandscapeRight);
    EXPECT_EQ(window->interfaceOrientation(), InterfaceOrientationLandscapeRight);
    alert->window()->layoutIfNeeded();
    EXPECT_FALSE(alert->transform().isIdentity()) << "the alert turned with the interface";
    alert->dismissWithClickedButtonIndex(0, false);
}

} // namespace
