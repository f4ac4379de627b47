// The tables that show a message while they have no rows.
#include "toolkit/cells/UITableViewWithEmptyNews.h"
#include "toolkit/cells/UITableViewWithNoDataHandler.h"

#include "platform/system/DeviceProfile.h"
#include "platform/uikit/TreeDump.h"
#include "platform/uikit/Window.h"
#include "toolkit/tests/ToolkitTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using CoreGraphics::Rect;

namespace {

// A data source with the given row counts, one per section.
struct RowsSource : UIKit::TableViewDataSource {
    std::vector<int> counts;
    int numberOfSectionsInTableView(UIKit::TableView&) override { return int(counts.size()); }
    int numberOfRowsInSection(UIKit::TableView&, int section) override { return counts[size_t(section)]; }
    std::shared_ptr<UIKit::TableViewCell> cellForRowAtIndexPath(UIKit::TableView&,
                                                                const UIKit::IndexPath&) override
    {
        return Foundation::Object::create<UIKit::TableViewCell>();
    }
};

template <class Table> std::shared_ptr<Table> tableFromNib(const std::string& className)
{
    return ToolkitTest::fromNib<Table>(R"({"objects": [{"class": ")" + className +
                                       R"(", "frame": [0, 0, 320, 416]}]})");
}

// The table shown in a window of its own, as a person would see it.
std::shared_ptr<UIKit::Window> show(const std::shared_ptr<UIKit::TableView>& table)
{
    auto window = std::make_shared<UIKit::Window>(Rect{0, 0, 320, 480});
    window->addSubview(table);
    window->makeKeyAndVisible();
    return window;
}

bool showsText(const std::shared_ptr<UIKit::Window>& window, const std::string& text)
{
    return !UIKit::TreeDump::viewsShowingText(window, text).empty();
}

TEST(UITableViewWithNoDataHandler, ShowsItsMessageWhileTheTableHasNoRows)
{
    auto table = tableFromNib<UITableViewWithNoDataHandler>("UITableViewWithNoDataHandler");
    ASSERT_TRUE(table);
    auto rows = std::make_shared<RowsSource>();
    table->setDataSource(rows);
    table->emptyResultLabel()->setText("Movie collection empty");
    auto window = show(table);

    struct Case {
        std::vector<int> counts;
        bool empty;
    };
    const Case cases[] = {{{}, true},      {{0}, true}, {{2}, false},
                          {{0, 0}, false}, {{0}, true}, {{0, 3}, false}};
    for (const Case& c : cases) {
        rows->counts = c.counts;
        table->reloadData();
        EXPECT_EQ(table->emptyResultLabel()->alpha(), c.empty ? 1 : 0) << c.counts.size();
        EXPECT_EQ(showsText(window, "Movie collection empty"), c.empty) << c.counts.size();
    }
}

TEST(UITableViewWithNoDataHandler, TheLabelFollowsTheDevicesIdiom)
{
    for (bool pad : {true, false}) {
        System::DeviceProfile::setCurrent(pad ? System::DeviceProfile::tablet()
                                              : System::DeviceProfile::phone());
        auto table = tableFromNib<UITableViewWithNoDataHandler>("UITableViewWithNoDataHandler");
        ASSERT_TRUE(table);
        const auto& label = table->emptyResultLabel();
        ASSERT_EQ(label->superview(), table) << "added at once";
        Foundation::Dictionary dump = UIKit::TreeDump::describeView(*label);
        EXPECT_EQ(ToolkitTest::dumpedFrame(dump), (Rect{0, 0, 320, 200}));
        EXPECT_EQ(dump["font"].string(), pad ? "HelveticaNeue-Bold 18" : "HelveticaNeue-Bold 15");
        EXPECT_EQ(dump["textColor"].string(), UIKit::Color::colorWithBytes(79, 79, 79).description());
        EXPECT_EQ(dump["text"].string(), "");
        EXPECT_EQ(label->textAlignment(), UIKit::TextAlignment::Center);
        // Resizes with the table.
        table->setFrame({0, 0, 640, 416});
        EXPECT_EQ(label->frame().size.width, 640);
    }

    EXPECT_FALSE(
        Foundation::Object::create<UITableViewWithNoDataHandler>(Rect{0, 0, 320, 416})->emptyResultLabel())
        << "only a nib's table has the label";
}

TEST(UITableViewWithEmptyNews, ShowsItsMessageOnTopWithoutSeparatorsWhileEmpty)
{
    auto table = tableFromNib<UITableViewWithEmptyNews>("UITableViewWithEmptyNews");
    ASSERT_TRUE(table);
    const std::shared_ptr<UIKit::Label> label = table->emptyResultLabel();
    EXPECT_FALSE(label->superview()) << "not added until a reload finds the table empty";
    Foundation::Dictionary dump = UIKit::TreeDump::describeView(*label);
    EXPECT_EQ(ToolkitTest::dumpedFrame(dump), (Rect{0, 0, 320, 200}));
    EXPECT_EQ(dump["font"].string(), "HelveticaNeue-Bold 18");

    auto rows = std::make_shared<RowsSource>();
    rows->counts = {0};
    table->setDataSource(rows);
    auto window = show(table);
    table->reloadData();
    EXPECT_TRUE(showsText(window, "Обновлений пока нет..."));
    EXPECT_EQ(table->separatorStyle(), UIKit::TableViewCellSeparatorStyle::None);

    rows->counts = {3};
    table->reloadData();
    EXPECT_FALSE(showsText(window, "Обновлений пока нет..."));
    EXPECT_FALSE(label->superview());
    EXPECT_EQ(table->separatorStyle(), UIKit::TableViewCellSeparatorStyle::SingleLine);

    // Emptied again after rows had their cells: the label lies above everything in the table.
    window->layoutIfNeeded();
    rows->counts = {};
    table->reloadData();
    window->layoutIfNeeded();
    EXPECT_EQ(table->subviews().back(), label);
    EXPECT_TRUE(showsText(window, "Обновлений пока нет..."));
}

} // namespace
