#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/TableViewCell.h"
#include "platform/uikit/Window.h"
#include "platform/uikit/detail/TableCellAccessoryView.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace UIKit;
using CoreGraphics::Rect;

namespace {

// One cell in a table of one row, laid out as the table shows it.
class OneRow : public TableViewDataSource {
public:
    explicit OneRow(std::shared_ptr<TableViewCell> cell) : m_cell(std::move(cell)) {}
    int numberOfRowsInSection(TableView&, int) override { return 1; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, const IndexPath&) override
    {
        return m_cell;
    }

private:
    std::shared_ptr<TableViewCell> m_cell;
};

struct Shown {
    explicit Shown(std::shared_ptr<TableViewCell> cell, TableViewStyle style = TableViewStyle::Plain,
                   double width = 320)
        : cell(cell), rows(std::make_shared<OneRow>(cell)),
          table(Foundation::Object::create<TableView>(Rect{0, 0, width, 400}, style))
    {
        window->makeKeyAndVisible();
        window->addSubview(table);
        table->setDataSource(rows);
        layout();
    }
    void layout() { window->layoutIfPending(); }
    // The index of a subview of the cell, or -1.
    int place(const std::shared_ptr<View>& view) const
    {
        const auto& subviews = cell->subviews();
        auto it = std::find(subviews.begin(), subviews.end(), view);
        return it == subviews.end() ? -1 : int(it - subviews.begin());
    }

    std::shared_ptr<Window> window = std::make_shared<Window>(Rect{0, 0, 768, 1024});
    std::shared_ptr<TableViewCell> cell;
    std::shared_ptr<OneRow> rows;
    std::shared_ptr<TableView> table;
};

std::shared_ptr<View> accessoryOf(const TableViewCell& cell)
{
    for (const auto& subview : cell.subviews())
        if (std::dynamic_pointer_cast<detail::TableCellAccessoryView>(subview))
            return subview;
    return nullptr;
}

} // namespace

TEST(TableViewCell, TheAccessoryTakesTheRightOfTheRowAndTheContentViewTheRest)
{
    struct Case {
        const char* name;
        std::function<void(TableViewCell&)> setUp;
        TableViewStyle style;
        double width;
        Rect content;
        Rect accessory; // empty: none
    };
    auto custom = std::make_shared<View>(Rect{0, 0, 60, 20});
    const std::vector<Case> cases = {
        {"none", [](TableViewCell&) {}, TableViewStyle::Plain, 320, {0, 0, 320, 43}, {}},
        {"disclosure indicator",
         [](TableViewCell& c) { c.setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator); },
         TableViewStyle::Plain,
         320,
         {0, 0, 300, 43},
         {300, 14.5, 10, 14}},
        {"check mark",
         [](TableViewCell& c) { c.setAccessoryType(TableViewCellAccessoryType::Checkmark); },
         TableViewStyle::Plain,
         320,
         {0, 0, 296, 43},
         {296, 14.5, 14, 14}},
        {"detail button",
         [](TableViewCell& c) { c.setAccessoryType(TableViewCellAccessoryType::DetailDisclosureButton); },
         TableViewStyle::Plain,
         320,
         {0, 0, 281, 43},
         {281, 6, 29, 31}},
        {"an accessory view wins over the type",
         [custom](TableViewCell& c) {
             c.setAccessoryType(TableViewCellAccessoryType::Checkmark);
             c.setAccessoryView(custom);
         },
         TableViewStyle::Plain,
         320,
         {0, 0, 250, 43},
         {250, 11.5, 60, 20}},
        {"grouped, narrow: inset by 10",
         [](TableViewCell&) {},
         TableViewStyle::Grouped,
         320,
         {10, 0, 300, 43},
         {}},
        {"grouped, wide: inset by 45",
         [](TableViewCell& c) { c.setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator); },
         TableViewStyle::Grouped,
         768,
         {45, 0, 658, 43},
         {703, 14.5, 10, 14}},
    };
    for (const auto& c : cases) {
        auto cell = Foundation::Object::create<TableViewCell>(TableViewCellStyle::Default, "Row");
        c.setUp(*cell);
        Shown shown(cell, c.style, c.width);
        EXPECT_EQ(cell->contentView()->frame(), c.content) << c.name;
        auto accessory = cell->accessoryView() ? cell->accessoryView() : accessoryOf(*cell);
        if (c.accessory.isEmpty()) {
            EXPECT_EQ(accessory, nullptr) << c.name;
            continue;
        }
        ASSERT_TRUE(accessory) << c.name;
        EXPECT_EQ(accessory->superview(), cell) << c.name;
        EXPECT_EQ(accessory->frame(), c.accessory) << c.name;
        if (cell->accessoryView()) {
            EXPECT_EQ(accessoryOf(*cell), nullptr) << c.name << ": the type's accessory is not shown";
        }
    }
}

