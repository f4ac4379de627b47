#include "platform/graphics/Context.h"

#include "platform/foundation/NoDestructor.h"
#include "platform/graphics/detail/CairoSupport.h"
#include "platform/graphics/detail/Compositing.h"
#include "platform/graphics/detail/ImageCodecs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace CoreGraphics {

using namespace detail;

namespace {

struct State {
    Color fill{0, 0, 0, 1};
    Color stroke{0, 0, 0, 1};
    Float alpha = 1;
    BlendMode blendMode = BlendMode::Normal;
    std::optional<Shadow> shadow;
    // The coverage of the image masks clipped to, in device pixels (A8, the surface's size).
    std::shared_ptr<cairo_surface_t> clipMask;
};

std::shared_ptr<cairo_surface_t> sharedSurface(cairo_surface_t* surface)
{
    return {surface, [](cairo_surface_t* s) { cairo_surface_destroy(s); }};
}

// The last context's surface let go, kept for the next context of its kind and size: a window
// drawn again every frame would otherwise take fresh zeroed pages for each frame, whose faults
// cost more than the frame's drawing on a busy machine. One, of at most a phone screen's size
// (640 × 960 pixels are 2.4 MB), so that what it keeps is small.
class SpareSurface {
public:
    static constexpr size_t MaximumBytes = 4u << 20;

    static SurfaceHandle take(cairo_format_t format, int width, int height)
    {
        SpareSurface& spare = shared();
        SurfaceHandle surface;
        {
            std::lock_guard lock(spare.m_lock);
            cairo_surface_t* kept = spare.m_surface.get();
            if (!kept || cairo_image_surface_get_format(kept) != format ||
                cairo_image_surface_get_width(kept) != width ||
                cairo_image_surface_get_height(kept) != height)
                return SurfaceHandle(cairo_image_surface_create(format, width, height));
            surface = std::move(spare.m_surface);
        }
        // As a new surface is: every pixel zero (transparent, or black without alpha).
        cairo_surface_flush(surface.get());
        std::memset(cairo_image_surface_get_data(surface.get()), 0,
                    size_t(cairo_image_surface_get_stride(surface.get())) * size_t(height));
        cairo_surface_mark_dirty(surface.get());
        return surface;
    }

    // Keeps `surface` when nothing else holds it (an image made from the context may).
    static void give(SurfaceHandle surface)
    {
        cairo_surface_t* s = surface.get();
        if (!s || cairo_surface_get_reference_count(s) != 1 ||
            cairo_surface_status(s) != CAIRO_STATUS_SUCCESS ||
            size_t(cairo_image_surface_get_stride(s)) * size_t(cairo_image_surface_get_height(s)) >
                MaximumBytes)
            return;
        SpareSurface& spare = shared();
        std::lock_guard lock(spare.m_lock);
        spare.m_surface = std::move(surface);
    }

private:
    static SpareSurface& shared()
    {
        static Foundation::NoDestructor<SpareSurface> s_spare;
        return *s_spare;
    }
    std::mutex m_lock;
    SurfaceHandle m_surface;
};

cairo_matrix_t toCairo(const AffineTransform& t)
{
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    return m;
}

AffineTransform fromCairo(const cairo_matrix_t& m)
{
    return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
}

// User space to image pixels for an image in `rect` with its first row on the max-y edge.
cairo_matrix_t imagePlacement(const Rect& rect, int width, int height)
{
    Float sx = width / rect.width();
    Float sy = height / rect.height();
    cairo_matrix_t m;
    cairo_matrix_init(&m, sx, 0, 0, -sy, -rect.minX() * sx, rect.maxY() * sy);
    return m;
}

// The image as a source placed in `rect`, extended past it as `extend` says (the pattern keeps
// its own reference to the surface).
PatternHandle imagePattern(const Image& image, const Rect& rect, cairo_extend_t extend)
{
    SurfaceHandle surface = surfaceForImage(image);
    PatternHandle pattern(cairo_pattern_create_for_surface(surface.get()));
    cairo_pattern_set_extend(pattern.get(), extend);
    cairo_matrix_t placement = imagePlacement(rect, image.width(), image.height());
    cairo_pattern_set_matrix(pattern.get(), &placement);
    return pattern;
}

} // namespace

// Where a backing store began (what its drawing depends on besides the view's own state), and
// once it ended, what it drew placed for that spot.
class KeptDrawing {
public:
    cairo_matrix_t matrix{};
    std::vector<cairo_rectangle_t> clip;
    Color fill;
    Color stroke;
    double lineWidth = 1;
    PatternHandle content;

