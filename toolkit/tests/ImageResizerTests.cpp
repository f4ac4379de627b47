// Down-scaling to a longest side and aspect-fill cropping.
#include "toolkit/images/ImageResizer.h"

#include "platform/system/DeviceProfile.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using CoreGraphics::Size;
using UIKit::Image;

namespace {

void setScreenScale(double scale)
{
    System::DeviceProfile profile = System::DeviceProfile::current();
    profile.scale = scale;
    System::DeviceProfile::setCurrent(profile);
}

// An opaque picture whose pixel at x, y has red x * step and green y * step, so the pixels
// of a scaled copy say which point of the source they show.
std::shared_ptr<Image> coordinatePicture(int width, int height, int step, double scale = 1)
{
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[size_t(y) * size_t(width) + size_t(x)] =
                0xff000000u | uint32_t(x * step) << 16 | uint32_t(y * step) << 8;
    return Image::imageWithCGImage(*CoreGraphics::Image::fromPixels(width, height, std::move(pixels), false),
                                   scale);
}

// The source point a result pixel shows, read back from a coordinate picture.
CoreGraphics::Point shownPoint(const Image& image, int x, int y, int step)
{
    CoreGraphics::Image::Pixel p = image.CGImage().pixel(x, y);
    return {double(p.red) / step, double(p.green) / step};
}

TEST(ImageResizer, KeepsPicturesThatFitAndScalesOthersToWholePixels)
{
    struct Case {
        int width, height;
        double imageScale, screenScale;
        float length;
        Size points;     // the result's size
        double scale;    // the result's scale
        bool sameImage;  // the image itself comes back
        bool samePixels; // its bitmap, at another scale
    };
    const Case cases[] = {
        {640, 480, 1, 2, 320, {320, 240}, 2, false, true},
        {640, 480, 1, 1, 320, {320, 240}, 1, false, false},
        {640, 480, 2, 2, 320, {320, 240}, 2, true, true},
        {1000, 500, 1, 2, 320, {320, 160}, 2, false, false},
        {333, 1000, 1, 1, 100, {33, 100}, 1, false, false},
        {100, 60, 1, 0, 100, {100, 60}, 1, true, true}, // a scale below 1 counts as 1
    };
    for (const Case& c : cases) {
        std::string name = std::to_string(c.width) + "x" + std::to_string(c.height) + " to " +
                           std::to_string(c.length) + " at " + std::to_string(c.screenScale);
        setScreenScale(c.screenScale);
        auto source = coordinatePicture(c.width, c.height, 0, c.imageScale);
        auto result = ImageResizer::resizeImage(source, c.length);
        ASSERT_TRUE(result) << name;
        EXPECT_EQ(result->size(), c.points) << name;
        EXPECT_EQ(result->scale(), c.scale) << name;
        EXPECT_EQ(result == source, c.sameImage) << name;
        EXPECT_EQ(result->CGImage().sharesPixelsWith(source->CGImage()), c.samePixels) << name;
    }
    EXPECT_EQ(ImageResizer::resizeImage(nullptr, 100), nullptr);
}

TEST(ImageResizer, ScaledPicturesStayUpright)
{
    setScreenScale(1);
    const int step = 2;
    auto result = ImageResizer::resizeImage(coordinatePicture(120, 60, step), 60);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->CGImage().width(), 60);
    for (auto [x, y] : {std::pair{1, 1}, std::pair{58, 1}, std::pair{1, 28}, std::pair{40, 20}}) {
        CoreGraphics::Point shown = shownPoint(*result, x, y, step);
        EXPECT_NEAR(shown.x, (x + 0.5) * 2 - 0.5, 1.5) << x << "," << y;
        EXPECT_NEAR(shown.y, (y + 0.5) * 2 - 0.5, 1.5) << x << "," << y;
    }
}

TEST(ImageResizer, CropsFillTheSizeAndCutTheOverflowEquallyFromBothEnds)
{
    struct Case {
        int width, height;
        Size target;
        double scale, dx, dy; // how the source lands in the result
    };
    const Case cases[] = {
        {100, 100, {130, 170}, 1.7, -20, 0}, // scaled to 170 x 170, shifted left by 20
        {200, 100, {100, 100}, 1, -50, 0},   {100, 200, {100, 100}, 1, 0, -50},
        {100, 100, {100, 100}, 1, 0, 0},     {50, 50, {100, 100}, 2, 0, 0},
        {120, 80, {60, 30}, 0.5, 0, -5},
    };
    for (const Case& c : cases) {
        std::string name = std::to_string(c.width) + "x" + std::to_string(c.height) + " to " +
                           std::to_string(int(c.target.width)) + "x" + std::to_string(int(c.target.height));
        const int step = 255 / std::max(c.width, c.height);
        auto result = ImageResizer::imageByScalingAndCroppingForSize(
            c.target, coordinatePicture(c.width, c.height, step));
        ASSERT_TRUE(result) << name;
        EXPECT_EQ(result->size(), c.target) << name;
        EXPECT_EQ(result->scale(), 1) << name;
        const int w = int(c.target.width), h = int(c.target.height);
        for (auto [x, y] : {std::pair{2, 2}, std::pair{w - 3, h - 3}, std::pair{w / 2, h / 3}}) {
            CoreGraphics::Point shown = shownPoint(*result, x, y, step);
            const double tolerance = 1.0 + 1.0 / c.scale;
            EXPECT_NEAR(shown.x, (x + 0.5 - c.dx) / c.scale - 0.5, tolerance)
                << name << " at " << x << "," << y;
            EXPECT_NEAR(shown.y, (y + 0.5 - c.dy) / c.scale - 0.5, tolerance)
                << name << " at " << x << "," << y;
        }
    }
}

TEST(ImageResizer, NoPictureOfTheSizeIsNothing)
{
    Testing::LogCapture log;
    EXPECT_EQ(ImageResizer::imageByScalingAndCroppingForSize({0, 10}, coordinatePicture(10, 10, 1)), nullptr);
    EXPECT_TRUE(log.contains("could not scale image"));
}

} // namespace
