#include "platform/uikit/Event.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/TableViewCell.h"
#include "platform/uikit/Touch.h"
#include "platform/uikit/Window.h"
#include "platform/uikit/detail/TableSectionTitleView.h"

#include "platform/foundation/Exception.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Nib.h"
#include "platform/uikit/Painter.h"
#include "platform/uikit/TreeDump.h"
#include "platform/uikit/UIKitClasses.h"
#include "platform/uikit/ViewController.h"
#include "testing/ManualClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace UIKit;
using CoreGraphics::Point;
using CoreGraphics::Rect;

namespace {

std::string name(const IndexPath& path)
{
    return std::to_string(path.section) + "." + std::to_string(path.row);
}

class CountingCell : public TableViewCell {
public:
    using TableViewCell::TableViewCell;
    void prepareForReuse() override
    {
        TableViewCell::prepareForReuse();
        ++prepared;
    }
    int prepared = 0;
};

// Rows per section, heights when given, titles, and a record of what the table asked and told.
class Rows : public TableViewDataSource, public TableViewDelegate {
public:
    explicit Rows(std::vector<int> rowsPerSection) : rows(std::move(rowsPerSection)) {}

    int numberOfSectionsInTableView(TableView&) override { return int(rows.size()); }
    int numberOfRowsInSection(TableView&, int section) override { return rows.at(size_t(section)); }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& path) override
    {
        // Two kinds of rows, so the pools must keep them apart.
        std::string identifier = path.row % 2 ? "Odd" : "Even";
        auto cell = table.dequeueReusableCellWithIdentifier(identifier);
        if (cell) {
            EXPECT_EQ(cell->reuseIdentifier(), identifier);
            ++dequeued;
        } else {
            cell = Foundation::Object::create<CountingCell>(TableViewCellStyle::Default, identifier);
            made.push_back(std::static_pointer_cast<CountingCell>(cell));
        }
        cell->setTag(path.section * 100000 + path.row);
        return cell;
    }
    std::string titleForHeaderInSection(TableView&, int section) override { return title(headers, section); }
    std::string titleForFooterInSection(TableView&, int section) override { return title(footers, section); }

    std::optional<Float> heightForRowAtIndexPath(TableView&, const IndexPath& path) override
    {
        if (heights.empty())
            return std::nullopt;
        return heights.at(size_t(path.section)).at(size_t(path.row));
    }
    std::optional<Float> heightForHeaderInSection(TableView&, int section) override
    {
        auto it = headerHeights.find(section);
        return it == headerHeights.end() ? std::nullopt : std::optional<Float>(it->second);
    }
    std::optional<IndexPath> willSelectRowAtIndexPath(TableView&, const IndexPath& path) override
    {
        events.push_back("will select " + name(path));
        return redirect ? redirect(path) : path;
    }
    void didSelectRowAtIndexPath(TableView&, const IndexPath& path) override
    {
        events.push_back("did select " + name(path));
    }
    void didDeselectRowAtIndexPath(TableView&, const IndexPath& path) override
    {
        events.push_back("did deselect " + name(path));
    }

    std::vector<int> rows;
    std::vector<std::vector<Float>> heights;
    std::map<int, std::string> headers;
    std::map<int, std::string> footers;
    std::map<int, Float> headerHeights;
    std::function<std::optional<IndexPath>(const IndexPath&)> redirect;
    std::vector<std::shared_ptr<CountingCell>> made;
    int dequeued = 0;
    std::vector<std::string> events;

private:
    static std::string title(const std::map<int, std::string>& titles, int section)
    {
        auto it = titles.find(section);
        return it == titles.end() ? std::string() : it->second;
    }
};

