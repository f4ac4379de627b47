// Cairo helpers shared by the drawing context and the text layout: owning handles for Cairo's
// reference-counted objects, an image's pixels as a Cairo surface, and a path replayed into a
// Cairo context.
#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Path.h"

#include <cairo.h>

#include <memory>

namespace CoreGraphics::detail {

struct SurfaceRelease {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct PatternRelease {
    void operator()(cairo_pattern_t* p) const { cairo_pattern_destroy(p); }
};
struct ContextRelease {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};
struct PathRelease {
    void operator()(cairo_path_t* p) const { cairo_path_destroy(p); }
};

using SurfaceHandle = std::unique_ptr<cairo_surface_t, SurfaceRelease>;
using PatternHandle = std::unique_ptr<cairo_pattern_t, PatternRelease>;
using CairoHandle = std::unique_ptr<cairo_t, ContextRelease>;
using CairoPathHandle = std::unique_ptr<cairo_path_t, PathRelease>;

// A surface reading the image's pixels in place (the image must outlive it).
inline SurfaceHandle surfaceForImage(const Image& image)
{
    auto* data = reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(image.firstPixel()));
    return SurfaceHandle(
        cairo_image_surface_create_for_data(data, image.hasAlpha() ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24,
                                            image.width(), image.height(), int(image.rowStride() * 4)));
}

inline void setSourceColor(cairo_t* cr, const Color& color, double alpha = 1)
{
    auto clamp = [](double v) { return v < 0 ? 0.0 : v > 1 ? 1.0 : v; };
    cairo_set_source_rgba(cr, clamp(color.red), clamp(color.green), clamp(color.blue),
                          clamp(color.alpha * alpha));
}

// Adds the path's elements, from the `first`, to the context's current path, in the context's
// user space.
inline void appendPath(cairo_t* cr, const Path& path, size_t first = 0)
{
    const auto& elements = path.elements();
    for (size_t i = first; i < elements.size(); ++i) {
        const Path::Element& e = elements[i];
        const Point* p = e.points.data();
        switch (e.type) {
        case Path::ElementType::MoveToPoint:
            cairo_move_to(cr, p[0].x, p[0].y);
            break;
        case Path::ElementType::AddLineToPoint:
            cairo_line_to(cr, p[0].x, p[0].y);
            break;
        case Path::ElementType::AddQuadCurveToPoint: {
            // Cairo has cubic curves only: the quadratic's control points, raised.
            double x0 = 0, y0 = 0;
            cairo_get_current_point(cr, &x0, &y0);
            cairo_curve_to(cr, x0 + 2.0 / 3 * (p[0].x - x0), y0 + 2.0 / 3 * (p[0].y - y0),
                           p[1].x + 2.0 / 3 * (p[0].x - p[1].x), p[1].y + 2.0 / 3 * (p[0].y - p[1].y), p[1].x,
                           p[1].y);
            break;
        }
        case Path::ElementType::AddCurveToPoint:
            cairo_curve_to(cr, p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y);
            break;
        case Path::ElementType::CloseSubpath:
            cairo_close_path(cr);
            break;
        }
    }
}

} // namespace CoreGraphics::detail
