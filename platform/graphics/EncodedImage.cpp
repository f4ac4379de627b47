#include "platform/graphics/EncodedImage.h"

#include "platform/graphics/detail/ImageCodecs.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace CoreGraphics {

std::optional<EncodedImage> EncodedImage::fromBytes(std::string bytes)
{
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    std::optional<detail::ImageHeader> header;
    Format format = Format::PNG;
    if (bytes.size() >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0) {
        header = detail::readPNGHeader(data, bytes.size());
    } else if (bytes.size() >= 3 && std::memcmp(data, "\xff\xd8\xff", 3) == 0) {
        header = detail::readJPEGHeader(data, bytes.size());
        format = Format::JPEG;
    }
    // Decodable at all: at the least size (a picture filled in whole at once only within the bound
    // of one image).
    if (!header || !detail::decodableDimensions(*header, {1, 1}))
        return std::nullopt;
    return EncodedImage(std::make_shared<const std::string>(std::move(bytes)), format, header->width,
                        header->height, header->hasAlpha);
}

EncodedImage::Size EncodedImage::decodedSize(int width, int height) const
{
    return Image::fittedWithinLimit(std::clamp(width, 1, m_width), std::clamp(height, 1, m_height));
}

std::optional<Image> EncodedImage::decoded(int width, int height) const
{
    const Size size = decodedSize(width, height);
    const auto* data = reinterpret_cast<const uint8_t*>(m_bytes->data());
    auto pixels = m_format == Format::PNG
                      ? detail::decodePNG(data, m_bytes->size(), {size.width, size.height})
                      : detail::decodeJPEG(data, m_bytes->size(), {size.width, size.height});
    if (!pixels)
        return std::nullopt;
    return Image::fromPixels(pixels->width, pixels->height, std::move(pixels->pixels), pixels->hasAlpha);
}

} // namespace CoreGraphics
