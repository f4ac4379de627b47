#include "platform/graphics/Image.h"

#include "testing/HostileImages.h"
#include "testing/MemoryPeak.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <png.h>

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

// A PNG of any kind written by libpng itself: rows of raw samples as the kind lays them out.
struct PngKind {
    int colorType;
    int bitDepth;
    bool interlaced = false;
    std::vector<png_color> palette = {};
    std::vector<png_byte> paletteAlpha = {};
    std::optional<png_color_16> colourKey = {};
};

void appendToString(png_structp png, png_bytep bytes, png_size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(bytes), length);
}

Data writePng(const PngKind& kind, int width, const std::vector<std::vector<png_byte>>& rows)
{
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, appendToString, nullptr);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(rows.size()), kind.bitDepth, kind.colorType,
                 kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!kind.palette.empty())
        png_set_PLTE(png, info, kind.palette.data(), int(kind.palette.size()));
    if (!kind.paletteAlpha.empty())
        png_set_tRNS(png, info, kind.paletteAlpha.data(), int(kind.paletteAlpha.size()), nullptr);
    if (kind.colourKey)
        png_set_tRNS(png, info, nullptr, 0, &*kind.colourKey);
    png_write_info(png, info);
    std::vector<png_bytep> pointers;
    for (const auto& row : rows)
        pointers.push_back(const_cast<png_bytep>(row.data()));
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return Data::fromString(out);
}

uint8_t premultipliedComponent(int component, int alpha)
{
    return uint8_t((component * alpha + 127) / 255);
}

Image::Pixel straightPixel(int r, int g, int b, int a)
{
    return {premultipliedComponent(r, a), premultipliedComponent(g, a), premultipliedComponent(b, a),
            uint8_t(a)};
}

