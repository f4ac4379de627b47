#include "platform/uikit/ScrollView.h"
#include "platform/uikit/TouchDriver.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/KeyInput.h"
#include "platform/uikit/Touch.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"

#include "testing/ManualClock.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace UIKit;
using CoreGraphics::Rect;

namespace {

// Records the touches it handles; shows its title as its text.
struct DriverTestPad : Foundation::Named<DriverTestPad, "DriverTestPad", View> {
    using Named::Named;
    std::string title;
    std::vector<std::string> seen;
    // The tap count of each touch that ended here.
    std::vector<int> tapCounts;
    void touchesBegan(const TouchSet&, const Event*) override { seen.push_back("began"); }
    void touchesEnded(const TouchSet& touches, const Event*) override
    {
        seen.push_back("ended");
        for (const auto& touch : touches)
            tapCounts.push_back(touch->tapCount());
    }
    void describe(Foundation::Dictionary& facts) const override
    {
        if (!title.empty())
            facts.set("text", title);
    }
};

struct DriverTestAlert : Foundation::Named<DriverTestAlert, "DriverTestAlert", View> {
    using Named::Named;
    void describe(Foundation::Dictionary& facts) const override
    {
        facts.set("alert", Foundation::Dictionary{{"title", "Нет сети"},
                                                  {"buttons", Foundation::Array{"Отмена", "Повторить"}}});
    }
};

struct DriverTestField : Foundation::Named<DriverTestField, "DriverTestField", View>, KeyInput {
    using Named::Named;
    std::vector<std::string> typed;
    bool canBecomeFirstResponder() const override { return true; }
    bool hasText() const override { return !typed.empty(); }
    void insertText(std::string_view text) override { typed.emplace_back(text); }
    void deleteBackward() override { typed.emplace_back("⌫"); }
};

struct Root : Foundation::Named<Root, "DriverTestRoot", ViewController> {
    std::vector<std::string> calls;
    void willRotateToInterfaceOrientation(InterfaceOrientation o, double) override
    {
        calls.push_back("willRotate " + std::to_string(o));
    }
    void didRotateFromInterfaceOrientation(InterfaceOrientation o) override
    {
        calls.push_back("didRotate from " + std::to_string(o));
    }
    void didReceiveMemoryWarning() override { calls.push_back("memory warning"); }
};

class TouchDriverTest : public testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_shared<Window>(Rect{0, 0, 768, 1024});
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }

    std::shared_ptr<DriverTestPad> pad(const std::shared_ptr<View>& in, Rect frame,
                                       const std::string& title = {})
    {
        auto view = std::make_shared<DriverTestPad>(frame);
        view->title = title;
        in->addSubview(view);
        return view;
    }

    Testing::ManualClock clock;
    std::shared_ptr<Root> root = std::make_shared<Root>();
    std::shared_ptr<Window> window;
    TouchDriver driver;
};

} // namespace