    bool sameSpot(const KeptDrawing& other) const
    {
        auto sameRect = [](const cairo_rectangle_t& a, const cairo_rectangle_t& b) {
            return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
        };
        return matrix.xx == other.matrix.xx && matrix.yx == other.matrix.yx && matrix.xy == other.matrix.xy &&
               matrix.yy == other.matrix.yy && matrix.x0 == other.matrix.x0 && matrix.y0 == other.matrix.y0 &&
               std::equal(clip.begin(), clip.end(), other.clip.begin(), other.clip.end(), sameRect) &&
               fill == other.fill && stroke == other.stroke && lineWidth == other.lineWidth;
    }
};

class Context::Impl {
public:
    SurfaceHandle surface;
    CairoHandle cr;
    Size size;
    Float scale = 1;
    int width = 0;
    int height = 0;
    bool opaque = false;
    cairo_matrix_t base{};
    std::vector<State> states{State{}};
    // For each open transparency layer, the depth of `states` when it began.
    std::vector<size_t> layers;
    // The open backing store: the depth of `states` and the number of open layers when it
    // began, and once something is drawn, the depth at which its group was pushed.
    struct Backing {
        size_t floor = 0;
        size_t layers = 0;
        std::optional<size_t> pushedAt;
        // Begins while it was open, each ignored with its end.
        int ignoredBegins = 0;
        // Where it began, for keeping what it draws.
        std::shared_ptr<KeptDrawing> kept;
    };
    std::optional<Backing> backing;

    State& state() { return states.back(); }
    const State& state() const { return states.back(); }
    // The fill and stroke colours with the state's alpha.
    Source fillSource() const { return Source{state().fill.withAlpha(state().fill.alpha * state().alpha)}; }
    Source strokeSource() const
    {
        return Source{state().stroke.withAlpha(state().stroke.alpha * state().alpha)};
    }

    // Composites one drawing call with the current state, into the backing store when one is open.
    void draw(const Source& source, const Shape& shape, cairo_operator_t op, bool withShadow = true);
    // The shadow alone of a shape, its offset and blur in user space.
    void drawShadowOf(const Shape& shape, Size offset, Float blur, const Color& color);
    // Pushes the open backing store's group at the first drawing.
    void makeBacking();
    // Pops the backing store's group; its content, to be placed with placeForCurrentMatrix.
    PatternHandle popBacking(cairo_matrix_t& atPop);
    // The spot the context is at for a backing store begun now; nothing when its clip is not
    // a set of rectangles.
    std::shared_ptr<KeptDrawing> spot() const;
};

std::shared_ptr<KeptDrawing> Context::Impl::spot() const
{
    // An image mask's coverage is not part of the spot: inside a store it applies only when
    // the store is shown, as it does for a kept drawing.
    cairo_t* c = cr.get();
    cairo_rectangle_list_t* rectangles = cairo_copy_clip_rectangle_list(c);
    if (!rectangles)
        return nullptr;
    std::shared_ptr<KeptDrawing> kept;
    if (rectangles->status == CAIRO_STATUS_SUCCESS) {
        kept = std::make_shared<KeptDrawing>();
        cairo_get_matrix(c, &kept->matrix);
        kept->clip.assign(rectangles->rectangles, rectangles->rectangles + rectangles->num_rectangles);
        kept->fill = state().fill;
        kept->stroke = state().stroke;
        kept->lineWidth = cairo_get_line_width(c);
    }
    cairo_rectangle_list_destroy(rectangles);
    return kept;
}

void Context::Impl::makeBacking()
{
    if (!backing || backing->pushedAt)
        return;
    cairo_push_group(cr.get());
    backing->pushedAt = states.size();
}

PatternHandle Context::Impl::popBacking(cairo_matrix_t& atPop)
{
    cairo_t* c = cr.get();
    cairo_get_matrix(c, &atPop);
    PatternHandle content(cairo_pop_group(c));
    backing->pushedAt.reset();
    return content;
}

void Context::Impl::draw(const Source& source, const Shape& shape, cairo_operator_t op, bool withShadow)
{
    makeBacking();
    const State& s = state();
    composite(Target{cr.get(), &base, width, height, s.shadow ? &*s.shadow : nullptr, s.clipMask.get()},
              source, shape, op, withShadow);
}

