// Floats, tables, flexible boxes and generated content as the style sheets read them and as the
// layout bounds them: calc(), the viewport's units, content, the flex shorthands and the
// pseudo-element selectors; hostile pages (ten thousand cells, floats nested flexible boxes and
// tables) laid out in time linear in what they hold, and cut short at the layout's bound.
#include "platform/webkit/Selector.h"
#include "platform/webkit/detail/CssLayoutValues.h"
#include "platform/webkit/detail/StyleResolver.h"
#include "platform/webkit/tests/DeepTrees.h"
#include "platform/webkit/tests/LayoutTesting.h"
#include "testing/MemoryPeak.h"

#include <gtest/gtest.h>

using namespace WebKit;
using LayoutTesting::frame;
using LayoutTesting::page;

namespace {

std::string computed(const std::string& declarations, const char* property,
                     CoreGraphics::Size view = {320, 480})
{
    auto document = page("<div id=x style='" + declarations + "'></div>");
    detail::StyleResolver resolver(view);
    detail::ComputedStyle style = resolver.resolve(*document->elementById("x"));
    return style.serialize(*detail::cssPropertyNamed(property));
}

} // namespace

TEST(LayoutKinds, LayoutValuesComputeAsChromiumWritesThem)
{
    struct Case {
        const char* declarations;
        const char* property;
        const char* value;
    } cases[] = {
        {"width: calc(100% - 20px)", "width", "calc(100% - 20px)"},
        {"width: -webkit-calc(2em + 4px)", "width", "36px"},
        {"width: calc((10px + 5%) * 2)", "width", "calc(10% + 20px)"},
        {"width: calc(10px + 2)", "width", "auto"}, // a length and a number do not add
        {"width: calc(10px / 0)", "width", "auto"},
        {"width: 50vw; height: 10vh", "height", "48px"},
        {"width: 10vmin", "width", "32px"},
        {"width: 10vmax", "width", "48px"},
        {"font-size: calc(50% + 2px)", "font-size", "10px"},
        {"flex: 1", "flex-basis", "0%"},
        {"flex: 2 3 40px", "flex-shrink", "3"},
        {"flex: none", "flex-grow", "0"},
        {"flex: auto", "flex-basis", "auto"},
        {"-webkit-flex: 3", "flex-grow", "3"},
        {"-webkit-justify-content: center", "justify-content", "center"},
        {"-webkit-align-content: space-around", "align-content", "space-around"},
        {"flex-flow: column wrap", "flex-wrap", "wrap"},
        {"display: -webkit-flex", "display", "flex"},
        {"display: -webkit-box; -webkit-box-orient: block-axis", "-webkit-box-orient", "vertical"},
        {"border-spacing: 3px 5px", "-webkit-border-vertical-spacing", "5px"},
        {"float: right; clear: both", "clear", "both"},
        {"content: \"a\" attr(title) url(x.png)", "content", "\"a\" attr(title) url(\"x.png\")"},
        {"content: counter(x)", "content", "normal"}, // not read: dropped
    };
    for (const auto& c : cases)
        EXPECT_EQ(computed(c.declarations, c.property), c.value) << c.declarations;
}

TEST(LayoutKinds, PseudoElementsEndASelectorAndMatchNoElement)
{
    auto document = page("<p id=p class=a>x</p>");
    const Element& p = *document->elementById("p");
    for (const char* text : {"p::before", "p:after", ".a::after", "::before"}) {
        Selector selector = Selector::parse(text);
        EXPECT_NE(selector.list()[0].pseudoElement, Selector::PseudoElement::None) << text;
        EXPECT_FALSE(selector.matches(p)) << text;
        EXPECT_TRUE(Selector::matches(selector.list()[0], p)) << text;
    }
    for (const char* bad :
         {"p::before span", "p::before.a", "p::first-line", ":not(::before)", "p::before::after"})
        EXPECT_THROW(Selector::parse(bad), DomError) << bad;
    EXPECT_EQ(Selector::specificity(Selector::parse("p::before").list()[0]), 2u);
}

// Ten thousand cells in a hundred rows: every cell laid out once where its column and row put it
// (the last at 99 x 30 by 99 x 20), and the layout's time limit cuts such a table short.
TEST(LayoutKinds, ATableOfTenThousandCellsIsLaidOutOnceAndCutAtTheBound)
{
    std::string html = "<body style='margin:0'><table style='border-spacing:0'>";
    for (int r = 0; r < 100; ++r) {
        html += "<tr>";
        for (int c = 0; c < 100; ++c)
            html += "<td style='width:30px;height:20px;padding:0'" +
                    (r == 99 && c == 99 ? std::string(" id=last") : std::string()) + "></td>";
        html += "</tr>";
    }
    auto document = page(html + "</table></body>");
    Testing::MemoryPeak peak;
    Layout whole(*document, {320, 480}, {}, std::chrono::seconds(120));
    if (peak.available()) {
        EXPECT_LT(peak.growthMb(), 200 + Testing::MemoryPeak::allocatorAllowanceMb());
    }
    EXPECT_TRUE(whole.isComplete());
    EXPECT_EQ(frame(whole, *document, "last"), CoreGraphics::Rect(99 * 30, 99 * 20, 30, 20));
    Layout cut(*document, {320, 480}, {}, std::chrono::milliseconds(0));
    EXPECT_FALSE(cut.isComplete());
}

