// Pictures and other canvases drawn into a canvas, and its pixels read and written as pages see
// them: RGBA, not premultiplied.
#include "platform/graphics/Canvas2D.h"

#include "platform/graphics/detail/Canvas2DImpl.h"

#include <algorithm>
#include <cmath>

namespace CoreGraphics {

using detail::allFinite;
using detail::PatternHandle;
using detail::SurfaceHandle;

namespace {

// A source rectangle reaching past the picture is cut to it, the destination with it in
// proportion; false when nothing is left.
bool cutToSource(Rect& source, Rect& destination, Float width, Float height)
{
    source = source.standardized();
    destination = destination.standardized();
    if (source.isEmpty() || destination.isEmpty())
        return false;
    Rect cut = source.intersection(Rect(0, 0, width, height));
    if (cut.isEmpty())
        return false;
    Float sx = destination.width() / source.width(), sy = destination.height() / source.height();
    destination =
        Rect(destination.minX() + (cut.minX() - source.minX()) * sx,
             destination.minY() + (cut.minY() - source.minY()) * sy, cut.width() * sx, cut.height() * sy);
    source = cut;
    return true;
}

} // namespace

// Draws `surface` (of `width` x `height` pixels) from `source` into `destination`.
void Canvas2D::Impl::drawSurface(cairo_surface_t* picture, Float pictureWidth, Float pictureHeight,
                                 Rect source, Rect destination)
{
    Impl& d = *this;
    if (!allFinite({source.origin.x, source.origin.y, source.size.width, source.size.height,
                    destination.origin.x, destination.origin.y, destination.size.width,
                    destination.size.height}) ||
        !d.transformUsable() || !cutToSource(source, destination, pictureWidth, pictureHeight) ||
        !d.mayWork(4))
        return;
    PatternHandle pattern(cairo_pattern_create_for_surface(picture));
    Float sx = source.width() / destination.width(), sy = source.height() / destination.height();
    cairo_matrix_t toImage;
    cairo_matrix_init(&toImage, sx, 0, 0, sy, source.minX() - destination.minX() * sx,
                      source.minY() - destination.minY() * sy);
    cairo_pattern_set_matrix(pattern.get(), &toImage);
    // The picture's edge pixels go on past it, so its edges are as sharp as the rectangle's.
    cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_PAD);
    const Float shrink = std::max(sx, sy) / detail::stretchOf(d.state.transform);
    cairo_pattern_set_filter(pattern.get(), !d.state.smoothing ? CAIRO_FILTER_NEAREST
                                            : shrink > 2       ? CAIRO_FILTER_GOOD
                                                               : CAIRO_FILTER_BILINEAR);
    d.paint(
        [&](cairo_t* c, Float alpha) {
            d.setMatrix(d.state.transform);
            cairo_new_path(c);
            cairo_rectangle(c, destination.minX(), destination.minY(), destination.width(),
                            destination.height());
            cairo_set_source(c, pattern.get());
            if (alpha < 1) {
                cairo_clip(c);
                cairo_paint_with_alpha(c, alpha);
            } else {
                cairo_fill(c);
            }
        },
        d.state.transform.apply(destination), true);
    d.recover();
}

void Canvas2D::drawImage(const Image& image, const Rect& source, const Rect& destination)
{
    if (image.width() <= 0 || image.height() <= 0)
        return;
    SurfaceHandle surface = detail::surfaceForImage(image);
    m_impl->drawSurface(surface.get(), image.width(), image.height(), source, destination);
}

void Canvas2D::drawCanvas(const Canvas2D& canvas, const Rect& source, const Rect& destination)
{
    if (&canvas == this) {
        // Drawn from what it shows before the call, not from pixels the call is changing.
        drawImage(image(), source, destination);
        return;
    }
    cairo_surface_flush(canvas.m_impl->surface.get());
    m_impl->drawSurface(canvas.m_impl->surface.get(), canvas.width(), canvas.height(), source, destination);
}