struct TableScreen {
    explicit TableScreen(std::vector<int> rows, TableViewStyle style = TableViewStyle::Plain)
        : rows(std::make_shared<Rows>(std::move(rows))),
          table(Foundation::Object::create<TableView>(Rect{0, 0, 320, 460}, style))
    {
        window->makeKeyAndVisible();
        window->addSubview(table);
        table->setDataSource(this->rows);
        table->setDelegate(this->rows);
    }
    void layout() { window->layoutIfPending(); }
    std::vector<int> visibleRows()
    {
        std::vector<int> shown;
        for (const auto& path : table->indexPathsForVisibleRows())
            shown.push_back(path.row);
        return shown;
    }
    std::vector<std::shared_ptr<detail::TableSectionTitleView>> titleViews() const
    {
        std::vector<std::shared_ptr<detail::TableSectionTitleView>> views;
        for (const auto& subview : table->subviews())
            if (auto title = std::dynamic_pointer_cast<detail::TableSectionTitleView>(subview))
                views.push_back(title);
        return views;
    }
    void tap(Point from, std::optional<Point> to = std::nullopt)
    {
        auto touch = std::make_shared<Touch>(window, from);
        window->sendEvent(std::make_shared<Event>(TouchSet{touch}));
        if (to) {
            touch->moveTo(*to);
            window->sendEvent(std::make_shared<Event>(TouchSet{touch}));
        }
        touch->setPhase(TouchPhase::Ended);
        window->sendEvent(std::make_shared<Event>(TouchSet{touch}));
    }

    std::shared_ptr<Window> window = std::make_shared<Window>(Rect{0, 0, 320, 480});
    std::shared_ptr<Rows> rows;
    std::shared_ptr<TableView> table;
};

} // namespace

TEST(TableView, TenThousandRowsMakeOnlyTheCellsInViewAndReuseThemWhileScrolling)
{
    TableScreen s({10000});
    s.layout();
    // 460 points of 44-point rows: rows 0 to 10.
    EXPECT_EQ(s.rows->made.size(), 11u);
    EXPECT_EQ(s.table->visibleCells().size(), 11u);
    EXPECT_EQ(s.table->subviews().size(), 11u) << "only the cells in view are subviews";
    EXPECT_EQ(s.table->contentSize().height, 440000);

    size_t most = 0;
    for (double y = 0; y < s.table->contentSize().height; y += 460) {
        s.table->setContentOffset({0, y});
        s.layout();
        auto shown = s.table->indexPathsForVisibleRows();
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.front().row, int(y / 44));
        EXPECT_EQ(s.table->subviews().size(), shown.size());
        most = std::max(most, shown.size());
    }
    EXPECT_EQ(s.visibleRows().back(), 9999);
    EXPECT_LE(s.rows->made.size(), most) << "no more cells than a screen ever shows at once";
    // Every row was shown once: each one's cell was either made or taken from the pool.
    EXPECT_EQ(s.rows->made.size() + size_t(s.rows->dequeued), 10000u);
    int prepared = 0;
    for (const auto& cell : s.rows->made)
        prepared += cell->prepared;
    EXPECT_EQ(prepared, s.rows->dequeued) << "each dequeued cell is prepared for reuse";
    EXPECT_EQ(s.table->cellForRowAtIndexPath({0, 0}), nullptr) << "a row out of view has no cell";
    EXPECT_EQ(s.table->cellForRowAtIndexPath({0, 9999})->tag(), 9999);
}

