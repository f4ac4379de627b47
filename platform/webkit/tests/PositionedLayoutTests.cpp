// Boxes out of the flow: absolute and fixed boxes placed in their containing blocks.
#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/webkit/Picture.h"
#include "platform/webkit/tests/LayoutTesting.h"

#include <gtest/gtest.h>

using namespace WebKit;
using CoreGraphics::Rect;
using LayoutTesting::frame;
using LayoutTesting::page;

// A picture taken out of the flow paints where its box is placed, as the one in the flow does:
// sized by its style or by the picture itself, and above a positioned box that comes first
// when its z-index says so (a close button over a full-screen ad).
TEST(PositionedLayout, AbsoluteAndFixedPicturesPaintInTheirBoxes)
{
    auto green = WebKit::Picture::ofImage(std::make_shared<const CoreGraphics::Image>(
        *CoreGraphics::Image::fromPixels(10, 10, std::vector<uint32_t>(100, 0xff00ff00), false)));
    struct Case {
        const char* style;
        Rect box;
    };
    for (const Case& c : {
             Case{"position: absolute; top: 10px; right: 10px; width: 50px; height: 50px; z-index: 10000",
                  Rect(140, 10, 50, 50)},
             Case{"position: absolute; left: 20px; bottom: 30px", Rect(20, 160, 10, 10)},
             Case{"position: absolute; left: 5px; top: 5px; height: 40px", Rect(5, 5, 40, 40)},
             Case{"position: fixed; left: 100px; top: 100px; padding: 4px; width: 20px",
                  Rect(100, 100, 28, 28)},
         }) {
        SCOPED_TRACE(c.style);
        auto document = page(std::string(R"(<!DOCTYPE html><body style="margin:0">)"
                                         R"(<div style="position: absolute; left: 0; top: 0; width: 200px; )"
                                         R"(height: 200px; background: #0000ff"></div>)"
                                         R"(<img id=i src=green.png style=")") +
                             c.style + "\"></body>");
        Layout layout(*document, {200, 200}, [&](const std::string& url) {
            return url == "green.png" ? green : std::shared_ptr<WebKit::Picture>();
        });
        Rect box = frame(layout, *document, "i");
        EXPECT_EQ(box, c.box);
        auto context = CoreGraphics::Context::create({200, 200});
        layout.paint(*context);
        auto picture = CoreGraphics::Image::fromPNGData(*context->pngData());
        ASSERT_TRUE(picture);
        using Pixel = CoreGraphics::Image::Pixel;
        // The picture fills its content box; the padding around it shows what is under it.
        EXPECT_EQ(picture->pixel(int(box.midX()), int(box.midY())), (Pixel{0, 255, 0, 255}));
        EXPECT_EQ(picture->pixel(int(box.maxX()) + 2, int(box.midY())), (Pixel{0, 0, 255, 255}));
        EXPECT_EQ(layout.elementAt(box.center()), document->elementById("i"));
    }
}