void Context::Impl::drawShadowOf(const Shape& shape, Size offset, Float blur, const Color& color)
{
    if (!(blur >= 0) || !std::isfinite(blur) || !std::isfinite(offset.width) || !std::isfinite(offset.height))
        return;
    makeBacking();
    // Into the starting space, where a shadow's offset and blur are kept: the CTM's part beyond the
    // context's own scale.
    double dx = offset.width, dy = offset.height;
    cairo_user_to_device_distance(cr.get(), &dx, &dy);
    cairo_matrix_t ctm;
    cairo_get_matrix(cr.get(), &ctm);
    const double deviceScale = std::sqrt(std::fabs(ctm.xx * ctm.yy - ctm.xy * ctm.yx));
    const Shadow shadow{{dx / scale, dy / scale}, Float(blur * deviceScale / scale), color};
    const State& s = state();
    compositeShadow(Target{cr.get(), &base, width, height, &shadow, s.clipMask.get()},
                    Source{Color{0, 0, 0, s.alpha}}, shape, cairoOperator(s.blendMode));
}

Context::Context(Key, std::unique_ptr<Impl> impl) : m_impl(std::move(impl))
{
    Impl& d = *m_impl;
    d.surface = SpareSurface::take(d.opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, d.width, d.height);
    d.cr.reset(cairo_create(d.surface.get()));
    cairo_set_matrix(d.cr.get(), &d.base);
    // The platform's line defaults (Cairo's width is 2).
    cairo_set_line_width(d.cr.get(), 1);
    cairo_set_miter_limit(d.cr.get(), 10);
}

Context::~Context()
{
    m_impl->cr.reset();
    SpareSurface::give(std::move(m_impl->surface));
}

std::shared_ptr<Context> Context::create(Size size, Float scale, bool opaque)
{
    if (!(scale > 0) || !std::isfinite(scale) || !(size.width > 0) || !(size.height > 0))
        return nullptr;
    Float w = std::ceil(size.width * scale - 1e-6);
    Float h = std::ceil(size.height * scale - 1e-6);
    if (!(w < 1e9 && h < 1e9) || !acceptableDimensions(uint64_t(w), uint64_t(h)))
        return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->size = size;
    impl->scale = scale;
    impl->width = int(w);
    impl->height = int(h);
    impl->opaque = opaque;
    cairo_matrix_init_scale(&impl->base, scale, scale);
    return std::make_shared<Context>(Key(), std::move(impl));
}

std::shared_ptr<Context> Context::createBitmap(int pixelWidth, int pixelHeight)
{
    if (pixelWidth <= 0 || pixelHeight <= 0 ||
        !acceptableDimensions(uint64_t(pixelWidth), uint64_t(pixelHeight)))
        return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->size = {Float(pixelWidth), Float(pixelHeight)};
    impl->width = pixelWidth;
    impl->height = pixelHeight;
    cairo_matrix_init(&impl->base, 1, 0, 0, -1, 0, pixelHeight);
    return std::make_shared<Context>(Key(), std::move(impl));
}

Size Context::size() const
{
    return m_impl->size;
}

Float Context::scale() const
{
    return m_impl->scale;
}

int Context::pixelWidth() const
{
    return m_impl->width;
}

int Context::pixelHeight() const
{
    return m_impl->height;
}

// Graphics state.

void Context::saveGState()
{
    m_impl->states.push_back(m_impl->states.back());
    cairo_save(m_impl->cr.get());
}

void Context::restoreGState()
{
    Impl& d = *m_impl;
    // Never past the start of the context, of the open transparency layer or backing store.
    size_t floor = d.layers.empty() ? 1 : d.layers.back();
    if (d.backing)
        floor = std::max(floor, d.backing->floor);
    if (d.states.size() <= floor)
        return;
    cairo_t* c = d.cr.get();
    if (!d.backing || d.backing->pushedAt != d.states.size()) {
        d.states.pop_back();
        cairo_restore(c);
        return;
    }
    // The backing store's group was pushed in the state this ends: it moves out to the state
    // below with what has been drawn in it.
    cairo_matrix_t atPop;
    PatternHandle content = d.popBacking(atPop);
    d.states.pop_back();
    cairo_restore(c);
    d.makeBacking();
    placeForCurrentMatrix(c, content.get(), atPop);
    cairo_set_operator(c, CAIRO_OPERATOR_OVER);
    cairo_set_source(c, content.get());
    cairo_paint(c);
    cairo_set_source_rgb(c, 0, 0, 0);
}

void Context::translateCTM(Float tx, Float ty)
{
    cairo_translate(m_impl->cr.get(), tx, ty);
}

void Context::scaleCTM(Float sx, Float sy)
{
    cairo_scale(m_impl->cr.get(), sx, sy);
}

void Context::rotateCTM(Float radians)
{
    cairo_rotate(m_impl->cr.get(), radians);
}

void Context::concatCTM(const AffineTransform& transform)
{
    cairo_matrix_t m = toCairo(transform);
    cairo_transform(m_impl->cr.get(), &m);
}

