#include "Bitmap.h"

namespace Art {

Bitmap::Bitmap(cairo_surface_t* surface) : m_surface(surface, cairo_surface_destroy) {}

Bitmap::Bitmap(int width, int height) : Bitmap(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height))
{
}

std::optional<Bitmap> Bitmap::readPng(const std::string& path)
{
    Bitmap bitmap(cairo_image_surface_create_from_png(path.c_str()));
    if (cairo_surface_status(bitmap.m_surface.get()) != CAIRO_STATUS_SUCCESS)
        return std::nullopt;
    return bitmap;
}

int Bitmap::width() const
{
    return cairo_image_surface_get_width(m_surface.get());
}

int Bitmap::height() const
{
    return cairo_image_surface_get_height(m_surface.get());
}

Pixel Bitmap::pixel(int x, int y) const
{
    cairo_surface_t* surface = m_surface.get();
    if (x < 0 || y < 0 || x >= width() || y >= height())
        return {};
    cairo_surface_flush(surface);
    cairo_format_t format = cairo_image_surface_get_format(surface);
    const unsigned char* row =
        cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    if (format == CAIRO_FORMAT_RGB24 || format == CAIRO_FORMAT_ARGB32) {
        // Native-endian 32-bit words holding premultiplied alpha, red, green and blue.
        uint32_t word = reinterpret_cast<const uint32_t*>(row)[x];
        uint8_t a = format == CAIRO_FORMAT_RGB24 ? 255 : uint8_t(word >> 24);
        auto straight = [a](uint32_t channel) {
            return a == 0 ? uint8_t(0) : uint8_t((channel & 0xFF) * 255 / a);
        };
        return {straight(word >> 16), straight(word >> 8), straight(word), a};
    }
    return {};
}

bool Bitmap::writePng(const std::string& path) const
{
    return cairo_surface_write_to_png(m_surface.get(), path.c_str()) == CAIRO_STATUS_SUCCESS;
}

std::unique_ptr<cairo_t, void (*)(cairo_t*)> Bitmap::context() const
{
    return {cairo_create(m_surface.get()), cairo_destroy};
}

} // namespace Art
