// PNG through libpng: reading through its simplified interface, which reports every failure
// (bad signature, corrupt or truncated data, CRC errors) as a return value instead of a long
// jump; writing through its row writer, whose long jumps land in the writer alone.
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

namespace {

// libpng's failures end in a long jump back into encodePNG.
[[noreturn]] void failWrite(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

void appendBytes(png_structp png, png_bytep bytes, png_size_t length)
{
    static_cast<Foundation::Data*>(png_get_io_ptr(png))->append(bytes, length);
}

void flushNothing(png_structp) {}

} // namespace

// Row by row through libpng's own writer: each row is made straight and handed over at once, so
// no second copy of the picture is made and it is compressed only once (the simplified writer
// asks for a whole straight copy and, to learn the size, a second compression).
std::optional<Foundation::Data> encodePNG(const uint32_t* pixels, int width, int height, size_t stride,
                                          bool hasAlpha)
{
    const size_t channels = hasAlpha ? 4 : 3;
    std::vector<uint8_t> row(size_t(width) * channels);
    Foundation::Data data;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, failWrite, ignoreWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return std::nullopt;
    }
    // Nothing below owns anything that a long jump would skip the release of.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return std::nullopt;
    }
    png_set_write_fn(png, &data, appendBytes, flushNothing);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8,
                 hasAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        const uint32_t* in = pixels + size_t(y) * stride;
        uint8_t* out = row.data();
        if (hasAlpha) {
            for (int x = 0; x < width; ++x, out += 4)
                straightRGBA(in[x], out);
        } else {
            // Opaque pixels are their own straight colour.
            for (int x = 0; x < width; ++x, out += 3) {
                out[0] = uint8_t(in[x] >> 16);
                out[1] = uint8_t(in[x] >> 8);
                out[2] = uint8_t(in[x]);
            }
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return data;
}

} // namespace CoreGraphics::detail
