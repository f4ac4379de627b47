#include "platform/graphics/Context.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

using CoreGraphics::BlendMode;
using CoreGraphics::Color;
using CoreGraphics::Context;
using CoreGraphics::Float;
using CoreGraphics::Gradient;
using CoreGraphics::Image;
using CoreGraphics::KeptDrawing;
using CoreGraphics::Path;
using CoreGraphics::Point;
using CoreGraphics::Rect;
using CoreGraphics::Size;

namespace {

constexpr Color kRed{1, 0, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};
constexpr Color kWhite{1, 1, 1, 1};

Image::Pixel rgba(int r, int g, int b, int a = 255)
{
    return {uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(a)};
}

// A context of `size` points at scale 1.
std::shared_ptr<Context> canvas(Float width, Float height)
{
    auto context = Context::create(Size{width, height});
    EXPECT_TRUE(context);
    return context;
}

// Each component within `tolerance` of the expected one.
::testing::AssertionResult near(Image::Pixel actual, Image::Pixel expected, int tolerance = 2)
{
    auto off = [&](uint8_t a, uint8_t e) { return std::abs(int(a) - int(e)) > tolerance; };
    if (off(actual.red, expected.red) || off(actual.green, expected.green) ||
        off(actual.blue, expected.blue) || off(actual.alpha, expected.alpha))
        return ::testing::AssertionFailure()
               << "pixel " << int(actual.red) << "," << int(actual.green) << "," << int(actual.blue) << ","
               << int(actual.alpha) << " expected " << int(expected.red) << "," << int(expected.green) << ","
               << int(expected.blue) << "," << int(expected.alpha);
    return ::testing::AssertionSuccess();
}

// An image whose top row is red and the rest blue: shows which way up it was drawn.
Image redTopRow(int width, int height)
{
    std::vector<uint32_t> pixels(size_t(width * height), 0xff0000ffu);
    for (int x = 0; x < width; ++x)
        pixels[size_t(x)] = 0xffff0000u;
    return *Image::fromPixels(width, height, std::move(pixels), false);
}

} // namespace

TEST(Context, SizeScaleAndFillsCoverWholePixelsAtTheScale)
{
    EXPECT_FALSE(Context::create(Size{0, 10}));
    EXPECT_FALSE(Context::create(Size{10, 10}, 0));
    EXPECT_FALSE(Context::create(Size{100000, 100000}));

    auto context = Context::create(Size{10, 5}, 2);
    ASSERT_TRUE(context);
    EXPECT_EQ(context->pixelWidth(), 20);
    EXPECT_EQ(context->pixelHeight(), 10);
    context->setFillColor(kRed);
    context->fillRect(Rect{1, 1, 1, 1});
    Image image = context->bitmapImage();
    EXPECT_TRUE(near(image.pixel(2, 2), rgba(255, 0, 0)));
    EXPECT_TRUE(near(image.pixel(3, 3), rgba(255, 0, 0)));
    EXPECT_TRUE(near(image.pixel(4, 4), rgba(0, 0, 0, 0)));
    EXPECT_TRUE(near(image.pixel(1, 1), rgba(0, 0, 0, 0)));
}

// A screen drawn every frame reuses the last frame's pixels' memory: a new context of the same
// size starts as blank as a first one, transparent or (opaque) black, whatever the last drew.
TEST(Context, ANewContextStartsBlankWhereTheLastOfItsSizeWasDrawn)
{
    for (bool opaque : {false, true}) {
        SCOPED_TRACE(opaque ? "opaque" : "transparent");
        for (int frame = 0; frame < 3; ++frame) {
            auto context = Context::create(Size{320, 480}, 2, opaque);
            ASSERT_TRUE(context);
            Image image = context->bitmapImage();
            for (auto [x, y] : {std::pair{0, 0}, std::pair{320, 480}, std::pair{639, 959}})
                EXPECT_TRUE(near(image.pixel(x, y), rgba(0, 0, 0, opaque ? 255 : 0))) << frame << " " << x;
            context->setFillColor(kRed);
            context->fillRect(Rect{0, 0, 320, 480});
        }
    }
}

