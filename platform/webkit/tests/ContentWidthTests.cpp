// Shrink-to-fit widths: an inline-block of auto width is as wide as its content laid out with
// no line wrapped. The rows use boxes of given sizes at font size 0, so no width depends on
// text metrics.
#include "platform/webkit/tests/LayoutTesting.h"

#include <gtest/gtest.h>

using namespace WebKit;
using LayoutTesting::frame;

TEST(ContentWidth, AnAutoWidthShrinksToTheWidestLineOfItsContent)
{
    const char* box = R"(<i style="display: inline-block; width: %dpx; height: 5px"></i>)";
    auto sized = [&](int width) {
        char text[128];
        std::snprintf(text, sizeof text, box, width);
        return std::string(text);
    };
    struct Case {
        std::string content;
        CoreGraphics::Float width;
    } cases[] = {
        {sized(30) + sized(20), 50},                                  // one line adds up
        {sized(30) + "<div>" + sized(70) + "</div>" + sized(20), 70}, // a block starts a line
        {sized(30) + "<br>" + sized(10), 30},                         // so does a break
        {"<div style=\"width: 90px\"></div>" + sized(20), 90},        // a block of given width
        {sized(30) + "<b style=\"padding: 0 4px; margin-left: 2px\">" + sized(10) + "</b>",
         50},                                                                   // inline sides
        {sized(30) + "<i style=\"position: absolute; width: 500px\"></i>", 30}, // out of flow: no part
        {"<div style=\"margin: 0 6px; border: 2px solid\">" + sized(40) + "</div>", 56}, // a block's sides
        {"<div style=\"display: none\">" + sized(400) + "</div>" + sized(5), 5},
    };
    for (const Case& c : cases) {
        auto document = LayoutTesting::page("<body style=\"margin: 0; font-size: 0\"><span id=fit "
                                            "style=\"display: inline-block\">" +
                                            c.content + "</span>");
        Layout layout(*document, {320, 480});
        EXPECT_EQ(frame(layout, *document, "fit").width(), c.width) << c.content;
    }
}
