// The few drawing moves every image is made of, on a Cairo context whose unit is the point:
// colours from the palette, rounded rectangles, gradients, soft shadows and the raised button
// body the controls share. Drawings build paths with Cairo itself and use these for the rest.
#pragma once

#include "Palette.h"

#include <cairo.h>

#include <functional>
#include <initializer_list>
#include <utility>

namespace Art {

void setColor(cairo_t* cr, Rgba colour);

// Adds a rectangle with corners of the radius (clamped to half the shorter side) to the path.
void roundedRect(cairo_t* cr, double x, double y, double width, double height, double radius);

// Sets the source to a linear gradient from (x0, y0) to (x1, y1) through the stops
// (offset 0..1, colour).
void setLinearGradient(cairo_t* cr, double x0, double y0, double x1, double y1,
                       std::initializer_list<std::pair<double, Rgba>> stops);
// The same from top (y0) to bottom (y1).
void setVerticalGradient(cairo_t* cr, double y0, double y1, Rgba top, Rgba bottom);
// Sets the source to a radial gradient around (cx, cy) out to the radius.
void setRadialGradient(cairo_t* cr, double cx, double cy, double radius,
                       std::initializer_list<std::pair<double, Rgba>> stops);

// A soft shadow of a shape: `shape(grow)` adds the shape's path enlarged by `grow` points on
// every side; the shadow is moved down by `dy` and fades out over `blur` points.
void softShadow(cairo_t* cr, const std::function<void(double grow)>& shape, double blur, double dy,
                Rgba colour);

// How a raised control body looks: its fill from top to bottom, its edge, and the light line
// along its top.
struct BodyLook {
    Rgba top;
    Rgba bottom;
    Rgba edge;
    double highlight = 0.55; // alpha of the white line inside the top edge
};
inline constexpr BodyLook silverLook{Palette::silverTop, Palette::silverBottom, Palette::silverEdge};
inline constexpr BodyLook accentLook{Palette::accent, Palette::accentDark, Palette::accentDark.withAlpha(0.9),
                                     0.35};
inline constexpr BodyLook goldLook{Palette::goldTop, Palette::goldBottom, Palette::goldEdge, 0.6};

// Fills the current path as a raised body: a dark lip one point below, the gradient between
// `top` and `bottom` (the body's vertical extent), the edge and the top highlight. The path
// is consumed.
void raisedBody(cairo_t* cr, const BodyLook& look, double top, double bottom);

} // namespace Art
