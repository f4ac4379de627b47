#include "platform/graphics/EncodedImage.h"

#include "platform/graphics/detail/ImageCodecs.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace CoreGraphics {

namespace {

std::string sizeText(int width, int height)
{
    return std::to_string(width) + " x " + std::to_string(height);
}

// Why a picture whose header reads is not taken, or nothing when it is.
std::string refusalOf(const char* kind, const detail::ImageHeader& header, const detail::GifInfo* gif)
{
    const std::string prefix = std::string("it is a ") + kind + " ";
    if (gif) {
        if (gif->moreFrames)
            return prefix + "of more than " + std::to_string(EncodedImage::MaximumFrames) + " frames";
        uint64_t pixels = 0;
        for (const detail::GifFrame& frame : gif->frames) {
            const uint64_t framePixels = uint64_t(frame.width) * uint64_t(frame.height);
            pixels += framePixels;
            // One frame is decoded as a picture of its own; an interlaced one is held whole.
            const int64_t frameBound =
                frame.interlaced ? Image::MaximumDecodedPixels : EncodedImage::MaximumPixels;
            if (framePixels > uint64_t(frameBound))
                return prefix + "with a frame of " + sizeText(frame.width, frame.height) +
                       " pixels, more than a frame may have";
        }
        if (pixels > uint64_t(EncodedImage::MaximumFramePixels))
            return prefix + "whose " + std::to_string(gif->frames.size()) + " frames have " +
                   std::to_string(pixels) + " pixels together, more than " +
                   std::to_string(EncodedImage::MaximumFramePixels);
    }
    // Decodable at all: at the least size (a picture filled in whole at once only within the bound
    // of one image).
    if (detail::decodableDimensions(header, {1, 1}))
        return {};
    const bool whole = header.wholeAtOnce;
    const int64_t bound = whole ? Image::MaximumDecodedPixels : EncodedImage::MaximumPixels;
    const int side = int(std::lround(std::sqrt(double(bound))));
    return prefix + "of " + sizeText(header.width, header.height) + " pixels, more than the " +
           sizeText(side, side) + " a picture" + (whole ? " made whole at once" : "") + " may have";
}

} // namespace

std::optional<EncodedImage> EncodedImage::fromBytes(std::string bytes, std::string* refusal)
{
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    std::optional<detail::ImageHeader> header;
    std::shared_ptr<const detail::GifInfo> gif;
    Format format = Format::PNG;
    const char* kind = "PNG";
    if (bytes.size() >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0) {
        header = detail::readPNGHeader(data, bytes.size());
    } else if (bytes.size() >= 3 && std::memcmp(data, "\xff\xd8\xff", 3) == 0) {
        header = detail::readJPEGHeader(data, bytes.size());
        format = Format::JPEG;
        kind = "JPEG";
    } else if (bytes.size() >= 6 &&
               (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0)) {
        if (auto read = detail::readGIF(data, bytes.size(), size_t(MaximumFrames))) {
            header = read->header;
            gif = std::make_shared<const detail::GifInfo>(std::move(*read));
        }
        format = Format::GIF;
        kind = "GIF";
    }
    if (!header)
        return std::nullopt;
    if (std::string why = refusalOf(kind, *header, gif.get()); !why.empty()) {
        if (refusal)
            *refusal = std::move(why);
        return std::nullopt;
    }
    return EncodedImage(std::make_shared<const std::string>(std::move(bytes)), format, header->width,
                        header->height, header->hasAlpha, std::move(gif));
}

EncodedImage::Size EncodedImage::decodedSize(int width, int height) const
{
    return Image::fittedWithinLimit(std::clamp(width, 1, m_width), std::clamp(height, 1, m_height));
}

std::optional<Image> EncodedImage::decoded(int width, int height) const
{
    const Size size = decodedSize(width, height);
    const auto* data = reinterpret_cast<const uint8_t*>(m_bytes->data());
    const detail::DecodeSize at{size.width, size.height};
    std::optional<detail::DecodedPixels> pixels;
    switch (m_format) {
    case Format::PNG:
        pixels = detail::decodePNG(data, m_bytes->size(), at);
        break;
    case Format::JPEG:
        pixels = detail::decodeJPEG(data, m_bytes->size(), at);
        break;
    case Format::GIF:
        pixels = detail::decodeGIF(data, m_bytes->size(), *m_gif, at);
        break;
    }
    if (!pixels)
        return std::nullopt;
    return Image::fromPixels(pixels->width, pixels->height, std::move(pixels->pixels), pixels->hasAlpha);
}