AffineTransform Context::ctm() const
{
    cairo_matrix_t m;
    cairo_get_matrix(m_impl->cr.get(), &m);
    return fromCairo(m).concat(fromCairo(m_impl->base).inverted());
}

void Context::setFillColor(const Color& color)
{
    m_impl->state().fill = color;
}

void Context::setStrokeColor(const Color& color)
{
    m_impl->state().stroke = color;
}

Color Context::fillColor() const
{
    return m_impl->state().fill;
}

Color Context::strokeColor() const
{
    return m_impl->state().stroke;
}

void Context::setAlpha(Float alpha)
{
    m_impl->state().alpha = std::isnan(alpha) ? 0 : std::clamp(alpha, Float(0), Float(1));
}

Float Context::alpha() const
{
    return m_impl->state().alpha;
}

void Context::setBlendMode(BlendMode mode)
{
    m_impl->state().blendMode = mode;
}

BlendMode Context::blendMode() const
{
    return m_impl->state().blendMode;
}

void Context::setLineWidth(Float width)
{
    cairo_set_line_width(m_impl->cr.get(), std::max(Float(0), width));
}

void Context::setLineCap(LineCap cap)
{
    cairo_set_line_cap(m_impl->cr.get(), cap == LineCap::Round    ? CAIRO_LINE_CAP_ROUND
                                         : cap == LineCap::Square ? CAIRO_LINE_CAP_SQUARE
                                                                  : CAIRO_LINE_CAP_BUTT);
}

void Context::setLineJoin(LineJoin join)
{
    cairo_set_line_join(m_impl->cr.get(), join == LineJoin::Round   ? CAIRO_LINE_JOIN_ROUND
                                          : join == LineJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL
                                                                    : CAIRO_LINE_JOIN_MITER);
}

void Context::setMiterLimit(Float limit)
{
    cairo_set_miter_limit(m_impl->cr.get(), limit);
}

void Context::setLineDash(Float phase, const std::vector<Float>& lengths)
{
    bool drawable = std::any_of(lengths.begin(), lengths.end(), [](Float l) { return l > 0; }) &&
                    std::none_of(lengths.begin(), lengths.end(), [](Float l) { return l < 0; });
    cairo_set_dash(m_impl->cr.get(), lengths.data(), drawable ? int(lengths.size()) : 0, phase);
}

void Context::setShadow(Size offset, Float blur)
{
    setShadowWithColor(offset, blur, Color{0, 0, 0, 1.0 / 3});
}

void Context::setShadowWithColor(Size offset, Float blur, std::optional<Color> color)
{
    blur = std::isfinite(blur) ? std::max(Float(0), blur) : 0;
    if (!color || color->isClear())
        m_impl->state().shadow.reset();
    else
        m_impl->state().shadow = Shadow{offset, blur, *color};
}

// The current path.

void Context::beginPath()
{
    cairo_new_path(m_impl->cr.get());
}

void Context::moveToPoint(Float x, Float y)
{
    cairo_move_to(m_impl->cr.get(), x, y);
}

void Context::addLineToPoint(Float x, Float y)
{
    cairo_line_to(m_impl->cr.get(), x, y);
}

void Context::addCurveToPoint(Float cp1x, Float cp1y, Float cp2x, Float cp2y, Float x, Float y)
{
    cairo_curve_to(m_impl->cr.get(), cp1x, cp1y, cp2x, cp2y, x, y);
}

namespace {

// A path starting at the context's current point, if there is one.
Path pathFromCurrentPoint(cairo_t* cr, bool& hasCurrentPoint)
{
    Path path;
    hasCurrentPoint = cairo_has_current_point(cr);
    if (hasCurrentPoint) {
        double x = 0, y = 0;
        cairo_get_current_point(cr, &x, &y);
        path.moveToPoint({x, y});
    }
    return path;
}

} // namespace

void Context::addQuadCurveToPoint(Float cpx, Float cpy, Float x, Float y)
{
    bool hasCurrentPoint = false;
    Path path = pathFromCurrentPoint(m_impl->cr.get(), hasCurrentPoint);
    path.addQuadCurveToPoint({cpx, cpy}, {x, y});
    appendPath(m_impl->cr.get(), path, hasCurrentPoint ? 1 : 0);
}

void Context::addArc(Float x, Float y, Float radius, Float startAngle, Float endAngle, bool clockwise)
{
    bool hasCurrentPoint = false;
    Path path = pathFromCurrentPoint(m_impl->cr.get(), hasCurrentPoint);
    path.addArc({x, y}, radius, startAngle, endAngle, clockwise);
    appendPath(m_impl->cr.get(), path, hasCurrentPoint ? 1 : 0);
}

