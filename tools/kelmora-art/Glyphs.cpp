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

// What drawing a glyph needs: the context with its origin at the glyph's centre, the size
// and the style. Paths are laid out in a unit square centred on the origin (y down); strokes
// are drawn after the scale is undone, so their width stays the style's share of the size.
struct Pen {
    cairo_t* cr;
    double size;
    const GlyphStyle& style;

    // Builds the unit path at the glyph's size.
    template <class Build> void unit(Build build) const
    {
        cairo_save(cr);
        cairo_scale(cr, size, size);
        build();
        cairo_restore(cr);
    }
    // Fills a closed shape when the style fills, else strokes the path.
    void finish(bool closedShape) const
    {
        if (closedShape && style.filled)
            cairo_fill(cr);
        else
            cairo_stroke(cr);
    }
};

void drawTV(const Pen& pen)
{
    cairo_t* cr = pen.cr;
    pen.unit([&] {
        roundedRect(cr, -0.45, -0.27, 0.9, 0.6, 0.09);
        line(cr, -0.16, -0.46, 0, -0.29);
        line(cr, 0.16, -0.46, 0, -0.29);
        line(cr, -0.2, 0.43, 0.2, 0.43);
    });
    pen.finish(false);
    cairo_translate(cr, 0, 0.03 * pen.size);
    playMark(cr, pen.size);
    cairo_fill(cr);
}

void drawFilm(const Pen& pen)
{
    cairo_t* cr = pen.cr;
    const double size = pen.size;
    pen.unit([&] {
        roundedRect(cr, -0.46, -0.33, 0.92, 0.66, 0.07);
        line(cr, -0.27, -0.33, -0.27, 0.33);
        line(cr, 0.27, -0.33, 0.27, 0.33);
    });
    pen.finish(false);
    for (double y : {-0.2, 0.0, 0.2})
        for (double x : {-0.365, 0.365})
            cairo_rectangle(cr, (x - 0.04) * size, (y - 0.04) * size, 0.08 * size, 0.08 * size);
    playMark(cr, size);
    cairo_fill(cr);
}

void drawStar(const Pen& pen)
{
    pen.unit([&] { star(pen.cr); });
    pen.finish(true);
}

void drawMagnifier(const Pen& pen)
{
    cairo_t* cr = pen.cr;
    pen.unit([&] {
        cairo_new_sub_path(cr);
        cairo_arc(cr, -0.08, -0.08, 0.28, 0, 2 * M_PI);
    });
    pen.finish(false);
    cairo_set_line_width(cr, pen.style.weight * pen.size * 1.5);
    pen.unit([&] { line(cr, 0.13, 0.13, 0.4, 0.4); });
    cairo_stroke(cr);
}

void drawFunnel(const Pen& pen)
{
    pen.unit([&] {
        polyline(pen.cr,
                 {{-0.42, -0.36}, {0.42, -0.36}, {0.1, 0.02}, {0.1, 0.38}, {-0.1, 0.27}, {-0.1, 0.02}}, true);
    });
    pen.finish(true);
}

void drawShare(const Pen& pen)
{
    cairo_t* cr = pen.cr;
    pen.unit([&] {
        polyline(cr,
                 {{-0.14, -0.08}, {-0.36, -0.08}, {-0.36, 0.44}, {0.36, 0.44}, {0.36, -0.08}, {0.14, -0.08}},
                 false);
        line(cr, 0, 0.17, 0, -0.46);
        polyline(cr, {{-0.16, -0.3}, {0, -0.46}, {0.16, -0.3}}, false);
    });
    pen.finish(false);
}

void drawCross(const Pen& pen)
{
    pen.unit([&] {
        line(pen.cr, -0.3, -0.3, 0.3, 0.3);
        line(pen.cr, 0.3, -0.3, -0.3, 0.3);
    });
    pen.finish(false);
}

void drawCheck(const Pen& pen)
{
    pen.unit([&] { polyline(pen.cr, {{-0.38, 0.02}, {-0.1, 0.3}, {0.4, -0.32}}, false); });
    pen.finish(false);
}

void drawChevronDown(const Pen& pen)
{
    pen.unit([&] { polyline(pen.cr, {{-0.4, -0.2}, {0, 0.2}, {0.4, -0.2}}, false); });
    pen.finish(false);
}

