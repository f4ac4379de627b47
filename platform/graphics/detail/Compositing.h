// How the drawing context lays one drawing call onto its surface: what it paints with (a
// Source), where (a Shape), through which Cairo operator (from the blend mode), with the
// state's shadow and image-mask clip. The platform composites every blend mode only within the
// shape drawn and never changes the destination outside it, which Cairo's unbounded operators
// would; such calls, and every call under an image-mask clip, go through the shape's coverage.
// The Context keeps the graphics state and calls composite() once per drawing call.
#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Path.h"
#include "platform/graphics/detail/CairoSupport.h"

#include <cairo.h>

#include <optional>

namespace CoreGraphics {
class TextLayout;
}

namespace CoreGraphics::detail {

// The platform's blend modes as Cairo operators.
cairo_operator_t cairoOperator(BlendMode mode);

struct Shadow {
    Size offset; // in points of the context's starting space
    Float blur = 0;
    Color color;
};

// What one drawing call paints with: a colour (alpha included) or a pattern with an alpha.
struct Source {
    std::optional<Color> color;
    cairo_pattern_t* pattern = nullptr;
    Float alpha = 1;

    // Sets the source; answers the alpha the shape still has to apply (none for a colour,
    // which carries its own).
    Float apply(cairo_t* cr) const;
};

// Where one drawing call paints: a filled or stroked path (kept in the user space of the
// call), the whole clip, a text layout's lines, or a device-space A8 mask.
struct Shape {
    enum class Kind { Fill, Stroke, Paint, Text, Mask };
    Kind kind = Kind::Paint;
    CairoPathHandle path;
    cairo_fill_rule_t rule = CAIRO_FILL_RULE_WINDING;
    const TextLayout* text = nullptr;
    Point origin;
    cairo_surface_t* mask = nullptr;
    Float maskX = 0;
    Float maskY = 0;

    // The current path, which it ends.
    static Shape fromCurrentPath(cairo_t* cr, Kind kind, cairo_fill_rule_t rule = CAIRO_FILL_RULE_WINDING);
    // A path of the call's own, in user space; the current path stays as it is.
    static Shape fromPath(cairo_t* cr, const Path& path, Kind kind,
                          cairo_fill_rule_t rule = CAIRO_FILL_RULE_WINDING);

    // Lays the shape down with the source and operator already set.
    void paint(cairo_t* cr, Float alpha) const;
    // The device-space box the shape may cover on a surface of `width` x `height` pixels.
    Rect deviceExtents(cairo_t* cr, int width, int height) const;
};

// The surface a drawing call lands on, with what of the graphics state shapes it.
struct Target {
    cairo_t* cr = nullptr;
    // The context's starting space in device pixels (the shadow's offset and blur are in it).
    const cairo_matrix_t* base = nullptr;
    int width = 0;
    int height = 0;
    const Shadow* shadow = nullptr; // none: no shadow
    // The coverage of the image masks clipped to (A8, the surface's size), or none.
    cairo_surface_t* clipMask = nullptr;
};

// Paints the shape with the source through the operator (and, unless `withShadow` is false or
// the call clears, its shadow first). Leaves the current path as it found it, the operator
// OVER and a plain black source.
void composite(const Target& target, const Source& source, const Shape& shape, cairo_operator_t op,
               bool withShadow = true);

// Paints the shape's shadow alone (the target's), blurred and offset as the state says, with the
// source's alpha; the shape itself is not painted.
void compositeShadow(const Target& target, const Source& source, const Shape& shape, cairo_operator_t op);

// A group's pattern, made under the transformation `atPop`, placed for the current one.
void placeForCurrentMatrix(cairo_t* cr, cairo_pattern_t* pattern, const cairo_matrix_t& atPop);

} // namespace CoreGraphics::detail