TEST(TableViewCell, SelectionShowsTheSelectedBackgroundBetweenBackgroundAndContent)
{
    auto cell = Foundation::Object::create<TableViewCell>(TableViewCellStyle::Default, "Row");
    auto background = std::make_shared<View>();
    cell->setBackgroundView(background);
    Shown shown(cell);
    auto separator = cell->subviews().back();
    EXPECT_EQ(separator->frame(), (Rect{0, 43, 320, 1})) << "the plain table's separator ends the row";
    EXPECT_EQ(shown.place(background), 0);
    EXPECT_EQ(shown.place(cell->contentView()), 1);
    EXPECT_EQ(background->frame(), (Rect{0, 0, 320, 44}));

    // Highlighted or selected: the default selected background, just behind the content.
    cell->setHighlighted(true);
    shown.layout();
    ASSERT_EQ(cell->subviews().size(), 4u);
    auto selected = cell->subviews()[1];
    EXPECT_EQ(shown.place(cell->contentView()), 2);
    EXPECT_EQ(selected->frame(), (Rect{0, 0, 320, 44}));
    cell->setHighlighted(false);
    EXPECT_EQ(shown.place(selected), -1);
    cell->setSelected(true, true);
    EXPECT_EQ(shown.place(selected), 1);

    // A selected background of one's own takes its place.
    auto mine = std::make_shared<View>();
    cell->setSelectedBackgroundView(mine);
    EXPECT_EQ(shown.place(selected), -1);
    EXPECT_EQ(shown.place(mine), 1);

    // No selection style: nothing shows the selection.
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    EXPECT_EQ(shown.place(mine), -1);
    EXPECT_TRUE(cell->isSelected());
    cell->setSelectionStyle(TableViewCellSelectionStyle::Gray);
    EXPECT_EQ(shown.place(mine), 1);

    cell->prepareForReuse();
    EXPECT_FALSE(cell->isSelected());
    EXPECT_EQ(shown.place(mine), -1);

    shown.table->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    shown.layout();
    EXPECT_EQ(shown.place(separator), -1);
    EXPECT_EQ(cell->contentView()->frame().height(), 44) << "without a separator the content takes the row";
}

TEST(TableViewCell, ViewsAddedToTheCellItselfStayAboveItsContentViewAndTakeTouches)
{
    // As a nib adds a row's tiles: straight onto the cell, before anyone asks for the content
    // view.
    auto cell = Foundation::Object::create<TableViewCell>(TableViewCellStyle::Default, "Row");
    auto tile = std::make_shared<View>(Rect{10, 2, 100, 40});
    cell->addSubview(tile);
    Shown shown(cell);
    EXPECT_LT(shown.place(cell->contentView()), shown.place(tile));
    EXPECT_EQ(shown.window->hitTest({50, 20}, nullptr), tile);
}

TEST(TableViewCell, TheAccessoryOfASelectedCellTurnsWhiteWheneverItIsMade)
{
    auto cell = Foundation::Object::create<TableViewCell>(TableViewCellStyle::Default, "Row");
    Shown shown(cell);
    cell->setSelected(true);
    cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
    shown.layout();
    auto accessory = std::dynamic_pointer_cast<detail::TableCellAccessoryView>(accessoryOf(*cell));
    ASSERT_TRUE(accessory);
    EXPECT_TRUE(accessory->isHighlighted());
    cell->setSelected(false);
    EXPECT_FALSE(accessory->isHighlighted());
}

