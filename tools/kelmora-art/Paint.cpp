#include "Paint.h"

#include <algorithm>
#include <cmath>

namespace Art {

void setColor(cairo_t* cr, Rgba colour)
{
    cairo_set_source_rgba(cr, colour.r, colour.g, colour.b, colour.a);
}

void roundedRect(cairo_t* cr, double x, double y, double width, double height, double radius)
{
    radius = std::clamp(radius, 0.0, std::min(width, height) / 2);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + width - radius, y + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, x + width - radius, y + height - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, x + radius, y + height - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

namespace {

void setPattern(cairo_t* cr, cairo_pattern_t* pattern, std::initializer_list<std::pair<double, Rgba>> stops)
{
    for (const auto& [offset, colour] : stops)
        cairo_pattern_add_color_stop_rgba(pattern, offset, colour.r, colour.g, colour.b, colour.a);
    cairo_set_source(cr, pattern);
    cairo_pattern_destroy(pattern);
}

} // namespace

void setLinearGradient(cairo_t* cr, double x0, double y0, double x1, double y1,
                       std::initializer_list<std::pair<double, Rgba>> stops)
{
    setPattern(cr, cairo_pattern_create_linear(x0, y0, x1, y1), stops);
}

void setVerticalGradient(cairo_t* cr, double y0, double y1, Rgba top, Rgba bottom)
{
    setLinearGradient(cr, 0, y0, 0, y1, {{0, top}, {1, bottom}});
}

void setRadialGradient(cairo_t* cr, double cx, double cy, double radius,
                       std::initializer_list<std::pair<double, Rgba>> stops)
{
    setPattern(cr, cairo_pattern_create_radial(cx, cy, 0, cx, cy, radius), stops);
}

void softShadow(cairo_t* cr, const std::function<void(double grow)>& shape, double blur, double dy,
                Rgba colour)
{
    // Layers from the widest to the tightest add up to the full alpha inside the shape and
    // thin out towards its blurred edge.
    constexpr int layers = 6;
    cairo_save(cr);
    cairo_translate(cr, 0, dy);
    setColor(cr, colour.withAlpha(1 - std::pow(1 - colour.a, 1.0 / layers)));
    for (int i = layers; i >= 1; --i) {
        shape(blur * i / layers - blur / 2);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

void raisedBody(cairo_t* cr, const BodyLook& look, double top, double bottom)
{
    cairo_path_t* path = cairo_copy_path(cr);
    cairo_new_path(cr);
    cairo_save(cr);
    cairo_translate(cr, 0, 1);
    cairo_append_path(cr, path);
    setColor(cr, Palette::black.withAlpha(0.35));
    cairo_fill(cr);
    cairo_restore(cr);

    cairo_save(cr);
    cairo_append_path(cr, path);
    setVerticalGradient(cr, top, bottom, look.top, look.bottom);
    cairo_fill_preserve(cr);
    cairo_clip(cr);
    setColor(cr, Palette::white.withAlpha(look.highlight));
    cairo_set_line_width(cr, 1);
    cairo_move_to(cr, 0, top + 1.5);
    cairo_line_to(cr, 10000, top + 1.5);
    cairo_stroke(cr);
    // The edge is stroked twice as wide and clipped to the body, so it lies inside the shape.
    cairo_append_path(cr, path);
    setColor(cr, look.edge);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    cairo_restore(cr);
    cairo_path_destroy(path);
}

} // namespace Art
