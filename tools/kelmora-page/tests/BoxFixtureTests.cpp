// The box model and positioning of styled pages, one fixture page per rule set: each row is a
// page at a size with every box written by hand from the CSS rules (and checked against a
// browser's layout), compared with what kelmora-page lays out. No box depends on text metrics.
// Painting order and clipping do not show in boxes: the hit tests ask the page's layout which
// element lies under points where boxes overlap or a clip cuts one.
#include "PageBoxes.h"

#include "platform/foundation/Data.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"
#include "platform/graphics/Image.h"
#include "platform/network/URLRequest.h"
#include "platform/webkit/Element.h"
#include "platform/webkit/Layout.h"
#include "platform/webkit/Page.h"
#include "platform/webkit/WebFrame.h"
#include "platform/webview/WebView.h"
#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <string>
#include <vector>

using PageTesting::Box;

namespace {

struct BoxRow {
    std::string name; // the test's name: the page and the size
    std::string page;
    int width, height;
    std::vector<Box> boxes;
    double tolerance = 0.01; // in pixels; more where text decides a box
};

// box's 20 px margin collapses with the body's 8 at the top; its padding box, at 33,25 and
// 320 x 220, holds the absolute corners; left-only keeps its static top (the content box's).
// mover and moved shift by 20,10 from 8,270; after moves left and up from 8,310. The page's
// 40 x 30 corners, 6 and 5 px in, are against the view, nested against its absolute parent.
std::vector<Box> absoluteBoxes(double width, double height)
{
    return {{"box", 28, 20, 330, 230},
            {"top-left", 48, 35, 30, 20},
            {"top-right", 308, 35, 30, 20},
            {"bottom-left", 48, 215, 30, 20},
            {"bottom-right", 308, 215, 30, 20},
            {"stretched", 93, 65, 200, 140},
            {"left-only", 33, 35, 10, 10},
            {"mover", 28, 280, 50, 40},
            {"moved", 28, 280, 20, 10},
            {"after", -2, 305, 10, 10},
            {"page-top-left", 6, 5, 40, 30},
            {"nested", 36, 25, 10, 10},
            {"page-top-right", width - 46, 5, 40, 30},
            {"page-bottom-left", 6, height - 35, 40, 30},
            {"page-bottom-right", width - 46, height - 35, 40, 30}};
}

const std::vector<BoxRow>& boxRows()
{
    static const std::vector<BoxRow> rows = {
        // Body margin 10: blocks fill the 480 (680) px left, auto margins share what a width
        // leaves, and a block wider than its container keeps margin-left 0 and overflows.
        {"FlowAt500",
         "box-flow.html",
         500,
         400,
         {{"full", 10, 10, 480, 20},
          {"centred", 150, 30, 200, 20},
          {"right", 390, 50, 100, 20},
          {"half", 130, 70, 240, 20},
          {"inset", 30, 90, 440, 20},
          {"gone", 0, 0, 0, 0},
          {"stack", 10, 110, 480, 40},
          {"first", 10, 110, 480, 15},
          {"second", 10, 125, 100, 25},
          {"wide", 10, 150, 600, 20}}},
        {"FlowAt700",
         "box-flow.html",
         700,
         400,
         {{"full", 10, 10, 680, 20},
          {"centred", 250, 30, 200, 20},
          {"right", 590, 50, 100, 20},
          {"half", 180, 70, 340, 20},
          {"inset", 30, 90, 640, 20},
          {"gone", 0, 0, 0, 0},
          {"stack", 10, 110, 680, 40},
          {"first", 10, 110, 680, 15},
          {"second", 10, 125, 100, 25},
          {"wide", 50, 150, 600, 20}}},
        // Sibling margins collapse to the larger (30 after one), a negative one is added (15 - 5);
        // one's top margin and last's bottom margin pass through the body, which has neither
        // border nor padding; open's 20 and opened's 30 collapse to 30, and opened's bottom 25
        // with open's 5 to 25 below it; closed's padding and border keep shut's margins inside.
        {"MarginsAt500",
         "box-margins.html",
         500,
         400,
         {{"body", 0, 12, 500, 256},
          {"one", 0, 12, 500, 20},
          {"two", 0, 62, 500, 20},
          {"three", 0, 92, 500, 20},
          {"open", 10, 142, 490, 10},
          {"opened", 20, 142, 470, 10},
          {"closed", 0, 177, 500, 66},
          {"shut", 0, 212, 500, 10},
          {"last", 0, 258, 500, 10}}},
        // content: 100 + 2 x 20 + 2 x 5 by 50 + 2 x 10 + 2 x 5; tight: a border box narrower
        // than its padding grows to the padding; clamped: 50% of 500 capped at 200 and its
        // height raised to 40, both on the border box; grown: min-width 60 and max-height 20 on
        // the content box; em: 10 px font, so 12em by 2em with 1em padding.
        {"SizingAt500",
         "box-sizing.html",
         500,
         400,
         {{"content", 0, 0, 150, 80},
          {"border", 0, 80, 100, 50},
          {"tight", 0, 130, 30, 10},
          {"auto", 0, 140, 500, 54},
          {"inner", 12, 152, 476, 30},
          {"clamped", 0, 194, 200, 40},
          {"grown", 0, 234, 70, 30},
          {"em", 0, 264, 140, 40}}},
        // outer is 80% wide with a 10 px padding. Vertical padding and offsets in % are of the
        // containing block's width as well as horizontal ones; placed's % are of outer's padding
        // box; shifted's top is 10% of outer's 200 px height; a % height in an auto-height body is auto.
        {"PercentAt500",
         "box-percent.html",
         500,
         400,
         {{"outer", 0, 0, 420, 220},
          {"share", 10, 10, 200, 50},
          {"padded", 50, 60, 180, 40},
          {"placed", 42, 110, 84, 22},
          {"shifted", 110, 120, 10, 10},
          {"unsized", 0, 220, 500, 7},
          {"kid", 0, 220, 500, 7}}},
        {"PercentAt700",
         "box-percent.html",
         700,
         400,
         {{"outer", 0, 0, 580, 220},
          {"share", 10, 10, 280, 50},
          {"padded", 66, 60, 252, 56},
          {"placed", 58, 110, 116, 22},
          {"shifted", 150, 136, 10, 10},
          {"unsized", 0, 220, 700, 7},
          {"kid", 0, 220, 700, 7}}},
        {"AbsoluteAt500", "box-absolute.html", 500, 400, absoluteBoxes(500, 400)},
        // Taller than the view, which scrolls: the page's corners stay against the view's size.
        {"AbsoluteAt600x300", "box-absolute.html", 600, 300, absoluteBoxes(600, 300)},
        // Fixed boxes inside a relative, 600 px tall block are placed against the view.
        {"FixedAt500",
         "box-fixed.html",
         500,
         400,
         {{"scroller", 38, 30, 200, 600},
          {"top-left", 10, 10, 50, 40},
          {"top-right", 440, 10, 50, 40},
          {"bottom-left", 10, 350, 50, 40},
          {"bottom-right", 440, 350, 50, 40},
          {"middle", 250, 200, 100, 40},
          {"bar", 0, 380, 500, 20}}},
        {"FixedAt640x360",
         "box-fixed.html",
         640,
         360,
         {{"scroller", 38, 30, 200, 600},
          {"top-left", 10, 10, 50, 40},
          {"top-right", 580, 10, 50, 40},
          {"bottom-left", 10, 310, 50, 40},
          {"bottom-right", 580, 310, 50, 40},
          {"middle", 320, 180, 128, 36},
          {"bar", 0, 340, 640, 20}}},
        {"ZIndexAt500",
         "box-zindex.html",
         500,
         400,
         {{"flow", 0, 0, 200, 200},
          {"two", 0, 0, 100, 100},
          {"one", 50, 50, 100, 100},
          {"auto", 80, 40, 60, 30},
          {"below", 160, 160, 60, 60},
          {"one-later", 130, 130, 40, 40},
          {"context", 250, 0, 100, 100},
          {"inside", 300, 50, 100, 100},
          {"over", 330, 80, 100, 100}}},
        // Rows of font-size 0, so a line is only its boxes. An inline-block without lines has
        // its baseline at its bottom margin edge: b3's 10 px margin lifts it, making the line
        // 70 tall. middle: centres on the baseline (a 0 x-height), m4 sits on it; ends: the
        // baseline and middle boxes make a 65 px line, t2 and t3 go to its top and bottom.
        // fitted shrinks to its 80 px child plus padding; the centred row is 200 wide; the
        // third 80 px box of narrow wraps. spaced's 40 px line height puts its zero-size strut's
        // baseline 20 px down: l1 stands on it, l2 centres on it.
        {"InlineBlockAt500",
         "box-inline-block.html",
         500,
         400,
         {{"baseline", 0, 0, 500, 70},   {"b1", 0, 30, 50, 40},         {"b2", 55, 50, 30, 20},
          {"b3", 90, 0, 40, 60},         {"middle", 0, 70, 500, 60},    {"m1", 0, 80, 20, 40},
          {"m2", 20, 90, 20, 20},        {"m3", 40, 70, 20, 60},        {"m4", 60, 90, 20, 10},
          {"ends", 0, 130, 500, 65},     {"t1", 0, 130, 20, 50},        {"t2", 20, 130, 20, 20},
          {"t3", 40, 175, 20, 20},       {"t4", 60, 165, 20, 30},       {"centred", 0, 195, 500, 40},
          {"fitted", 150, 195, 100, 40}, {"content", 160, 205, 80, 20}, {"fixed", 250, 195, 100, 40},
          {"narrow", 0, 235, 200, 40},   {"w1", 0, 235, 80, 20},        {"w2", 80, 235, 80, 20},
          {"w3", 0, 255, 80, 20},        {"spaced", 0, 275, 500, 40},   {"l1", 0, 285, 10, 10},
          {"l2", 10, 290, 10, 10}}},
        // Clipped children keep their boxes; the clip keeps its height.
        {"OverflowAt500",
         "box-overflow.html",
         500,
         400,
         {{"frame", 0, 0, 420, 320},
          {"clip", 10, 10, 100, 100},
          {"wide", 10, 10, 300, 50},
          {"tall", 10, 60, 50, 200},
          {"after", 10, 110, 400, 10}}},
        {"MediaPortrait",
         "box-media.html",
         500,
         700,
         {{"panel", 0, 0, 200, 50},
          {"side", 0, 0, 0, 0},
          {"short", 0, 50, 500, 20},
          {"both", 0, 70, 500, 10}}},
        {"MediaLandscape",
         "box-media.html",
         700,
         400,
         {{"panel", 0, 0, 100, 80},
          {"side", 0, 80, 350, 30},
          {"short", 0, 110, 700, 10},
          {"both", 0, 120, 300, 10}}},
        // A square view is portrait.
        {"MediaSquare",
         "box-media.html",
         600,
         600,
         {{"panel", 0, 0, 200, 50},
          {"side", 0, 50, 300, 30},
          {"short", 0, 80, 600, 20},
          {"both", 0, 100, 600, 10}}},
    };
    return rows;
}

void PrintTo(const BoxRow& row, std::ostream* out)
{
    *out << row.name;
}

class BoxFixtureTest : public ::testing::TestWithParam<BoxRow> {};

TEST_P(BoxFixtureTest, BoxesAreTheHandComputedOnes)
{
    const BoxRow& row = GetParam();
    EXPECT_TRUE(PageTesting::boxesMatch(row.page, row.width, row.height, row.boxes));
}

INSTANTIATE_TEST_SUITE_P(Pages, BoxFixtureTest, ::testing::ValuesIn(boxRows()),
                         [](const ::testing::TestParamInfo<BoxRow>& info) { return info.param.name; });

struct Hit {
    CoreGraphics::Point point;
    std::string id;
};

// The id of the element the page's layout finds under each point, the page loaded from its file
// in a web view of 500 x 400 as kelmora-page loads it.
void expectHits(const std::string& name, const std::vector<Hit>& hits)
{
    auto web = Foundation::Object::create<UIKit::WebView>(CoreGraphics::Rect{0, 0, 500, 400});
    web->loadRequest(
        Foundation::URLRequest::requestWithURL(Foundation::URL::fileURLWithPath(PageTesting::fixture(name))));
    Foundation::RunLoop::main().runUntil([&] { return !web->isLoading(); }, std::chrono::seconds(30));
    WebKit::Page* page = web->mainFrame().page();
    ASSERT_NE(page, nullptr) << name;
    for (const Hit& hit : hits) {
        WebKit::Element* element = page->layout().elementAt(hit.point);
        std::string id =
            element ? element->attribute("id").value_or("<" + element->tagName() + ">") : "nothing";
        EXPECT_EQ(id, hit.id) << name << " at " << hit.point.x << "," << hit.point.y;
    }
}

TEST(BoxFixtureHitTest, APointHitsTheBoxPaintedOnTopThere)
{
    // Positive z-index above auto above the in-flow block (whose z-index does not apply, as it
    // is not positioned) above negative; equal ones in document order; inside's 100 counts only
    // within context's stacking context, which over's 2 paints over.
    expectHits("box-zindex.html", {{{10, 10}, "two"},
                                   {{60, 60}, "two"},
                                   {{120, 60}, "one"},
                                   {{120, 45}, "auto"},
                                   {{90, 45}, "two"},
                                   {{140, 140}, "one-later"},
                                   {{180, 180}, "flow"},
                                   {{210, 210}, "below"},
                                   {{320, 60}, "inside"},
                                   {{340, 90}, "over"},
                                   {{380, 60}, "inside"}});
}

TEST(BoxFixtureHitTest, APointOutsideAClipMissesTheClippedChildren)
{
    // 200,30 is in wide's box and 30,200 in tall's, both outside the clip; at 30,115 tall's box
    // lies over after's, which shows there.
    expectHits("box-overflow.html", {{{50, 30}, "wide"},
                                     {{200, 30}, "frame"},
                                     {{30, 80}, "tall"},
                                     {{30, 200}, "frame"},
                                     {{30, 115}, "after"},
                                     {{90, 90}, "clip"}});
}

// Pages written the way ad pages are, one table per concern, with the boxes a browser lays
// them out in (the same view size and the same DejaVu faces, so where text decides a box the
// two differ only by the faces' metrics, within the row's tolerance).
class BrowserBoxTest : public ::testing::TestWithParam<BoxRow> {};

TEST_P(BrowserBoxTest, BoxesAreTheBrowsers)
{
    const BoxRow& row = GetParam();
    EXPECT_TRUE(PageTesting::boxesMatch(row.page, row.width, row.height, row.boxes, row.tolerance));
}

auto rowName = [](const ::testing::TestParamInfo<BoxRow>& info) { return info.param.name; };

// rem lengths are of the root element's font size (10 px here), wherever they are used: sizes,
// paddings, margins, line heights and font sizes, inside elements of other font sizes.
INSTANTIATE_TEST_SUITE_P(RootEm, BrowserBoxTest,
                         ::testing::Values(BoxRow{"At320",
                                                  "box-rem.html",
                                                  320,
                                                  480,
                                                  {{"sized", 0, 0, 100, 20},
                                                   {"padded", 0, 20, 80, 20},
                                                   {"spaced", 50, 70, 10, 10},
                                                   {"tall", 0, 80, 320, 30},
                                                   {"big", 0, 110, 100, 20},
                                                   {"deep", 0, 130, 320, 30},
                                                   {"inside", 0, 130, 30, 30}}}),
                         rowName);

// A 120 x 60 picture within min-width, max-width (px and % of its container), max-height and
// min-height, inline, as a block and absolute: kept in proportion as far as the limits let it.
INSTANTIATE_TEST_SUITE_P(PictureLimits, BrowserBoxTest,
                         ::testing::Values(BoxRow{"At320",
                                                  "box-picture-limits.html",
                                                  320,
                                                  480,
                                                  {{"max", 0, 0, 50, 25},
                                                   {"min", 0, 25, 180, 90},
                                                   {"fits", 0, 115, 100, 50},
                                                   {"fits-block", 0, 165, 100, 50},
                                                   {"given", 0, 215, 150, 75},
                                                   {"low", 0, 290, 60, 30},
                                                   {"both", 0, 320, 60, 30},
                                                   {"tall", 0, 350, 90, 20},
                                                   {"squeezed", 0, 370, 180, 50},
                                                   {"grown", 0, 420, 200, 100},
                                                   {"box", 0, 520, 200, 300},
                                                   {"placed", 0, 520, 100, 50}}}),
                         rowName);

// A positioned inline element holds the absolute boxes inside it: they are placed against its
// padding box (a percentage of its height, its right and bottom edges), not against the page.
INSTANTIATE_TEST_SUITE_P(InlineContainers, BrowserBoxTest,
                         ::testing::Values(BoxRow{"At320",
                                                  "box-inline-container.html",
                                                  320,
                                                  480,
                                                  {{"low", 0, 0, 320, 369},
                                                   {"anchor", 87.16, 350, 106.84, 19},
                                                   {"tip", 87.16, 369, 120, 30},
                                                   {"marked", 40.11, 369, 54.86, 19},
                                                   {"badge", 84.97, 378, 10, 10},
                                                   {"padded", 68.77, 382, 67.5, 31},
                                                   {"corner", 70.77, 384, 8, 8}},
                                                  1}),
                         rowName);

// An empty block whose margins collapse through it stands where the margins before it and its
// own top margin end (at its parent's top when they collapse with it too), and what it holds,
// an absolute child among them, stands with it.
INSTANTIATE_TEST_SUITE_P(EmptyBlocks, BrowserBoxTest,
                         ::testing::Values(BoxRow{"At320",
                                                  "box-empty-blocks.html",
                                                  320,
                                                  480,
                                                  {{"top", 0, 0, 100, 20},
                                                   {"empty", 0, 50, 100, 0},
                                                   {"next", 0, 50, 100, 20},
                                                   {"frame", 0, 70, 100, 61},
                                                   {"spacer", 0, 83, 100, 0},
                                                   {"holder", 0, 111, 100, 0},
                                                   {"pinned", 10, 111, 20, 20},
                                                   {"after", 0, 111, 100, 20},
                                                   {"wrap", 0, 161, 100, 10},
                                                   {"first-empty", 0, 161, 100, 0},
                                                   {"inner-pin", 0, 166, 10, 10},
                                                   {"text-after", 0, 161, 100, 10}}}),
                         rowName);

// The space between inline pieces is as wide as its own text's font makes it, whatever font
// follows, and belongs to the element whose text it is: a trailing or leading space in a span
// widens the span's box, on a line and in a shrink-to-fit width.
INSTANTIATE_TEST_SUITE_P(InlineSpaces, BrowserBoxTest,
                         ::testing::Values(BoxRow{"At320",
                                                  "box-inline-spaces.html",
                                                  320,
                                                  480,
                                                  {{"first", 0, 0, 320, 60},
                                                   {"large", 0, 0, 119.05, 46},
                                                   {"small", 119.05, 28, 27.86, 11},
                                                   {"tail", 150.09, 28, 21.62, 11},
                                                   {"second", 0, 60, 320, 60},
                                                   {"lead", 38.61, 60, 101.62, 46},
                                                   {"bold", 143.42, 88, 49.7, 11},
                                                   {"mid", 202.81, 75, 85.55, 28},
                                                   {"third", 0, 120, 320, 60},
                                                   {"outer", 0, 120, 81.48, 11},
                                                   {"inner", 40.39, 120, 37.91, 11},
                                                   {"fit", 0, 180, 146.91, 46}},
                                                  1}),
                         rowName);

// :not() is read, so its rules apply (with the specificity of their most specific negated
// compound) instead of being dropped whole.
INSTANTIATE_TEST_SUITE_P(Negation, BrowserBoxTest,
                         ::testing::Values(BoxRow{"At320",
                                                  "box-not.html",
                                                  320,
                                                  480,
                                                  {{"plain", 0, 0, 80, 10},
                                                   {"both", 0, 10, 90, 10},
                                                   {"items", 0, 20, 10, 10},
                                                   {"one", 0, 20, 50, 10},
                                                   {"two", 0, 30, 50, 10},
                                                   {"three", 0, 40, 10, 10},
                                                   {"bare", 0, 30, 30, 10},
                                                   {"titled", 0, 40, 0, 0},
                                                   {"picked", 0, 40, 70, 10},
                                                   {"skipped", 0, 50, 10, 10},
                                                   {"spec", 0, 60, 60, 10},
                                                   {"nested", 0, 70, 40, 10}}}),
                         rowName);

// An inline element around blocks (a link around a whole banner) spans their lines, and one
// around an inline-block spans it at its own text's height, in its box and its offsetWidth;
// boxes out of the flow take no part.
INSTANTIATE_TEST_SUITE_P(InlinesAroundBlocks, BrowserBoxTest,
                         ::testing::Values(BoxRow{"At320",
                                                  "box-inline-blocks.html",
                                                  320,
                                                  480,
                                                  {{"link", 0, 0, 320, 40},
                                                   {"banner", 0, 0, 320, 40},
                                                   {"around", 0, 45, 50, 19},
                                                   {"chip", 0, 40, 50, 20},
                                                   {"holder", 0, 75, 50, 19},
                                                   {"away", 200, 300, 30, 30},
                                                   {"mixed", 0, 110, 320, 30},
                                                   {"card", 20, 110, 280, 30},
                                                   {"measured", 0, 150, 160, 10}},
                                                  1}),
                         rowName);

// clientWidth and clientHeight, as an ad that sizes itself by script reads them: the root's is
// the view's size, another element's its padding box, an inline element's 0, a picture's its
// padding box.
INSTANTIATE_TEST_SUITE_P(ClientSizes, BrowserBoxTest,
                         ::testing::Values(BoxRow{"At320",
                                                  "box-client-size.html",
                                                  320,
                                                  480,
                                                  {{"frame", 8, 8, 130, 80},
                                                   {"word", 8, 143, 48.03, 19},
                                                   {"picture", 56.03, 88, 130, 70},
                                                   {"quarter", 8, 162, 80, 10},
                                                   {"half-body", 8, 172, 152, 10},
                                                   {"tenth", 8, 182, 10, 48},
                                                   {"inner", 8, 230, 120, 70},
                                                   {"inline", 8, 300, 5, 10},
                                                   {"replaced", 8, 310, 126, 10}},
                                                  1}),
                         rowName);

// The built-in sheet has the rules of a browser's that the host's elements need: smaller and
// larger text, rules (hr), definitions, figures, menus, and lists nested in lists without
// margins above and below.
INSTANTIATE_TEST_SUITE_P(BuiltInSheet, BrowserBoxTest,
                         ::testing::Values(BoxRow{"At320",
                                                  "box-built-in-sheet.html",
                                                  320,
                                                  480,
                                                  {{"small", 0, 4, 104.88, 15},
                                                   {"big", 109.97, -2, 87.84, 23},
                                                   {"rule", 0, 38, 320, 2},
                                                   {"terms", 0, 56, 320, 40},
                                                   {"term", 0, 56, 320, 20},
                                                   {"detail", 40, 76, 280, 20},
                                                   {"figure", 40, 112, 240, 20},
                                                   {"picture", 40, 112, 240, 20},
                                                   {"outer", 0, 148, 320, 40},
                                                   {"item", 40, 148, 280, 40},
                                                   {"nested", 40, 168, 280, 20},
                                                   {"sub-item", 80, 168, 240, 20},
                                                   {"menu", 0, 204, 320, 20},
                                                   {"entry", 40, 204, 280, 20}},
                                                  1}),
                         rowName);

// line-height: normal is the face's ascent and descent each rounded to whole pixels, as
// browsers lay text out: the rich-media landing page's seven lines add no drift.
INSTANTIATE_TEST_SUITE_P(LineHeightNormal, BrowserBoxTest,
                         ::testing::Values(BoxRow{"At320",
                                                  "box-line-height.html",
                                                  320,
                                                  480,
                                                  {{"header", 0, 0, 320, 134},
                                                   {"title", 16, 40, 288, 35},
                                                   {"tagline", 16, 83, 288, 19},
                                                   {"features", 16, 158, 288, 139},
                                                   {"feature1", 16, 158, 288, 59},
                                                   {"feature2", 16, 217, 288, 40},
                                                   {"feature3", 16, 257, 288, 40},
                                                   {"install", 67.69, 337, 184.62, 48}},
                                                  0.5}),
                         rowName);

// The bounds of the dark pixels within `region` of a picture, none when it has none there.
std::optional<CoreGraphics::Rect> inkIn(const CoreGraphics::Image& picture, const CoreGraphics::Rect& region)
{
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    for (int y = int(region.minY()); y < int(region.maxY()); ++y)
        for (int x = int(region.minX()); x < int(region.maxX()); ++x)
            if (auto p = picture.pixel(x, y); (p.red + p.green + p.blue) / 3 < 120) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
    if (right < 0)
        return std::nullopt;
    return CoreGraphics::Rect(left, top, right - left + 1, bottom - top + 1);
}

// List markers where a browser draws them, by the ink in the picture left of each item (and,
// for a marker inside, along its line): a bullet is a shape before the item's box, a number its
// text, none nothing. The inks are a browser's, with the same faces, within a pixel.
TEST(ListMarkerPicture, MarkersAreDrawnWhereTheBrowserDrawsThem)
{
    std::string png = Testing::TestEnvironment::makeTempDir("markers") + "/list.png";
    auto run = PageTesting::runPage({PageTesting::fixture("list-markers.html"), "--snapshot", png});
    ASSERT_EQ(run.status, 0) << run.err;
    auto bytes = Foundation::Data::contentsOfFile(png);
    ASSERT_TRUE(bytes);
    auto picture = CoreGraphics::Image::fromPNGData(*bytes);
    ASSERT_TRUE(picture);
    using CoreGraphics::Rect;
    struct Ink {
        const char* what;
        Rect region;
        std::optional<Rect> ink;
    } inks[] = {
        {"disc", Rect(0, 0, 40, 20), Rect(23, 7, 5, 5)},
        {"second disc", Rect(0, 20, 40, 20), Rect(23, 27, 5, 5)},
        {"circle", Rect(0, 50, 40, 20), Rect(23, 57, 5, 5)},
        {"square", Rect(0, 80, 40, 20), Rect(23, 87, 5, 5)},
        {"9.", Rect(0, 110, 40, 20), Rect(21, 113, 12, 12)},
        {"10.", Rect(0, 130, 40, 20), Rect(11, 133, 22, 12)},
        {"I. inside, then the text", Rect(40, 160, 280, 20), Rect(42, 163, 71, 15)},
        {"none", Rect(0, 190, 40, 20), std::nullopt},
    };
    for (const Ink& expected : inks) {
        auto ink = inkIn(*picture, expected.region);
        ASSERT_EQ(ink.has_value(), expected.ink.has_value()) << expected.what;
        if (!ink)
            continue;
        EXPECT_NEAR(ink->minX(), expected.ink->minX(), 1) << expected.what;
        EXPECT_NEAR(ink->minY(), expected.ink->minY(), 1) << expected.what;
        EXPECT_NEAR(ink->maxX(), expected.ink->maxX(), 1) << expected.what;
        EXPECT_NEAR(ink->maxY(), expected.ink->maxY(), 1) << expected.what;
    }
}

} // namespace
