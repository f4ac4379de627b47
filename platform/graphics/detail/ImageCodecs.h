// The PNG (libpng) and JPEG (libjpeg) readers and writers and the GIF reader (giflib) behind
// CoreGraphics::Image and EncodedImage. Readers take untrusted bytes: anything they cannot decode whole,
// including truncated data and pictures beyond the decoding limits, gives nothing. A picture within the
// limits costs memory only as its rows decode: the pixel rows are taken one by one, so a header
// that claims a large picture over a few bytes of data costs no more than those bytes make. A
// reader asked for a smaller size than the picture's own averages the rows down as they come
// (RowScaler), a JPEG reader after libjpeg has reduced them as far as its scaling goes, so the
// picture at its own size is never held whole (but for an interlaced PNG or a progressive JPEG,
// which fill in over the whole picture and so stay within MaximumDecodedPixels).
#pragma once

#include "platform/foundation/Data.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace CoreGraphics::detail {

// Decoded pixels, premultiplied 0xAARRGGBB words (Cairo's ARGB32), rows without padding.
struct DecodedPixels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    bool hasAlpha = false;
};

// What a picture's header says.
struct ImageHeader {
    int width = 0;
    int height = 0;
    bool hasAlpha = false;
    // It fills in over the whole picture (an interlaced PNG, a progressive JPEG): decoding it
    // holds the whole of it at its own size.
    bool wholeAtOnce = false;
};

// The size a reader decodes at: the picture's own when 0.
struct DecodeSize {
    int width = 0;
    int height = 0;
};

// Bitmaps are refused beyond 32,767 pixels a side (Cairo's limit) or 64 megapixels in all.
bool acceptableDimensions(uint64_t width, uint64_t height);
// Whether the readers decode a picture of `header`'s size at `size`: within the bitmap limits,
// what they make within Image::MaximumDecodedPixels, and the picture itself within it too when it
// is decoded at its own size or whole at once, else within EncodedImage::MaximumPixels.
bool decodableDimensions(const ImageHeader& header, DecodeSize size = {});

// What the header says, read without decoding a pixel; nothing for bytes that are no PNG (or
// JPEG) or whose header does not read.
std::optional<ImageHeader> readPNGHeader(const uint8_t* bytes, size_t length);
std::optional<ImageHeader> readJPEGHeader(const uint8_t* bytes, size_t length);

// A GIF's frames as its records place them on its logical screen (the header's size), each
// with what its graphic control extension says, read without decoding a pixel.
struct GifFrame {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int delay = 0;        // in hundredths of a second, as written
    int disposal = 0;     // after it shows: 0 and 1 keep it, 2 clears its area, 3 restores what was before
    int transparent = -1; // the colour index that draws nothing, or none
    bool interlaced = false;
    size_t descriptor = 0; // where its image descriptor begins in the bytes (after the separator)
};
struct GifInfo {
    ImageHeader header;
    std::vector<GifFrame> frames; // the frames whose data is there whole, in order
    bool moreFrames = false;      // the reading stopped at the most frames asked for
    // The NETSCAPE2.0 extension's count of repeats: none without it (it plays once), 0 for ever.
    std::optional<int> loopCount;
};
// Reads a GIF's records up to its trailer (or up to what of it is there whole, for a GIF cut short),
// at most `maximumFrames` frames; nothing for bytes that are no GIF or have no frame. A logical
// screen of no size takes the first frame's.
std::optional<GifInfo> readGIF(const uint8_t* bytes, size_t length, size_t maximumFrames);
// Draws frame `index` onto `canvas`, the logical screen's premultiplied words (rows without
// padding): its pixels but the transparent ones, within the screen. False when its data does not
// decode whole.
bool drawGIFFrame(const uint8_t* bytes, size_t length, const GifInfo& info, size_t index, uint32_t* canvas);

// `size`: each side at least 1 and at most the picture's own (larger sides are taken as its own).
std::optional<DecodedPixels> decodePNG(const uint8_t* bytes, size_t length, DecodeSize size = {});
std::optional<DecodedPixels> decodeJPEG(const uint8_t* bytes, size_t length, DecodeSize size = {});
// The first frame of a GIF that `info` read, on its logical screen.
std::optional<DecodedPixels> decodeGIF(const uint8_t* bytes, size_t length, const GifInfo& info,
                                       DecodeSize size = {});

// `pixels` as above, `stride` in words between rows.
std::optional<Foundation::Data> encodePNG(const uint32_t* pixels, int width, int height, size_t stride,
                                          bool hasAlpha);
// `quality` 0–100; transparent areas come out as if drawn over black.
std::optional<Foundation::Data> encodeJPEG(const uint32_t* pixels, int width, int height, size_t stride,
                                           int quality);

// Premultiplied ARGB32 <-> straight RGBA bytes.
inline uint32_t premultipliedPixel(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    auto mul = [a](uint8_t c) { return uint32_t((c * a + 127) / 255); };
    return (uint32_t(a) << 24) | (mul(r) << 16) | (mul(g) << 8) | mul(b);
}

inline void straightRGBA(uint32_t pixel, uint8_t* rgba)
{
    uint32_t a = pixel >> 24;
    auto unmul = [a](uint32_t c) {
        return uint8_t(a == 0 ? 0 : std::min<uint32_t>(255, (c * 255 + a / 2) / a));
    };
    rgba[0] = unmul((pixel >> 16) & 0xff);
    rgba[1] = unmul((pixel >> 8) & 0xff);
    rgba[2] = unmul(pixel & 0xff);
    rgba[3] = uint8_t(a);
}

} // namespace CoreGraphics::detail