void Context::addArcToPoint(Float x1, Float y1, Float x2, Float y2, Float radius)
{
    bool hasCurrentPoint = false;
    Path path = pathFromCurrentPoint(m_impl->cr.get(), hasCurrentPoint);
    path.addArcToPoint({x1, y1}, {x2, y2}, radius);
    appendPath(m_impl->cr.get(), path, hasCurrentPoint ? 1 : 0);
}

void Context::addRect(const Rect& rect)
{
    appendPath(m_impl->cr.get(), Path::withRect(rect));
}

void Context::addEllipseInRect(const Rect& rect)
{
    appendPath(m_impl->cr.get(), Path::withEllipseInRect(rect));
}

void Context::addPath(const Path& path)
{
    appendPath(m_impl->cr.get(), path);
}

void Context::closePath()
{
    cairo_close_path(m_impl->cr.get());
}

bool Context::isPathEmpty() const
{
    return !cairo_has_current_point(m_impl->cr.get());
}

Point Context::pathCurrentPoint() const
{
    double x = 0, y = 0;
    cairo_get_current_point(m_impl->cr.get(), &x, &y);
    return {x, y};
}

// Painting.

void Context::fillPath()
{
    Impl& d = *m_impl;
    Shape shape = Shape::fromCurrentPath(d.cr.get(), Shape::Kind::Fill);
    d.draw(d.fillSource(), shape, cairoOperator(d.state().blendMode));
}

void Context::eoFillPath()
{
    Impl& d = *m_impl;
    Shape shape = Shape::fromCurrentPath(d.cr.get(), Shape::Kind::Fill, CAIRO_FILL_RULE_EVEN_ODD);
    d.draw(d.fillSource(), shape, cairoOperator(d.state().blendMode));
}

void Context::strokePath()
{
    Impl& d = *m_impl;
    Shape shape = Shape::fromCurrentPath(d.cr.get(), Shape::Kind::Stroke);
    d.draw(d.strokeSource(), shape, cairoOperator(d.state().blendMode));
}

void Context::drawPath(PathDrawingMode mode)
{
    if (mode == PathDrawingMode::Stroke) {
        strokePath();
        return;
    }
    CairoPathHandle path(cairo_copy_path(m_impl->cr.get()));
    if (mode == PathDrawingMode::EOFill || mode == PathDrawingMode::EOFillStroke)
        eoFillPath();
    else
        fillPath();
    if (mode == PathDrawingMode::FillStroke || mode == PathDrawingMode::EOFillStroke) {
        cairo_append_path(m_impl->cr.get(), path.get());
        strokePath();
    }
}

void Context::fillRect(const Rect& rect)
{
    Impl& d = *m_impl;
    const State& s = d.state();
    if (s.shadow || s.clipMask || s.blendMode != BlendMode::Normal) {
        beginPath();
        addRect(rect);
        fillPath();
        return;
    }
    // A colour over what is there, with nothing to shade or mask: the rectangle is filled as
    // composite would fill it, without the copies of the paths a shape of any kind needs (a page's
    // picture fills a rectangle for every box it paints, frame after frame). The colour may stay
    // the source: it points into no image's pixels.
    d.makeBacking();
    cairo_t* c = d.cr.get();
    Rect r = rect.standardized();
    cairo_new_path(c);
    cairo_rectangle(c, r.minX(), r.minY(), r.width(), r.height());
    d.fillSource().apply(c);
    cairo_fill(c);
}

void Context::strokeRect(const Rect& rect)
{
    beginPath();
    addRect(rect);
    strokePath();
}

void Context::strokeRectWithWidth(const Rect& rect, Float width)
{
    cairo_t* c = m_impl->cr.get();
    double saved = cairo_get_line_width(c);
    setLineWidth(width);
    strokeRect(rect);
    cairo_set_line_width(c, saved);
}

void Context::fillEllipseInRect(const Rect& rect)
{
    beginPath();
    addEllipseInRect(rect);
    fillPath();
}

void Context::strokeEllipseInRect(const Rect& rect)
{
    beginPath();
    addEllipseInRect(rect);
    strokePath();
}

void Context::strokeLineSegments(const std::vector<Point>& points)
{
    beginPath();
    for (size_t i = 0; i + 1 < points.size(); i += 2) {
        moveToPoint(points[i].x, points[i].y);
        addLineToPoint(points[i + 1].x, points[i + 1].y);
    }
    strokePath();
}

void Context::clearRect(const Rect& rect)
{
    Impl& d = *m_impl;
    beginPath();
    addRect(rect);
    Shape shape = Shape::fromCurrentPath(d.cr.get(), Shape::Kind::Fill);
    d.draw(Source{Color{}}, shape, CAIRO_OPERATOR_CLEAR, false);
}