TEST(TableView, RowsOfDifferentHeightsLieWhereTheHeightsPutThem)
{
    TableScreen s({4, 2});
    s.rows->heights = {{10, 50, 0, 25}, {44, 44}};
    s.rows->headers = {{0, "First"}};
    s.rows->footers = {{0, "End of first"}};
    auto header = std::make_shared<View>(Rect{0, 0, 100, 30});
    s.table->setTableHeaderView(header);
    s.table->reloadData();

    // Header view 0–30; section 0: header 30–52, rows 52–62, 62–112, (112), 112–137, footer
    // 137–159; section 1 (no titles): rows 159–203, 203–247.
    struct Row {
        IndexPath path;
        double top;
        double height;
    };
    for (const Row& row : std::vector<Row>{{{0, 0}, 52, 10},
                                           {{0, 1}, 62, 50},
                                           {{0, 2}, 112, 0},
                                           {{0, 3}, 112, 25},
                                           {{1, 0}, 159, 44},
                                           {{1, 1}, 203, 44}})
        EXPECT_EQ(s.table->rectForRowAtIndexPath(row.path), (Rect{0, row.top, 320, row.height}))
            << name(row.path);
    EXPECT_EQ(s.table->contentSize().height, 247);
    EXPECT_EQ(s.table->rectForHeaderInSection(0), (Rect{0, 30, 320, 22}));
    EXPECT_EQ(s.table->rectForFooterInSection(0), (Rect{0, 137, 320, 22}));
    EXPECT_EQ(s.table->rectForSection(1), (Rect{0, 159, 320, 88}));

    struct Probe {
        double y;
        std::optional<IndexPath> expected;
    };
    const std::vector<Probe> probes = {
        {-1, std::nullopt},
        {10, std::nullopt} /* header view */,
        {40, std::nullopt} /* header */,
        {52, IndexPath{0, 0}},
        {61.9, IndexPath{0, 0}},
        {62, IndexPath{0, 1}},
        {112, IndexPath{0, 3}} /* never the empty row */,
        {136.9, IndexPath{0, 3}},
        {140, std::nullopt} /* footer */,
        {159, IndexPath{1, 0}},
        {246.9, IndexPath{1, 1}},
        {247, std::nullopt},
    };
    for (const auto& probe : probes)
        EXPECT_EQ(s.table->indexPathForRowAtPoint({5, probe.y}), probe.expected) << "y = " << probe.y;

    s.layout();
    std::vector<int> tags;
    for (const auto& cell : s.table->visibleCells()) {
        tags.push_back(cell->tag());
        auto path = s.table->indexPathForCell(cell);
        ASSERT_TRUE(path);
        EXPECT_EQ(cell->frame(), s.table->rectForRowAtIndexPath(*path));
    }
    EXPECT_EQ(tags, (std::vector<int>{0, 1, 3, 100000, 100001})) << "a row without height has no cell";
}

TEST(TableView, ScrollToRowPutsTheRowWhereThePositionSays)
{
    struct Case {
        const char* name;
        int row;
        TableViewScrollPosition position;
        double start;
        double expected;
    };
    // 100 rows of 44 in a table 460 high with 20 points of inset at the top: 440 shown.
    const std::vector<Case> cases = {
        {"top", 20, TableViewScrollPosition::Top, 0, 880 - 20},
        {"middle", 20, TableViewScrollPosition::Middle, 0, 880 + 22 - 20 - 220},
        {"bottom", 20, TableViewScrollPosition::Bottom, 0, 924 - 20 - 440},
        {"none, already in view", 5, TableViewScrollPosition::None, 0, 0},
        {"none, below the view: to the bottom", 20, TableViewScrollPosition::None, 0, 924 - 20 - 440},
        {"none, above the view: to the top", 2, TableViewScrollPosition::None, 1000, 88 - 20},
        {"top of a last row stops at the end", 99, TableViewScrollPosition::Top, 0, 4400 - 460},
        {"bottom of a first row stops at the start", 0, TableViewScrollPosition::Bottom, 500, -20},
    };
    for (const auto& c : cases) {
        TableScreen s({100});
        s.table->setContentInset({20, 0, 0, 0});
        s.table->setContentOffset({0, c.start});
        s.table->scrollToRowAtIndexPath({0, c.row}, c.position, false);
        EXPECT_EQ(s.table->contentOffset().y, c.expected) << c.name;
    }

    Testing::ManualClock clock;
    TableScreen s({100});
    s.table->scrollToRowAtIndexPath({0, 50}, TableViewScrollPosition::Top, true);
    EXPECT_EQ(s.table->contentOffset().y, 0);
    clock.advanceAndRun(1);
    EXPECT_EQ(s.table->contentOffset().y, 2200) << "animated: on the clock";
    EXPECT_EQ(s.visibleRows().front(), 50);

    EXPECT_THROW(s.table->scrollToRowAtIndexPath({0, 100}, TableViewScrollPosition::Top, false),
                 Foundation::Exception);
}