// Back, or mirrored, forward.
void drawTriangle(const Pen& pen, bool forward)
{
    cairo_t* cr = pen.cr;
    pen.unit([&] {
        if (forward)
            cairo_scale(cr, -1, 1);
        polyline(cr, {{-0.36, 0}, {0.28, -0.38}, {0.28, 0.38}}, true);
    });
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, pen.style.weight * pen.size * 0.8);
    cairo_stroke(cr); // rounds the tips
}

void drawRefresh(const Pen& pen)
{
    cairo_t* cr = pen.cr;
    double start = -M_PI / 3, end = start + 1.6 * M_PI;
    pen.unit([&] {
        cairo_new_sub_path(cr);
        cairo_arc(cr, 0, 0.02, 0.33, start, end);
    });
    pen.finish(false);
    // The arrow head sits at the end of the arc, pointing along it.
    double x = 0.33 * std::cos(end), y = 0.02 + 0.33 * std::sin(end);
    double tx = -std::sin(end), ty = std::cos(end); // direction of travel
    double nx = std::cos(end), ny = std::sin(end);  // outwards
    pen.unit([&] {
        polyline(cr,
                 {{x + tx * 0.2, y + ty * 0.2},
                  {x + nx * 0.15 - tx * 0.02, y + ny * 0.15 - ty * 0.02},
                  {x - nx * 0.15 - tx * 0.02, y - ny * 0.15 - ty * 0.02}},
                 true);
    });
    cairo_fill(cr);
}

void drawNewspaper(const Pen& pen)
{
    cairo_t* cr = pen.cr;
    pen.unit([&] {
        roundedRect(cr, -0.42, -0.36, 0.84, 0.72, 0.06);
        line(cr, 0.06, -0.18, 0.26, -0.18);
        line(cr, 0.06, -0.04, 0.26, -0.04);
        line(cr, -0.26, 0.12, 0.26, 0.12);
        line(cr, -0.26, 0.24, 0.26, 0.24);
    });
    pen.finish(false);
    pen.unit([&] { cairo_rectangle(cr, -0.27, -0.22, 0.23, 0.22); });
    cairo_fill(cr);
}

void drawBookmark(const Pen& pen)
{
    pen.unit([&] {
        polyline(pen.cr, {{-0.28, -0.42}, {0.28, -0.42}, {0.28, 0.42}, {0, 0.18}, {-0.28, 0.42}}, true);
    });
    pen.finish(true);
}

void drawDownload(const Pen& pen)
{
    cairo_t* cr = pen.cr;
    pen.unit([&] {
        line(cr, 0, -0.44, 0, 0.1);
        polyline(cr, {{-0.2, -0.1}, {0, 0.1}, {0.2, -0.1}}, false);
        polyline(cr, {{-0.4, 0.08}, {-0.4, 0.38}, {0.4, 0.38}, {0.4, 0.08}}, false);
    });
    pen.finish(false);
}

void drawPause(const Pen& pen)
{
    pen.unit([&] {
        line(pen.cr, -0.16, -0.3, -0.16, 0.3);
        line(pen.cr, 0.16, -0.3, 0.16, 0.3);
    });
    pen.finish(false);
}

} // namespace

void drawGlyph(cairo_t* cr, Glyph glyph, double cx, double cy, double size, const GlyphStyle& style)
{
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    setColor(cr, style.colour);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, style.weight * size);
    const Pen pen{cr, size, style};
    switch (glyph) {
    case Glyph::TV:
        drawTV(pen);
        break;
    case Glyph::Film:
        drawFilm(pen);
        break;
    case Glyph::Star:
        drawStar(pen);
        break;
    case Glyph::Magnifier:
        drawMagnifier(pen);
        break;
    case Glyph::Funnel:
        drawFunnel(pen);
        break;
    case Glyph::Share:
        drawShare(pen);
        break;
    case Glyph::Cross:
        drawCross(pen);
        break;
    case Glyph::Check:
        drawCheck(pen);
        break;
    case Glyph::ChevronDown:
        drawChevronDown(pen);
        break;
    case Glyph::Back:
    case Glyph::Forward:
        drawTriangle(pen, glyph == Glyph::Forward);
        break;
    case Glyph::Refresh:
        drawRefresh(pen);
        break;
    case Glyph::Newspaper:
        drawNewspaper(pen);
        break;
    case Glyph::Bookmark:
        drawBookmark(pen);
        break;
    case Glyph::Download:
        drawDownload(pen);
        break;
    case Glyph::Pause:
        drawPause(pen);
        break;
    }
    cairo_restore(cr);
}

} // namespace Art