TEST(Context, GraphicsStateRestoresColoursAlphaTransformAndClip)
{
    auto context = canvas(20, 20);
    context->setFillColor(kRed);
    context->saveGState();
    context->setFillColor(kBlue);
    context->setAlpha(0.5);
    context->translateCTM(10, 0);
    context->clipToRect(Rect{0, 0, 5, 5});
    context->fillRect(Rect{0, 0, 20, 20}); // only x 10..15, y 0..5, half blue
    context->restoreGState();
    context->restoreGState(); // unbalanced: ignored
    EXPECT_EQ(context->fillColor(), kRed);
    EXPECT_EQ(context->alpha(), 1);
    EXPECT_TRUE(context->ctm().isIdentity());
    context->fillRect(Rect{0, 10, 5, 5});

    Image image = context->bitmapImage();
    EXPECT_TRUE(near(image.pixel(12, 2), rgba(0, 0, 128, 128)));
    EXPECT_TRUE(near(image.pixel(16, 2), rgba(0, 0, 0, 0)));
    EXPECT_TRUE(near(image.pixel(2, 12), rgba(255, 0, 0)));
}

TEST(Context, LinearGradientDrawsBetweenItsEndsAndBeyondThemOnlyWhenAsked)
{
    struct Case {
        unsigned options;
        Image::Pixel beforeStart;
        Image::Pixel afterEnd;
    };
    const Image::Pixel none = rgba(0, 0, 0, 0);
    const Case cases[] = {
        {0, none, none},
        {CoreGraphics::GradientDrawsBeforeStartLocation, rgba(255, 0, 0), none},
        {CoreGraphics::GradientDrawsAfterEndLocation, none, rgba(0, 0, 255)},
        {CoreGraphics::GradientDrawsBeforeStartLocation | CoreGraphics::GradientDrawsAfterEndLocation,
         rgba(255, 0, 0), rgba(0, 0, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        auto context = canvas(100, 10);
        context->drawLinearGradient(Gradient({kRed, kBlue}), Point{20, 0}, Point{80, 0}, c.options);
        Image image = context->bitmapImage();
        EXPECT_TRUE(near(image.pixel(5, 5), c.beforeStart));
        EXPECT_TRUE(near(image.pixel(95, 5), c.afterEnd));
        EXPECT_TRUE(near(image.pixel(21, 5), rgba(251, 0, 4), 3));
        EXPECT_TRUE(near(image.pixel(50, 5), rgba(128, 0, 128), 3));
    }
}

TEST(Context, GradientLocationsPlaceTheColours)
{
    auto context = canvas(100, 10);
    // White until 0.25, then to red at 0.75 and on (a vertical-axis gradient turned sideways).
    context->drawLinearGradient(Gradient({kWhite, kWhite, kRed}, {0, 0.25, 0.75}), Point{0, 0}, Point{100, 0},
                                CoreGraphics::GradientDrawsAfterEndLocation);
    Image image = context->bitmapImage();
    EXPECT_TRUE(near(image.pixel(20, 5), rgba(255, 255, 255)));
    EXPECT_TRUE(near(image.pixel(50, 5), rgba(255, 128, 128), 3));
    EXPECT_TRUE(near(image.pixel(90, 5), rgba(255, 0, 0)));
}

TEST(Context, ClipToMaskLetsThroughWhereTheMaskCovers)
{
    // A mask opaque on its left half, clear on its right, with a half-covered top row.
    const int w = 20, h = 10;
    std::vector<uint32_t> pixels(size_t(w * h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w / 2; ++x)
            pixels[size_t(y * w + x)] = y == 0 ? 0x80000000u : 0xff000000u;
    Image mask = *Image::fromPixels(w, h, std::move(pixels), true);

    auto context = canvas(40, 20);
    context->saveGState();
    context->clipToMask(Rect{10, 5, 20, 10}, mask);
    context->drawLinearGradient(Gradient({kRed, kBlue}), Point{0, 0}, Point{40, 0},
                                CoreGraphics::GradientDrawsBeforeStartLocation |
                                    CoreGraphics::GradientDrawsAfterEndLocation);
    context->restoreGState();
    context->setFillColor(kWhite);
    context->fillRect(Rect{0, 0, 2, 2}); // after the restore nothing is masked

    Image image = context->bitmapImage();
    // Covered (rows 6..14 of the rectangle: the mask's rows 8..0, it lies upside down).
    EXPECT_TRUE(near(image.pixel(15, 8), rgba(159, 0, 96), 3));
    // The mask's first row lands on the rectangle's bottom edge, at half coverage.
    EXPECT_TRUE(near(image.pixel(15, 14), rgba(80, 0, 48, 128), 3));
    EXPECT_TRUE(near(image.pixel(25, 8), rgba(0, 0, 0, 0)));  // clear half of the mask
    EXPECT_TRUE(near(image.pixel(15, 17), rgba(0, 0, 0, 0))); // outside the rectangle
    EXPECT_TRUE(near(image.pixel(5, 8), rgba(0, 0, 0, 0)));
    EXPECT_TRUE(near(image.pixel(1, 1), rgba(255, 255, 255)));
}

TEST(Context, BlendModesCompositeWithinTheShapeOnly)
{
    struct Case {
        BlendMode mode;
        Image::Pixel inside;
    };
    // Yellow below, cyan drawn over the middle.
    const Case cases[] = {
        {BlendMode::Normal, rgba(0, 255, 255)},        {BlendMode::Multiply, rgba(0, 255, 0)},
        {BlendMode::Screen, rgba(255, 255, 255)},      {BlendMode::Darken, rgba(0, 255, 0)},
        {BlendMode::Copy, rgba(0, 255, 255)},          {BlendMode::SourceIn, rgba(0, 255, 255)},
        {BlendMode::DestinationIn, rgba(255, 255, 0)}, {BlendMode::DestinationOut, rgba(0, 0, 0, 0)},
        {BlendMode::Clear, rgba(0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        auto context = canvas(30, 10);
        context->setFillColor(Color{1, 1, 0, 1});
        context->fillRect(Rect{0, 0, 30, 10});
        context->setBlendMode(c.mode);
        context->setFillColor(Color{0, 1, 1, 1});
        context->fillRect(Rect{10, 0, 10, 10});
        Image image = context->bitmapImage();
        EXPECT_TRUE(near(image.pixel(15, 5), c.inside));
        // Outside the shape what was there stays, whatever the mode.
        EXPECT_TRUE(near(image.pixel(5, 5), rgba(255, 255, 0)));
        EXPECT_TRUE(near(image.pixel(25, 5), rgba(255, 255, 0)));
    }
}

TEST(Context, ImagesLieWithTheirFirstRowOnTheMaxYEdgeAsThePlatformDrawsThem)
{
    Image picture = redTopRow(4, 4);

    // The view tree's y-down space: the first row comes out at the bottom.
    auto flipped = canvas(10, 8);
    flipped->addRect(Rect{8, 0, 2, 2}); // a path in progress: drawing the image leaves it
    flipped->drawImage(Rect{0, 0, 8, 8}, picture);
    flipped->setFillColor(kWhite);
    flipped->fillPath();
    Image drawn = flipped->bitmapImage();
    EXPECT_TRUE(near(drawn.pixel(4, 7), rgba(255, 0, 0)));
    EXPECT_TRUE(near(drawn.pixel(4, 0), rgba(0, 0, 255)));
    EXPECT_TRUE(near(drawn.pixel(9, 1), rgba(255, 255, 255)));

    // A bitmap context keeps the platform's y-up space: the picture stays upright in memory.
    auto bitmap = Context::createBitmap(8, 8);
    bitmap->drawImage(Rect{0, 0, 8, 8}, picture);
    Image upright = bitmap->bitmapImage();
    EXPECT_TRUE(near(upright.pixel(4, 0), rgba(255, 0, 0)));
    EXPECT_TRUE(near(upright.pixel(4, 7), rgba(0, 0, 255)));
}

TEST(Context, RoundedPathsLeaveTheirCornersOpen)
{
    auto context = canvas(40, 40);
    Path outline;
    outline.addRoundedRect(Rect{0, 0, 40, 40}, 12, 12);
    context->addPath(outline);
    context->clip();
    context->setFillColor(kRed);
    context->fillRect(Rect{0, 0, 40, 40});
    Image image = context->bitmapImage();
    for (auto [x, y] : {std::pair{1, 1}, {38, 1}, {1, 38}, {38, 38}})
        EXPECT_EQ(image.pixel(x, y).alpha, 0) << x << "," << y;
    EXPECT_TRUE(near(image.pixel(20, 1), rgba(255, 0, 0)));
    EXPECT_TRUE(near(image.pixel(1, 20), rgba(255, 0, 0)));
}

TEST(Context, ArcToPointRoundsTheCornerBetweenTwoLines)
{
    Path path;
    path.moveToPoint({0, 0});
    path.addArcToPoint({10, 0}, {10, 10}, 4);
    // A line to the first tangent point, then a quarter circle ending at the second.
    EXPECT_EQ(path.elements()[1].type, Path::ElementType::AddLineToPoint);
    EXPECT_NEAR(path.elements()[1].points[0].x, 6, 1e-9);
    Point end = path.currentPoint();
    EXPECT_NEAR(end.x, 10, 1e-9);
    EXPECT_NEAR(end.y, 4, 1e-9);
    // Three points in one line: a straight line to the corner.
    Path straight;
    straight.moveToPoint({0, 0});
    straight.addArcToPoint({5, 0}, {10, 0}, 4);
    EXPECT_EQ(straight.currentPoint(), (Point{5, 0}));

    // The same drawn through the context under a scaled CTM: the path keeps its place after
    // the CTM is undone.
    auto context = canvas(40, 40);
    context->saveGState();
    context->scaleCTM(4, 4);
    context->moveToPoint(0, 0);
    context->addArcToPoint(10, 0, 10, 10, 4);
    context->addLineToPoint(10, 10);
    context->addLineToPoint(0, 10);
    context->closePath();
    context->restoreGState();
    context->setFillColor(kBlue);
    context->fillPath();
    Image image = context->bitmapImage();
    EXPECT_EQ(image.pixel(39, 1).alpha, 0);
    EXPECT_TRUE(near(image.pixel(20, 20), rgba(0, 0, 255)));
    EXPECT_TRUE(near(image.pixel(38, 38), rgba(0, 0, 255)));
}

TEST(Context, ArcsRunTheWayAsked)
{
    // From 0 to a quarter turn: growing angles take the short way, clockwise the long way round.
    Path growing;
    growing.addArc({0, 0}, 10, 0, std::numbers::pi / 2, false);
    Path clockwise;
    clockwise.addArc({0, 0}, 10, 0, std::numbers::pi / 2, true);
    for (const Path* path : {&growing, &clockwise}) {
        EXPECT_NEAR(path->currentPoint().x, 0, 1e-9);
        EXPECT_NEAR(path->currentPoint().y, 10, 1e-9);
    }
    EXPECT_NEAR(growing.boundingBox().minX(), 0, 1e-9);
    EXPECT_NEAR(growing.boundingBox().minY(), 0, 1e-9);
    EXPECT_NEAR(clockwise.boundingBox().minX(), -10, 1e-9);
    EXPECT_NEAR(clockwise.boundingBox().minY(), -10, 1e-9);
}

TEST(Context, ShadowsFallByTheOffsetAndBlurSoftensThem)
{
    auto sharp = canvas(40, 40);
    sharp->setShadowWithColor(Size{5, 5}, 0, kBlue);
    sharp->setFillColor(kRed);
    sharp->fillRect(Rect{5, 5, 10, 10});
    Image image = sharp->bitmapImage();
    EXPECT_TRUE(near(image.pixel(10, 10), rgba(255, 0, 0)));
    EXPECT_TRUE(near(image.pixel(18, 18), rgba(0, 0, 255)));
    EXPECT_EQ(image.pixel(22, 22).alpha, 0);

    auto soft = canvas(40, 40);
    soft->setShadowWithColor(Size{0, 10}, 6, Color{0, 0, 0, 1});
    soft->setFillColor(kRed);
    soft->fillRect(Rect{10, 5, 20, 10});
    Image blurred = soft->bitmapImage();
    int edge = blurred.pixel(20, 25).alpha; // the shadow's lower edge
    EXPECT_GT(edge, 30);
    EXPECT_LT(edge, 225);
    EXPECT_GT(blurred.pixel(20, 20).alpha, edge);
    EXPECT_EQ(blurred.pixel(20, 39).alpha, 0);
}

// A shadow alone, as a web page's box casts one: the shape itself is not drawn, and the offset and
// blur are in user space, so a scaled CTM scales them and a turned one turns the offset.
TEST(Context, AShadowAloneFallsByItsOffsetInUserSpace)
{
    auto sharp = canvas(40, 40);
    sharp->fillShadowOfPath(Path::withRect(Rect{5, 5, 10, 10}), false, Size{5, 5}, 0, kBlue);
    Image image = sharp->bitmapImage();
    EXPECT_EQ(image.pixel(7, 7).alpha, 0) << "no shape";
    EXPECT_TRUE(near(image.pixel(18, 18), rgba(0, 0, 255)));
    EXPECT_EQ(image.pixel(22, 22).alpha, 0);

    auto turned = canvas(40, 40);
    turned->scaleCTM(2, 2);
    turned->translateCTM(10, 0);
    turned->rotateCTM(Float(std::numbers::pi / 2)); // x runs down
    turned->fillShadowOfPath(Path::withRect(Rect{0, 0, 5, 5}), false, Size{5, 0}, 0, kBlue);
    Image moved = turned->bitmapImage();
    EXPECT_TRUE(near(moved.pixel(15, 15), rgba(0, 0, 255))) << "offset 10 pixels down, not right";
    EXPECT_EQ(moved.pixel(15, 5).alpha, 0);

    // A hole's shadow, even-odd, softened inside a box as an inset shadow is.
    auto inset = canvas(40, 40);
    inset->clipToRect(Rect{10, 10, 20, 20});
    Path frame = Path::withRect(Rect{0, 0, 40, 40});
    frame.addRect(Rect{10, 10, 20, 20});
    inset->fillShadowOfPath(frame, true, Size{0, 0}, 6, Color{0, 0, 0, 1});
    Image soft = inset->bitmapImage();
    EXPECT_GT(soft.pixel(11, 20).alpha, soft.pixel(15, 20).alpha);
    EXPECT_GT(soft.pixel(15, 20).alpha, soft.pixel(20, 20).alpha);
    EXPECT_EQ(soft.pixel(5, 20).alpha, 0) << "outside the clip";

    auto text = canvas(10, 10);
    text->setFillColor(kRed);
    text->drawShadowOfText(CoreGraphics::TextLayout(
                               "█", CoreGraphics::Font(CoreGraphics::FontFamily::Sans, false, false, 8), {}),
                           {0, 0}, Size{1, 1}, 0, kBlue);
    Image glyph = text->bitmapImage();
    bool blue = false, red = false;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            blue = blue || glyph.pixel(x, y).blue > 200;
            red = red || glyph.pixel(x, y).red > 0;
        }
    EXPECT_TRUE(blue);
    EXPECT_FALSE(red) << "the text itself is not drawn";
}

// A tiled image covers the clip from the copy placed in the rectangle, both ways.
TEST(Context, ATiledImageRepeatsOverTheClip)
{
    auto tile = canvas(2, 2);
    tile->setFillColor(kRed);
    tile->fillRect(Rect{0, 0, 1, 2});
    tile->setFillColor(kBlue);
    tile->fillRect(Rect{1, 0, 1, 2});
    auto tiled = canvas(10, 4);
    tiled->clipToRect(Rect{0, 0, 9, 4});
    tiled->drawTiledImage(Rect{1, 0, 2, 2}, tile->bitmapImage());
    Image image = tiled->bitmapImage();
    EXPECT_TRUE(near(image.pixel(1, 0), rgba(255, 0, 0)));
    EXPECT_TRUE(near(image.pixel(2, 3), rgba(0, 0, 255)));
    EXPECT_TRUE(near(image.pixel(0, 1), rgba(0, 0, 255))) << "before the copy placed";
    EXPECT_TRUE(near(image.pixel(7, 2), rgba(255, 0, 0)));
    EXPECT_EQ(image.pixel(9, 0).alpha, 0) << "outside the clip";
}

TEST(Context, ClearRectMakesTransparentWhateverTheMode)
{
    auto context = canvas(20, 20);
    context->setFillColor(kRed);
    context->fillRect(Rect{0, 0, 20, 20});
    context->setBlendMode(BlendMode::Multiply);
    context->setAlpha(0.2);
    context->clearRect(Rect{0, 19, 20, 1});
    Image image = context->bitmapImage();
    EXPECT_EQ(image.pixel(5, 19).alpha, 0);
    EXPECT_TRUE(near(image.pixel(5, 18), rgba(255, 0, 0)));
}

TEST(Context, StrokesFollowWidthAndDash)
{
    auto context = canvas(40, 10);
    context->setStrokeColor(kBlue);
    context->setLineWidth(4);
    context->setLineDash(0, {10, 10});
    context->strokeLineSegments({Point{0, 5}, Point{40, 5}});
    Image image = context->bitmapImage();
    EXPECT_TRUE(near(image.pixel(5, 4), rgba(0, 0, 255)));
    EXPECT_EQ(image.pixel(5, 1).alpha, 0);  // 2 points either side of the line only
    EXPECT_EQ(image.pixel(15, 4).alpha, 0); // a gap of the dash
    EXPECT_TRUE(near(image.pixel(25, 4), rgba(0, 0, 255)));
}

TEST(Context, EvenOddFillLeavesTheInnerRingOpen)
{
    auto context = canvas(30, 30);
    context->setFillColor(kRed);
    context->addRect(Rect{0, 0, 30, 30});
    context->addRect(Rect{10, 10, 10, 10});
    context->eoFillPath();
    EXPECT_TRUE(context->isPathEmpty());
    Image image = context->bitmapImage();
    EXPECT_EQ(image.pixel(15, 15).alpha, 0);
    EXPECT_TRUE(near(image.pixel(5, 5), rgba(255, 0, 0)));
}

TEST(Context, PngOfTheContextDecodesToWhatWasDrawn)
{
    auto context = Context::create(Size{8, 4}, 1, true);
    context->setFillColor(kWhite);
    context->fillRect(Rect{0, 0, 4, 4});
    auto png = context->pngData();
    ASSERT_TRUE(png);
    auto decoded = Image::fromData(*png);
    ASSERT_TRUE(decoded);
    EXPECT_FALSE(decoded->hasAlpha());
    EXPECT_EQ(decoded->pixel(1, 1), rgba(255, 255, 255));
    EXPECT_EQ(decoded->pixel(6, 1), rgba(0, 0, 0)); // an opaque context starts black
}

TEST(Context, TransparencyLayersCompositeTheirDrawingAsOnePicture)
{
    auto context = canvas(30, 10);
    context->setAlpha(0.5);
    context->beginTransparencyLayer();
    EXPECT_EQ(context->alpha(), 1);
    context->restoreGState(); // not past the layer's start
    context->setFillColor(kRed);
    context->fillRect(Rect{0, 0, 20, 10});
    context->saveGState(); // left open: closes with the layer
    context->fillRect(Rect{10, 0, 20, 10});
    context->endTransparencyLayer();
    context->endTransparencyLayer(); // no layer open: ignored
    EXPECT_EQ(context->alpha(), 0.5);
    // The overlap is no denser than the rest: the layer took the alpha once.
    Image image = context->bitmapImage();
    EXPECT_TRUE(near(image.pixel(5, 5), rgba(128, 0, 0, 128)));
    EXPECT_TRUE(near(image.pixel(15, 5), rgba(128, 0, 0, 128)));
    EXPECT_TRUE(near(image.pixel(25, 5), rgba(128, 0, 0, 128)));
}

TEST(Context, ABackingStoreKeepsClearingToItsOwnDrawingWhateverItsCallerLeavesOpen)
{
    auto context = Context::create(Size{40, 10}, 2, true);
    context->setFillColor(kWhite);
    context->fillRect(Rect{0, 0, 40, 10});
    context->beginTransparencyLayer(); // begun outside: cannot end inside the store
    context->translateCTM(10, 0);
    context->beginBackingStore();
    context->beginBackingStore(); // ignored, with its end
    context->saveGState();
    context->setFillColor(kBlue);
    context->fillRect(Rect{0, 0, 30, 10}); // the store is made inside this save...
    context->restoreGState();              // ...and moves out with what it holds
    context->endBackingStore();
    context->endTransparencyLayer();
    context->saveGState();
    context->clipToRect(Rect{0, 0, 30, 5});
    context->clearRect(Rect{0, 0, 10, 10});
    context->beginTransparencyLayer();
    context->saveGState(); // left open: both close with the store
    context->endBackingStore();
    context->endTransparencyLayer();
    Image image = context->bitmapImage();
    EXPECT_TRUE(near(image.pixel(10, 5), rgba(255, 255, 255))); // left of the store's drawing
    EXPECT_TRUE(near(image.pixel(30, 2), rgba(255, 255, 255))); // cleared: what lay beneath
    EXPECT_TRUE(near(image.pixel(30, 15), rgba(0, 0, 255)));    // outside the clip
    EXPECT_TRUE(near(image.pixel(50, 5), rgba(0, 0, 255)));     // past the clear
    // A store that draws nothing leaves the picture as it was.
    auto untouched = Context::create(Size{4, 4}, 1, true);
    auto before = untouched->pngData();
    untouched->beginBackingStore();
    untouched->saveGState();
    untouched->endBackingStore();
    EXPECT_TRUE(before == untouched->pngData());
}

namespace KeptDrawingTests {

// A store at (10, 0) through a half-transparent state, clipped to its 20 x 10 and drawing a
// red square and a blue one; `keeping` asks for what it drew.
std::shared_ptr<const KeptDrawing> drawStore(Context& context, bool keeping)
{
    context.saveGState();
    context.translateCTM(10, 0);
    context.clipToRect(Rect{0, 0, 20, 10});
    context.setAlpha(0.5);
    keeping ? context.beginBackingStoreKeeping() : context.beginBackingStore();
    context.setFillColor(kRed);
    context.fillRect(Rect{0, 0, 10, 10});
    context.setFillColor(kBlue);
    context.fillRect(Rect{10, 0, 40, 10}); // beyond the clip: cut at 20
    std::shared_ptr<const KeptDrawing> kept;
    if (keeping)
        kept = context.endBackingStoreKeeping();
    else
        context.endBackingStore();
    context.restoreGState();
    return kept;
}

std::shared_ptr<Context> whiteCanvas()
{
    auto context = Context::create(Size{40, 10}, 2, true);
    context->setFillColor(kWhite);
    context->fillRect(Rect{0, 0, 40, 10});
    return context;
}

} // namespace KeptDrawingTests

TEST(Context, AKeptDrawingShowsAgainExactlyWhereItWasDrawn)
{
    using namespace KeptDrawingTests;
    auto drawn = whiteCanvas();
    auto kept = drawStore(*drawn, true);
    ASSERT_TRUE(kept);
    auto plain = whiteCanvas();
    drawStore(*plain, false);
    EXPECT_TRUE(drawn->pngData() == plain->pngData()); // keeping changes nothing drawn

    auto shown = whiteCanvas();
    shown->saveGState();
    shown->translateCTM(10, 0);
    shown->clipToRect(Rect{0, 0, 20, 10});
    shown->setAlpha(0.5);
    EXPECT_TRUE(shown->drawKept(*kept));
    shown->restoreGState();
    EXPECT_TRUE(shown->pngData() == plain->pngData());
    EXPECT_TRUE(near(shown->bitmapImage().pixel(25, 5), rgba(255, 128, 128)));
}

TEST(Context, AKeptDrawingIsNotShownElsewhere)
{
    using namespace KeptDrawingTests;
    auto drawn = whiteCanvas();
    auto kept = drawStore(*drawn, true);
    ASSERT_TRUE(kept);
    const std::vector<std::pair<std::string, std::function<void(Context&)>>> elsewhere = {
        {"moved", [](Context& c) { c.translateCTM(11, 0); }},
        {"moved by half a point", [](Context& c) { c.translateCTM(10.5, 0); }},
        {"scaled", [](Context& c) { c.translateCTM(10, 0), c.scaleCTM(1, 1.5); }},
        {"clipped otherwise",
         [](Context& c) {
             c.translateCTM(10, 0), c.clipToRect(Rect{0, 0, 20, 5});
         }},
        {"clipped to a shape",
         [](Context& c) {
             c.translateCTM(10, 0), c.addEllipseInRect(Rect{0, 0, 20, 10}), c.clip();
         }},
        {"another fill colour",
         [](Context& c) {
             c.translateCTM(10, 0), c.clipToRect(Rect{0, 0, 20, 10}), c.setFillColor(kBlue);
         }},
        {"another line width",
         [](Context& c) {
             c.translateCTM(10, 0), c.clipToRect(Rect{0, 0, 20, 10}), c.setLineWidth(3);
         }},
        {"inside an open store",
         [](Context& c) {
             c.beginBackingStore(), c.translateCTM(10, 0), c.clipToRect(Rect{0, 0, 20, 10});
         }},
    };
    for (const auto& [what, place] : elsewhere) {
        auto shown = whiteCanvas();
        auto before = shown->pngData();
        shown->saveGState();
        place(*shown);
        EXPECT_FALSE(shown->drawKept(*kept)) << what;
        shown->endBackingStore();
        shown->restoreGState();
        EXPECT_TRUE(before == shown->pngData()) << what;
    }
}

TEST(Context, NothingIsKeptFromAStoreThatCannotBeShownAgain)
{
    auto context = Context::create(Size{20, 10}, 1, true);
    // A begin while a store is open is ignored: its drawing goes into the open one.
    context->beginBackingStore();
    context->beginBackingStoreKeeping();
    context->fillRect(Rect{0, 0, 5, 5});
    EXPECT_FALSE(context->endBackingStoreKeeping());
    context->endBackingStore();
    // A clip that is not a set of rectangles.
    context->saveGState();
    context->addEllipseInRect(Rect{0, 0, 20, 10});
    context->clip();
    context->beginBackingStoreKeeping();
    context->fillRect(Rect{0, 0, 5, 5});
    EXPECT_FALSE(context->endBackingStoreKeeping());
    context->restoreGState();
    // A store that drew nothing is kept, and shows nothing.
    auto empty = Context::create(Size{20, 10}, 1, true);
    auto before = empty->pngData();
    empty->beginBackingStoreKeeping();
    auto kept = empty->endBackingStoreKeeping();
    ASSERT_TRUE(kept);
    EXPECT_TRUE(empty->drawKept(*kept));
    EXPECT_TRUE(before == empty->pngData());
}
