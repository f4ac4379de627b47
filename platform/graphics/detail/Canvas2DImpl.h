// What a Canvas2D keeps: the Cairo surface and context it draws with, its state and the states
// saved, and its path; and the one way every drawing call lays itself down (paint), shared by
// the drawing code and the text code.
#pragma once

#include "platform/graphics/Canvas2D.h"
#include "platform/graphics/detail/CairoSupport.h"
#include "platform/graphics/detail/RasterPath.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <vector>

namespace CoreGraphics {

namespace detail {

inline bool allFinite(std::initializer_list<Float> values)
{
    for (Float v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

// The largest factor by which the transformation stretches a length.
inline Float stretchOf(const AffineTransform& t)
{
    return std::max(std::hypot(t.a, t.b), std::hypot(t.c, t.d));
}

} // namespace detail

class Canvas2D::Impl {
public:
    struct State {
        AffineTransform transform;
        CanvasPaint fill = Color{0, 0, 0, 1};
        CanvasPaint stroke = Color{0, 0, 0, 1};
        Float lineWidth = 1;
        CanvasLineCap cap = CanvasLineCap::Butt;
        CanvasLineJoin join = CanvasLineJoin::Miter;
        Float miterLimit = 10;
        std::vector<Float> dash;
        Float dashOffset = 0;
        Float alpha = 1;
        CanvasComposite composite = CanvasComposite::SourceOver;
        Color shadowColor{0, 0, 0, 0};
        Float shadowBlur = 0;
        Size shadowOffset;
        Font font{FontFamily::Sans, false, false, 10};
        CanvasTextAlign align = CanvasTextAlign::Start;
        CanvasTextBaseline baseline = CanvasTextBaseline::Alphabetic;
        bool smoothing = true;
        // What the clips in force add to every drawing call's rasterising.
        double clipWork = 0;
    };

    Impl(detail::SurfaceHandle surface, int width, int height);

    int width;
    int height;
    detail::SurfaceHandle surface;
    detail::CairoHandle cr;
    State state;
    std::vector<State> saved;
    int unkeptSaves = 0; // saves past the bound, which their restores undo first
    detail::RasterPath path{MaximumPathPoints};
    std::function<void(Refusal)> refused;

    void refuse(Refusal why)
    {
        if (refused)
            refused(why);
    }
    // Whether the transformation can place anything (finite and invertible, as Cairo needs it).
    bool transformUsable() const;
    void setMatrix(const AffineTransform& t);
    // Whether a call of `work` (its own; the clips' are added) may run; a refusal is told.
    bool mayWork(double work);

    // Sets `paint` as Cairo's source in the user space of the current transformation (which must
    // be set), `alpha` folded into colours and gradients; false when the paint draws nothing.
    bool setSource(const CanvasPaint& paint, Float alpha);
    // Whether `paint` takes the global alpha in itself (a pattern's picture does not).
    static bool foldsAlpha(const CanvasPaint& paint)
    {
        return !std::holds_alternative<std::shared_ptr<const CanvasPattern>>(paint);
    }
    // A repeat-x or repeat-y pattern's band, clipped to (in the current user space) before drawing.
    void clipToPatternBand(const CanvasPaint& paint);
    // Fills Cairo's current path with `paint` at `alpha` (setSource): a paint that does not take the
    // alpha in is painted through the path as a clip; the path is dropped when the paint draws nothing.
    void fillCurrentPath(cairo_t* c, const CanvasPaint& paint, Float alpha);

    // Lays one drawing call down: `draw(cr, alpha)` draws the shape with Cairo's OVER (its source
    // set, the global alpha folded in when it is given one below 1) and may change the matrix;
    // `bounds` is the box in pixels it may cover (null: anywhere); `folds` whether `draw` can take
    // the alpha. Compositing, alpha and the shadow are applied here.
    void paint(const std::function<void(cairo_t*, Float alpha)>& draw, const Rect& bounds, bool folds);
    // The shadow of the layer `layer` (in pixels) over the bitmap, in its colour times `alpha`.
    void paintShadow(cairo_pattern_t* layer, const Rect& bounds, Float alpha);
    bool hasShadow() const;
    // Fills or strokes the current path with the state's settings (matrix set by the caller).
    void applyStrokeSettings();

    // Whether Cairo has failed (it then draws nothing more): the context is made again on the same
    // pixels, its clip and saved states dropped.
    void recover();

    // Draws `picture` (of that many pixels) from `source` into `destination`.
    void drawSurface(cairo_surface_t* picture, Float pictureWidth, Float pictureHeight, Rect source,
                     Rect destination);
    // Text: draws `text` placed as the state says at (x, y), filled or stroked.
    void drawText(std::string_view text, Float x, Float y, std::optional<Float> maxWidth, bool stroke);
};

} // namespace CoreGraphics