TEST(TableView, ReloadingFewerRowsKeepsTheOffsetWithinTheContent)
{
    TableScreen s({100});
    s.table->setContentOffset({0, 3000});
    s.layout();
    EXPECT_EQ(s.visibleRows().front(), 68);

    s.rows->rows = {20};
    s.table->reloadData();
    EXPECT_EQ(s.table->contentOffset().y, 880 - 460);
    EXPECT_EQ(s.visibleRows(), (std::vector<int>{9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));

    s.rows->rows = {5};
    s.table->reloadData();
    EXPECT_EQ(s.table->contentOffset().y, 0);
    EXPECT_EQ(s.table->numberOfRowsInSection(0), 5);
    EXPECT_EQ(s.table->visibleCells().size(), 5u);
}

TEST(TableView, ATapSelectsItsRowAfterTheDelegateAgreesAndDeselectsTheOneBefore)
{
    Testing::ManualClock clock;
    TableScreen s({30});
    s.layout();
    // Row 2 lies at 88–132.
    auto touch = std::make_shared<Touch>(s.window, Point{100, 110});
    s.window->sendEvent(std::make_shared<Event>(TouchSet{touch}));
    EXPECT_TRUE(s.table->cellForRowAtIndexPath({0, 2})->isHighlighted()) << "while the finger is down";
    touch->setPhase(TouchPhase::Ended);
    s.window->sendEvent(std::make_shared<Event>(TouchSet{touch}));
    EXPECT_FALSE(s.table->cellForRowAtIndexPath({0, 2})->isHighlighted());
    EXPECT_TRUE(s.table->cellForRowAtIndexPath({0, 2})->isSelected());
    EXPECT_EQ(s.rows->events, (std::vector<std::string>{"will select 0.2", "did select 0.2"}));

    s.rows->events.clear();
    s.tap({100, 5 * 44 + 10});
    EXPECT_EQ(s.rows->events,
              (std::vector<std::string>{"will select 0.5", "did deselect 0.2", "did select 0.5"}));
    EXPECT_FALSE(s.table->cellForRowAtIndexPath({0, 2})->isSelected());
    EXPECT_EQ(s.table->indexPathForSelectedRow(), (IndexPath{0, 5}));

    // The delegate picks another row, or none.
    s.rows->events.clear();
    s.rows->redirect = [](const IndexPath& path) -> std::optional<IndexPath> {
        if (path.row == 7)
            return std::nullopt;
        return IndexPath{0, 1};
    };
    s.tap({100, 7 * 44 + 10});
    s.tap({100, 8 * 44 + 10});
    EXPECT_EQ(s.rows->events, (std::vector<std::string>{"will select 0.7", "will select 0.8",
                                                        "did deselect 0.5", "did select 0.1"}));
    EXPECT_EQ(s.table->indexPathForSelectedRow(), (IndexPath{0, 1}));

    // A finger that drags selects nothing; selection in code tells the delegate nothing.
    s.rows->events.clear();
    s.tap({100, 300}, Point{100, 200});
    EXPECT_EQ(s.table->contentOffset().y, 100);
    s.table->setContentOffset({0, 0});
    s.table->selectRowAtIndexPath(IndexPath{0, 3}, false, TableViewScrollPosition::None);
    EXPECT_TRUE(s.table->cellForRowAtIndexPath({0, 3})->isSelected());
    EXPECT_FALSE(s.table->cellForRowAtIndexPath({0, 1})->isSelected());
    s.table->deselectRowAtIndexPath({0, 3}, true);
    EXPECT_EQ(s.table->indexPathForSelectedRow(), std::nullopt);
    EXPECT_TRUE(s.rows->events.empty());

    s.table->setAllowsSelection(false);
    s.tap({100, 110});
    EXPECT_TRUE(s.rows->events.empty());
}

TEST(TableView, GroupedSectionsShowTheirTitlesAboveAndBelowInsetRows)
{
    TableScreen s({3, 1}, TableViewStyle::Grouped);
    s.rows->headers = {{0, "Sort by"}, {1, "Filter"}};
    s.rows->footers = {{1, "Password will be sent in the clear."}};
    s.table->reloadData();
    s.layout();

    Rect header0 = s.table->rectForHeaderInSection(0);
    Rect footer0 = s.table->rectForFooterInSection(0);
    Rect header1 = s.table->rectForHeaderInSection(1);
    Rect footer1 = s.table->rectForFooterInSection(1);
    EXPECT_EQ(header0.minY(), 0);
    EXPECT_GT(header0.height(), 30) << "a titled header holds its caption";
    EXPECT_EQ(s.table->rectForRowAtIndexPath({0, 0}).minY(), header0.maxY());
    EXPECT_EQ(footer0.height(), 10) << "an untitled footer only sets the group off";
    EXPECT_EQ(header1.minY(), footer0.maxY());
    EXPECT_GT(footer1.height(), 20);

    std::vector<std::string> titles;
    for (const auto& view : s.titleViews()) {
        titles.push_back(view->title());
        if (view->title() == "Filter") {
            EXPECT_EQ(view->frame(), header1);
        }
    }
    std::sort(titles.begin(), titles.end());
    EXPECT_EQ(titles, (std::vector<std::string>{"Filter", "Password will be sent in the clear.", "Sort by"}));

    auto cell = s.table->cellForRowAtIndexPath({0, 1});
    EXPECT_EQ(cell->frame().width(), 320);
    EXPECT_EQ(cell->contentView()->frame().minX(), 10) << "grouped rows are inset from the sides";
    EXPECT_EQ(cell->contentView()->frame().width(), 300);
}

TEST(TableView, AGroupedCaptionStaysWithinAHeaderShorterThanItWithItsGaps)
{
    // The delegate's heights: a phone's login sheet (30), a tablet's (54), and the table's own.
    TableScreen s({1, 1, 1}, TableViewStyle::Grouped);
    s.rows->headers = {{0, "kelmora"}, {1, "kelmora"}, {2, "kelmora"}};
    s.rows->headerHeights = {{0, 30}, {1, 54}};
    s.table->reloadData();
    s.layout();
    std::map<CoreGraphics::Float, Rect> captions;
    for (const auto& view : s.titleViews())
        captions[view->frame().height()] = view->captionRect();
    ASSERT_EQ(captions.size(), 3u);
    for (const auto& [height, caption] : captions) {
        SCOPED_TRACE(height);
        EXPECT_GT(caption.height(), 17);
        EXPECT_GE(caption.minY(), 0) << "the caption starts inside its header";
        EXPECT_LE(caption.maxY(), height);
    }
    EXPECT_NEAR(captions.at(30).midY(), 15, 1e-9) << "centred when the gaps do not fit";
    EXPECT_NEAR(captions.at(54).maxY(), 54 - 15, 1e-9) << "the gap before the group kept";
    captions.erase(30);
    captions.erase(54);
    EXPECT_NEAR(captions.begin()->second.minY(), 10, 1e-9) << "the table's own height holds both gaps";
}

TEST(TableView, PlainSectionHeadersStayAtTheTopWhileTheirRowsPass)
{
    TableScreen s({20, 20});
    s.rows->headers = {{0, "A"}, {1, "B"}};
    s.table->reloadData();
    s.layout();
    ASSERT_EQ(s.titleViews().size(), 1u);
    EXPECT_EQ(s.titleViews()[0]->frame(), (Rect{0, 0, 320, 22}));

    // Section 1 starts at 22 + 880 = 902; halfway down its rows its header is pinned.
    s.table->setContentOffset({0, 1200});
    s.layout();
    ASSERT_EQ(s.titleViews().size(), 1u);
    EXPECT_EQ(s.titleViews()[0]->title(), "B");
    EXPECT_EQ(s.titleViews()[0]->frame(), (Rect{0, 1200, 320, 22}));

    // Just before section 1, section 0's header is pushed up by the end of its rows.
    s.table->setContentOffset({0, 890});
    s.layout();
    for (const auto& view : s.titleViews())
        EXPECT_EQ(view->frame().minY(), view->title() == "A" ? 902 - 22 : 902) << view->title();

    // A delegate's zero height hides a titled header.
    struct NoHeaders : Rows {
        using Rows::Rows;
        std::optional<Float> heightForHeaderInSection(TableView&, int) override { return 0; }
    };
    auto none = std::make_shared<NoHeaders>(std::vector<int>{3});
    none->headers = {{0, "A"}};
    s.table->setDataSource(none);
    s.table->setDelegate(none);
    s.table->reloadData();
    s.layout();
    EXPECT_TRUE(s.titleViews().empty());
    EXPECT_EQ(s.table->rectForRowAtIndexPath({0, 0}).minY(), 0);
}

TEST(TableView, ATableShownBeforeAnyReloadLoadsThroughTheOverridableReload)
{
    // As the empty-result tables do: act on the rows after every reload.
    class Watching : public TableView {
    public:
        using TableView::TableView;
        void reloadData() override
        {
            TableView::reloadData();
            rowsSeen.push_back(numberOfRowsInSection(0));
        }
        std::vector<int> rowsSeen;
    };
    TableScreen s({7});
    auto table = Foundation::Object::create<Watching>(Rect{0, 0, 320, 460});
    s.window->addSubview(table);
    table->setDataSource(s.rows);
    s.layout();
    EXPECT_EQ(table->rowsSeen, std::vector<int>{7});
    EXPECT_EQ(table->visibleCells().size(), 7u);
    s.rows->rows = {2};
    table->setRowHeight(50);
    s.layout();
    EXPECT_EQ(table->rowsSeen, std::vector<int>{7}) << "later changes measure again without it";
    EXPECT_EQ(table->numberOfRowsInSection(0), 2);
}

TEST(TableView, NibsMakeTablesAndCellsAndConnectTheTableToTheirOwner)
{
    UIKit::registerClasses();
    const char* json = R"({
      "owner": {"outlets": {"view": "table"}},
      "objects": [
        {"class": "UITableView", "id": "table", "frame": [0, 0, 320, 460], "style": "grouped",
         "rowHeight": 85, "separatorStyle": "none",
         "outlets": {"dataSource": "File's Owner", "delegate": "File's Owner"}},
        {"class": "UITableViewCell", "reuseIdentifier": "NewsCell", "selectionStyle": "none",
         "accessoryType": "disclosureIndicator",
         "subviews": [{"class": "UIView", "frame": [10, 10, 60, 60]}]}
      ]
    })";
    // A nib's owner: an object with identity.
    struct Owner : ViewController, Rows {
        Owner() : Rows({3}) {}
    };
    auto owner = std::make_shared<Owner>();
    Foundation::ErrorPtr error;
    auto nib = Nib::nibWithData(Foundation::Data(json, std::strlen(json)), "Table", &error);
    ASSERT_TRUE(nib) << error->description();
    auto objects = nib->instantiateWithOwner(owner, {}, &error);
    ASSERT_TRUE(objects) << error->description();

    auto table = std::dynamic_pointer_cast<TableView>(objects->at(0));
    ASSERT_TRUE(table);
    EXPECT_EQ(table->style(), TableViewStyle::Grouped);
    EXPECT_EQ(table->rowHeight(), 85);
    EXPECT_EQ(table->separatorStyle(), TableViewCellSeparatorStyle::None);
    EXPECT_EQ(table->dataSource().get(), static_cast<TableViewDataSource*>(owner.get()));
    EXPECT_EQ(table->delegate().get(), static_cast<TableViewDelegate*>(owner.get()));
    EXPECT_EQ(table->numberOfRowsInSection(0), 3);

    auto cell = std::dynamic_pointer_cast<TableViewCell>(objects->at(1));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->reuseIdentifier(), "NewsCell");
    EXPECT_EQ(cell->selectionStyle(), TableViewCellSelectionStyle::None);
    EXPECT_EQ(cell->accessoryType(), TableViewCellAccessoryType::DisclosureIndicator);
}

