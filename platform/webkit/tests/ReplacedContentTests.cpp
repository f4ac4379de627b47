// Pictures, frames and controls: the sizes they take from what they show and from their style.
#include "platform/graphics/Image.h"
#include "platform/webkit/Picture.h"
#include "platform/webkit/tests/LayoutTesting.h"

#include <gtest/gtest.h>

using namespace WebKit;
using CoreGraphics::Rect;
using LayoutTesting::frame;
using LayoutTesting::page;

TEST(ReplacedContent, HiddenElementsTakeNoRoomAndSizesAreHonoured)
{
    auto document = page(R"(<head><title>t</title><style>p{}</style></head><body style="margin:0">
        <div id=a>a</div>
        <div id=none style="display: none">never shown</div><p id=attr hidden>nor this</p>
        <script id=s>var x = "nor this";</script>
        <div id=b style="width:100px; height: 30px">b</div>
        <span id=row><img id=i width=120 height=60 src=missing.png><img id=natural src=pic.png>
        <img id=scaled width=60 src=pic.png><iframe id=f></iframe><iframe id=g width=320 height="50"></iframe></span>)");
    auto picture = WebKit::Picture::ofImage(std::make_shared<const CoreGraphics::Image>(
        *CoreGraphics::Image::fromPixels(30, 20, std::vector<uint32_t>(600, 0xff00ff00), false)));
    Layout layout(*document, {320, 480}, [&](const std::string& url) {
        return url == "pic.png" ? picture : std::shared_ptr<WebKit::Picture>();
    });
    for (const char* hidden : {"none", "attr", "s"})
        EXPECT_FALSE(layout.frameOf(*document->elementById(hidden))) << hidden;
    EXPECT_FALSE(layout.frameOf(*document->head()));
    EXPECT_EQ(frame(layout, *document, "b").minY(), frame(layout, *document, "a").maxY());
    EXPECT_EQ(frame(layout, *document, "b").size, (CoreGraphics::Size{100, 30}));
    EXPECT_EQ(frame(layout, *document, "i").size, (CoreGraphics::Size{120, 60}));
    EXPECT_EQ(frame(layout, *document, "natural").size, (CoreGraphics::Size{30, 20}));
    EXPECT_EQ(frame(layout, *document, "scaled").size, (CoreGraphics::Size{60, 40}));
    EXPECT_EQ(frame(layout, *document, "f").size, (CoreGraphics::Size{300, 150}));
    EXPECT_EQ(frame(layout, *document, "g").size, (CoreGraphics::Size{320, 50}));
    // The images share a line; the frames, too wide to join it, each start one.
    EXPECT_EQ(frame(layout, *document, "natural").maxY(), frame(layout, *document, "i").maxY());
    EXPECT_GE(frame(layout, *document, "f").minY(), frame(layout, *document, "i").maxY());
    EXPECT_GE(frame(layout, *document, "g").minY(), frame(layout, *document, "f").maxY());
    EXPECT_EQ(frame(layout, *document, "row").maxY(), frame(layout, *document, "g").maxY());
}
