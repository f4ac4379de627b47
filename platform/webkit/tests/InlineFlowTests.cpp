// Text and inline elements in lines: wrapping, breaks and the boxes of inline elements.
#include "platform/webkit/tests/LayoutTesting.h"

#include <gtest/gtest.h>

using namespace WebKit;
using CoreGraphics::Rect;
using LayoutTesting::frame;
using LayoutTesting::page;

TEST(InlineFlow, TextWrapsIntoMoreLinesAtANarrowerWidth)
{
    auto document = page("<p id=p>Сериалы недели: новые серии, трейлеры и расписание выхода каждого сезона "
                         "for every show you follow, in one list.</p><div id=after>end</div>");
    Layout wide(*document, {640, 480});
    Layout narrow(*document, {200, 480});
    Rect wideText = frame(wide, *document, "p");
    Rect narrowText = frame(narrow, *document, "p");
    // The body's margin and the paragraph's collapse into the larger one.
    EXPECT_EQ(wideText.origin, (CoreGraphics::Point{8, 16}));
    EXPECT_EQ(wideText.width(), 640 - 16);
    EXPECT_EQ(narrowText.width(), 200 - 16);
    EXPECT_GE(narrowText.height(), 2.5 * wideText.height());
    EXPECT_GT(narrow.contentSize().height, wide.contentSize().height);
    EXPECT_EQ(narrow.contentSize().width, 200);
    // The following block starts below the paragraph and its margin.
    EXPECT_EQ(frame(narrow, *document, "after").minY(), narrowText.maxY() + 16);
}

TEST(InlineFlow, BreaksStartLinesAndTheHitTestFindsTheInnermostElement)
{
    auto document =
        page(R"(<div id=outer style="height:200px"><p id=p>Tap <a id=link href="x"><b id=bold>here</b></a>
        <br>second line</p></div><p id=last>x</p>)");
    Layout layout(*document, {320, 480});
    Rect bold = frame(layout, *document, "bold");
    Rect paragraph = frame(layout, *document, "p");
    EXPECT_EQ(frame(layout, *document, "link"), bold);
    EXPECT_GE(paragraph.height(), 2 * bold.height());
    EXPECT_EQ(layout.elementAt(bold.center()), document->elementById("bold"));
    EXPECT_EQ(layout.elementAt({bold.maxX() + 100, bold.midY()}), document->elementById("p"));
    EXPECT_EQ(layout.elementAt({20, 150}), document->elementById("outer"));
    EXPECT_EQ(layout.elementAt({2, 2}), document->documentElement());
    EXPECT_EQ(layout.elementAt({20, layout.contentSize().height + 5}), nullptr);
    // The paragraph's top margin collapses through the outer block and the body's.
    EXPECT_EQ(frame(layout, *document, "outer").minY(), 16);
    EXPECT_EQ(frame(layout, *document, "last").minY(), 16 + 200 + 16);
}

TEST(InlineFlow, EachLineHoldsOnlyItsOwnPieces)
{
    // Lines of blocks one after another, and a line finished inside an inline-block while the
    // line around it is still being filled: no piece of one shows in another.
    auto document = page(R"(<p id=first>one <span id=word>two</span></p>
        <p id=outer>before <span id=block style="display:inline-block">inside <b id=bold>it</b></span>
        after <i id=tail>end</i></p><p id=next>three</p>)");
    Layout layout(*document, {320, 480});
    Rect first = frame(layout, *document, "first"), outer = frame(layout, *document, "outer");
    Rect next = frame(layout, *document, "next");
    Rect word = frame(layout, *document, "word"), bold = frame(layout, *document, "bold");
    Rect tail = frame(layout, *document, "tail"), block = frame(layout, *document, "block");
    // Each inline box encloses its own text alone, on its own line.
    EXPECT_TRUE(first.contains(word)) << word.minY();
    EXPECT_TRUE(block.contains(bold)) << bold.minY();
    EXPECT_TRUE(outer.contains(block)) << block.minY();
    EXPECT_TRUE(outer.contains(tail)) << tail.minY();
    EXPECT_EQ(word.height(), tail.height());
    EXPECT_GT(tail.minX(), block.maxX());
    // One line each: the paragraphs are as tall as a word.
    EXPECT_EQ(first.height(), next.height());
    EXPECT_EQ(first.height(), word.height());
    EXPECT_EQ(layout.elementAt(next.center()), document->elementById("next"));
}