TEST(TableView, APictureShowsTheSelectionTheSeparatorsAndThePinnedHeaderAndTheDumpTheRows)
{
    auto profile = System::DeviceProfile::tablet();
    profile.screenWidth = 200;
    profile.screenHeight = 160;
    System::DeviceProfile::setCurrent(profile);
    Application::sharedApplication()->setStatusBarHidden(true);
    auto window = std::make_shared<Window>(Rect{0, 0, 200, 160});
    window->makeKeyAndVisible();
    auto rows = std::make_shared<Rows>(std::vector<int>{2});
    rows->headers = {{0, "Сезоны"}};
    auto table = Foundation::Object::create<TableView>(Rect{0, 0, 200, 160});
    window->addSubview(table);
    table->setDataSource(rows);
    table->selectRowAtIndexPath(IndexPath{0, 1}, false, TableViewScrollPosition::None);

    // Header 0–22, rows 22–66 and 66–110, then the lines of rows the table does not have.
    auto picture = [&] { return Painter::renderScreen(window)->bitmapImage(); };
    auto at = [](const CoreGraphics::Image& image, int y) { return image.pixel(100, y); };
    auto image = picture();
    EXPECT_EQ(at(image, 40), (CoreGraphics::Image::Pixel{255, 255, 255, 255})) << "a plain row";
    EXPECT_EQ(at(image, 65), (CoreGraphics::Image::Pixel{224, 224, 224, 255})) << "its separator";
    EXPECT_GT(at(image, 88).blue, 200) << "the selected row";
    EXPECT_LT(at(image, 88).red, 20);
    EXPECT_EQ(at(image, 153), (CoreGraphics::Image::Pixel{224, 224, 224, 255})) << "a line below the rows";
    EXPECT_LT(at(image, 11).red, 220) << "the header bar";

    // Scrolled by the header's height, the header stays on top of the first row.
    table->setContentOffset({0, 22});
    image = picture();
    EXPECT_LT(at(image, 11).red, 220);
    EXPECT_GT(at(image, 66).blue, 200);

    auto facts = TreeDump::facts(*table);
    EXPECT_EQ(facts["sections"], Foundation::Value(Foundation::Array{2}));
    EXPECT_EQ(facts["visibleRows"],
              Foundation::Value(Foundation::Array{Foundation::Array{0, 0}, Foundation::Array{0, 1}}));
    auto shown = TreeDump::viewsShowingText(window, "Сезоны");
    ASSERT_EQ(shown.size(), 1u) << "the header's title is text a person reads";

    // A grouped section without a title: 10 points of gap, then two rows as one rounded group
    // 10 points in from the sides, a line between them.
    table->removeFromSuperview();
    auto grouped = Foundation::Object::create<TableView>(Rect{0, 0, 200, 160}, TableViewStyle::Grouped);
    auto plainRows = std::make_shared<Rows>(std::vector<int>{2});
    window->addSubview(grouped);
    grouped->setDataSource(plainRows);
    image = picture();
    Color background = grouped->backgroundColor().value();
    CoreGraphics::Image::Pixel outside{uint8_t(std::lround(background.red() * 255)),
                                       uint8_t(std::lround(background.green() * 255)),
                                       uint8_t(std::lround(background.blue() * 255)), 255};
    EXPECT_EQ(image.pixel(5, 30), outside) << "beside the group";
    EXPECT_EQ(image.pixel(11, 11), outside) << "outside the group's rounded corner";
    EXPECT_EQ(image.pixel(100, 30), (CoreGraphics::Image::Pixel{255, 255, 255, 255})) << "inside";
    EXPECT_EQ(image.pixel(100, 53), (CoreGraphics::Image::Pixel{171, 171, 171, 255})) << "between the rows";
}
