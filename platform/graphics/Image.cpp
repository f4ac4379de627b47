#include "platform/graphics/Image.h"

#include "platform/graphics/EncodedImage.h"
#include "platform/graphics/detail/ImageCodecs.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace CoreGraphics {

Image::Image(std::shared_ptr<const std::vector<uint32_t>> pixels, int storageWidth, int x, int y, int width,
             int height, bool hasAlpha)
    : m_pixels(std::move(pixels)), m_storageWidth(storageWidth), m_x(x), m_y(y), m_width(width),
      m_height(height), m_hasAlpha(hasAlpha)
{
}

std::optional<Image> Image::fromPixels(int width, int height, std::vector<uint32_t> pixels, bool hasAlpha)
{
    if (width <= 0 || height <= 0 || !detail::acceptableDimensions(uint64_t(width), uint64_t(height)) ||
        pixels.size() != size_t(width) * size_t(height))
        return std::nullopt;
    if (!hasAlpha)
        for (uint32_t& p : pixels)
            p |= 0xff000000u;
    return Image(std::make_shared<const std::vector<uint32_t>>(std::move(pixels)), width, 0, 0, width, height,
                 hasAlpha);
}

namespace {

std::optional<Image> fromDecoded(std::optional<detail::DecodedPixels> decoded)
{
    if (!decoded)
        return std::nullopt;
    return Image::fromPixels(decoded->width, decoded->height, std::move(decoded->pixels), decoded->hasAlpha);
}

} // namespace

Image::PixelSize Image::fittedWithinLimit(int width, int height)
{
    PixelSize size{std::max(1, width), std::max(1, height)};
    const double pixels = double(size.width) * double(size.height);
    if (pixels > double(MaximumDecodedPixels)) {
        const double factor = std::sqrt(double(MaximumDecodedPixels) / pixels);
        size.width = std::max(1, int(std::floor(size.width * factor)));
        size.height = std::max(1, int(std::floor(size.height * factor)));
    }
    return size;
}

std::optional<Image> Image::fromData(const Foundation::Data& data)
{
    auto encoded =
        EncodedImage::fromBytes(std::string(reinterpret_cast<const char*>(data.bytes()), data.length()));
    // Whole at its own size only: a picture past the bound is refused, not made smaller.
    if (!encoded || int64_t(encoded->width()) * encoded->height() > MaximumDecodedPixels)
        return std::nullopt;
    return encoded->decoded();
}

std::optional<Image> Image::fromPNGData(const Foundation::Data& data)
{
    return fromDecoded(detail::decodePNG(data.bytes(), data.length()));
}

std::optional<Image> Image::fromJPEGData(const Foundation::Data& data)
{
    return fromDecoded(detail::decodeJPEG(data.bytes(), data.length()));
}

const uint32_t* Image::firstPixel() const
{
    return m_pixels->data() + size_t(m_y) * size_t(m_storageWidth) + size_t(m_x);
}

Image::Pixel Image::pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return {};
    uint32_t p = firstPixel()[size_t(y) * rowStride() + size_t(x)];
    return {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), uint8_t(p >> 24)};
}

std::optional<Image> Image::cropped(const Rect& rect) const
{
    Rect r = rect.integral().intersection(Rect{0, 0, Float(m_width), Float(m_height)});
    if (r.isEmpty())
        return std::nullopt;
    return Image(m_pixels, m_storageWidth, m_x + int(r.minX()), m_y + int(r.minY()), int(r.width()),
                 int(r.height()), m_hasAlpha);
}

std::vector<uint8_t> Image::maskCoverage() const
{
    std::vector<uint8_t> coverage(size_t(m_width) * size_t(m_height));
    uint8_t* out = coverage.data();
    for (int y = 0; y < m_height; ++y) {
        const uint32_t* row = firstPixel() + size_t(y) * rowStride();
        for (int x = 0; x < m_width; ++x) {
            uint32_t p = row[x];
            if (m_hasAlpha) {
                *out++ = uint8_t(p >> 24);
            } else {
                // Rec. 601 luma in integers.
                uint32_t r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
                *out++ = uint8_t((299 * r + 587 * g + 114 * b + 500) / 1000);
            }
        }
    }
    return coverage;
}

std::optional<Foundation::Data> Image::pngData() const
{
    return detail::encodePNG(firstPixel(), m_width, m_height, rowStride(), m_hasAlpha);
}

std::optional<Foundation::Data> Image::jpegData(double quality) const
{
    quality = std::isnan(quality) ? 0 : std::clamp(quality, 0.0, 1.0);
    return detail::encodeJPEG(firstPixel(), m_width, m_height, rowStride(), int(std::lround(quality * 100)));
}

} // namespace CoreGraphics