// Pixels as pages read and write them: RGBA, not premultiplied.

void Canvas2D::readPixels(int x, int y, int width, int height, uint8_t* rgba) const
{
    Impl& d = *m_impl;
    cairo_surface_flush(d.surface.get());
    const uint8_t* data = cairo_image_surface_get_data(d.surface.get());
    const int stride = cairo_image_surface_get_stride(d.surface.get());
    for (int row = 0; row < height; ++row) {
        uint8_t* out = rgba + size_t(row) * size_t(width) * 4;
        const int sy = y + row;
        for (int column = 0; column < width; ++column, out += 4) {
            const int sx = x + column;
            if (sy < 0 || sy >= d.height || sx < 0 || sx >= d.width) {
                out[0] = out[1] = out[2] = out[3] = 0;
                continue;
            }
            uint32_t pixel =
                *reinterpret_cast<const uint32_t*>(data + size_t(sy) * size_t(stride) + size_t(sx) * 4);
            uint32_t a = pixel >> 24;
            if (a == 0) {
                out[0] = out[1] = out[2] = out[3] = 0;
                continue;
            }
            auto unpremultiply = [a](uint32_t c) {
                return uint8_t(std::min<uint32_t>(255, (c * 255 + a / 2) / a));
            };
            out[0] = unpremultiply((pixel >> 16) & 0xff);
            out[1] = unpremultiply((pixel >> 8) & 0xff);
            out[2] = unpremultiply(pixel & 0xff);
            out[3] = uint8_t(a);
        }
    }
}

void Canvas2D::writePixels(const uint8_t* rgba, int width, int height, int x, int y, const Rect& dirty)
{
    Impl& d = *m_impl;
    // The dirty rectangle within the data, then within the bitmap.
    Rect within = dirty.standardized().intersection(Rect(0, 0, width, height));
    within = within.intersection(Rect(-x, -y, d.width, d.height));
    if (within.isEmpty())
        return;
    const int x0 = int(std::floor(within.minX())), x1 = int(std::ceil(within.maxX()));
    const int y0 = int(std::floor(within.minY())), y1 = int(std::ceil(within.maxY()));
    cairo_surface_flush(d.surface.get());
    uint8_t* data = cairo_image_surface_get_data(d.surface.get());
    const int stride = cairo_image_surface_get_stride(d.surface.get());
    for (int row = y0; row < y1; ++row) {
        const uint8_t* in = rgba + (size_t(row) * size_t(width) + size_t(x0)) * 4;
        auto* out = reinterpret_cast<uint32_t*>(data + size_t(y + row) * size_t(stride)) + (x + x0);
        for (int column = x0; column < x1; ++column, in += 4, ++out) {
            uint32_t a = in[3];
            auto premultiply = [a](uint32_t c) { return (c * a + 127) / 255; };
            *out = a << 24 | premultiply(in[0]) << 16 | premultiply(in[1]) << 8 | premultiply(in[2]);
        }
    }
    cairo_surface_mark_dirty_rectangle(d.surface.get(), x + x0, y + y0, x1 - x0, y1 - y0);
}

Image Canvas2D::image() const
{
    Impl& d = *m_impl;
    cairo_surface_flush(d.surface.get());
    const uint8_t* data = cairo_image_surface_get_data(d.surface.get());
    const int stride = cairo_image_surface_get_stride(d.surface.get());
    std::vector<uint32_t> pixels(size_t(d.width) * size_t(d.height));
    for (int row = 0; row < d.height; ++row)
        std::copy_n(reinterpret_cast<const uint32_t*>(data + size_t(row) * size_t(stride)), d.width,
                    pixels.begin() + ptrdiff_t(row) * d.width);
    return *Image::fromPixels(d.width, d.height, std::move(pixels), true);
}

} // namespace CoreGraphics
