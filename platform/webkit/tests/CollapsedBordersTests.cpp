// Which border an edge of a table whose borders collapse takes, where two boxes put one there.
#include "platform/webkit/detail/CollapsedBorders.h"
#include "platform/webkit/detail/StyleResolver.h"
#include "platform/webkit/tests/LayoutTesting.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace WebKit;
using detail::CollapsedBorders;
using Origin = CollapsedBorders::Origin;

namespace {

CollapsedBorders::Sides sidesOf(const std::string& declarations, Origin origin)
{
    auto document = LayoutTesting::page("<div id=x style='" + declarations + "'></div>");
    detail::StyleResolver resolver({320, 480});
    return CollapsedBorders::sidesOf(resolver.resolve(*document->elementById("x")), origin);
}

// The strip painted last over a point of a grid of columns and rows 50 pixels apart: what shows
// there.
std::optional<CollapsedBorders::Strip> shownAt(const CollapsedBorders& borders, int rows,
                                               CoreGraphics::Point point)
{
    std::vector<CoreGraphics::Float> rowY;
    for (int line = 0; line <= rows; ++line)
        rowY.push_back(50 * line);
    std::optional<CollapsedBorders::Strip> shown;
    for (const auto& strip : borders.strips({0, 50, 100}, rowY))
        if (strip.rect.contains(point))
            shown = strip;
    return shown;
}

} // namespace

TEST(CollapsedBorders, AnEdgeTakesTheStrongerBorder)
{
    struct Case {
        const char* what;
        const char* table;
        const char* left;  // the first cell
        const char* right; // the second cell
        CoreGraphics::Float x;
        std::optional<CoreGraphics::Color> shown; // none: no edge is painted there
        CoreGraphics::Float width;
    } cases[] = {
        {"the wider", "", "border-right: 2px solid red", "border-left: 4px solid blue", 50,
         CoreGraphics::Color{0, 0, 1, 1}, 4},
        {"double over solid", "", "border-right: 4px double red", "border-left: 4px solid blue", 50,
         CoreGraphics::Color{1, 0, 0, 1}, 4},
        {"solid over dashed", "", "border-right: 4px dashed red", "border-left: 4px solid blue", 50,
         CoreGraphics::Color{0, 0, 1, 1}, 4},
        {"the left of two alike", "", "border-right: 4px solid red", "border-left: 4px solid blue", 50,
         CoreGraphics::Color{1, 0, 0, 1}, 4},
        {"hidden over any width", "", "border-right: 2px hidden red", "border-left: 10px solid blue", 50,
         std::nullopt, 0},
        {"any border over none", "", "border-right: 9px none red", "border-left: 1px solid blue", 50,
         CoreGraphics::Color{0, 0, 1, 1}, 1},
        {"the cell over the table", "border-left: 4px solid red", "border-left: 4px solid blue", "", 0,
         CoreGraphics::Color{0, 0, 1, 1}, 4},
        {"the wider table over the cell", "border-left: 6px solid red", "border-left: 4px solid blue", "", 0,
         CoreGraphics::Color{1, 0, 0, 1}, 6},
    };
    for (const auto& c : cases) {
        CollapsedBorders borders(1, 2);
        borders.offerBox(sidesOf(c.table, Origin::Table), 0, 1, 0, 2);
        borders.offerBox(sidesOf(c.left, Origin::Cell), 0, 1, 0, 1);
        borders.offerBox(sidesOf(c.right, Origin::Cell), 0, 1, 1, 2);
        auto shown = shownAt(borders, 1, {c.x, 25});
        ASSERT_EQ(shown.has_value(), c.shown.has_value()) << c.what;
        if (!shown)
            continue;
        EXPECT_EQ(shown->color, *c.shown) << c.what;
        EXPECT_EQ(shown->rect.width(), c.width) << c.what;
    }
}

// Where several meet, the stronger is painted over the joint: a row's wide bottom border
// crosses the cells' thin edge between them.
TEST(CollapsedBorders, TheStrongerEdgeCoversTheJoint)
{
    CollapsedBorders borders(2, 2);
    borders.offerBox(sidesOf("border-bottom: 6px solid red", Origin::Row), 0, 1, 0, 2);
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 2; ++column)
            borders.offerBox(sidesOf("border: 2px solid blue", Origin::Cell), row, row + 1, column,
                             column + 1);
    auto shown = shownAt(borders, 2, {50, 50});
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->color, (CoreGraphics::Color{1, 0, 0, 1}));
    EXPECT_EQ(borders.edgesOf(0, 1, 0, 1).bottom, 3);
    EXPECT_EQ(borders.edgesOf(1, 2, 0, 1).top, 3);
}
