// Floats and clear, tables (and cells outside a table; borders separate and collapsed), flexible
// boxes (flex, -webkit-flex and the older -webkit-box; wrapped lines aligned by align-content), ::before and
// ::after, calc() and the viewport's units, laid out by kelmora-page and compared with headless Chromium:
// each page's boxes in a table written from scripts/chromium-boxes at 320 x 480 (no box depends on text
// metrics), and pages with text compared pixel by pixel with Chromium's pictures
// (pages/layout/*.chromium.png, written by scripts/chromium-pixels PAGE OUT 320 480).
#include "PageBoxes.h"
#include "PagePixels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using PageTesting::Box;

struct LayoutPage {
    std::string name;
    std::string page;
    std::vector<Box> boxes;
};

const std::vector<LayoutPage>& layoutPages()
{
    static const std::vector<LayoutPage> pages = {
        // Three 40 px tiles float side by side (2 px margins), a right float at the far side,
        // clear: both goes below them; a block that clips goes beside a float, narrowed; a
        // clearfix's ::after (an empty table that clears) holds its float, which the float above
        // still pushes right. A float between two margins goes where the first ends while they
        // still collapse; a float first in a block whose top margin collapses with its child's
        // goes down with the block, as does one in an empty block.
        {"Floats",
         "layout/box-floats.html",
         {{"row", 0, 0, 320, 0},         {"a", 2, 2, 40, 30},         {"b", 46, 2, 40, 30},
          {"c", 90, 2, 40, 30},          {"right", 260, 0, 60, 50},   {"cleared", 0, 50, 320, 10},
          {"media", 0, 70, 320, 40},     {"thumb", 0, 70, 80, 60},    {"body", 90, 70, 230, 40},
          {"clearfix", 0, 110, 320, 25}, {"inner", 90, 110, 100, 25}, {"after", 0, 135, 320, 5},
          {"above", 0, 140, 320, 10},    {"between", 0, 170, 20, 20}, {"below", 0, 180, 320, 10},
          {"wrap", 0, 215, 320, 10},     {"first", 0, 215, 20, 20},   {"next", 0, 215, 320, 10},
          {"empty", 0, 235, 320, 0},     {"lone", 290, 235, 30, 10},  {"last", 0, 245, 320, 5}}},
        // space-between and centring across; flex 1 and 2 share what a fixed item leaves; a
        // column packed at its end, an item growing from its basis; wrapping; -webkit-box packed
        // and aligned at the centre with a -webkit-box-flex item; an auto margin pushing an item.
        {"FlexibleBoxes",
         "layout/box-flex.html",
         {{"bar", 0, 0, 320, 50},     {"one", 0, 15, 60, 20},   {"two", 130, 15, 60, 20},
          {"three", 260, 15, 60, 20}, {"grow", 0, 50, 320, 30}, {"g1", 0, 50, 90, 30},
          {"fixed", 90, 50, 50, 30},  {"g2", 140, 50, 180, 30}, {"column", 0, 80, 320, 120},
          {"c1", 0, 80, 100, 20},     {"c2", 0, 100, 40, 100},  {"wrap", 0, 200, 200, 60},
          {"w1", 5, 205, 90, 20},     {"w2", 105, 205, 90, 20}, {"w3", 5, 235, 90, 20},
          {"box", 0, 260, 320, 40},   {"b1", 0, 275, 30, 10},   {"b2", 30, 270, 290, 20},
          {"push", 0, 300, 320, 20},  {"left", 0, 300, 20, 20}, {"pushed", 300, 300, 20, 20}}},
        // The lines of wrapping boxes share their cross size by align-content: packed at the end,
        // centred, spaced between, around and evenly, stretched (the initial value), through the
        // -webkit- name; lines that overflow move only when centred; a lone line of a wrapping box
        // is spaced around; a wrapping column's lines are as wide as their items (an auto width
        // item's is its content's); a box that does not wrap ignores align-content.
        {"AlignContent",
         "layout/box-align-content.html",
         {{"end", 0, 0, 100, 50},        {"e1", 5, 30, 40, 10},       {"e2", 55, 30, 40, 10},
          {"e3", 5, 40, 40, 10},         {"center", 0, 50, 100, 50},  {"c1", 5, 65, 40, 10},
          {"c2", 55, 65, 40, 10},        {"c3", 5, 75, 40, 10},       {"between", 0, 100, 100, 50},
          {"b1", 5, 100, 40, 10},        {"b2", 55, 100, 40, 10},     {"b3", 5, 140, 40, 10},
          {"around", 0, 150, 100, 50},   {"a1", 5, 157.5, 40, 10},    {"a2", 55, 157.5, 40, 10},
          {"a3", 5, 182.5, 40, 10},      {"evenly", 0, 200, 100, 50}, {"v1", 5, 210, 40, 10},
          {"v2", 55, 210, 40, 10},       {"v3", 5, 230, 40, 10},      {"stretch", 0, 250, 100, 50},
          {"s1", 5, 250, 40, 30},        {"s2", 55, 250, 40, 10},     {"s3", 5, 280, 40, 20},
          {"prefixed", 0, 300, 100, 50}, {"p1", 5, 330, 40, 10},      {"p2", 55, 330, 40, 10},
          {"p3", 5, 340, 40, 10},        {"over", 0, 350, 100, 50},   {"o1", 5, 345, 40, 30},
          {"o2", 55, 345, 40, 30},       {"o3", 5, 375, 40, 30},      {"overAround", 0, 400, 100, 50},
          {"oa1", 5, 400, 40, 30},       {"oa2", 55, 400, 40, 30},    {"oa3", 5, 430, 40, 30},
          {"lone", 0, 450, 100, 50},     {"l1", 5, 470, 40, 10},      {"column", 0, 500, 200, 20},
          {"k1", 42.5, 500, 30, 10},     {"k2", 42.5, 510, 30, 10},   {"k3", 157.5, 500, 0, 10},
          {"single", 0, 520, 100, 30},   {"n1", 0, 520, 20, 10}}},
        // Two table-cell boxes side by side in a table of their own, as tall as the taller; a
        // 300 px table with 4 px spacing gives what its 100 px column leaves to the others; a
        // colspan spans two columns and the spacing between; collapsed borders leave no spacing.
        {"Tables",
         "layout/box-tables.html",
         {{"cells", 0, 0, 320, 60},
          {"first", 0, 0, 100, 60},
          {"second", 100, 0, 100, 60},
          {"table", 0, 60, 300, 52},
          {"r1", 4, 64, 292, 20},
          {"wide", 4, 64, 100, 20},
          {"t12", 108, 64, 92, 20},
          {"t13", 204, 64, 92, 20},
          {"r2", 4, 88, 292, 20},
          {"span", 4, 88, 196, 20},
          {"t23", 204, 88, 92, 20},
          {"collapsed", 0, 122, 100, 30},
          {"k1", 0, 122, 50, 30},
          {"k2", 50, 122, 50, 30}}},
        // Collapsed borders: neighbouring cells share one edge, the table's border is half its
        // outer edges (the widest along each side) and its padding is dropped; a cell's border is
        // half its own edges; a row, a row group and a column put their borders on the edges they
        // lie on; a hidden border hides its edges; a wider cell border on a spanning row; cells
        // outside a table collapse too, inside their block's border.
        {"CollapsedBorders",
         "layout/box-collapsed.html",
         {{"outer", 0, 0, 110, 50},     {"o1", 2, 2, 53, 23},          {"o2", 55, 2, 53, 23},
          {"o3", 2, 25, 53, 23},        {"o4", 55, 25, 53, 23},        {"widest", 0, 50, 123, 49},
          {"w1", 4.5, 51.5, 56, 23},    {"w1in", 6, 61, 53, 4},        {"between", 60.5, 51.5, 57, 23},
          {"fat", 4.5, 74.5, 56, 23},   {"fatin", 9, 84, 50, 4},       {"w4", 60.5, 74.5, 57, 23},
          {"w4in", 62, 84, 54, 4},      {"parts", 0, 99, 131, 75},     {"group", 2.5, 102.5, 125, 34},
          {"row", 2.5, 102.5, 125, 34}, {"p1", 2.5, 102.5, 62, 34},    {"p2", 64.5, 102.5, 63, 34},
          {"p3", 2.5, 136.5, 62, 34},   {"p4", 64.5, 136.5, 63, 34},   {"hidden", 0, 174, 100, 20},
          {"h1", 0, 174, 50, 20},       {"cut", 50, 174, 50, 20},      {"spans", 0, 194, 109, 54},
          {"s1", 1.5, 198, 53, 25.5},   {"tall", 54.5, 198, 53, 25.5}, {"s3", 1.5, 223.5, 106, 23},
          {"run", 0, 248, 320, 28},     {"r1", 7, 255, 44, 14},        {"r2", 51, 255, 44, 14}}},
        // Relative offsets move a float (and the absolute box it holds), a flex item and a cell
        // while what is around them stays where they were placed; table-layout: fixed takes its
        // columns' widths from the first row (content and later rows aside) and from <col>s (a
        // percentage of the room between the spacing), the rest shared.
        {"OffsetsAndFixedTables",
         "layout/box-offsets.html",
         {{"floats", 0, 0, 320, 40},  {"f1", 0, 0, 50, 30},       {"nudged", 60, 5, 50, 30},
          {"pin", 100, 25, 10, 10},   {"f3", 100, 0, 50, 30},     {"flex", 0, 40, 320, 30},
          {"x1", 0, 40, 40, 30},      {"lifted", 34, 36, 40, 30}, {"x3", 80, 40, 40, 30},
          {"fixed", 0, 70, 300, 40},  {"fa", 0, 70, 60, 20},      {"fb", 60, 70, 120, 20},
          {"wide", 65, 77.5, 250, 5}, {"fc", 180, 70, 120, 20},   {"fd", 0, 90, 60, 20},
          {"fe", 60, 90, 120, 20},    {"ff", 180, 90, 120, 20},   {"cols", 0, 110, 200, 14},
          {"c1", 2, 112, 30, 10},     {"c2", 34, 112, 47.5, 10},  {"c3", 83.5, 112, 47.5, 10},
          {"c4", 133, 112, 65, 10},   {"cell", 0, 124, 20, 10},   {"moved", 3, 126, 20, 10}}},
        // A ::before block of content "" inside its element; an absolute ::after; calc() of
        // percentages, pixels and ems; vw, vh, vmin and vmax of the 320 x 480 view.
        {"GeneratedContentAndUnits",
         "layout/box-generated.html",
         {{"badge", 0, 0, 100, 20},
          {"close", 0, 20, 200, 40},
          {"calc", 26, 60, 280, 36},
          {"vw", 0, 96, 160, 48},
          {"vmin", 0, 144, 32, 48}}},
    };
    return pages;
}