// Clipping.

void Context::clip()
{
    cairo_set_fill_rule(m_impl->cr.get(), CAIRO_FILL_RULE_WINDING);
    cairo_clip(m_impl->cr.get());
}

void Context::eoClip()
{
    cairo_set_fill_rule(m_impl->cr.get(), CAIRO_FILL_RULE_EVEN_ODD);
    cairo_clip(m_impl->cr.get());
    cairo_set_fill_rule(m_impl->cr.get(), CAIRO_FILL_RULE_WINDING);
}

void Context::clipToRect(const Rect& rect)
{
    cairo_t* c = m_impl->cr.get();
    // The current path survives a rectangle clip.
    CairoPathHandle path(cairo_copy_path(c));
    cairo_new_path(c);
    appendPath(c, Path::withRect(rect));
    cairo_clip(c);
    cairo_append_path(c, path.get());
}

void Context::clipToMask(const Rect& rect, const Image& mask)
{
    Impl& d = *m_impl;
    Rect r = rect.standardized();
    if (r.isEmpty()) {
        clipToRect(Rect{});
        return;
    }
    // The mask's coverage as an A8 surface of its own size.
    int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, mask.width());
    SurfaceHandle source(cairo_image_surface_create(CAIRO_FORMAT_A8, mask.width(), mask.height()));
    cairo_surface_flush(source.get());
    std::vector<uint8_t> coverage = mask.maskCoverage();
    uint8_t* data = cairo_image_surface_get_data(source.get());
    for (int y = 0; y < mask.height(); ++y)
        std::memcpy(data + ptrdiff_t(y) * stride, coverage.data() + size_t(y) * size_t(mask.width()),
                    size_t(mask.width()));
    cairo_surface_mark_dirty(source.get());

    auto combined = sharedSurface(cairo_image_surface_create(CAIRO_FORMAT_A8, d.width, d.height));
    CairoHandle c(cairo_create(combined.get()));
    cairo_matrix_t m;
    cairo_get_matrix(d.cr.get(), &m);
    cairo_set_matrix(c.get(), &m);
    appendPath(c.get(), Path::withRect(r));
    cairo_clip(c.get());
    PatternHandle pattern(cairo_pattern_create_for_surface(source.get()));
    cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_PAD);
    cairo_matrix_t placement = imagePlacement(r, mask.width(), mask.height());
    cairo_pattern_set_matrix(pattern.get(), &placement);
    cairo_set_source(c.get(), pattern.get());
    cairo_paint(c.get());
    if (d.state().clipMask) {
        cairo_reset_clip(c.get());
        cairo_identity_matrix(c.get());
        cairo_set_operator(c.get(), CAIRO_OPERATOR_DEST_IN);
        cairo_set_source_surface(c.get(), d.state().clipMask.get(), 0, 0);
        cairo_paint(c.get());
    }
    c.reset();
    cairo_surface_flush(combined.get());
    d.state().clipMask = std::move(combined);
}

Rect Context::clipBoundingBox() const
{
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    cairo_clip_extents(m_impl->cr.get(), &x0, &y0, &x1, &y1);
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

// Gradients, images, text.

namespace {

PatternHandle withStops(cairo_pattern_t* pattern, const Gradient& gradient)
{
    for (const Gradient::Stop& stop : gradient.stops()) {
        auto clamp = [](double v) { return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0); };
        cairo_pattern_add_color_stop_rgba(pattern, clamp(stop.location), clamp(stop.color.red),
                                          clamp(stop.color.green), clamp(stop.color.blue),
                                          clamp(stop.color.alpha));
    }
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    return PatternHandle(pattern);
}

} // namespace

void Context::drawLinearGradient(const Gradient& gradient, Point start, Point end, unsigned options)
{
    Impl& d = *m_impl;
    Float dx = end.x - start.x, dy = end.y - start.y;
    Float length = std::hypot(dx, dy);
    if (gradient.stops().empty() || !(length > 0) || !std::isfinite(length))
        return;
    PatternHandle pattern = withStops(cairo_pattern_create_linear(start.x, start.y, end.x, end.y), gradient);
    Shape shape;
    bool before = options & GradientDrawsBeforeStartLocation;
    bool after = options & GradientDrawsAfterEndLocation;
    if (!(before && after)) {
        // The band between the lines square to the axis, open on the sides that extend; as wide
        // as the clip reaches.
        Rect clipBox = clipBoundingBox();
        Float reach = 1 + std::max({std::hypot(clipBox.minX() - start.x, clipBox.minY() - start.y),
                                    std::hypot(clipBox.maxX() - start.x, clipBox.minY() - start.y),
                                    std::hypot(clipBox.minX() - start.x, clipBox.maxY() - start.y),
                                    std::hypot(clipBox.maxX() - start.x, clipBox.maxY() - start.y)});
        Point u{dx / length, dy / length};
        Point v{-u.y, u.x};
        Float from = before ? -reach : 0;
        Float to = after ? length + reach : length;
        auto at = [&](Float along, Float across) {
            return Point{start.x + u.x * along + v.x * across, start.y + u.y * along + v.y * across};
        };
        Path band;
        band.addLines({at(from, -reach), at(to, -reach), at(to, reach), at(from, reach)});
        band.closeSubpath();
        shape = Shape::fromPath(d.cr.get(), band, Shape::Kind::Fill);
    }
    d.draw(Source{std::nullopt, pattern.get(), d.state().alpha}, shape, cairoOperator(d.state().blendMode));
}

