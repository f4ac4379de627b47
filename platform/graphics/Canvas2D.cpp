#include "platform/graphics/Canvas2D.h"

#include "platform/graphics/detail/Blur.h"
#include "platform/graphics/detail/Canvas2DImpl.h"

#include <algorithm>
#include <cmath>

namespace CoreGraphics {

using detail::allFinite;
using detail::PatternHandle;
using detail::SurfaceHandle;

namespace {

cairo_matrix_t cairoMatrix(const AffineTransform& t)
{
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    return m;
}

cairo_operator_t canvasOperator(CanvasComposite op)
{
    switch (op) {
    case CanvasComposite::SourceOver:
        return CAIRO_OPERATOR_OVER;
    case CanvasComposite::SourceIn:
        return CAIRO_OPERATOR_IN;
    case CanvasComposite::SourceOut:
        return CAIRO_OPERATOR_OUT;
    case CanvasComposite::SourceAtop:
        return CAIRO_OPERATOR_ATOP;
    case CanvasComposite::DestinationOver:
        return CAIRO_OPERATOR_DEST_OVER;
    case CanvasComposite::DestinationIn:
        return CAIRO_OPERATOR_DEST_IN;
    case CanvasComposite::DestinationOut:
        return CAIRO_OPERATOR_DEST_OUT;
    case CanvasComposite::DestinationAtop:
        return CAIRO_OPERATOR_DEST_ATOP;
    case CanvasComposite::Lighter:
        return CAIRO_OPERATOR_ADD;
    case CanvasComposite::Copy:
        return CAIRO_OPERATOR_SOURCE;
    case CanvasComposite::Xor:
        return CAIRO_OPERATOR_XOR;
    case CanvasComposite::Multiply:
        return CAIRO_OPERATOR_MULTIPLY;
    case CanvasComposite::Screen:
        return CAIRO_OPERATOR_SCREEN;
    case CanvasComposite::Overlay:
        return CAIRO_OPERATOR_OVERLAY;
    case CanvasComposite::Darken:
        return CAIRO_OPERATOR_DARKEN;
    case CanvasComposite::Lighten:
        return CAIRO_OPERATOR_LIGHTEN;
    case CanvasComposite::ColorDodge:
        return CAIRO_OPERATOR_COLOR_DODGE;
    case CanvasComposite::ColorBurn:
        return CAIRO_OPERATOR_COLOR_BURN;
    case CanvasComposite::HardLight:
        return CAIRO_OPERATOR_HARD_LIGHT;
    case CanvasComposite::SoftLight:
        return CAIRO_OPERATOR_SOFT_LIGHT;
    case CanvasComposite::Difference:
        return CAIRO_OPERATOR_DIFFERENCE;
    case CanvasComposite::Exclusion:
        return CAIRO_OPERATOR_EXCLUSION;
    case CanvasComposite::Hue:
        return CAIRO_OPERATOR_HSL_HUE;
    case CanvasComposite::Saturation:
        return CAIRO_OPERATOR_HSL_SATURATION;
    case CanvasComposite::Color:
        return CAIRO_OPERATOR_HSL_COLOR;
    case CanvasComposite::Luminosity:
        return CAIRO_OPERATOR_HSL_LUMINOSITY;
    }
    return CAIRO_OPERATOR_OVER;
}

// The operations that change the bitmap outside the shape drawn (the shape's layer is
// transparent there).
bool reachesBeyondShape(CanvasComposite op)
{
    return op == CanvasComposite::SourceIn || op == CanvasComposite::SourceOut ||
           op == CanvasComposite::DestinationIn || op == CanvasComposite::DestinationAtop ||
           op == CanvasComposite::Copy;
}

} // namespace

// Gradients.

std::shared_ptr<CanvasGradient> CanvasGradient::linear(Point start, Point end)
{
    auto gradient = std::make_shared<CanvasGradient>();
    gradient->m_start = start;
    gradient->m_end = end;
    return gradient;
}

std::shared_ptr<CanvasGradient> CanvasGradient::radial(Point startCenter, Float startRadius, Point endCenter,
                                                       Float endRadius)
{
    auto gradient = linear(startCenter, endCenter);
    gradient->m_radial = true;
    gradient->m_startRadius = startRadius;
    gradient->m_endRadius = endRadius;
    return gradient;
}

void CanvasGradient::addColorStop(Float offset, Color color)
{
    if (m_stops.size() >= MaximumStops)
        return;
    // After every stop of the same or a smaller offset.
    auto at = std::upper_bound(m_stops.begin(), m_stops.end(), offset,
                               [](Float value, const Stop& stop) { return value < stop.offset; });
    m_stops.insert(at, Stop{offset, color});
}

// The canvas's state and its drawing.

Canvas2D::Impl::Impl(SurfaceHandle s, int w, int h)
    : width(w), height(h), surface(std::move(s)), cr(cairo_create(surface.get()))
{
}

bool Canvas2D::Impl::transformUsable() const
{
    const AffineTransform& t = state.transform;
    if (!allFinite({t.a, t.b, t.c, t.d, t.tx, t.ty}))
        return false;
    Float det = t.a * t.d - t.b * t.c;
    return det != 0 && std::isfinite(det) && std::isfinite(1 / det);
}

void Canvas2D::Impl::setMatrix(const AffineTransform& t)
{
    cairo_matrix_t m = cairoMatrix(t);
    cairo_set_matrix(cr.get(), &m);
}

bool Canvas2D::Impl::mayWork(double work)
{
    if (work + state.clipWork <= MaximumWork)
        return true;
    refuse(Refusal::TooMuchWork);
    return false;
}

bool Canvas2D::Impl::hasShadow() const
{
    return state.shadowColor.alpha > 0 &&
           (state.shadowBlur > 0 || state.shadowOffset.width != 0 || state.shadowOffset.height != 0);
}

bool Canvas2D::Impl::setSource(const CanvasPaint& paint, Float alpha)
{
    cairo_t* c = cr.get();
    if (const auto* color = std::get_if<Color>(&paint)) {
        detail::setSourceColor(c, *color, alpha);
        return true;
    }
    if (const auto* gradient = std::get_if<std::shared_ptr<CanvasGradient>>(&paint)) {
        const CanvasGradient& g = **gradient;
        // A gradient without stops paints transparent black; one without extent paints nothing.
        if (g.stops().empty())
            return false;
        PatternHandle pattern;
        if (g.isRadial()) {
            if (g.start() == g.end() && g.startRadius() == g.endRadius())
                return false;
            pattern.reset(cairo_pattern_create_radial(g.start().x, g.start().y, g.startRadius(), g.end().x,
                                                      g.end().y, g.endRadius()));
        } else {
            if (g.start() == g.end())
                return false;
            pattern.reset(cairo_pattern_create_linear(g.start().x, g.start().y, g.end().x, g.end().y));
        }
        for (const auto& stop : g.stops())
            cairo_pattern_add_color_stop_rgba(pattern.get(), stop.offset, stop.color.red, stop.color.green,
                                              stop.color.blue, stop.color.alpha * alpha);
        cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_PAD);
        cairo_set_source(c, pattern.get());
        return true;
    }
    const CanvasPattern& p = *std::get<std::shared_ptr<const CanvasPattern>>(paint);
    if (p.image.width() <= 0 || p.image.height() <= 0)
        return false;
    SurfaceHandle image = detail::surfaceForImage(p.image);
    PatternHandle pattern(cairo_pattern_create_for_surface(image.get()));
    cairo_pattern_set_extend(pattern.get(), p.repetition == CanvasPattern::Repetition::NoRepeat
                                                ? CAIRO_EXTEND_NONE
                                                : CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(pattern.get(), state.smoothing ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
    cairo_set_source(c, pattern.get());
    return true;
}

void Canvas2D::Impl::clipToPatternBand(const CanvasPaint& paint)
{
    const auto* pattern = std::get_if<std::shared_ptr<const CanvasPattern>>(&paint);
    if (!pattern)
        return;
    const CanvasPattern& p = **pattern;
    constexpr Float Far = 1e7;
    cairo_t* c = cr.get();
    if (p.repetition == CanvasPattern::Repetition::RepeatX) {
        cairo_new_path(c);
        cairo_rectangle(c, -Far, 0, 2 * Far, p.image.height());
        cairo_clip(c);
    } else if (p.repetition == CanvasPattern::Repetition::RepeatY) {
        cairo_new_path(c);
        cairo_rectangle(c, 0, -Far, p.image.width(), 2 * Far);
        cairo_clip(c);
    }
}

void Canvas2D::Impl::applyStrokeSettings()
{
    cairo_t* c = cr.get();
    cairo_set_line_width(c, state.lineWidth);
    cairo_set_line_cap(c, state.cap == CanvasLineCap::Round    ? CAIRO_LINE_CAP_ROUND
                          : state.cap == CanvasLineCap::Square ? CAIRO_LINE_CAP_SQUARE
                                                               : CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(c, state.join == CanvasLineJoin::Round   ? CAIRO_LINE_JOIN_ROUND
                           : state.join == CanvasLineJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL
                                                                 : CAIRO_LINE_JOIN_MITER);
    cairo_set_miter_limit(c, state.miterLimit);
    cairo_set_dash(c, state.dash.data(), int(state.dash.size()), state.dashOffset);
}

void Canvas2D::Impl::paint(const std::function<void(cairo_t*, Float)>& draw, const Rect& bounds, bool folds)
{
    cairo_t* c = cr.get();
    const CanvasComposite op = state.composite;
    const bool shadow = hasShadow();
    const bool beyond = reachesBeyondShape(op);
    const Float alpha = state.alpha;
    if (!shadow && !beyond && (alpha == 1 || folds)) {
        // Straight onto the bitmap: outside the shape these operations leave it as it is.
        cairo_save(c);
        cairo_set_operator(c, canvasOperator(op));
        draw(c, alpha);
        cairo_restore(c);
        return;
    }
    const Rect all(0, 0, width, height);
    // The layer needs only what the shape covers, unless the operation reaches past it (a shape
    // outside the bitmap casts no shadow into it).
    Rect area = beyond || bounds.isNull() ? all : bounds.insetBy(-2, -2).intersection(all).integral();
    if (area.isEmpty())
        return;
    cairo_save(c);
    cairo_identity_matrix(c);
    // Clipped before the group is pushed, so the group is only as large as the area.
    cairo_save(c);
    if (!beyond) {
        cairo_new_path(c);
        cairo_rectangle(c, area.minX(), area.minY(), area.width(), area.height());
        cairo_clip(c);
    }
    cairo_push_group(c);
    cairo_set_operator(c, CAIRO_OPERATOR_OVER);
    draw(c, 1);
    PatternHandle layer(cairo_pop_group(c));
    cairo_restore(c);
    if (shadow) {
        if (op == CanvasComposite::SourceOver) {
            paintShadow(layer.get(), area, alpha);
        } else {
            // The shadow goes beneath the shape in the layer that the operation composites.
            cairo_push_group(c);
            paintShadow(layer.get(), area, 1);
            cairo_set_source(c, layer.get());
            cairo_paint(c);
            layer.reset(cairo_pop_group(c));
        }
    }
    cairo_set_source(c, layer.get());
    cairo_set_operator(c, canvasOperator(op));
    cairo_paint_with_alpha(c, alpha);
    cairo_restore(c);
}

// The shadow falls `offset` away from what the layer shows, blurred by three box blurs each way of
// its alpha (a Gaussian of standard deviation blur / 2). Only what the shape covers within the
// bitmap casts a shadow.
void Canvas2D::Impl::paintShadow(cairo_pattern_t* layer, const Rect& bounds, Float alpha)
{
    const Float sigma = state.shadowBlur / 2;
    const Float margin = std::ceil(3 * sigma) + 1;
    const Size offset = state.shadowOffset;
    // The layer's part whose shadow can land on the bitmap, with room for the blur around it.
    Rect landing =
        Rect(0, 0, width, height).offsetBy(-offset.width, -offset.height).insetBy(-margin, -margin);
    Rect source = bounds.intersection(landing).integral();
    if (source.isEmpty())
        return;
    Rect room = source.insetBy(-margin, -margin).integral();
    SurfaceHandle mask(cairo_image_surface_create(CAIRO_FORMAT_A8, int(room.width()), int(room.height())));
    if (cairo_surface_status(mask.get()) != CAIRO_STATUS_SUCCESS)
        return;
    {
        detail::CairoHandle m(cairo_create(mask.get()));
        cairo_translate(m.get(), -room.minX(), -room.minY());
        cairo_set_source(m.get(), layer);
        cairo_paint(m.get());
    }
    detail::blurA8(mask.get(), sigma);
    cairo_t* c = cr.get();
    cairo_save(c);
    cairo_identity_matrix(c);
    detail::setSourceColor(c, state.shadowColor, alpha);
    cairo_set_operator(c, CAIRO_OPERATOR_OVER);
    cairo_mask_surface(c, mask.get(), room.minX() + offset.width, room.minY() + offset.height);
    cairo_restore(c);
}

void Canvas2D::Impl::recover()
{
    if (cairo_status(cr.get()) == CAIRO_STATUS_SUCCESS)
        return;
    cr.reset(cairo_create(surface.get()));
    saved.clear();
    unkeptSaves = 0;
    state.clipWork = 0;
}

// The canvas.

std::unique_ptr<Canvas2D> Canvas2D::create(int width, int height)
{
    if (width <= 0 || height <= 0 || width > MaximumSide || height > MaximumSide)
        return nullptr;
    SurfaceHandle surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    auto impl = std::make_unique<Impl>(std::move(surface), width, height);
    if (cairo_status(impl->cr.get()) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    return std::make_unique<Canvas2D>(std::move(impl));
}

Canvas2D::Canvas2D(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

Canvas2D::~Canvas2D() = default;

int Canvas2D::width() const
{
    return m_impl->width;
}

int Canvas2D::height() const
{
    return m_impl->height;
}

size_t Canvas2D::memoryBytes() const
{
    // A saved state with Cairo's own copy of its graphics state.
    constexpr size_t PerSavedState = sizeof(Impl::State) + 512;
    return size_t(m_impl->width) * size_t(m_impl->height) * 4 + m_impl->path.memoryBytes() +
           m_impl->saved.capacity() * PerSavedState;
}

void Canvas2D::setRefusalHandler(std::function<void(Refusal)> handler)
{
    m_impl->refused = std::move(handler);
}

void Canvas2D::save()
{
    Impl& d = *m_impl;
    if (d.unkeptSaves > 0 || int(d.saved.size()) >= MaximumSavedStates) {
        if (d.unkeptSaves++ == 0)
            d.refuse(Refusal::TooManySavedStates);
        return;
    }
    d.saved.push_back(d.state);
    cairo_save(d.cr.get());
}

void Canvas2D::restore()
{
    Impl& d = *m_impl;
    if (d.unkeptSaves > 0) {
        --d.unkeptSaves;
        return;
    }
    if (d.saved.empty())
        return;
    d.state = std::move(d.saved.back());
    d.saved.pop_back();
    cairo_restore(d.cr.get());
}

void Canvas2D::scale(Float x, Float y)
{
    if (allFinite({x, y}))
        m_impl->state.transform = m_impl->state.transform.scaled(x, y);
}

void Canvas2D::rotate(Float radians)
{
    if (allFinite({radians}))
        m_impl->state.transform = m_impl->state.transform.rotated(radians);
}

void Canvas2D::translate(Float x, Float y)
{
    if (allFinite({x, y}))
        m_impl->state.transform = m_impl->state.transform.translated(x, y);
}

void Canvas2D::transform(const AffineTransform& t)
{
    if (allFinite({t.a, t.b, t.c, t.d, t.tx, t.ty}))
        m_impl->state.transform = t.concat(m_impl->state.transform);
}

void Canvas2D::setTransform(const AffineTransform& t)
{
    if (allFinite({t.a, t.b, t.c, t.d, t.tx, t.ty}))
        m_impl->state.transform = t;
}

AffineTransform Canvas2D::currentTransform() const
{
    return m_impl->state.transform;
}

void Canvas2D::setFillPaint(CanvasPaint paint)
{
    m_impl->state.fill = std::move(paint);
}

void Canvas2D::setStrokePaint(CanvasPaint paint)
{
    m_impl->state.stroke = std::move(paint);
}

const CanvasPaint& Canvas2D::fillPaint() const
{
    return m_impl->state.fill;
}

const CanvasPaint& Canvas2D::strokePaint() const
{
    return m_impl->state.stroke;
}

void Canvas2D::setLineWidth(Float width)
{
    if (std::isfinite(width) && width > 0)
        m_impl->state.lineWidth = width;
}

Float Canvas2D::lineWidth() const
{
    return m_impl->state.lineWidth;
}

void Canvas2D::setLineCap(CanvasLineCap cap)
{
    m_impl->state.cap = cap;
}

CanvasLineCap Canvas2D::lineCap() const
{
    return m_impl->state.cap;
}

void Canvas2D::setLineJoin(CanvasLineJoin join)
{
    m_impl->state.join = join;
}

CanvasLineJoin Canvas2D::lineJoin() const
{
    return m_impl->state.join;
}

void Canvas2D::setMiterLimit(Float limit)
{
    if (std::isfinite(limit) && limit > 0)
        m_impl->state.miterLimit = limit;
}

Float Canvas2D::miterLimit() const
{
    return m_impl->state.miterLimit;
}

void Canvas2D::setLineDash(const std::vector<Float>& lengths)
{
    if (!std::all_of(lengths.begin(), lengths.end(), [](Float v) { return std::isfinite(v) && v >= 0; }))
        return;
    std::vector<Float> dash = lengths;
    if (dash.size() % 2)
        dash.insert(dash.end(), lengths.begin(), lengths.end());
    // All zero draws as solid (Cairo would refuse it).
    if (std::all_of(dash.begin(), dash.end(), [](Float v) { return v == 0; }))
        dash.clear();
    m_impl->state.dash = std::move(dash);
}

const std::vector<Float>& Canvas2D::lineDash() const
{
    return m_impl->state.dash;
}

void Canvas2D::setLineDashOffset(Float offset)
{
    if (std::isfinite(offset))
        m_impl->state.dashOffset = offset;
}

Float Canvas2D::lineDashOffset() const
{
    return m_impl->state.dashOffset;
}

void Canvas2D::setGlobalAlpha(Float alpha)
{
    if (std::isfinite(alpha) && alpha >= 0 && alpha <= 1)
        m_impl->state.alpha = alpha;
}

Float Canvas2D::globalAlpha() const
{
    return m_impl->state.alpha;
}

void Canvas2D::setCompositeOperation(CanvasComposite operation)
{
    m_impl->state.composite = operation;
}

CanvasComposite Canvas2D::compositeOperation() const
{
    return m_impl->state.composite;
}

void Canvas2D::setShadowColor(Color color)
{
    m_impl->state.shadowColor = color;
}

Color Canvas2D::shadowColor() const
{
    return m_impl->state.shadowColor;
}

void Canvas2D::setShadowBlur(Float blur)
{
    // Wider than the largest side blurs the shadow away as much as this does.
    if (std::isfinite(blur) && blur >= 0)
        m_impl->state.shadowBlur = std::min<Float>(blur, 2 * MaximumSide);
}

Float Canvas2D::shadowBlur() const
{
    return m_impl->state.shadowBlur;
}

void Canvas2D::setShadowOffset(Size offset)
{
    if (allFinite({offset.width, offset.height}))
        m_impl->state.shadowOffset = offset;
}

Size Canvas2D::shadowOffset() const
{
    return m_impl->state.shadowOffset;
}

void Canvas2D::setFont(const Font& font)
{
    m_impl->state.font = font.pointSize() > LargestFontSize ? font.withSize(LargestFontSize) : font;
}

const Font& Canvas2D::font() const
{
    return m_impl->state.font;
}

void Canvas2D::setTextAlign(CanvasTextAlign align)
{
    m_impl->state.align = align;
}

CanvasTextAlign Canvas2D::textAlign() const
{
    return m_impl->state.align;
}

void Canvas2D::setTextBaseline(CanvasTextBaseline baseline)
{
    m_impl->state.baseline = baseline;
}

CanvasTextBaseline Canvas2D::textBaseline() const
{
    return m_impl->state.baseline;
}

void Canvas2D::setImageSmoothing(bool smooth)
{
    m_impl->state.smoothing = smooth;
}

bool Canvas2D::imageSmoothing() const
{
    return m_impl->state.smoothing;
}

void Canvas2D::fillText(std::string_view text, Float x, Float y, std::optional<Float> maxWidth)
{
    m_impl->drawText(text, x, y, maxWidth, false);
}

void Canvas2D::strokeText(std::string_view text, Float x, Float y, std::optional<Float> maxWidth)
{
    m_impl->drawText(text, x, y, maxWidth, true);
}

} // namespace CoreGraphics
