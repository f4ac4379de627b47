#include "toolkit/controls/SGSegmentedControl.h"

#include "testing/LogCapture.h"
#include "toolkit/tests/ToolkitTestSupport.h"

#include "platform/uikit/Touch.h"
#include "platform/uikit/Window.h"

#include <gtest/gtest.h>

namespace {

using CoreGraphics::Rect;
using ToolkitTest::Rgb;

std::shared_ptr<SGSegmentedControl>
control(std::vector<std::string> titles, std::optional<std::vector<std::string>> descriptions = std::nullopt)
{
    Toolkit::registerClasses();
    return std::make_shared<SGSegmentedControl>(titles, std::move(descriptions));
}

// The control alone in a window, 200 × 44 at the window's origin, counting its value-changed
// events.
struct Shown {
    std::shared_ptr<UIKit::Window> window = std::make_shared<UIKit::Window>(Rect{0, 0, 320, 480});
    std::shared_ptr<SGSegmentedControl> picker;
    std::shared_ptr<int> changes = std::make_shared<int>(0);

    explicit Shown(std::shared_ptr<SGSegmentedControl> c) : picker(std::move(c))
    {
        picker->setFrame({0, 0, 200, 44});
        window->addSubview(picker);
        window->makeKeyAndVisible();
        picker->addTarget(
            window,
            Runtime::actionOf<UIKit::View>(
                [count = changes](UIKit::View&, std::shared_ptr<Foundation::Object>) { ++*count; }),
            UIKit::ControlEventValueChanged);
    }

    void touchAt(double x)
    {
        auto touch = std::make_shared<UIKit::Touch>(window, CoreGraphics::Point{x, 20});
        picker->touchesBegan({touch}, nullptr);
    }
};

TEST(SGSegmentedControl, TitlesLoseOnlyTheOrderingPrefixes)
{
    auto picker = control({"HD(1)", "(0)SD(3)", "(4)", "(2)(2)"}, std::vector<std::string>{"700 Мб"});
    const auto& items = picker->items();
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(std::get<std::string>(items[0]), "HD");
    EXPECT_EQ(std::get<std::string>(items[1]), "SD");
    EXPECT_EQ(std::get<std::string>(items[2]), "(4)");
    EXPECT_EQ(std::get<std::string>(items[3]), "");
    EXPECT_EQ(picker->numberOfSegments(), 4);
    // The dump shows what is drawn; a missing description counts as none.
    Foundation::Dictionary facts;
    picker->describe(facts);
    EXPECT_EQ(facts["segments"].at(0).stringValue(), "HD");
    EXPECT_EQ(facts["descriptions"].at(0).stringValue(), "700 Мб");
    EXPECT_EQ(facts["descriptions"].at(1).stringValue(), "");
}

TEST(SGSegmentedControl, TouchSelectsTheSegmentUnderTheFingerAsItLands)
{
    // Three segments on 200 points: each 66.67 wide for touches.
    struct Case {
        double x;
        int segment;
    };
    for (Case c : {Case{0, 0}, {66, 0}, {67, 1}, {133, 1}, {134, 2}, {199, 2}, {200, 2}}) {
        Shown shown(control({"A", "B", "C"}));
        shown.picker->setSelectedSegmentIndex(c.segment == 0 ? 1 : 0);
        *shown.changes = 0;
        shown.touchAt(c.x);
        EXPECT_EQ(shown.picker->selectedSegmentIndex(), c.segment) << "x " << c.x;
        EXPECT_EQ(*shown.changes, 1) << "x " << c.x;
    }
}

TEST(SGSegmentedControl, DisabledSegmentsTakeNoTouch)
{
    Shown shown(control({"A", "B", "C"}));
    shown.picker->setSelectedSegmentIndex(0);
    shown.picker->setEnabled(false, 2);
    *shown.changes = 0;
    shown.touchAt(150);
    EXPECT_EQ(shown.picker->selectedSegmentIndex(), 0);
    EXPECT_EQ(*shown.changes, 0);
}

TEST(SGSegmentedControl, SelectingInCodeNotifiesOnlyAChange)
{
    Shown shown(control({"A", "B"}));
    shown.picker->setSelectedSegmentIndex(1);
    EXPECT_EQ(*shown.changes, 1);
    shown.picker->setSelectedSegmentIndex(1);
    EXPECT_EQ(*shown.changes, 1);
    // The bar style is the platform's own: selecting in code sends nothing.
    shown.picker->setSegmentedControlStyle(UIKit::SegmentedControlStyle::Bar);
    shown.picker->setSelectedSegmentIndex(0);
    EXPECT_EQ(*shown.changes, 1);
}

TEST(SGSegmentedControl, EditingWorksOnTheDrawnItems)
{
    auto empty = control({});
    empty->insertSegmentWithTitle("first", 0, false);
    EXPECT_EQ(empty->numberOfSegments(), 1);

    auto picker = control({"A", "B"});
    picker->insertSegmentWithTitle("C", 2, false); // at the count: refused
    picker->insertSegmentWithTitle("Z", 0, false);
    picker->removeSegmentAtIndex(5, false);
    picker->removeSegmentAtIndex(2, false);
    picker->setTitle("Y", 1);
    ASSERT_EQ(picker->numberOfSegments(), 2);
    EXPECT_EQ(std::get<std::string>(picker->items()[0]), "Z");
    EXPECT_EQ(std::get<std::string>(picker->items()[1]), "Y");
}

TEST(SGSegmentedControl, AGradientNeedsExactlyTwoColours)
{
    auto picker = control({"A"});
    Testing::LogCapture log;
    picker->setUnSelectedItemBackgroundGradientColors(std::vector{UIKit::Color::redColor()});
    EXPECT_TRUE(log.contains(
        "SGSegmentedControl WARNING: unSelectedItemBackgroundGradientColors must contain 2 colors"));
    ASSERT_TRUE(picker->unSelectedItemBackgroundGradientColors());
    EXPECT_EQ(picker->unSelectedItemBackgroundGradientColors()->at(1),
              UIKit::Color::colorWithBytes(200, 200, 200));
    picker->setUnSelectedItemBackgroundGradientColors(std::nullopt);
    EXPECT_FALSE(picker->unSelectedItemBackgroundGradientColors());
}

TEST(SGSegmentedControl, DrawsTheSelectionInTheTintOverTheLightBackground)
{
    auto picker = control({"A", "B", "C"});
    picker->setFrame({0, 0, 200, 44});
    picker->setTintColor(UIKit::Color::colorWithBytes(0, 168, 231));
    picker->setSelectedSegmentIndex(1);
    CoreGraphics::Image image = ToolkitTest::painted(picker);

    // Segment 1 covers x 67 to 134; at y 13 its gradient is 0.4 of the way from the tint to
    // 1.25 times the tint (its blue clamped at 255).
    Rgb selected = ToolkitTest::rgbAt(image, 75, 13);
    EXPECT_TRUE(ToolkitTest::near(selected, {0, 185, 241}, 4)) << selected;
    // Segment 0: the white-to-grey background, 13/44 of the way down.
    Rgb unselected = ToolkitTest::rgbAt(image, 12, 13);
    EXPECT_TRUE(ToolkitTest::near(unselected, {239, 239, 239}, 4)) << unselected;
}

} // namespace