int EncodedImage::frameCount() const
{
    return m_gif ? int(m_gif->frames.size()) : 1;
}

std::chrono::milliseconds EncodedImage::frameDuration(int index) const
{
    if (!m_gif || index < 0 || size_t(index) >= m_gif->frames.size())
        return std::chrono::milliseconds(0);
    const std::chrono::milliseconds delay(m_gif->frames[size_t(index)].delay * 10);
    return delay <= std::chrono::milliseconds(10) ? std::chrono::milliseconds(100) : delay;
}

int EncodedImage::plays() const
{
    // The extension counts the repeats after the first play.
    if (!m_gif || !m_gif->loopCount)
        return 1;
    return *m_gif->loopCount == 0 ? 0 : *m_gif->loopCount + 1;
}

EncodedImage::Moment EncodedImage::momentAt(std::chrono::milliseconds elapsed) const
{
    using std::chrono::milliseconds;
    const int count = frameCount();
    if (count < 2)
        return {};
    milliseconds loop{0};
    for (int i = 0; i < count; ++i)
        loop += frameDuration(i);
    elapsed = std::max(elapsed, milliseconds(0));
    if (plays() > 0 && elapsed >= loop * plays())
        return {count - 1, std::nullopt};
    const milliseconds began = loop * (elapsed / loop);
    milliseconds end = began;
    for (int i = 0; i < count; ++i) {
        end += frameDuration(i);
        if (elapsed < end)
            return {i, end};
    }
    return {count - 1, std::nullopt}; // not reached: the loop ends after `elapsed`
}

std::optional<Image> EncodedImage::Frames::frame(int index)
{
    const detail::GifInfo* gif = m_picture.m_gif.get();
    if (index < 0 || index >= m_picture.frameCount())
        return std::nullopt;
    if (!gif) // a still picture's one frame
        return m_picture.decoded();
    if (m_last && index == m_index)
        return m_last;
    const int width = m_picture.m_width, height = m_picture.m_height;
    const size_t words = size_t(width) * size_t(height);
    auto copyOf = [&](const std::optional<Image>& image) {
        std::vector<uint32_t> pixels(words, 0u);
        if (image)
            std::memcpy(pixels.data(), image->firstPixel(), words * sizeof(uint32_t));
        return pixels;
    };
    if (!m_last || index < m_index) {
        m_index = -1;
        m_last.reset();
        m_under.reset();
    }
    std::vector<uint32_t> canvas = copyOf(m_last);
    std::optional<std::vector<uint32_t>> under;
    if (m_under)
        under = copyOf(m_under);
    m_last.reset();
    m_under.reset();
    const auto* data = reinterpret_cast<const uint8_t*>(m_picture.m_bytes->data());
    for (; m_index < index; ++m_index) {
        if (m_index >= 0) {
            // What the frame shown leaves for the next one.
            const detail::GifFrame& shown = gif->frames[size_t(m_index)];
            if (shown.disposal == 3) {
                canvas = under ? std::move(*under) : std::vector<uint32_t>(words, 0u);
            } else if (shown.disposal == 2) {
                for (int y = shown.top; y < std::min(shown.top + shown.height, height); ++y) {
                    uint32_t* row = canvas.data() + size_t(y) * size_t(width);
                    std::fill(row + std::min(shown.left, width),
                              row + std::min(shown.left + shown.width, width), 0u);
                }
            }
        }
        under.reset();
        if (gif->frames[size_t(m_index + 1)].disposal == 3)
            under = canvas;
        if (!detail::drawGIFFrame(data, m_picture.m_bytes->size(), *gif, size_t(m_index + 1),
                                  canvas.data())) {
            m_index = -1;
            return std::nullopt;
        }
    }
    m_last = Image::fromPixels(width, height, std::move(canvas), m_picture.m_hasAlpha);
    if (under)
        m_under = Image::fromPixels(width, height, std::move(*under), m_picture.m_hasAlpha);
    return m_last;
}

} // namespace CoreGraphics
