// Painting a laid-out page: backgrounds, borders, text, pictures, clips, opacity and visibility.
#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/webkit/Picture.h"
#include "platform/webkit/detail/Gradients.h"
#include "platform/webkit/detail/StyleResolver.h"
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

// A translucent border is laid once over each corner, as over its sides.
TEST(LayoutPainter, ATranslucentBorderCoversItsCornersOnce)
{
    auto document = page(R"html(<!DOCTYPE html><body style="margin:0">
        <div style="width:20px; height:20px; border:5px solid rgba(0, 0, 255, 0.5)"></div>)html");
    Layout layout(*document, {100, 100});
    auto context = CoreGraphics::Context::create({100, 100});
    layout.paint(*context);
    const CoreGraphics::Image picture = context->bitmapImage();
    EXPECT_EQ(picture.pixel(2, 2), picture.pixel(12, 2)) << "a corner as the top";
    EXPECT_EQ(picture.pixel(27, 27), picture.pixel(27, 12)) << "a corner as the right";
    EXPECT_NEAR(picture.pixel(2, 2).alpha, 128, 2);
}

// What a page gives past the bounds of what a box paints is left out: a background of a thousand
// layers keeps 64 of them, a box a thousand shadows 64, a gradient a thousand stops 256.
TEST(LayoutPainter, LayersShadowsAndStopsPastTheirBoundsAreLeftOut)
{
    std::string shadows, layers, stops;
    for (int i = 0; i < 1000; ++i) {
        shadows += (i ? ", " : "") + std::to_string(i % 7) + "px 1px red";
        layers += std::string(i ? ", " : "") + "url(p" + std::to_string(i) + ".png)";
        stops += std::string(", ") + (i % 2 ? "red" : "blue");
    }
    auto document =
        page("<!DOCTYPE html><body style='margin:0'><div id=d style='height: 20px; box-shadow: " + shadows +
             "; background: " + layers + ", linear-gradient(red" + stops + ")'></div>");
    std::vector<std::string> asked;
    Layout layout(*document, {100, 100}, [&](const std::string& url) {
        asked.push_back(url);
        return std::shared_ptr<WebKit::Picture>();
    });
    EXPECT_EQ(asked.size(), WebKit::detail::MaximumLayers - 1) << "the gradient is the last layer kept";
    WebKit::detail::StyleResolver styles({100, 100});
    const std::string kept =
        styles.resolve(*document->elementById("d")).serialize(WebKit::detail::CssProperty::BoxShadow);
    size_t keptShadows = 0;
    for (size_t at = kept.find("rgb("); at != std::string::npos; at = kept.find("rgb(", at + 1))
        ++keptShadows;
    EXPECT_EQ(keptShadows, WebKit::detail::MaximumLayers) << kept;
    auto context = CoreGraphics::Context::create({100, 100});
    layout.paint(*context);
    const auto gradient =
        WebKit::detail::gradientOf(WebKit::detail::tokenizeCss("linear-gradient(red" + stops + ")"));
    ASSERT_TRUE(gradient);
    EXPECT_EQ(gradient->stops.size(), WebKit::detail::MaximumStops);
}
