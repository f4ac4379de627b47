// PNG through libpng's simplified interface, which reports every failure (bad signature,
// corrupt or truncated data, CRC errors) as a return value instead of a long jump.
#include "platform/graphics/detail/ImageCodecs.h"

#include <png.h>

namespace CoreGraphics::detail {

bool acceptableDimensions(uint64_t width, uint64_t height)
{
    return width > 0 && height > 0 && width <= 32767 && height <= 32767 &&
           width * height <= (uint64_t(1) << 26);
}

std::optional<DecodedPixels> decodePNG(const uint8_t* bytes, size_t length)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes, length))
        return std::nullopt;
    if (!acceptableDimensions(image.width, image.height)) {
        png_image_free(&image);
        return std::nullopt;
    }
    DecodedPixels out;
    out.width = int(image.width);
    out.height = int(image.height);
    out.hasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    out.pixels.resize(size_t(out.width) * size_t(out.height));
    const uint8_t* p = rgba.data();
    for (uint32_t& pixel : out.pixels) {
        pixel = premultipliedPixel(p[0], p[1], p[2], out.hasAlpha ? p[3] : 255);
        p += 4;
    }
    return out;
}

std::optional<Foundation::Data> encodePNG(const uint32_t* pixels, int width, int height, size_t stride,
                                          bool hasAlpha)
{
    const int channels = hasAlpha ? 4 : 3;
    std::vector<uint8_t> straight(size_t(width) * size_t(height) * size_t(channels));
    uint8_t* out = straight.data();
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = pixels + size_t(y) * stride;
        for (int x = 0; x < width; ++x) {
            uint8_t rgba[4];
            straightRGBA(hasAlpha ? row[x] : (row[x] | 0xff000000u), rgba);
            for (int c = 0; c < channels; ++c)
                *out++ = rgba[c];
        }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = hasAlpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, straight.data(), 0, nullptr))
        return std::nullopt;
    Foundation::Data data;
    data.setLength(size);
    if (!png_image_write_to_memory(&image, data.mutableBytes(), &size, 0, straight.data(), 0, nullptr))
        return std::nullopt;
    data.setLength(size);
    return data;
}

} // namespace CoreGraphics::detail