class LayoutKindsTest : public testing::TestWithParam<LayoutPage> {};

TEST_P(LayoutKindsTest, BoxesAreChromiums)
{
    EXPECT_TRUE(PageTesting::boxesMatch(PageTesting::fixture(GetParam().page), 320, 480, GetParam().boxes));
}

INSTANTIATE_TEST_SUITE_P(Pages, LayoutKindsTest, testing::ValuesIn(layoutPages()),
                         [](const auto& info) { return info.param.name; });

// Pages painted as Chromium paints them, at 320 x 480.
struct PixelPage {
    const char* name;
    const char* page;
};

class LayoutPixelsTest : public testing::TestWithParam<PixelPage> {};

TEST_P(LayoutPixelsTest, LooksAsChromiumDrawsIt)
{
    EXPECT_TRUE(PageTesting::snapshotMatchesChromium(GetParam().page, {"--width", "320", "--height", "480"}));
}

INSTANTIATE_TEST_SUITE_P(
    Pages, LayoutPixelsTest,
    testing::Values(
        // Floats with text wrapping beside them, a flexible box centring a label after its
        // ::before, a table of text cells, a -webkit-box row, a calc() box, tags whose ::after
        // shows an attribute and whose ::before a picture, a fixed table and a relatively offset
        // float.
        PixelPage{"AllKinds", "layout/layout-pixels"},
        // A cloud of genre chips centred in its box, a shelf of tiles whose rows are spaced apart
        // and a wrapping column of menu entries spaced evenly across.
        PixelPage{"WrappedFlexLines", "layout/flex-lines"},
        // An episode table whose header row, highlighted column and outer border win their edges
        // over the cells', and a grid of wide borders where a thinner cell loses, a hidden edge
        // is cut and cells span rows and columns (a double border drawn solid).
        PixelPage{"CollapsedTableBorders", "layout/collapsed-borders"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
