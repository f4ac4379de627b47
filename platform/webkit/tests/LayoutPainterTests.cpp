// Painting a laid-out page: backgrounds, borders, text, pictures, clips, opacity and visibility.
#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/webkit/Picture.h"
#include "platform/webkit/tests/LayoutTesting.h"

#include <gtest/gtest.h>

using namespace WebKit;
using CoreGraphics::Rect;
using LayoutTesting::frame;
using LayoutTesting::page;

TEST(LayoutPainter, PaintShowsBackgroundsTextAndImages)
{
    auto document = page(R"(<body bgcolor="#336699"><p id=p style="color: #000">WWWW MMMM</p>
        <div id=box style="background: rgb(255, 0, 0) url(x.png); height: 20px"></div><img id=i src=green.png>)");
    auto green = WebKit::Picture::ofImage(std::make_shared<const CoreGraphics::Image>(
        *CoreGraphics::Image::fromPixels(10, 10, std::vector<uint32_t>(100, 0xff00ff00), false)));
    Layout layout(*document, {200, 480}, [&](const std::string& url) {
        return url == "green.png" ? green : std::shared_ptr<WebKit::Picture>();
    });
    auto context = CoreGraphics::Context::create({200, 120});
    layout.paint(*context);
    auto picture = CoreGraphics::Image::fromPNGData(*context->pngData());
    ASSERT_TRUE(picture);
    auto at = [&](CoreGraphics::Point point) { return picture->pixel(int(point.x), int(point.y)); };
    EXPECT_EQ(at({2, 2}), (CoreGraphics::Image::Pixel{0x33, 0x66, 0x99, 255}));
    EXPECT_EQ(at({190, 110}), (CoreGraphics::Image::Pixel{0x33, 0x66, 0x99, 255}));
    EXPECT_EQ(at(frame(layout, *document, "box").center()), (CoreGraphics::Image::Pixel{255, 0, 0, 255}));
    EXPECT_EQ(at(frame(layout, *document, "i").center()), (CoreGraphics::Image::Pixel{0, 255, 0, 255}));
    Rect text = frame(layout, *document, "p");
    int dark = 0;
    for (int y = int(text.minY()); y < int(text.maxY()); ++y)
        for (int x = int(text.minX()); x < int(text.maxX()); ++x)
            if (auto p = picture->pixel(x, y); p.red < 60 && p.green < 60 && p.blue < 60)
                ++dark;
    EXPECT_GT(dark, 50);
    int belowText = 0;
    for (int x = 0; x < 200; ++x)
        if (auto p = at({CoreGraphics::Float(x), text.maxY() + 4}); p.red < 60 && p.green < 60 && p.blue < 60)
            ++belowText;
    EXPECT_EQ(belowText, 0);
}

// Borders paint in their colour around the background; overflow:hidden keeps a child inside its
// padding box; a translucent box lets what is under it show; visibility:hidden keeps the room and
// paints nothing.
TEST(LayoutPainter, BordersClipsOpacityAndVisibilityPaintAsAsked)
{
    auto document = page(R"(<!DOCTYPE html><body style="margin:0">
        <div id=framed style="width:20px; height:20px; border:5px solid #0000ff; background:#ff0000"></div>
        <div id=clip style="width:10px; height:10px; overflow:hidden">
          <div style="width:50px; height:50px; background:#00ff00"></div></div>
        <div id=glass style="width:20px; height:20px; background:#000000; opacity:0.5"></div>
        <div id=hidden style="width:20px; height:20px; background:#ff0000; visibility:hidden"></div>)");
    Layout layout(*document, {100, 200});
    auto context = CoreGraphics::Context::create({100, 200});
    layout.paint(*context);
    auto picture = CoreGraphics::Image::fromPNGData(*context->pngData());
    ASSERT_TRUE(picture);
    using Pixel = CoreGraphics::Image::Pixel;
    EXPECT_EQ(picture->pixel(2, 2), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(picture->pixel(15, 15), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(picture->pixel(5, 35), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(picture->pixel(20, 35).alpha, 0);
    EXPECT_NEAR(picture->pixel(10, 50).alpha, 128, 2);
    EXPECT_EQ(frame(layout, *document, "hidden"), Rect(0, 60, 20, 20));
    EXPECT_EQ(picture->pixel(10, 70).alpha, 0);
}
