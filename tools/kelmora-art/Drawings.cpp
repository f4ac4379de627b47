#include "Drawings.h"

#include "Paint.h"

#include <algorithm>
#include <cmath>

namespace Art {

using namespace Palette;

// ---------------------------------------------------------------------------------------
// Badges and marks

Drawing countBadge()
{
    return [](cairo_t* cr, double w, double h) {
        // The body's middle is where the count label of the badge sits (two points down).
        double x = 1, y = 2, bw = w - 2, bh = 22, r = bh / 2;
        softShadow(
            cr, [&](double g) { roundedRect(cr, x - g, y - g, bw + 2 * g, bh + 2 * g, r + g); }, 3, 1.5,
            black.withAlpha(0.5));
        roundedRect(cr, x, y, bw, bh, r);
        setColor(cr, white);
        cairo_fill(cr);
        roundedRect(cr, x + 1.5, y + 1.5, bw - 3, bh - 3, r - 1.5);
        setVerticalGradient(cr, y + 1.5, y + bh - 1.5, badgeTop, badgeBottom);
        cairo_fill_preserve(cr);
        cairo_save(cr);
        cairo_clip(cr);
        cairo_rectangle(cr, x, y, bw, bh / 2);
        setVerticalGradient(cr, y, y + bh / 2, white.withAlpha(0.35), white.withAlpha(0.05));
        cairo_fill(cr);
        cairo_restore(cr);
    };
}

Drawing spinnerRing(Rgba colour)
{
    return [colour](cairo_t* cr, double w, double h) {
        double cx = w / 2, cy = h / 2, radius = std::min(w, h) / 2 - 6, width = std::min(w, h) / 12;
        constexpr int segments = 36;
        constexpr double sweep = 1.85 * M_PI;
        double start = -M_PI / 2;
        cairo_set_line_width(cr, width);
        for (int i = 0; i < segments; ++i) {
            double a0 = start + sweep * i / segments, a1 = start + sweep * (i + 1) / segments + 0.01;
            setColor(cr, colour.withAlpha(colour.a * (i + 1) / segments));
            cairo_new_sub_path(cr);
            cairo_arc(cr, cx, cy, radius, a0, a1);
            cairo_stroke(cr);
        }
        // A round head leads the ring.
        double head = start + sweep;
        setColor(cr, colour);
        cairo_arc(cr, cx + radius * std::cos(head), cy + radius * std::sin(head), width / 2, 0, 2 * M_PI);
        cairo_fill(cr);
    };
}

Drawing downloadedMark()
{
    return [](cairo_t* cr, double w, double h) {
        double r = std::min(w, h) / 2 - 0.5;
        cairo_arc(cr, w / 2, h / 2, r, 0, 2 * M_PI);
        setColor(cr, white.withAlpha(0.9));
        cairo_fill(cr);
        cairo_arc(cr, w / 2, h / 2, r - 1, 0, 2 * M_PI);
        setVerticalGradient(cr, 0, h, accent, accentDark);
        cairo_fill(cr);
        drawGlyph(cr, Glyph::Check, w / 2, h / 2 + 0.3, std::min(w, h) * 0.58, {white, false, 0.17});
    };
}

namespace {

// A gold star with a dark outline and a small shadow, filling most of the box.
void goldStar(cairo_t* cr, double cx, double cy, double size)
{
    drawGlyph(cr, Glyph::Star, cx, cy + 1, size, {black.withAlpha(0.45), true});
    drawGlyph(cr, Glyph::Star, cx, cy, size, {goldTop, true});
    drawGlyph(cr, Glyph::Star, cx, cy, size, {goldEdge, false, 0.05});
}

} // namespace

Drawing favouriteStar()
{
    return [](cairo_t* cr, double w, double h) { goldStar(cr, w / 2, h / 2 - 0.5, std::min(w, h) * 0.92); };
}

Drawing blueCheckmark()
{
    return [](cairo_t* cr, double w, double h) {
        drawGlyph(cr, Glyph::Check, w / 2, h / 2, std::min(w, h) * 0.95, {accent, false, 0.17});
    };
}

Drawing chevronMark()
{
    return [](cairo_t* cr, double w, double h) {
        drawGlyph(cr, Glyph::ChevronDown, w / 2, h / 2, w * 0.85, {ink, false, 0.2});
    };
}

// ---------------------------------------------------------------------------------------
// Placeholders

Drawing placeholder(Glyph glyph)
{
    return [glyph](cairo_t* cr, double w, double h) {
        cairo_rectangle(cr, 0, 0, w, h);
        setVerticalGradient(cr, 0, h, placeholderTop, placeholderBottom);
        cairo_fill(cr);
        double side = std::min(w, h);
        cairo_rectangle(cr, 0, 0, w, h);
        setRadialGradient(cr, w / 2, h / 2, side * 0.8,
                          {{0, accent.withAlpha(0.12)}, {1, accent.withAlpha(0)}});
        cairo_fill(cr);
        cairo_rectangle(cr, 0.5, 0.5, w - 1, h - 1);
        setColor(cr, placeholderEdge);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        drawGlyph(cr, glyph, w / 2, h / 2, side * 0.5, {placeholderGlyph, false, 0.06});
    };
}

// ---------------------------------------------------------------------------------------
// Controls

namespace {

// A raised body as wide as the image between `top` and `bottom`.
void buttonBody(cairo_t* cr, const BodyLook& look, double width, double top, double bottom, double radius)
{
    roundedRect(cr, 0, top, width, bottom - top, radius);
    raisedBody(cr, look, top, bottom);
}

} // namespace

Drawing goldButton()
{
    return [](cairo_t* cr, double w, double h) { buttonBody(cr, goldLook, w, 0, h - 1, 6); };
}

Drawing seasonButtonTablet()
{
    return [](cairo_t* cr, double w, double h) {
        // The body leaves the bottom to its shadow, which the button's title insets allow for.
        double top = 1, bottom = h - 7;
        softShadow(
            cr, [&](double g) { roundedRect(cr, -g, top - g, w + 2 * g, bottom - top + 2 * g, 8 + g); }, 5,
            2.5, black.withAlpha(0.45));
        buttonBody(cr, silverLook, w, top, bottom, 8);
    };
}

Drawing seasonButtonPhone()
{
    return [](cairo_t* cr, double w, double h) { buttonBody(cr, accentLook, w, 1, h - 2, 6); };
}

Drawing navigationBackButton()
{
    return [](cairo_t* cr, double w, double h) {
        double top = 2, bottom = h - 2, tip = 12, r = 5;
        cairo_move_to(cr, 1, h / 2);
        cairo_line_to(cr, tip, top);
        cairo_arc(cr, w - r, top + r, r, -M_PI / 2, 0);
        cairo_arc(cr, w - r, bottom - r, r, 0, M_PI / 2);
        cairo_line_to(cr, tip, bottom);
        cairo_close_path(cr);
        raisedBody(cr, silverLook, top, bottom);
    };
}

Drawing navigationShortButton()
{
    return [](cairo_t* cr, double w, double h) { buttonBody(cr, silverLook, w, 2, h - 2, 5); };
}

Drawing navigationIconButton(Glyph glyph, bool filledGold)
{
    return [glyph, filledGold](cairo_t* cr, double w, double h) {
        buttonBody(cr, silverLook, w, 0, h - 1, 6);
        double size = std::min(w, h) * 0.58;
        if (filledGold)
            goldStar(cr, w / 2, (h - 1) / 2, size * 1.1);
        else
            drawGlyph(cr, glyph, w / 2, (h - 1) / 2, size, {ink, false, 0.11});
    };
}

Drawing queueRowButton(Glyph glyph, bool accentBody)
{
    return [glyph, accentBody](cairo_t* cr, double w, double h) {
        double r = std::min(w, h) / 2 - 0.5;
        cairo_arc(cr, w / 2, h / 2, r, 0, 2 * M_PI);
        setColor(cr, white.withAlpha(0.9));
        cairo_fill(cr);
        cairo_arc(cr, w / 2, h / 2, r - 1, 0, 2 * M_PI);
        if (accentBody)
            setVerticalGradient(cr, 0, h, accent, accentDark);
        else
            setVerticalGradient(cr, 0, h, spinnerGrey, placeholderGlyph);
        cairo_fill(cr);
        bool play = glyph == Glyph::Forward;
        drawGlyph(cr, glyph, w / 2 + (play ? std::min(w, h) * 0.04 : 0), h / 2, std::min(w, h) * 0.5,
                  {white, play, 0.14});
    };
}

// ---------------------------------------------------------------------------------------
// Bars and bands

namespace {

// A band filled from top to bottom with a one-point line along each edge.
Drawing band(Rgba top, Rgba bottom, Rgba topLine, Rgba bottomLine)
{
    return [=](cairo_t* cr, double w, double h) {
        cairo_rectangle(cr, 0, 0, w, h);
        setVerticalGradient(cr, 0, h, top, bottom);
        cairo_fill(cr);
        cairo_rectangle(cr, 0, 0, w, 1);
        setColor(cr, topLine);
        cairo_fill(cr);
        cairo_rectangle(cr, 0, h - 1, w, 1);
        setColor(cr, bottomLine);
        cairo_fill(cr);
    };
}

} // namespace

Drawing navigationBar()
{
    return band(navyRaised, navy, white.withAlpha(0.12), accent.withAlpha(0.55));
}

Drawing tabBarBackground()
{
    return band(hex(0x16284A), hex(0x0A1324), navyEdge, black.withAlpha(0.3));
}

Drawing tabBarRibbon()
{
    return [](cairo_t* cr, double w, double h) {
        cairo_rectangle(cr, 0, 0, w, h);
        setLinearGradient(cr, 0, 0, w, 0, {{0, accentDark}, {0.6, accent}, {1, accentLight}});
        cairo_fill(cr);
        cairo_rectangle(cr, 0, 0, w, h / 2);
        setVerticalGradient(cr, 0, h / 2, white.withAlpha(0.35), white.withAlpha(0.05));
        cairo_fill(cr);
    };
}

Drawing tabButton(Glyph glyph, bool selected)
{
    return [glyph, selected](cairo_t* cr, double w, double h) {
        // The tab's label covers the lowest third; the glyph sits above it.
        double cx = w / 2, cy = 16;
        if (selected) {
            roundedRect(cr, 6, 2, w - 12, h - 4, 9);
            setVerticalGradient(cr, 2, h - 2, accent.withAlpha(0.28), accent.withAlpha(0.1));
            cairo_fill_preserve(cr);
            setColor(cr, accent.withAlpha(0.45));
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
            cairo_arc(cr, cx, cy, 18, 0, 2 * M_PI);
            setRadialGradient(cr, cx, cy, 18,
                              {{0, accentLight.withAlpha(0.3)}, {1, accentLight.withAlpha(0)}});
            cairo_fill(cr);
        }
        drawGlyph(cr, glyph, cx, cy, 23, {selected ? white : muted, false, 0.085});
    };
}

Drawing alertBand()
{
    return band(hex(0x2F6FE0), hex(0x1A4BA8), white.withAlpha(0.3), black.withAlpha(0.35));
}

Drawing tableHeaderBand()
{
    return band(paperTop, paperBottom, white, paperEdge);
}

// ---------------------------------------------------------------------------------------
// Popovers

Drawing popoverBody(double left, double top, double right, double bottom, double radius)
{
    return [=](cairo_t* cr, double w, double h) {
        double bw = w - left - right, bh = h - top - bottom;
        auto shape = [&](double g) {
            roundedRect(cr, left - g, top - g, bw + 2 * g, bh + 2 * g, radius + g);
        };
        softShadow(cr, shape, 3, 1, black.withAlpha(0.6));
        shape(0);
        setVerticalGradient(cr, top, top + bh, popoverTop, popoverBottom);
        cairo_fill(cr);
        shape(-0.5);
        setColor(cr, popoverEdge);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    };
}

Drawing popoverArrow(ArrowDirection direction)
{
    return [direction](cairo_t* cr, double w, double h) {
        // The arrow's last point-wide row (its base) lies over the body's edge line and takes
        // the body's colour there, so the two outlines join without a seam. The tip is
        // rounded and kept inside the image.
        cairo_save(cr);
        switch (direction) {
        case ArrowDirection::Up:
            break;
        case ArrowDirection::Down:
            cairo_translate(cr, 0, h);
            cairo_scale(cr, 1, -1);
            break;
        case ArrowDirection::Left: {
            cairo_matrix_t swapAxes{0, 1, 1, 0, 0, 0};
            cairo_transform(cr, &swapAxes);
            std::swap(w, h);
            break;
        }
        case ArrowDirection::Right: {
            cairo_matrix_t swapAndMirror{0, 1, -1, 0, w, 0};
            cairo_transform(cr, &swapAndMirror);
            std::swap(w, h);
            break;
        }
        }
        Rgba base = direction == ArrowDirection::Up     ? popoverTop
                    : direction == ArrowDirection::Down ? popoverBottom
                                                        : popoverMiddle;
        cairo_move_to(cr, 0, h);
        cairo_line_to(cr, w / 2, 1.5);
        cairo_line_to(cr, w, h);
        cairo_close_path(cr);
        setColor(cr, base);
        cairo_fill(cr);
        cairo_move_to(cr, 0, h - 0.5);
        cairo_line_to(cr, w / 2, 1.5);
        cairo_line_to(cr, w, h - 0.5);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_width(cr, 1);
        setColor(cr, popoverEdge);
        cairo_stroke(cr);
        cairo_restore(cr);
    };
}

// ---------------------------------------------------------------------------------------
// Launch art

Drawing splashBackground()
{
    return [](cairo_t* cr, double w, double h) {
        double cx = w / 2, cy = h / 2, side = std::min(w, h);
        cairo_rectangle(cr, 0, 0, w, h);
        setRadialGradient(cr, cx, cy, std::hypot(w, h) / 2,
                          {{0, hex(0x1E3C73)}, {0.45, hex(0x0F1F3F)}, {1, navyDeep}});
        cairo_fill(cr);
        // Faint rings around the logo, thinning outwards.
        cairo_set_line_width(cr, 1.2);
        for (double k : {0.36, 0.5, 0.66, 0.84, 1.04}) {
            cairo_new_sub_path(cr);
            cairo_arc(cr, cx, cy, k * side / 2, 0, 2 * M_PI);
            setColor(cr, accentLight.withAlpha(0.12 * (1.1 - k)));
            cairo_stroke(cr);
        }
        // A soft light from the top.
        cairo_rectangle(cr, 0, 0, w, h);
        setVerticalGradient(cr, 0, h * 0.5, accent.withAlpha(0.08), accent.withAlpha(0));
        cairo_fill(cr);
    };
}

Drawing popupVignette()
{
    return [](cairo_t* cr, double w, double h) {
        cairo_rectangle(cr, 0, 0, w, h);
        setRadialGradient(
            cr, w / 2, h / 2, std::hypot(w, h) / 2,
            {{0, black.withAlpha(0.45)}, {0.6, black.withAlpha(0.6)}, {1, black.withAlpha(0.85)}});
        cairo_fill(cr);
    };
}

Drawing splashLogo()
{
    return [](cairo_t* cr, double w, double h) {
        double cx = w / 2, cy = h / 2, r = std::min(w, h) / 2;
        cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
        setRadialGradient(cr, cx, cy, r, {{0.6, accent.withAlpha(0.35)}, {1, accent.withAlpha(0)}});
        cairo_fill(cr);
        cairo_arc(cr, cx, cy, r * 0.8, 0, 2 * M_PI);
        setLinearGradient(cr, cx - r, cy - r, cx + r, cy + r, {{0, accentLight}, {1, accentDark}});
        cairo_fill(cr);
        cairo_arc(cr, cx, cy, r * 0.73, 0, 2 * M_PI);
        setRadialGradient(cr, cx, cy - r * 0.2, r * 0.8, {{0, navyRaised}, {1, navy}});
        cairo_fill(cr);
        drawGlyph(cr, Glyph::TV, cx, cy + r * 0.02, r * 0.95, {white, false, 0.075});
    };
}

// ---------------------------------------------------------------------------------------
// Ad network controls

Drawing toolbarGlyph(Glyph glyph)
{
    return [glyph](cairo_t* cr, double w, double h) {
        double size = std::min(w, h) * 0.78;
        drawGlyph(cr, glyph, w / 2, h / 2 + 1, size, {black.withAlpha(0.5), false, 0.11});
        drawGlyph(cr, glyph, w / 2, h / 2, size, {white, false, 0.11});
    };
}

Drawing closeDisc()
{
    return [](cairo_t* cr, double w, double h) {
        double side = std::min(w, h), r = side / 2 - 1, ring = std::max(1.5, side * 0.07);
        cairo_arc(cr, w / 2, h / 2, r, 0, 2 * M_PI);
        setColor(cr, black.withAlpha(0.8));
        cairo_fill(cr);
        cairo_arc(cr, w / 2, h / 2, r - ring / 2, 0, 2 * M_PI);
        setColor(cr, white);
        cairo_set_line_width(cr, ring);
        cairo_stroke(cr);
        drawGlyph(cr, Glyph::Cross, w / 2, h / 2, side * 0.72, {white, false, 0.12});
    };
}

} // namespace Art
