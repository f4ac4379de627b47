// Scrolling a table of 10,000 rows (--rows=N) of 44 points from top to bottom, one screen
// (460 points) a step, as a finger flicking through a long catalogue does: each step sets the
// content offset and runs the layout, so rows that left the view give their cells back and
// the rows that came in get theirs from the data source, which dequeues them and fills in the
// row's text into the cell's label. Ours is the table; the baseline is the least a viewport of
// rows can do: a plain scroll view whose twelve row labels the loop itself moves to the rows
// in view and fills in the same way, with no data source, pool or measuring. A fresh table each run; figures
// are the median of 5 runs (--runs=N) in milliseconds per row shown. Memory must stay flat: the line adds the
// cells the table made (a screenful, whatever the rows) and how much the resident size grew from the first
// screen to the last. Prints
//   BENCH ui_table_scroll ours=<ms/row> manual_rows=<ms/row> ratio=<ours/manual> unit=ms/row
//         ratio_min=<r> ratio_max=<r>  (the sides take turns; runs under a second: at least 7)
//         peak_rss_mb=<n> cells_made=<n> rss_growth_mb=<n>
#include "bench/common/BenchSupport.h"

#include "platform/uikit/Label.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/TableViewCell.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double RowHeight = 44;
constexpr CoreGraphics::Rect Viewport{0, 0, 320, 460};

std::string rowText(int row)
{
    return "Серия " + std::to_string(row + 1);
}

class Catalogue : public UIKit::TableViewDataSource {
public:
    explicit Catalogue(int rows) : m_rows(rows) {}

    int numberOfRowsInSection(UIKit::TableView&, int) override { return m_rows; }
    std::shared_ptr<UIKit::TableViewCell> cellForRowAtIndexPath(UIKit::TableView& table,
                                                                const UIKit::IndexPath& path) override
    {
        auto cell = table.dequeueReusableCellWithIdentifier("Row");
        if (!cell) {
            cell =
                Foundation::Object::create<UIKit::TableViewCell>(UIKit::TableViewCellStyle::Default, "Row");
            ++made;
        }
        cell->setTag(path.row);
        cell->textLabel()->setText(rowText(path.row));
        return cell;
    }

    int made = 0;

private:
    int m_rows;
};

// Milliseconds for the whole scroll, top to bottom.
double scrollTable(int rows, int& made, double& growthMb)
{
    auto catalogue = std::make_shared<Catalogue>(rows);
    auto table = Foundation::Object::create<UIKit::TableView>(Viewport);
    table->setDataSource(catalogue);
    auto start = Bench::SteadyClock::now();
    table->layoutIfNeeded();
    double firstScreenMb = Bench::statusMb("VmRSS:");
    for (double y = 0; y < rows * RowHeight; y += Viewport.height()) {
        table->setContentOffset({0, y});
        table->layoutIfNeeded();
    }
    double ms = Bench::seconds(start) * 1e3;
    growthMb = Bench::statusMb("VmRSS:") - firstScreenMb;
    made = catalogue->made;
    if (table->indexPathsForVisibleRows().back().row != rows - 1)
        std::fprintf(stderr, "ui_table_scroll: the table did not reach its last row\n");
    return ms;
}

double scrollByHand(int rows)
{
    auto scroller = Foundation::Object::create<UIKit::ScrollView>(Viewport);
    scroller->setContentSize({Viewport.width(), rows * RowHeight});
    std::vector<std::shared_ptr<UIKit::Label>> rowViews;
    for (int i = 0; i < 12; ++i) {
        rowViews.push_back(
            std::make_shared<UIKit::Label>(CoreGraphics::Rect{0, 0, Viewport.width(), RowHeight}));
        scroller->addSubview(rowViews.back());
    }
    auto start = Bench::SteadyClock::now();
    for (double y = 0; y < rows * RowHeight; y += Viewport.height()) {
        scroller->setContentOffset({0, y});
        int first = int(y / RowHeight);
        int last = std::min(rows - 1, int((y + Viewport.height() - 1) / RowHeight));
        for (int row = first; row <= last; ++row) {
            auto& view = rowViews[size_t(row % 12)];
            view->setFrame({0, row * RowHeight, Viewport.width(), RowHeight});
            view->setTag(row);
            view->setText(rowText(row));
        }
        scroller->layoutIfNeeded();
    }
    return Bench::seconds(start) * 1e3;
}

} // namespace

int main(int argc, char** argv)
{
    Bench::Arguments arguments(argc, argv);
    int runs = arguments.runs(5);
    int rows = int(arguments.integer("rows", 10000, 100, "rows in the table"));
    arguments.check();

    int made = 0;
    double growthMb = 0;
    Bench::Comparison comparison = Bench::compare(
        runs, [&] { return scrollTable(rows, made, growthMb) / rows; },
        [&] { return scrollByHand(rows) / rows; });
    Bench::report({.name = "ui_table_scroll",
                   .baselineName = "manual_rows",
                   .unit = "ms/row",
                   .peakRssMb = Bench::peakRssMb(),
                   .extras = {{"cells_made", made}, {"rss_growth_mb", growthMb}}},
                  comparison);
    return 0;
}
