// The layout as a whole: its time limit, and the CSS values it reads.
#include "platform/webkit/detail/CssValues.h"
#include "platform/webkit/tests/LayoutTesting.h"

#include <gtest/gtest.h>

using namespace WebKit;
using CoreGraphics::Rect;
using LayoutTesting::frame;
using LayoutTesting::page;

// A layout given a time limit leaves out what it had no time for: laying out a document of any
// size costs at most that long, and a document within the time is laid out whole.
TEST(Layout, ALayoutPastItsTimeLimitLeavesTheRestOut)
{
    std::string html = "<body><p id=first>Начало</p>";
    for (int i = 0; i < 5000; ++i)
        html += "<div>строка " + std::to_string(i) + "</div>";
    auto document = page(html + "<p id=last>конец</p></body>");
    Layout whole(*document, {320, 480}, {}, std::chrono::seconds(60));
    EXPECT_TRUE(whole.isComplete());
    EXPECT_TRUE(whole.frameOf(*document->elementById("last")));

    Layout cut(*document, {320, 480}, {}, std::chrono::milliseconds(0));
    EXPECT_FALSE(cut.isComplete());
    EXPECT_TRUE(cut.frameOf(*document->elementById("first")));
    EXPECT_FALSE(cut.frameOf(*document->elementById("last")));
    EXPECT_LT(cut.contentSize().height, whole.contentSize().height / 10);
}

// The page is as large as what it shows: a gallery's strip that its overflow:hidden box cuts to one
// slide makes the page no wider (nor its slides' height taller), so a swipe across it is the
// gallery's, not a scroll of the page.
TEST(Layout, WhatAClipHidesMakesThePageNoLarger)
{
    auto document = page("<body style=\"margin:0\"><div style=\"width:320px;height:200px;overflow:hidden\">"
                         "<div style=\"width:960px;height:700px\">slides</div></div></body>");
    Layout layout(*document, {320, 480});
    EXPECT_EQ(layout.contentSize().width, 320);
    EXPECT_EQ(layout.contentSize().height, 200);
}

TEST(Layout, CssValuesReadAsPagesWriteThem)
{
    using CoreGraphics::Color;
    using detail::parseCssColor;
    EXPECT_EQ(parseCssColor("#fff"), (Color{1, 1, 1, 1}));
    EXPECT_EQ(parseCssColor(" #FF0000 !important"), (Color{1, 0, 0, 1}));
    EXPECT_EQ(parseCssColor("rgba(0, 255, 0, 0.5)"), (Color{0, 1, 0, 0.5}));
    EXPECT_EQ(parseCssColor("rgb(100%, 0%, 0%)"), (Color{1, 0, 0, 1}));
    EXPECT_EQ(parseCssColor("Navy"), (Color{0, 0, 128 / 255.0, 1}));
    for (const char* bad : {"#12", "#ggg", "rgb(1,2)", "bogus", "", "rgb(1,2,3,4,5)"})
        EXPECT_FALSE(parseCssColor(bad)) << bad;
}
