#include "platform/graphics/EncodedImage.h"

#include "testing/HostileImages.h"
#include "testing/MemoryPeak.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <png.h>

using CoreGraphics::EncodedImage;
using CoreGraphics::Image;

namespace EncodedImageTesting {

// Left half opaque red, right half opaque blue, with a one-pixel white column in the middle of
// each half: averaged down, each half keeps its colour.
Image halves(int width, int height)
{
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[size_t(y) * size_t(width) + size_t(x)] = x == width / 4 || x == 3 * width / 4 ? 0xffffffffu
                                                            : x < width / 2                      ? 0xffff0000u
                                                                            : 0xff0000ffu;
    return *Image::fromPixels(width, height, std::move(pixels), false);
}

void appendToString(png_structp png, png_bytep bytes, png_size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(bytes), length);
}

// An interlaced RGB PNG of one colour, written by libpng itself.
std::string interlacedPng(int width, int height)
{
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, appendToString, nullptr);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(size_t(width) * 3, 0x80);
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < height; ++y)
            png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

bool near(Image::Pixel p, Image::Pixel q)
{
    auto close = [](int a, int b) { return std::abs(a - b) <= 12; };
    return close(p.red, q.red) && close(p.green, q.green) && close(p.blue, q.blue) && p.alpha == q.alpha;
}

// The header gives the size, and the picture decodes at any size up to it: each side as asked (no
// larger than its own), each pixel the average of what falls into it, in both formats.
TEST(EncodedImage, DecodesAtTheSizeAskedWithTheAverageOfWhatFallsIntoEachPixel)
{
    const Image source = halves(400, 200);
    const std::pair<const char*, std::optional<Foundation::Data>> encodings[] = {
        {"PNG", source.pngData()},
        {"JPEG", source.jpegData(0.9)},
    };
    for (const auto& [format, bytes] : encodings) {
        SCOPED_TRACE(format);
        ASSERT_TRUE(bytes);
        auto encoded = EncodedImage::fromBytes(bytes->toString());
        ASSERT_TRUE(encoded);
        EXPECT_EQ(encoded->width(), 400);
        EXPECT_EQ(encoded->height(), 200);
        EXPECT_FALSE(encoded->hasAlpha());
        EXPECT_EQ(encoded->byteCount(), bytes->length());
        struct Case {
            int width, height; // asked
            int madeWidth, madeHeight;
        };
        for (Case c : {Case{4, 2, 4, 2}, Case{37, 9, 37, 9}, Case{400, 200, 400, 200},
                       Case{1000, 50, 400, 50}, Case{0, -3, 1, 1}}) {
            auto image = encoded->decoded(c.width, c.height);
            ASSERT_TRUE(image) << c.width << "x" << c.height;
            EXPECT_EQ(image->width(), c.madeWidth);
            EXPECT_EQ(image->height(), c.madeHeight);
        }
        auto small = encoded->decoded(4, 2);
        const Image::Pixel red{255, 0, 0, 255}, blue{0, 0, 255, 255};
        for (int y = 0; y < 2; ++y) {
            EXPECT_TRUE(near(small->pixel(0, y), red)) << "left, row " << y;
            // A white column among a hundred blue ones lightens their average a little.
            EXPECT_TRUE(near(small->pixel(3, y), {3, 3, 255, 255})) << "right, row " << y;
        }
        auto whole = encoded->decoded();
        ASSERT_TRUE(whole);
        EXPECT_TRUE(near(whole->pixel(10, 10), red));
        EXPECT_TRUE(near(whole->pixel(390, 190), blue));
    }
}

// Pictures of few bytes and many pixels: the header is read without decoding, and decoding one
// small holds a few of its rows, not the picture at its own size (64 MB here). Beyond the bound of
// a picture decoded smaller, or one that fills in whole at once beyond the bound of one image, it
// is refused from its header.
TEST(EncodedImage, APictureDecodedSmallHoldsAFewRowsOfItsOwnSize)
{
    const struct {
        const char* what;
        std::string bytes;
    } bombs[] = {
        {"PNG of 4000 x 4000", Testing::HostileImages::png(4000, 4000)},
        {"RGB PNG of 4000 x 4000", Testing::HostileImages::solidPng(4000, 4000, 10, 200, 30)},
        {"JPEG of 4096 x 4096", Testing::HostileImages::jpeg(4096, 4096)},
    };
    for (const auto& bomb : bombs) {
        SCOPED_TRACE(bomb.what);
        Testing::MemoryPeak peak;
        if (!peak.available())
            GTEST_SKIP() << "the kernel does not reset the memory high-water mark";
        auto encoded = EncodedImage::fromBytes(bomb.bytes);
        ASSERT_TRUE(encoded);
        EXPECT_GE(encoded->width(), 4000);
        auto small = encoded->decoded(32, 32);
        ASSERT_TRUE(small);
        EXPECT_EQ(small->width(), 32);
        EXPECT_EQ(small->height(), 32);
        EXPECT_LT(peak.growthMb(), 8 + Testing::MemoryPeak::allocatorAllowanceMb());
    }
    auto solid = EncodedImage::fromBytes(Testing::HostileImages::solidPng(4000, 4000, 10, 200, 30));
    EXPECT_TRUE(near(solid->decoded(16, 16)->pixel(8, 8), {10, 200, 30, 255}));
    EXPECT_EQ(solid->decodedSize(4000, 4000).width, 2048) << "scaled into one image's bound";

    for (const auto& [what, bytes] :
         {std::pair{"PNG past the bound", Testing::HostileImages::png(4097, 4096)},
          std::pair{"JPEG past the bound", Testing::HostileImages::jpeg(4096, 4097)},
          std::pair{"interlaced PNG past one image", interlacedPng(2049, 2048)},
          std::pair{"not a picture", std::string("GIF89a")}})
        EXPECT_FALSE(EncodedImage::fromBytes(bytes)) << what;
    auto interlaced = EncodedImage::fromBytes(interlacedPng(300, 200));
    ASSERT_TRUE(interlaced);
    auto decoded = interlaced->decoded(30, 20);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width(), 30);
    EXPECT_TRUE(near(decoded->pixel(15, 10), {0x80, 0x80, 0x80, 255}));
}

// The header reads, but the rest does not decode whole: the picture is known by its size and gives
// no pixels.
TEST(EncodedImage, APictureCutShortHasItsSizeButNoPixels)
{
    const std::string whole = Testing::HostileImages::png(300, 300);
    for (const auto& [what, bytes] : {std::pair{"PNG", whole.substr(0, whole.size() / 2)},
                                      std::pair{"JPEG", Testing::HostileImages::jpeg(300, 300, 400)}}) {
        auto encoded = EncodedImage::fromBytes(bytes);
        ASSERT_TRUE(encoded) << what;
        EXPECT_EQ(encoded->width(), 300) << what;
        EXPECT_FALSE(encoded->decoded(30, 30)) << what;
        EXPECT_FALSE(encoded->decoded()) << what;
    }
}

} // namespace EncodedImageTesting
