// A picture kept as its PNG, JPEG or GIF bytes, with what their header says (its size, whether it
// has alpha; a GIF's frames, their delays and its loop count), read without decoding a pixel; it
// decodes on demand at any size up to its own, as the platform's image sources make thumbnails. So
// what shows a picture small holds the pixels of what it shows, not of the picture: a JPEG is
// decoded that much smaller by libjpeg (down to an eighth), and any picture is averaged down to the
// size asked as its rows decode, so decoding holds only a few rows at the picture's own size besides
// what it makes (an interlaced PNG or GIF or a progressive JPEG, which fill in over the whole
// picture, only when it is within Image::MaximumDecodedPixels). An animated GIF's frames are drawn
// one onto the other at its own size (Frames), so it is within that bound too, and its frames are
// bounded in number and in pixels together. The bytes are shared by every copy.
//
//     auto picture = CoreGraphics::EncodedImage::fromBytes(std::move(body));
//     if (picture && picture->width() > 0)
//         auto shown = picture->decoded(160, 90); // what a 160 x 90 box shows of it
#pragma once

#include "platform/graphics/Image.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace CoreGraphics {

namespace detail {
struct GifInfo;
}

class EncodedImage {
public:
    // A picture decoded smaller than its own size may be this large (4096 x 4096, above a phone
    // camera's 12 megapixels): what it makes is bounded by Image::MaximumDecodedPixels like any
    // picture's, and this bounds the time its decoding takes (some tenths of a second for a
    // picture of few bytes and this many pixels).
    static constexpr int64_t MaximumPixels = 4096 * 4096;
    // An animated picture has at most this many frames (a banner's animation has some tens, a
    // long one some hundreds), and its frames together at most this many pixels: going through
    // a whole loop of it then decodes as much as a few large pictures do.
    static constexpr int MaximumFrames = 1000;
    static constexpr int64_t MaximumFramePixels = 16 * Image::MaximumDecodedPixels;

    // PNG, JPEG or GIF bytes, told apart by their signatures, whose header reads and whose size
    // the readers take (within MaximumPixels; a GIF's frames within the bounds above); nothing
    // otherwise, and for a picture past those bounds why in `refusal` ("it is a GIF of more than
    // 1000 frames"). Whether the rest decodes is known only when it is decoded.
    static std::optional<EncodedImage> fromBytes(std::string bytes, std::string* refusal = nullptr);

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

    // An animated picture (a GIF of several frames) has more than one frame; decoded() gives the
    // first. How long a frame shows, as browsers take its delay (one under 20 ms is 100 ms), and
    // how many times the whole plays (0: for ever; once without a loop count).
    int frameCount() const;
    std::chrono::milliseconds frameDuration(int index) const;
    int plays() const;
    // Where an animated picture is `elapsed` after it began to play: the frame it shows, and how
    // long after its beginning the next frame comes (none once it has played its plays, and for
    // a picture that does not move).
    struct Moment {
        int frame = 0;
        std::optional<std::chrono::milliseconds> next;
    };
    Moment momentAt(std::chrono::milliseconds elapsed) const;

    // The frames of a picture made one after another at its own size, as a player shows them.
    class Frames;

private:
    enum class Format { PNG, JPEG, GIF };
    EncodedImage(std::shared_ptr<const std::string> bytes, Format format, int width, int height,
                 bool hasAlpha, std::shared_ptr<const detail::GifInfo> gif)
        : m_bytes(std::move(bytes)), m_format(format), m_width(width), m_height(height), m_hasAlpha(hasAlpha),
          m_gif(std::move(gif))
    {
    }

    std::shared_ptr<const std::string> m_bytes;
    Format m_format;
    int m_width;
    int m_height;
    bool m_hasAlpha;
    std::shared_ptr<const detail::GifInfo> m_gif; // a GIF's frames
};

// Each frame is drawn onto what the one before left, as its data says, so going on to the next
// frame costs that frame's decoding alone (going back begins again at the first).
class EncodedImage::Frames {
public:
    explicit Frames(EncodedImage picture) : m_picture(std::move(picture)) {}
    // Frame `index` of the picture; nothing when it (or one before it) does not decode.
    std::optional<Image> frame(int index);

private:
    EncodedImage m_picture;
    int m_index = -1;             // the last frame made
    std::optional<Image> m_last;  // what it showed
    std::optional<Image> m_under; // what was there before it, when it restores that after it
};

} // namespace CoreGraphics
