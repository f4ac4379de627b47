// A picture kept as its PNG or JPEG bytes, with what their header says (its size, whether it has
// alpha), read without decoding a pixel; it decodes on demand at any size up to its own, as the
// platform's image sources make thumbnails. So what shows a picture small holds the pixels of
// what it shows, not of the picture: a JPEG is decoded that much smaller by libjpeg (down to an
// eighth), and any picture is averaged down to the size asked as its rows decode, so decoding
// holds only a few rows at the picture's own size besides what it makes (an interlaced PNG or a
// progressive JPEG, which fill in over the whole picture, only when it is within
// Image::MaximumDecodedPixels). The bytes are shared by every copy.
//
//     auto picture = CoreGraphics::EncodedImage::fromBytes(std::move(body));
//     if (picture && picture->width() > 0)
//         auto shown = picture->decoded(160, 90); // what a 160 x 90 box shows of it
#pragma once

#include "platform/graphics/Image.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace CoreGraphics {

class EncodedImage {
public:
    // A picture decoded smaller than its own size may be this large (4096 x 4096, above a phone
    // camera's 12 megapixels): what it makes is bounded by Image::MaximumDecodedPixels like any
    // picture's, and this bounds the time its decoding takes (some tenths of a second for a
    // picture of few bytes and this many pixels).
    static constexpr int64_t MaximumPixels = 4096 * 4096;

    // PNG or JPEG bytes, told apart by their signatures, whose header reads and whose size the
    // readers take (within MaximumPixels); nothing otherwise. Whether the rest decodes is known
    // only when it is decoded.
    static std::optional<EncodedImage> fromBytes(std::string bytes);

    int width() const { return m_width; }
    int height() const { return m_height; }
    bool hasAlpha() const { return m_hasAlpha; }
    // The bytes kept.
    size_t byteCount() const { return m_bytes->size(); }

    // The largest size within `width` x `height` pixels that decoded() makes: each side at least
    // 1 and at most the picture's own, the two scaled down together as far as the pixels of one
    // image must be (Image::MaximumDecodedPixels).
    using Size = Image::PixelSize;
    Size decodedSize(int width, int height) const;
    // The picture at decodedSize(width, height); nothing when its bytes do not decode whole.
    std::optional<Image> decoded(int width, int height) const;
    // At its own size, where that is within Image::MaximumDecodedPixels.
    std::optional<Image> decoded() const { return decoded(m_width, m_height); }

private:
    enum class Format { PNG, JPEG };
    EncodedImage(std::shared_ptr<const std::string> bytes, Format format, int width, int height,
                 bool hasAlpha)
        : m_bytes(std::move(bytes)), m_format(format), m_width(width), m_height(height), m_hasAlpha(hasAlpha)
    {
    }

    std::shared_ptr<const std::string> m_bytes;
    Format m_format;
    int m_width;
    int m_height;
    bool m_hasAlpha;
};

} // namespace CoreGraphics