TEST(TableViewCell, EachStyleLaysOutItsLabelsAndImage)
{
    struct Case {
        const char* name;
        TableViewCellStyle style;
        bool image;
        std::string detail;
        Rect text;
        std::optional<Rect> detailFrame;
    };
    // The image is 40 × 30; rows are 44 high, 43 above the separator.
    const std::vector<Case> cases = {
        {"default", TableViewCellStyle::Default, false, "", {10, 0, 300, 43}, std::nullopt},
        {"default with an image", TableViewCellStyle::Default, true, "", {50, 0, 260, 43}, std::nullopt},
        {"subtitle: two lines in the middle",
         TableViewCellStyle::Subtitle,
         true,
         "Детали",
         {50, 0, 260, 0},
         Rect{}},
        {"subtitle without a detail: one line",
         TableViewCellStyle::Subtitle,
         false,
         "",
         {10, 0, 300, 43},
         Rect{}},
        {"value1: the detail at the right", TableViewCellStyle::Value1, false, "Все", {10, 0, 0, 43}, Rect{}},
        {"value2: a narrow column",
         TableViewCellStyle::Value2,
         true,
         "Все",
         {10, 0, 67, 43},
         Rect{83, 0, 227, 43}},
    };
    for (const auto& c : cases) {
        auto cell = Foundation::Object::create<TableViewCell>(c.style, "Row");
        cell->textLabel()->setText("Жанр");
        if (c.image)
            cell->imageView()->setImage(Image::imageWithCGImage(
                *CoreGraphics::Image::fromPixels(40, 30, std::vector<uint32_t>(40 * 30, 0xffffffff), true)));
        if (c.detailFrame)
            cell->detailTextLabel()->setText(c.detail);
        else
            EXPECT_EQ(cell->detailTextLabel(), nullptr) << c.name;
        Shown shown(cell);
        Rect text = cell->textLabel()->frame();
        if (c.image && c.style != TableViewCellStyle::Value2) {
            EXPECT_EQ(cell->imageView()->frame(), (Rect{0, 7, 40, 30})) << c.name << ": centred, at the left";
        }
        switch (c.style) {
        case TableViewCellStyle::Subtitle: {
            Rect detail = cell->detailTextLabel()->frame();
            EXPECT_EQ(text.minX(), c.text.minX()) << c.name;
            EXPECT_EQ(text.width(), c.text.width()) << c.name;
            if (c.detail.empty()) {
                EXPECT_EQ(text, c.text) << c.name;
                break;
            }
            EXPECT_EQ(detail.minY(), text.maxY()) << c.name << ": the detail under the text";
            EXPECT_NEAR(text.minY() - 0, 43 - detail.maxY(), 1) << c.name << ": the pair in the middle";
            break;
        }
        case TableViewCellStyle::Value1: {
            Rect detail = cell->detailTextLabel()->frame();
            EXPECT_EQ(detail.maxX(), 310) << c.name;
            EXPECT_EQ(detail.width(), cell->detailTextLabel()->sizeThatFits({}).width) << c.name;
            EXPECT_EQ(text.minX(), 10) << c.name;
            EXPECT_EQ(text.maxX(), detail.minX() - 10) << c.name;
            break;
        }
        default:
            EXPECT_EQ(text, c.text) << c.name;
            if (c.detailFrame) {
                EXPECT_EQ(cell->detailTextLabel()->frame(), *c.detailFrame) << c.name;
            }
        }
    }
}

TEST(TableViewCell, TheLabelsTurnWhiteWhileTheSelectionShows)
{
    auto cell = Foundation::Object::create<TableViewCell>(TableViewCellStyle::Subtitle, "Row");
    auto label = cell->textLabel();
    Shown shown(cell);
    // A label a nib put on the cell itself shows the selection too.
    auto own = std::make_shared<Label>();
    cell->addSubview(own);
    cell->setHighlighted(true);
    EXPECT_TRUE(label->isHighlighted());
    EXPECT_TRUE(own->isHighlighted());
    EXPECT_TRUE(cell->detailTextLabel()->isHighlighted()) << "a label made while the selection shows";
    cell->setHighlighted(false);
    EXPECT_FALSE(label->isHighlighted());
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    cell->setSelected(true);
    EXPECT_FALSE(label->isHighlighted()) << "no selection style: nothing shows it";
}