void Context::drawRadialGradient(const Gradient& gradient, Point startCenter, Float startRadius,
                                 Point endCenter, Float endRadius, unsigned options)
{
    Impl& d = *m_impl;
    if (gradient.stops().empty() || startRadius < 0 || endRadius < 0)
        return;
    PatternHandle pattern = withStops(cairo_pattern_create_radial(startCenter.x, startCenter.y, startRadius,
                                                                  endCenter.x, endCenter.y, endRadius),
                                      gradient);
    bool before = options & GradientDrawsBeforeStartLocation;
    bool after = options & GradientDrawsAfterEndLocation;
    Shape shape;
    if (!before && !after) {
        cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_NONE);
    } else if (before != after) {
        // Inside the end circle, or outside the start circle (exact for nested circles).
        Path area;
        if (before) {
            area.addEllipseInRect(
                Rect{endCenter.x - endRadius, endCenter.y - endRadius, 2 * endRadius, 2 * endRadius});
        } else {
            area.addRect(clipBoundingBox().insetBy(-1, -1));
            area.addEllipseInRect(Rect{startCenter.x - startRadius, startCenter.y - startRadius,
                                       2 * startRadius, 2 * startRadius});
        }
        shape = Shape::fromPath(d.cr.get(), area, Shape::Kind::Fill, CAIRO_FILL_RULE_EVEN_ODD);
    }
    d.draw(Source{std::nullopt, pattern.get(), d.state().alpha}, shape, cairoOperator(d.state().blendMode));
}

void Context::drawImage(const Rect& rect, const Image& image)
{
    Impl& d = *m_impl;
    Rect r = rect.standardized();
    if (r.isEmpty())
        return;
    // Padding keeps the edge pixels whole when the image is scaled.
    PatternHandle pattern = imagePattern(image, r, CAIRO_EXTEND_PAD);
    Shape shape = Shape::fromPath(d.cr.get(), Path::withRect(r), Shape::Kind::Fill);
    d.draw(Source{std::nullopt, pattern.get(), d.state().alpha}, shape, cairoOperator(d.state().blendMode));
}

void Context::drawTiledImage(const Rect& rect, const Image& image)
{
    Impl& d = *m_impl;
    Rect r = rect.standardized();
    if (r.isEmpty())
        return;
    PatternHandle pattern = imagePattern(image, r, CAIRO_EXTEND_REPEAT);
    Shape shape; // the whole clip
    d.draw(Source{std::nullopt, pattern.get(), d.state().alpha}, shape, cairoOperator(d.state().blendMode));
}

