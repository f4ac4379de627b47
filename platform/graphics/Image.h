// A bitmap image (CGImage): immutable decoded pixels, shared by every copy. Images come from
// PNG or JPEG bytes (anything undecodable gives no image), from a drawing context's bitmap, or
// as the part of another image (a crop shares the pixels of its source). They encode back to
// PNG and JPEG, and answer their pixels for the drawing code and for tests.
//
// Pixels are kept as Cairo keeps them: premultiplied ARGB in one 32-bit word each. An image
// without alpha (a JPEG, an opaque context's bitmap) has every alpha at 255.
#pragma once

#include "platform/foundation/Data.h"
#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace CoreGraphics {

class Image {
public:
    // One pixel as stored: premultiplied components, 0–255.
    struct Pixel {
        uint8_t red = 0;
        uint8_t green = 0;
        uint8_t blue = 0;
        uint8_t alpha = 0;
        friend bool operator==(const Pixel&, const Pixel&) = default;
    };

    // PNG and JPEG bytes are refused beyond this many pixels (a picture of 2048 x 2048, 16 MB of
    // pixels): the largest picture the application draws is a full tablet screen at scale 2
    // (2048 x 1536, its splash background), posters and banners are far smaller (a tablet banner
    // at scale 2 is 1392 x 682), and a picture past the bound is what a hostile header claims to
    // make a few bytes cost gigabytes. Such bytes give no image, as undecodable ones do.
    static constexpr int64_t MaximumDecodedPixels = 2048 * 2048;
    // A size in whole pixels.
    struct PixelSize {
        int width = 0;
        int height = 0;
    };
    // `width` x `height`, each side at least 1, scaled down together as far as the pixels of one
    // image must be (MaximumDecodedPixels): the largest picture of that shape that may be made.
    static PixelSize fittedWithinLimit(int width, int height);

    // `pixels`: width x height premultiplied 0xAARRGGBB words, rows without padding. Nothing
    // when the sizes do not match or are beyond the limits of the readers.
    static std::optional<Image> fromPixels(int width, int height, std::vector<uint32_t> pixels,
                                           bool hasAlpha);
    // PNG or JPEG bytes, told apart by their signatures (as EncodedImage reads them), decoded
    // whole; nothing beyond MaximumDecodedPixels.
    static std::optional<Image> fromData(const Foundation::Data& data);
    static std::optional<Image> fromPNGData(const Foundation::Data& data);
    static std::optional<Image> fromJPEGData(const Foundation::Data& data);

    int width() const { return m_width; }
    int height() const { return m_height; }
    bool hasAlpha() const { return m_hasAlpha; }
    Pixel pixel(int x, int y) const;

    // The part of the image within `rect` (pixels; made integral and cut to the image), sharing
    // these pixels; nothing when no pixel is left (CGImageCreateWithImageInRect).
    std::optional<Image> cropped(const Rect& rect) const;

    // The image as a mask, one byte per pixel row by row: its alpha, or for an image without
    // alpha its grey level (luminance), so a white-on-black picture masks like its alpha.
    std::vector<uint8_t> maskCoverage() const;

    std::optional<Foundation::Data> pngData() const;
    // `quality` 0–1 as the platform takes it (1 is the best).
    std::optional<Foundation::Data> jpegData(double quality) const;

    // The first pixel and the distance between rows, in words: for the drawing code.
    const uint32_t* firstPixel() const;
    size_t rowStride() const { return size_t(m_storageWidth); }

    // The same pixels (one image, or crops of one image at one place).
    bool sharesPixelsWith(const Image& other) const { return m_pixels == other.m_pixels; }
    // The image is the whole of its pixels, not a crop of a larger picture: a copy drawn from it
    // would hold the very same pixels.
    bool isWholeBitmap() const
    {
        return m_x == 0 && m_y == 0 && m_width == m_storageWidth &&
               m_pixels->size() == size_t(m_width) * size_t(m_height);
    }

private:
    Image(std::shared_ptr<const std::vector<uint32_t>> pixels, int storageWidth, int x, int y, int width,
          int height, bool hasAlpha);

    std::shared_ptr<const std::vector<uint32_t>> m_pixels;
    int m_storageWidth = 0;
    int m_x = 0;
    int m_y = 0;
    int m_width = 0;
    int m_height = 0;
    bool m_hasAlpha = false;
};

} // namespace CoreGraphics