// Tables one after another (and one inside another's cell) are each laid out as if alone: a
// table of column widths, column borders, spans and a caption before it leaves nothing of its
// grid to the next.
TEST(LayoutKinds, EachTableIsLaidOutAsIfItWereAlone)
{
    const std::string after = "<table id=b style='border-collapse:collapse;table-layout:fixed;width:200px'>"
                              "<tr><td id=b1 style='border:1px solid'>one</td><td>two</td></tr></table>";
    auto alone = page("<body style='margin:0'>" + after + "</body>");
    auto both = page("<body style='margin:0'><table style='border-collapse:collapse;table-layout:fixed;"
                     "width:300px'><caption>c</caption><col style='width:50px;border:9px solid'>"
                     "<tr><td colspan=2>x</td><td><table><tr><td>i</td><td>j</td><td>k</td></tr></table>"
                     "</td></tr><tr><td>z</td><td>w</td><td>v</td></tr></table>" +
                     after + "</body>");
    Layout first(*alone, {320, 480}), second(*both, {320, 480});
    CoreGraphics::Rect table = frame(first, *alone, "b"), cell = frame(first, *alone, "b1");
    CoreGraphics::Rect shownTable = frame(second, *both, "b"), shownCell = frame(second, *both, "b1");
    EXPECT_EQ(shownTable.size, table.size);
    EXPECT_EQ(shownCell.size, cell.size);
    EXPECT_EQ(shownCell.origin.x - shownTable.origin.x, cell.origin.x - table.origin.x);
    EXPECT_EQ(shownCell.origin.y - shownTable.origin.y, cell.origin.y - table.origin.y);
}

// A table whose borders collapse and whose two thousand cells each span a thousand columns: its
// grid would have four million edges, so its cells keep their own borders (the last 10 px high
// and 1 px of border above and below), in bounded memory.
TEST(LayoutKinds, ACollapsedTableOfFewCellsAndMillionsOfEdgesKeepsItsCellsBorders)
{
    std::string html = "<body style='margin:0'><table style='border-collapse:collapse'>";
    for (int r = 0; r < 2000; ++r)
        html += "<tr><td colspan=1000 style='height:10px;padding:0;border:1px solid red'" +
                (r == 1999 ? std::string(" id=last") : std::string()) + "></td></tr>";
    auto document = page(html + "</table></body>");
    Testing::MemoryPeak peak;
    Layout layout(*document, {320, 480}, {}, std::chrono::seconds(120));
    if (peak.available()) {
        EXPECT_LT(peak.growthMb(), 100 + Testing::MemoryPeak::allocatorAllowanceMb());
    }
    EXPECT_TRUE(layout.isComplete());
    EXPECT_EQ(frame(layout, *document, "last").height(), 12);
}

// Flexible boxes and tables nested hundreds deep (as only script nests them: markup is cut at
// the parser's nesting bound), and ten thousand floats: each laid out whole in bounded memory
// (deeper than the layout nests, boxes flow inline, and the innermost still gets its box), and
// cut at the time limit.
TEST(LayoutKinds, NestedFlexibleBoxesTablesAndManyFloatsStayBounded)
{
    auto nested = [](std::initializer_list<std::string_view> tags, const char* style) {
        auto document = page("<body style='margin:0'></body>");
        auto leaf = document->createElement("i");
        leaf->setAttribute("id", "leaf");
        leaf->appendChild(document->createTextNode("x"));
        std::shared_ptr<Node> chain = Testing::nestedChain(*document, leaf, 300 * int(tags.size()), tags);
        if (style)
            for (Node* node = leaf->parent(); node; node = node->parent())
                static_cast<Element*>(node)->setAttribute("style", style);
        document->body()->appendChild(chain);
        return document;
    };
    std::string floats = "<body style='margin:0'>";
    for (int i = 0; i < 10'000; ++i)
        floats += "<div style='float:left;width:30px;height:10px'" +
                  (i == 9'999 ? std::string(" id=leaf") : std::string()) + "></div>";
    std::unique_ptr<Document> documents[] = {nested({"div"}, "display:flex;padding:1px"),
                                             nested({"td", "tr", "tbody", "table"}, nullptr), page(floats)};
    for (const auto& document : documents) {
        Testing::MemoryPeak peak;
        Layout whole(*document, {320, 480}, {}, std::chrono::seconds(120));
        if (peak.available()) {
            EXPECT_LT(peak.growthMb(), 200 + Testing::MemoryPeak::allocatorAllowanceMb());
        }
        EXPECT_TRUE(whole.isComplete());
        auto leaf = whole.frameOf(*document->elementById("leaf"));
        ASSERT_TRUE(leaf);
        EXPECT_GT(leaf->height(), 0);
        Layout cut(*document, {320, 480}, {}, std::chrono::milliseconds(0));
        EXPECT_FALSE(cut.isComplete());
    }
    // Ten floats of 30 px go in a 320 px row: the last of ten thousand is in row 1000, column 10.
    Layout layout(*documents[2], {320, 480});
    EXPECT_EQ(frame(layout, *documents[2], "leaf"), CoreGraphics::Rect(270, 9990, 30, 10));
}