TEST_F(TouchDriverTest, TapsByLabelThroughHitTestingAndNamesTheViewThatCoversIt)
{
    struct Case {
        const char* name;
        std::function<void(View& cover)> change;
        bool reachesTarget;
    };
    const std::vector<Case> cases = {
        {"uncovered", [](View& cover) { cover.removeFromSuperview(); }, true},
        {"covered", [](View&) {}, false},
        {"cover takes no touches", [](View& cover) { cover.setUserInteractionEnabled(false); }, true},
        {"cover hidden", [](View& cover) { cover.setHidden(true); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto target = pad(root->view(), {100, 100, 200, 60});
        target->setAccessibilityLabel("Войти");
        auto cover = pad(root->view(), {150, 80, 100, 100});
        cover->setAccessibilityLabel("баннер");
        c.change(*cover);

        auto tapped = driver.tapLabel("Войти");
        EXPECT_EQ(tapped.ok, c.reachesTarget) << tapped.message;
        EXPECT_EQ(target->seen, (c.reachesTarget ? std::vector<std::string>{"began", "ended"}
                                                 : std::vector<std::string>{}));
        if (!c.reachesTarget) {
            EXPECT_EQ(cover->seen, (std::vector<std::string>{"began", "ended"}));
            EXPECT_EQ(tapped.view, cover);
            EXPECT_EQ(tapped.message, "the touch at 200,150 went to DriverTestPad \"баннер\", not to "
                                      "DriverTestPad \"Войти\"");
        }
        target->removeFromSuperview();
        cover->removeFromSuperview();
    }
    EXPECT_EQ(driver.tapLabel("Войти").message, "no visible view is labelled \"Войти\"");
}

TEST_F(TouchDriverTest, TapsByTagPathAndAtAPoint)
{
    auto panel = pad(root->view(), {0, 100, 400, 400});
    panel->setTag(3);
    auto inner = pad(panel, {10, 10, 100, 100});
    inner->setTag(12);
    auto stray = pad(root->view(), {500, 500, 50, 50});
    stray->setTag(12);

    EXPECT_TRUE(driver.tapTagPath("3/12").ok);
    EXPECT_EQ(inner->seen.size(), 2u);
    EXPECT_TRUE(stray->seen.empty()) << "12 is looked for below 3 only";
    EXPECT_EQ(driver.tapTagPath("3/7").message, "no view tagged 7 below #3");
    EXPECT_FALSE(driver.tapTagPath("3/x").ok);

    auto atPoint = driver.tapPoint({525, 545}); // screen points: the root view starts at y = 20
    EXPECT_EQ(atPoint.view, stray);
    EXPECT_EQ(stray->seen.size(), 2u);
}

TEST_F(TouchDriverTest, ADoubleTapIsTwoTouchesAtOnePlaceTheSecondCountingTwoTaps)
{
    auto target = pad(root->view(), {100, 100, 200, 60});
    EXPECT_TRUE(driver.doubleTapView(target).ok);
    EXPECT_EQ(target->tapCounts, (std::vector<int>{1, 2}));
    EXPECT_TRUE(driver.tapView(target).ok);
    EXPECT_EQ(target->tapCounts, (std::vector<int>{1, 2, 1}));
    auto cover = pad(root->view(), {100, 100, 200, 60});
    auto covered = driver.doubleTapView(target);
    EXPECT_FALSE(covered.ok);
    EXPECT_EQ(cover->tapCounts, (std::vector<int>{1, 2}));
    EXPECT_EQ(driver.doubleTapPoint({200, 150}).view, cover);
}

TEST_F(TouchDriverTest, PressesAnAlertButtonByItsTitleInTheAlertWindow)
{
    EXPECT_EQ(driver.pressAlertButton("Отмена").message, "no alert is shown");
    auto behind = pad(root->view(), {0, 0, 768, 1004}, "Отмена");
    auto alertWindow = std::make_shared<Window>(Rect{0, 0, 768, 1024});
    alertWindow->setWindowLevel(WindowLevelAlert);
    auto alert = std::make_shared<DriverTestAlert>(Rect{234, 400, 300, 150});
    alertWindow->addSubview(alert);
    auto cancel = pad(alert, {0, 100, 150, 50}, "Отмена");
    auto retry = pad(alert, {150, 100, 150, 50}, "Повторить");
    alertWindow->setHidden(false);

    auto pressed = driver.pressAlertButton("Повторить");
    EXPECT_TRUE(pressed.ok) << pressed.message;
    EXPECT_EQ(retry->seen.size(), 2u);
    EXPECT_TRUE(cancel->seen.empty());
    EXPECT_TRUE(behind->seen.empty()) << "the text behind the alert is no button of it";
    EXPECT_EQ(driver.pressAlertButton("OK").message,
              "the alert \"Нет сети\" has no button \"OK\" (its buttons: Отмена, Повторить)");
}

TEST_F(TouchDriverTest, TypesIntoTheFirstResponderOneCharacterAtATime)
{
    EXPECT_EQ(driver.typeText("a").message, "no first responder to type into");
    auto field = std::make_shared<DriverTestField>(Rect{10, 10, 200, 30});
    root->view()->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());

    EXPECT_TRUE(driver.typeText("Дом 😀\n").ok);
    EXPECT_TRUE(driver.deleteBackward().ok);
    EXPECT_EQ(field->typed, (std::vector<std::string>{"Д", "о", "м", " ", "😀", "\n", "⌫"}));
}

TEST_F(TouchDriverTest, RotationReachesTheRootControllerOnce)
{
    int notifications = 0;
    Foundation::NotificationCenter::defaultCenter().addObserver(
        this, DeviceOrientationDidChangeNotification, {},
        [&](const Foundation::Notification&) { ++notifications; });

    driver.rotate(DeviceOrientationLandscapeLeft);

    EXPECT_EQ(root->calls, (std::vector<std::string>{"willRotate 3", "didRotate from 1"}));
    EXPECT_EQ(Application::sharedApplication()->statusBarOrientation(), InterfaceOrientationLandscapeRight);
    EXPECT_EQ(notifications, 1);
    Foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(TouchDriverTest, WaitsOnTheManualClockAndPostsMemoryWarnings)
{
    bool fired = false;
    Foundation::RunLoop::main().addTimer(
        Foundation::Timer::create(5, false, [&](Foundation::Timer&) { fired = true; }));
    driver.wait(4.9);
    EXPECT_FALSE(fired);
    driver.wait(0.2);
    EXPECT_TRUE(fired);

    driver.postMemoryWarning();
    EXPECT_EQ(root->calls, std::vector<std::string>{"memory warning"});
}

TEST_F(TouchDriverTest, TheWheelScrollsTheInnermostScrollViewThatCanStillMoveWithinItsContent)
{
    auto outer = Foundation::Object::create<ScrollView>(Rect{0, 0, 400, 400});
    outer->setContentSize({400, 1000});
    root->view()->addSubview(outer);
    auto inner = Foundation::Object::create<ScrollView>(Rect{0, 0, 400, 200});
    inner->setContentSize({600, 300});
    outer->addSubview(inner);
    auto padInside = pad(inner, {0, 0, 400, 300});

    EXPECT_TRUE(driver.scrollWheel({50, 50}, 60));
    EXPECT_EQ(inner->contentOffset().y, 60);
    EXPECT_TRUE(driver.scrollWheel({50, 50}, 60));
    EXPECT_EQ(inner->contentOffset().y, 100) << "the inner one stops at its end";
    EXPECT_TRUE(driver.scrollWheel({50, 50}, 60));
    EXPECT_EQ(inner->contentOffset().y, 100);
    EXPECT_EQ(outer->contentOffset().y, 60) << "then the one around it moves";
    EXPECT_TRUE(driver.scrollWheel({50, 50}, -500));
    EXPECT_EQ(inner->contentOffset().y, 0) << "back up to its top, not past it";
    EXPECT_TRUE(driver.scrollWheel({50, 50}, CoreGraphics::Point{300, 0}));
    EXPECT_EQ(inner->contentOffset(), (CoreGraphics::Point{200, 0})) << "sideways to its right end";
    EXPECT_FALSE(driver.scrollWheel({50, 50}, CoreGraphics::Point{50, 0}))
        << "nothing around it moves sideways";

    EXPECT_FALSE(driver.scrollWheel({600, 900}, 60)) << "no scroll view there";
    EXPECT_TRUE(padInside->seen.empty()) << "a wheel is no touch";
}
