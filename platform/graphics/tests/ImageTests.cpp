#include "platform/graphics/Image.h"

#include <gtest/gtest.h>

#include <cstdlib>

using CoreGraphics::Image;
using CoreGraphics::Rect;
using Foundation::Data;

namespace {

// Four quadrants: opaque red, opaque green, half-transparent blue, clear.
Image quadrants(int size)
{
    std::vector<uint32_t> pixels(size_t(size * size));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            pixels[size_t(y * size + x)] =
                y < size / 2 ? (x < size / 2 ? 0xffff0000u : 0xff00ff00u) : (x < size / 2 ? 0x80000080u : 0);
    return *Image::fromPixels(size, size, std::move(pixels), true);
}

Data truncated(const Data& data, size_t length)
{
    return data.subdata(0, length);
}

} // namespace

TEST(Image, PngKeepsEveryPixelThroughARoundTrip)
{
    Image original = quadrants(8);
    auto png = original.pngData();
    ASSERT_TRUE(png);
    auto decoded = Image::fromData(*png);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width(), 8);
    EXPECT_EQ(decoded->height(), 8);
    EXPECT_TRUE(decoded->hasAlpha());
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(decoded->pixel(x, y), original.pixel(x, y)) << x << "," << y;
}

TEST(Image, JpegKeepsColoursApproximatelyAndDropsAlpha)
{
    auto jpeg = quadrants(16).jpegData(0.9);
    ASSERT_TRUE(jpeg);
    auto decoded = Image::fromData(*jpeg);
    ASSERT_TRUE(decoded);
    EXPECT_FALSE(decoded->hasAlpha());
    auto close = [](Image::Pixel p, int r, int g, int b) {
        return std::abs(p.red - r) < 24 && std::abs(p.green - g) < 24 && std::abs(p.blue - b) < 24 &&
               p.alpha == 255;
    };
    EXPECT_TRUE(close(decoded->pixel(3, 3), 255, 0, 0));
    EXPECT_TRUE(close(decoded->pixel(12, 3), 0, 255, 0));
    // Transparent areas come out as if drawn over black.
    EXPECT_TRUE(close(decoded->pixel(3, 12), 0, 0, 128));
    EXPECT_TRUE(close(decoded->pixel(12, 12), 0, 0, 0));
    // Lower quality, fewer bytes.
    EXPECT_LT(quadrants(16).jpegData(0.1)->length(), jpeg->length());
}

TEST(Image, UndecodableOrTruncatedBytesGiveNoImage)
{
    Data png = *quadrants(32).pngData();
    Data jpeg = *quadrants(32).jpegData(1);
    Data corrupt = png;
    corrupt.mutableBytes()[png.length() / 2] ^= 0x55; // a CRC no longer matches
    const std::pair<const char*, Data> cases[] = {
        {"empty", Data()},
        {"text", Data::fromString("<html>not found</html>")},
        {"PNG signature only", truncated(png, 8)},
        {"PNG cut in half", truncated(png, png.length() / 2)},
        {"PNG cut inside its image data", truncated(png, png.length() - 20)},
        {"PNG with a damaged chunk", corrupt},
        {"JPEG start marker only", truncated(jpeg, 3)},
        {"JPEG cut in half", truncated(jpeg, jpeg.length() / 2)},
        {"JPEG without its end", truncated(jpeg, jpeg.length() - 40)},
    };
    for (const auto& [what, bytes] : cases) {
        EXPECT_FALSE(Image::fromData(bytes)) << what;
        EXPECT_FALSE(Image::fromPNGData(bytes)) << what;
        EXPECT_FALSE(Image::fromJPEGData(bytes)) << what;
    }
}

TEST(Image, CropsShareThePixelsAndStayInsideTheImage)
{
    Image image = quadrants(8);
    auto green = image.cropped(Rect{4.5, -3, 10, 5});
    ASSERT_TRUE(green);
    EXPECT_TRUE(green->sharesPixelsWith(image));
    EXPECT_EQ(green->width(), 4);
    EXPECT_EQ(green->height(), 2);
    EXPECT_EQ(green->pixel(0, 0), (Image::Pixel{0, 255, 0, 255}));
    EXPECT_EQ(green->pixel(4, 0), (Image::Pixel{})); // outside: nothing
    EXPECT_FALSE(image.cropped(Rect{8, 0, 4, 4}));
    // A crop encodes as itself.
    auto reread = Image::fromData(*green->pngData());
    EXPECT_EQ(reread->width(), 4);
    EXPECT_EQ(reread->pixel(3, 1), (Image::Pixel{0, 255, 0, 255}));
}

TEST(Image, MaskCoverageIsAlphaOrForOpaqueImagesTheGreyLevel)
{
    EXPECT_EQ(quadrants(2).maskCoverage(), (std::vector<uint8_t>{255, 255, 128, 0}));
    auto grey = Image::fromPixels(3, 1, {0xffffffffu, 0xff808080u, 0xff000000u}, false);
    EXPECT_EQ(grey->maskCoverage(), (std::vector<uint8_t>{255, 128, 0}));
}
