#include "Glyphs.h"

#include "Paint.h"

#include <cmath>

namespace Art {

namespace {

void line(cairo_t* cr, double x0, double y0, double x1, double y1)
{
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
}

void polyline(cairo_t* cr, std::initializer_list<std::pair<double, double>> points, bool closed)
{
    bool first = true;
    for (auto [x, y] : points) {
        if (first)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
        first = false;
    }
    if (closed)
        cairo_close_path(cr);
}

void star(cairo_t* cr)
{
    for (int i = 0; i < 10; ++i) {
        double angle = -M_PI / 2 + i * M_PI / 5;
        double radius = i % 2 == 0 ? 0.5 : 0.21;
        double x = radius * std::cos(angle);
        double y = radius * std::sin(angle) + 0.04;
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

void playMark(cairo_t* cr, double size)
{
    polyline(cr, {{-0.07 * size, -0.1 * size}, {-0.07 * size, 0.14 * size}, {0.12 * size, 0.02 * size}},
             true);
}

} // namespace

// Paths are laid out in a unit square centred on the origin (y down); strokes are drawn
// after the scale is undone, so their width stays the style's share of the size.
void drawGlyph(cairo_t* cr, Glyph glyph, double cx, double cy, double size, const GlyphStyle& style)
{
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    setColor(cr, style.colour);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, style.weight * size);

    // Builds the unit path at the glyph's size.
    auto unit = [&](auto build) {
        cairo_save(cr);
        cairo_scale(cr, size, size);
        build();
        cairo_restore(cr);
    };
    auto finish = [&](bool closedShape) {
        if (closedShape && style.filled)
            cairo_fill(cr);
        else
            cairo_stroke(cr);
    };

    switch (glyph) {
    case Glyph::TV:
        unit([&] {
            roundedRect(cr, -0.45, -0.27, 0.9, 0.6, 0.09);
            line(cr, -0.16, -0.46, 0, -0.29);
            line(cr, 0.16, -0.46, 0, -0.29);
            line(cr, -0.2, 0.43, 0.2, 0.43);
        });
        finish(false);
        cairo_translate(cr, 0, 0.03 * size);
        playMark(cr, size);
        cairo_fill(cr);
        break;
    case Glyph::Film:
        unit([&] {
            roundedRect(cr, -0.46, -0.33, 0.92, 0.66, 0.07);
            line(cr, -0.27, -0.33, -0.27, 0.33);
            line(cr, 0.27, -0.33, 0.27, 0.33);
        });
        finish(false);
        for (double y : {-0.2, 0.0, 0.2})
            for (double x : {-0.365, 0.365})
                cairo_rectangle(cr, (x - 0.04) * size, (y - 0.04) * size, 0.08 * size, 0.08 * size);
        playMark(cr, size);
        cairo_fill(cr);
        break;
    case Glyph::Star:
        unit([&] { star(cr); });
        finish(true);
        break;
    case Glyph::Magnifier:
        unit([&] {
            cairo_new_sub_path(cr);
            cairo_arc(cr, -0.08, -0.08, 0.28, 0, 2 * M_PI);
        });
        finish(false);
        cairo_set_line_width(cr, style.weight * size * 1.5);
        unit([&] { line(cr, 0.13, 0.13, 0.4, 0.4); });
        cairo_stroke(cr);
        break;
    case Glyph::Funnel:
        unit([&] {
            polyline(cr,
                     {{-0.42, -0.36}, {0.42, -0.36}, {0.1, 0.02}, {0.1, 0.38}, {-0.1, 0.27}, {-0.1, 0.02}},
                     true);
        });
        finish(true);
        break;
    case Glyph::Share:
        unit([&] {
            polyline(
                cr,
                {{-0.14, -0.08}, {-0.36, -0.08}, {-0.36, 0.44}, {0.36, 0.44}, {0.36, -0.08}, {0.14, -0.08}},
                false);
            line(cr, 0, 0.17, 0, -0.46);
            polyline(cr, {{-0.16, -0.3}, {0, -0.46}, {0.16, -0.3}}, false);
        });
        finish(false);
        break;
    case Glyph::Cross:
        unit([&] {
            line(cr, -0.3, -0.3, 0.3, 0.3);
            line(cr, 0.3, -0.3, -0.3, 0.3);
        });
        finish(false);
        break;
    case Glyph::Check:
        unit([&] { polyline(cr, {{-0.38, 0.02}, {-0.1, 0.3}, {0.4, -0.32}}, false); });
        finish(false);
        break;
    case Glyph::ChevronDown:
        unit([&] { polyline(cr, {{-0.4, -0.2}, {0, 0.2}, {0.4, -0.2}}, false); });
        finish(false);
        break;
    case Glyph::Back:
    case Glyph::Forward:
        unit([&] {
            if (glyph == Glyph::Forward)
                cairo_scale(cr, -1, 1);
            polyline(cr, {{-0.36, 0}, {0.28, -0.38}, {0.28, 0.38}}, true);
        });
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, style.weight * size * 0.8);
        cairo_stroke(cr); // rounds the tips
        break;
    case Glyph::Refresh: {
        double start = -M_PI / 3, end = start + 1.6 * M_PI;
        unit([&] {
            cairo_new_sub_path(cr);
            cairo_arc(cr, 0, 0.02, 0.33, start, end);
        });
        finish(false);
        // The arrow head sits at the end of the arc, pointing along it.
        double x = 0.33 * std::cos(end), y = 0.02 + 0.33 * std::sin(end);
        double tx = -std::sin(end), ty = std::cos(end); // direction of travel
        double nx = std::cos(end), ny = std::sin(end);  // outwards
        unit([&] {
            polyline(cr,
                     {{x + tx * 0.2, y + ty * 0.2},
                      {x + nx * 0.15 - tx * 0.02, y + ny * 0.15 - ty * 0.02},
                      {x - nx * 0.15 - tx * 0.02, y - ny * 0.15 - ty * 0.02}},
                     true);
        });
        cairo_fill(cr);
        break;
    }
    case Glyph::Newspaper:
        unit([&] {
            roundedRect(cr, -0.42, -0.36, 0.84, 0.72, 0.06);
            line(cr, 0.06, -0.18, 0.26, -0.18);
            line(cr, 0.06, -0.04, 0.26, -0.04);
            line(cr, -0.26, 0.12, 0.26, 0.12);
            line(cr, -0.26, 0.24, 0.26, 0.24);
        });
        finish(false);
        unit([&] { cairo_rectangle(cr, -0.27, -0.22, 0.23, 0.22); });
        cairo_fill(cr);
        break;
    case Glyph::Bookmark:
        unit([&] {
            polyline(cr, {{-0.28, -0.42}, {0.28, -0.42}, {0.28, 0.42}, {0, 0.18}, {-0.28, 0.42}}, true);
        });
        finish(true);
        break;
    case Glyph::Download:
        unit([&] {
            line(cr, 0, -0.44, 0, 0.1);
            polyline(cr, {{-0.2, -0.1}, {0, 0.1}, {0.2, -0.1}}, false);
            polyline(cr, {{-0.4, 0.08}, {-0.4, 0.38}, {0.4, 0.38}, {0.4, 0.08}}, false);
        });
        finish(false);
        break;
    case Glyph::Pause:
        unit([&] {
            line(cr, -0.16, -0.3, -0.16, 0.3);
            line(cr, 0.16, -0.3, 0.16, 0.3);
        });
        finish(false);
        break;
    }
    cairo_restore(cr);
}

} // namespace Art
