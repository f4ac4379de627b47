#include "platform/runtime/Messages.h"
#include "platform/uikit/SegmentedControl.h"

#include "TouchSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace UIKit;
using CoreGraphics::Point;
using CoreGraphics::Rect;

namespace {

struct Changes : Foundation::Object {
    std::vector<int> selections;
};

struct Picker {
    std::shared_ptr<Window> window = UIKitTesting::shownWindow();
    std::shared_ptr<SegmentedControl> control = std::make_shared<SegmentedControl>(
        std::vector<SegmentedControl::Item>{std::string("SD"), std::string("HD"), std::string("Full HD")});
    std::shared_ptr<Changes> changes = std::make_shared<Changes>();

    Picker()
    {
        control->setFrame({0, 100, 300, 44});
        window->addSubview(control);
        control->addTarget(
            changes, Runtime::actionOf<Changes>([](Changes& c, auto sender) {
                c.selections.push_back(
                    std::static_pointer_cast<SegmentedControl>(sender)->selectedSegmentIndex());
            }),
            ControlEventValueChanged);
    }
    // The middle of segment i (each 100 points wide).
    void tapSegment(int i) { UIKitTesting::tap(window, {100.0 * i + 50, 120}); }
};

} // namespace

TEST(SegmentedControl, ATapSendsValueChangedOnlyWhenTheSelectionChanges)
{
    Picker picker;
    picker.control->setSelectedSegmentIndex(0); // in code: nothing sent
    picker.tapSegment(0);
    picker.tapSegment(2);
    picker.tapSegment(2);
    picker.tapSegment(1);
    EXPECT_EQ(picker.changes->selections, (std::vector<int>{2, 1}));
    EXPECT_EQ(picker.control->selectedSegmentIndex(), 1);
}

TEST(SegmentedControl, AMomentaryControlSendsOnEveryTapAndShowsNoSelection)
{
    Picker picker;
    picker.control->setMomentary(true);
    picker.tapSegment(1);
    picker.tapSegment(1);
    EXPECT_EQ(picker.changes->selections, (std::vector<int>{1, 1}));
    EXPECT_EQ(picker.control->highlightedSegmentIndex(), SegmentedControl::noSegment);
}

TEST(SegmentedControl, TapsOnDisabledSegmentsOrOffTheControlChangeNothing)
{
    Picker picker;
    picker.control->setEnabled(false, 1);
    picker.tapSegment(1);
    // Down on a segment, up below the control.
    UIKitTesting::Finger finger(picker.window, {250, 120});
    finger.moveTo({250, 200});
    finger.lift();
    EXPECT_TRUE(picker.changes->selections.empty());
    EXPECT_EQ(picker.control->selectedSegmentIndex(), SegmentedControl::noSegment);
}

TEST(SegmentedControl, SegmentsShareTheWidthLeftByFixedOnes)
{
    Picker picker;
    picker.control->setWidth(60, 0);
    EXPECT_EQ(picker.control->rectForSegment(0), (Rect{0, 0, 60, 44}));
    EXPECT_EQ(picker.control->rectForSegment(1), (Rect{60, 0, 120, 44}));
    EXPECT_EQ(picker.control->rectForSegment(2), (Rect{180, 0, 120, 44}));
    EXPECT_EQ(picker.control->segmentAtPoint({179, 10}), 1);
    EXPECT_EQ(picker.control->segmentAtPoint({180, 10}), 2);
}

TEST(SegmentedControl, InsertingAndRemovingKeepTheSelectionOnItsSegment)
{
    Picker picker;
    picker.control->setSelectedSegmentIndex(1);
    picker.control->insertSegmentWithTitle("4K", 0, false);
    EXPECT_EQ(picker.control->selectedSegmentIndex(), 2);
    EXPECT_EQ(picker.control->titleForSegmentAtIndex(2), "HD");
    picker.control->insertSegmentWithTitle("8K", 99, false);
    EXPECT_EQ(picker.control->titleForSegmentAtIndex(4), "8K");
    picker.control->removeSegmentAtIndex(0, false);
    EXPECT_EQ(picker.control->selectedSegmentIndex(), 1);
    picker.control->removeSegmentAtIndex(1, false);
    EXPECT_EQ(picker.control->selectedSegmentIndex(), SegmentedControl::noSegment);
    EXPECT_EQ(picker.control->numberOfSegments(), 3);
}
