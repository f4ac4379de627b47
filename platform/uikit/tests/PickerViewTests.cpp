#include "platform/uikit/Event.h"
#include "platform/uikit/PickerView.h"
#include "platform/uikit/Touch.h"
#include "platform/uikit/TreeDump.h"
#include "platform/uikit/Window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace UIKit;
using CoreGraphics::Point;
using CoreGraphics::Rect;

namespace {

// A picker that is its own data source and delegate, as pickers of the system's screens are.
struct Wheels : PickerView, PickerViewDataSource, PickerViewDelegate {
    std::vector<int> rows;
    std::vector<std::string> chosen;
    std::optional<CoreGraphics::Float> firstWidth;
    bool rowViews = false;
    std::vector<std::shared_ptr<View>> offeredForReuse;

    int numberOfComponentsInPickerView(PickerView&) override { return int(rows.size()); }
    int pickerViewNumberOfRowsInComponent(PickerView&, int component) override { return rows[component]; }
    std::optional<CoreGraphics::Float> pickerViewWidthForComponent(PickerView&, int component) override
    {
        return component == 0 ? firstWidth : std::nullopt;
    }
    std::string pickerViewTitleForRow(PickerView&, int row, int component) override
    {
        return "Season " + std::to_string(row);
    }
    std::shared_ptr<View> pickerViewViewForRow(PickerView&, int row, int component,
                                               std::shared_ptr<View> reusing) override
    {
        if (!rowViews)
            return nullptr;
        offeredForReuse.push_back(reusing);
        if (reusing)
            return reusing;
        auto view = std::make_shared<View>();
        view->setTag(component * 100 + row);
        return view;
    }
    void pickerViewDidSelectRow(PickerView&, int row, int component) override
    {
        chosen.push_back(std::to_string(component) + ":" + std::to_string(row));
    }
};

std::shared_ptr<Wheels> makeWheels(std::vector<int> rows)
{
    auto wheels = std::make_shared<Wheels>();
    wheels->rows = std::move(rows);
    wheels->setDataSource(wheels);
    wheels->setDelegate(wheels);
    return wheels;
}

void drag(const std::shared_ptr<Window>& window, Point from, Point to)
{
    auto touch = std::make_shared<Touch>(window, from);
    window->sendEvent(std::make_shared<Event>(TouchSet{touch}));
    touch->moveTo(to);
    touch->setPhase(TouchPhase::Ended);
    window->sendEvent(std::make_shared<Event>(TouchSet{touch}));
}

} // namespace

TEST(PickerView, SelectionFromCodeAndReloadsKeepItWithinTheRows)
{
    auto wheels = makeWheels({5, 3});
    EXPECT_EQ(wheels->frame(), (Rect{0, 0, 320, 216}));
    EXPECT_EQ(wheels->numberOfComponents(), 2);
    EXPECT_EQ(wheels->selectedRowInComponent(0), 0);
    EXPECT_EQ(wheels->selectedRowInComponent(2), -1);

    wheels->selectRow(4, 0, true);
    wheels->selectRow(5, 0, false);  // past the last row
    wheels->selectRow(1, 2, false);  // no such component
    wheels->selectRow(-1, 1, false); // no such row
    EXPECT_EQ(wheels->selectedRowInComponent(0), 4);
    EXPECT_EQ(wheels->selectedRowInComponent(1), 0);
    EXPECT_TRUE(wheels->chosen.empty()) << "code's choices tell nobody";
    EXPECT_EQ(TreeDump::facts(*wheels)["text"].stringValue(), "Season 4, Season 0")
        << "what the middle shows";

    wheels->rows = {2, 0};
    EXPECT_EQ(wheels->numberOfRowsInComponent(0), 5) << "the picker holds what it loaded until a reload";
    wheels->reloadAllComponents();
    EXPECT_EQ(wheels->numberOfRowsInComponent(0), 2);
    EXPECT_EQ(wheels->selectedRowInComponent(0), 1) << "moved to the last row";
    EXPECT_EQ(wheels->selectedRowInComponent(1), -1) << "no rows, no selection";

    wheels->rows = {9, 4};
    wheels->reloadComponent(1);
    EXPECT_EQ(wheels->numberOfRowsInComponent(0), 2) << "only the component reloaded";
    EXPECT_EQ(wheels->selectedRowInComponent(1), 0) << "rows again: the first";
    wheels->rows = {9, 4, 6};
    wheels->reloadAllComponents();
    EXPECT_EQ(wheels->selectedRowInComponent(0), 1);
    EXPECT_EQ(wheels->selectedRowInComponent(2), 0);
}

TEST(PickerView, TheUsersTapOrDragChoosesARowAndTellsTheDelegate)
{
    auto window = std::make_shared<Window>(Rect{0, 0, 320, 480});
    window->makeKeyAndVisible();
    auto wheels = makeWheels({10, 3});
    wheels->firstWidth = 200;
    wheels->setFrame({0, 264, 320, 216});
    window->addSubview(wheels);
    wheels->selectRow(3, 0, false);

    // The middle row of the picker is the selection; rows are 44 points, so one row lower is
    // 44 points down. The first component is 200 wide, the second takes the rest.
    Point middle{60, 264 + 108};
    drag(window, {middle.x, middle.y + 44}, {middle.x, middle.y + 46});
    EXPECT_EQ(wheels->selectedRowInComponent(0), 4);
    // A drag of the wheel upwards by two rows brings later rows into the middle.
    drag(window, {middle.x, middle.y}, {middle.x, middle.y - 90});
    EXPECT_EQ(wheels->selectedRowInComponent(0), 6);
    // Beyond the last row it stops there.
    drag(window, {middle.x, middle.y}, {middle.x, middle.y - 1000});
    EXPECT_EQ(wheels->selectedRowInComponent(0), 9);
    // The second component, right of the first; a tap on the selected row changes nothing.
    drag(window, {280, middle.y}, {280, middle.y});
    drag(window, {280, middle.y - 44}, {280, middle.y - 44});
    EXPECT_EQ(wheels->selectedRowInComponent(1), 0) << "no row above the first";
    drag(window, {280, middle.y + 88}, {280, middle.y + 88});
    EXPECT_EQ(wheels->chosen, (std::vector<std::string>{"0:4", "0:6", "0:9", "1:2"}));
}

TEST(PickerView, RowViewsFromTheDelegateAreLaidOutAndReused)
{
    auto wheels = makeWheels({6});
    wheels->rowViews = true;
    wheels->selectRow(2, 0, false);
    wheels->layoutIfNeeded();
    auto selected = wheels->viewForRow(2, 0);
    ASSERT_TRUE(selected);
    EXPECT_EQ(selected->superview(), wheels);
    // The selected row across the middle, inside the frame's 9-point sides.
    EXPECT_EQ(selected->frame(), (Rect{9, 86, 302, 44}));
    // 216 points show the rows two above and two below the middle (partly), no more.
    EXPECT_TRUE(wheels->viewForRow(0, 0));
    EXPECT_TRUE(wheels->viewForRow(4, 0));
    EXPECT_FALSE(wheels->viewForRow(5, 0));
    EXPECT_EQ(wheels->subviews().size(), 5u);

    wheels->offeredForReuse.clear();
    wheels->selectRow(5, 0, false);
    wheels->layoutIfNeeded();
    EXPECT_EQ(wheels->viewForRow(4, 0)->tag(), 4) << "a row still on screen keeps its view";
    EXPECT_FALSE(wheels->viewForRow(0, 0));
    EXPECT_EQ(wheels->subviews().size(), 3u) << "rows gone from the screen take their views along";
}