void Context::fillShadowOfPath(const Path& path, bool evenOdd, Size offset, Float blur, const Color& color)
{
    Impl& d = *m_impl;
    Shape shape = Shape::fromPath(d.cr.get(), path, Shape::Kind::Fill,
                                  evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    d.drawShadowOf(shape, offset, blur, color);
}

void Context::drawShadowOfText(const TextLayout& layout, Point origin, Size offset, Float blur,
                               const Color& color)
{
    Impl& d = *m_impl;
    Shape shape;
    shape.kind = Shape::Kind::Text;
    shape.text = &layout;
    shape.origin = origin;
    d.drawShadowOf(shape, offset, blur, color);
}

void Context::drawText(const TextLayout& layout, Point origin)
{
    Impl& d = *m_impl;
    Shape shape;
    shape.kind = Shape::Kind::Text;
    shape.text = &layout;
    shape.origin = origin;
    d.draw(d.fillSource(), shape, cairoOperator(d.state().blendMode));
}

// Transparency layers.

void Context::beginTransparencyLayer()
{
    Impl& d = *m_impl;
    d.makeBacking();
    saveGState();
    d.layers.push_back(d.states.size());
    State& inside = d.state();
    inside.alpha = 1;
    inside.blendMode = BlendMode::Normal;
    inside.shadow.reset();
    // The mask applies once, when the layer is composited.
    inside.clipMask.reset();
    cairo_push_group(d.cr.get());
}

void Context::endTransparencyLayer()
{
    Impl& d = *m_impl;
    // A layer begun outside the open backing store ends only after it.
    if (d.layers.empty() || (d.backing && d.layers.size() <= d.backing->layers))
        return;
    // Saves left open inside the layer close with it.
    while (d.states.size() > d.layers.back()) {
        d.states.pop_back();
        cairo_restore(d.cr.get());
    }
    d.layers.pop_back();
    PatternHandle layer(cairo_pop_group(d.cr.get()));
    d.states.pop_back();
    cairo_restore(d.cr.get());
    d.draw(Source{std::nullopt, layer.get(), d.state().alpha}, Shape{}, cairoOperator(d.state().blendMode));
}

void Context::beginBackingStore()
{
    beginBackingStore(false);
}

void Context::beginBackingStoreKeeping()
{
    beginBackingStore(true);
}

void Context::beginBackingStore(bool keeping)
{
    Impl& d = *m_impl;
    if (d.backing) {
        ++d.backing->ignoredBegins;
        return;
    }
    auto spot = keeping ? d.spot() : nullptr;
    saveGState();
    d.backing = Impl::Backing{d.states.size(), d.layers.size(), std::nullopt, 0, std::move(spot)};
    State& inside = d.state();
    inside.alpha = 1;
    inside.blendMode = BlendMode::Normal;
    inside.shadow.reset();
    inside.clipMask.reset();
}

void Context::endBackingStore()
{
    endBackingStore(nullptr);
}

void Context::endBackingStore(KeptDrawing* keep)
{
    Impl& d = *m_impl;
    if (!d.backing)
        return;
    if (d.backing->ignoredBegins > 0) {
        --d.backing->ignoredBegins;
        return;
    }
    // Layers and saves left open inside the store close with it.
    while (d.layers.size() > d.backing->layers)
        endTransparencyLayer();
    cairo_t* c = d.cr.get();
    auto closeDownTo = [&](size_t depth) {
        while (d.states.size() > depth) {
            d.states.pop_back();
            cairo_restore(c);
        }
    };
    PatternHandle content;
    cairo_matrix_t atPop;
    if (d.backing->pushedAt) {
        closeDownTo(*d.backing->pushedAt);
        content = d.popBacking(atPop);
    }
    closeDownTo(d.backing->floor - 1);
    d.backing.reset();
    if (!content)
        return;
    placeForCurrentMatrix(c, content.get(), atPop);
    d.draw(Source{std::nullopt, content.get(), d.state().alpha}, Shape{}, cairoOperator(d.state().blendMode));
    if (keep)
        keep->content = std::move(content);
}

std::shared_ptr<const KeptDrawing> Context::endBackingStoreKeeping()
{
    Impl& d = *m_impl;
    std::shared_ptr<KeptDrawing> kept;
    if (d.backing && d.backing->ignoredBegins == 0)
        kept = d.backing->kept;
    endBackingStore(kept.get());
    return kept;
}

bool Context::drawKept(const KeptDrawing& kept)
{
    Impl& d = *m_impl;
    if (d.backing)
        return false;
    auto here = d.spot();
    if (!here || !here->sameSpot(kept))
        return false;
    if (kept.content)
        d.draw(Source{std::nullopt, kept.content.get(), d.state().alpha}, Shape{},
               cairoOperator(d.state().blendMode));
    return true;
}

// Results.

Image Context::bitmapImage() const
{
    cairo_surface_t* s = m_impl->surface.get();
    cairo_surface_flush(s);
    const int w = m_impl->width, h = m_impl->height;
    const int stride = cairo_image_surface_get_stride(s);
    const uint8_t* data = cairo_image_surface_get_data(s);
    // Row by row onto the end, so the copy's pages are written once, not zeroed first.
    std::vector<uint32_t> pixels;
    pixels.reserve(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + ptrdiff_t(y) * stride);
        pixels.insert(pixels.end(), row, row + w);
    }
    // The sizes were checked when the context was made.
    return *Image::fromPixels(w, h, std::move(pixels), !m_impl->opaque);
}

std::optional<Foundation::Data> Context::pngData() const
{
    // Straight from the surface: a picture of the screen is not worth a copy first.
    cairo_surface_t* s = m_impl->surface.get();
    cairo_surface_flush(s);
    return detail::encodePNG(reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s)),
                             m_impl->width, m_impl->height, size_t(cairo_image_surface_get_stride(s)) / 4,
                             !m_impl->opaque);
}

} // namespace CoreGraphics
