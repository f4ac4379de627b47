// A picture in memory: a 32-bit ARGB Cairo image surface that an image is drawn into, written
// to a PNG file, or read back from one to look at its pixels.
//
//     Art::Bitmap bitmap(width, height);          // transparent
//     draw(bitmap.context(), ...);                // a fresh Cairo context on it
//     bitmap.writePng(path);
//     auto read = Art::Bitmap::readPng(path);     // nothing when the file is no PNG
//     read->pixel(x, y).a
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Art {

// One pixel with straight (not premultiplied) 8-bit channels.
struct Pixel {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Pixel&) const = default;
};

class Bitmap {
public:
    Bitmap(int width, int height);
    static std::optional<Bitmap> readPng(const std::string& path);

    int width() const;
    int height() const;
    Pixel pixel(int x, int y) const;
    bool writePng(const std::string& path) const;

    // A new drawing context on the bitmap, released when the returned handle goes.
    std::unique_ptr<cairo_t, void (*)(cairo_t*)> context() const;

private:
    explicit Bitmap(cairo_surface_t* surface);
    std::shared_ptr<cairo_surface_t> m_surface;
};

} // namespace Art