Data bytesOf(const std::string& text)
{
    return Data::fromString(text);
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

TEST(Image, EveryKindOfPngDecodesToPremultipliedPixels)
{
    // 9 x 9 covers every pass of an interlaced picture.
    std::vector<std::vector<png_byte>> gradient;
    std::vector<Image::Pixel> gradientPixels;
    for (int y = 0; y < 9; ++y) {
        std::vector<png_byte> row;
        for (int x = 0; x < 9; ++x) {
            png_byte rgba[4] = {png_byte(x * 20), png_byte(y * 20), 100, png_byte(255 - x * 10)};
            row.insert(row.end(), rgba, rgba + 4);
            gradientPixels.push_back(straightPixel(rgba[0], rgba[1], rgba[2], rgba[3]));
        }
        gradient.push_back(row);
    }
    struct Case {
        const char* what;
        PngKind kind;
        int width;
        std::vector<std::vector<png_byte>> rows;
        std::vector<Image::Pixel> pixels; // row by row
        bool hasAlpha;
    };
    const Case cases[] = {
        {"grey, 1 bit",
         {PNG_COLOR_TYPE_GRAY, 1},
         4,
         {{0xa0}},
         {straightPixel(255, 255, 255, 255), straightPixel(0, 0, 0, 255), straightPixel(255, 255, 255, 255),
          straightPixel(0, 0, 0, 255)},
         false},
        {"grey and alpha",
         {PNG_COLOR_TYPE_GRAY_ALPHA, 8},
         2,
         {{200, 255, 100, 128}},
         {straightPixel(200, 200, 200, 255), straightPixel(100, 100, 100, 128)},
         true},
        {"palette of 4 bits with transparency",
         {PNG_COLOR_TYPE_PALETTE, 4, false, {{255, 0, 0}, {0, 0, 255}}, {255, 128}},
         2,
         {{0x01}},
         {straightPixel(255, 0, 0, 255), straightPixel(0, 0, 255, 128)},
         true},
        {"RGB of 16 bits",
         {PNG_COLOR_TYPE_RGB, 16},
         1,
         {{0xff, 0xff, 0x80, 0x80, 0, 0}},
         {straightPixel(255, 128, 0, 255)},
         false},
        {"RGB with a colour key",
         {PNG_COLOR_TYPE_RGB, 8, false, {}, {}, png_color_16{0, 40, 50, 60, 0}},
         2,
         {{10, 20, 30, 40, 50, 60}},
         {straightPixel(10, 20, 30, 255), straightPixel(0, 0, 0, 0)},
         true},
        {"RGBA, interlaced", {PNG_COLOR_TYPE_RGB_ALPHA, 8, true}, 9, gradient, gradientPixels, true},
    };
    for (const Case& c : cases) {
        auto image = Image::fromData(writePng(c.kind, c.width, c.rows));
        ASSERT_TRUE(image) << c.what;
        EXPECT_EQ(image->width(), c.width) << c.what;
        EXPECT_EQ(image->height(), int(c.rows.size())) << c.what;
        EXPECT_EQ(image->hasAlpha(), c.hasAlpha) << c.what;
        for (size_t i = 0; i < c.pixels.size(); ++i) {
            int x = int(i % size_t(c.width)), y = int(i / size_t(c.width));
            EXPECT_EQ(image->pixel(x, y), c.pixels[i]) << c.what << " at " << x << "," << y;
        }
    }
}

// A bomb is refused from its header, before a byte of its pixels is made: the peak stays where
// it was, where decoding it would take 256 MB of pixels (and more while they are converted).
TEST(Image, PicturesBeyondTheDecodingBoundAreRefusedBeforeTheyCostMemory)
{
    const std::pair<const char*, Data> cases[] = {
        {"PNG of 8192 x 8192", bytesOf(Testing::HostileImages::png(8192, 8192))},
        {"PNG of 32767 x 2048, its first 64 KB", bytesOf(Testing::HostileImages::png(32767, 2048, 65536))},
        {"PNG one column past the bound", bytesOf(Testing::HostileImages::png(2049, 2048))},
        {"PNG of 8192 x 8192 cut after 4 KB", bytesOf(Testing::HostileImages::png(8192, 8192, 4096))},
        {"JPEG of 8192 x 8192", bytesOf(Testing::HostileImages::jpeg(8192, 8192))},
        {"JPEG one row past the bound", bytesOf(Testing::HostileImages::jpeg(2048, 2049))},
    };
    for (const auto& [what, bytes] : cases) {
        Testing::MemoryPeak peak;
        if (!peak.available())
            GTEST_SKIP() << "the kernel does not reset the memory high-water mark";
        EXPECT_FALSE(Image::fromData(bytes)) << what;
        EXPECT_LT(peak.growthMb(), 32 + Testing::MemoryPeak::allocatorAllowanceMb()) << what;
    }
}

// At the bound a picture decodes, costing its pixels once (16 MB); cut short it costs only the
// rows its data made (a kilobyte of zeros inflates to about a megabyte of rows).
TEST(Image, PicturesAtTheBoundDecodeAndATruncatedOneCostsOnlyTheRowsItsDataMade)
{
    for (const std::string& bytes :
         {Testing::HostileImages::png(2048, 2048), Testing::HostileImages::jpeg(2048, 2048)}) {
        Testing::MemoryPeak peak;
        if (!peak.available())
            GTEST_SKIP() << "the kernel does not reset the memory high-water mark";
        auto image = Image::fromData(bytesOf(bytes));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width(), 2048);
        EXPECT_EQ(image->height(), 2048);
        EXPECT_LT(peak.growthMb(), 40 + Testing::MemoryPeak::allocatorAllowanceMb());
    }
    Data cut = bytesOf(Testing::HostileImages::png(2048, 2048, 1024));
    Testing::MemoryPeak peak;
    EXPECT_FALSE(Image::fromData(cut));
    EXPECT_LT(peak.growthMb(), 8 + Testing::MemoryPeak::allocatorAllowanceMb());
}
