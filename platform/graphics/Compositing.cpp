#include "platform/graphics/detail/Compositing.h"

#include "platform/graphics/detail/Blur.h"
#include "platform/graphics/detail/TextDrawing.h"

#include <cmath>
#include <vector>

namespace CoreGraphics::detail {

namespace {

// Cairo lets these change the destination outside the shape drawn; the platform never does.
bool unbounded(cairo_operator_t op)
{
    return op == CAIRO_OPERATOR_IN || op == CAIRO_OPERATOR_OUT || op == CAIRO_OPERATOR_DEST_IN ||
           op == CAIRO_OPERATOR_DEST_ATOP;
}

void copyLineSettings(cairo_t* from, cairo_t* to)
{
    cairo_set_line_width(to, cairo_get_line_width(from));
    cairo_set_line_cap(to, cairo_get_line_cap(from));
    cairo_set_line_join(to, cairo_get_line_join(from));
    cairo_set_miter_limit(to, cairo_get_miter_limit(from));
    int count = cairo_get_dash_count(from);
    std::vector<double> dashes(static_cast<size_t>(count));
    double offset = 0;
    if (count > 0)
        cairo_get_dash(from, dashes.data(), &offset);
    cairo_set_dash(to, dashes.data(), count, offset);
}

// The platform's compositing for any operator and mask: what is there, moved towards the
// source composited over it by the shape's coverage (times the image mask's).
void drawThroughCoverage(const Target& target, const Source& source, const Shape& shape, cairo_operator_t op)
{
    cairo_t* c = target.cr;
    cairo_push_group_with_content(c, CAIRO_CONTENT_ALPHA);
    cairo_set_operator(c, CAIRO_OPERATOR_OVER);
    cairo_set_source_rgba(c, 0, 0, 0, 1);
    shape.paint(c, 1);
    if (target.clipMask) {
        cairo_save(c);
        cairo_identity_matrix(c);
        cairo_set_operator(c, CAIRO_OPERATOR_DEST_IN);
        cairo_set_source_surface(c, target.clipMask, 0, 0);
        cairo_paint(c);
        cairo_restore(c);
    }
    PatternHandle coverage(cairo_pop_group(c));

    // What is there: the surface, or the layer or backing store being drawn in.
    cairo_surface_t* destination = cairo_get_group_target(c);
    cairo_push_group(c);
    cairo_save(c);
    cairo_identity_matrix(c);
    cairo_set_operator(c, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(c, destination, 0, 0);
    cairo_paint(c);
    cairo_restore(c);
    cairo_set_operator(c, op);
    cairo_paint_with_alpha(c, source.apply(c));
    cairo_pop_group_to_source(c);
    cairo_set_operator(c, CAIRO_OPERATOR_SOURCE);
    cairo_mask(c, coverage.get());
}

// The shape's alpha, blurred and moved by the offset, painted in the shadow's colour.
void drawShadow(const Target& target, const Source& source, const Shape& shape, cairo_operator_t op)
{
    cairo_t* c = target.cr;
    const Shadow& shadow = *target.shadow;
    const cairo_matrix_t& base = *target.base;
    double dx = shadow.offset.width, dy = shadow.offset.height;
    cairo_matrix_transform_distance(&base, &dx, &dy);
    Float sigma = shadow.blur * std::sqrt(std::fabs(base.xx * base.yy - base.xy * base.yx)) / 2;
    int margin = int(std::ceil(3 * sigma)) + 1;
    Rect box = shape.deviceExtents(c, target.width, target.height).insetBy(-margin, -margin).integral();
    box = box.intersection(Rect{-dx, -dy, Float(target.width), Float(target.height)});
    if (box.isEmpty())
        return;
    SurfaceHandle alpha(cairo_image_surface_create(CAIRO_FORMAT_A8, int(box.width()), int(box.height())));
    {
        CairoHandle a(cairo_create(alpha.get()));
        cairo_matrix_t m;
        cairo_get_matrix(c, &m);
        m.x0 -= box.minX();
        m.y0 -= box.minY();
        cairo_set_matrix(a.get(), &m);
        copyLineSettings(c, a.get());
        shape.paint(a.get(), source.apply(a.get()));
    }
    blurA8(alpha.get(), sigma);
    Shape mask;
    mask.kind = Shape::Kind::Mask;
    mask.mask = alpha.get();
    mask.maskX = box.minX() + dx;
    mask.maskY = box.minY() + dy;
    composite(target, Source{shadow.color}, mask, op, false);
}

} // namespace

cairo_operator_t cairoOperator(BlendMode mode)
{
    switch (mode) {
    case BlendMode::Normal:
        return CAIRO_OPERATOR_OVER;
    case BlendMode::Multiply:
        return CAIRO_OPERATOR_MULTIPLY;
    case BlendMode::Screen:
        return CAIRO_OPERATOR_SCREEN;
    case BlendMode::Overlay:
        return CAIRO_OPERATOR_OVERLAY;
    case BlendMode::Darken:
        return CAIRO_OPERATOR_DARKEN;
    case BlendMode::Lighten:
        return CAIRO_OPERATOR_LIGHTEN;
    case BlendMode::ColorDodge:
        return CAIRO_OPERATOR_COLOR_DODGE;
    case BlendMode::ColorBurn:
        return CAIRO_OPERATOR_COLOR_BURN;
    case BlendMode::SoftLight:
        return CAIRO_OPERATOR_SOFT_LIGHT;
    case BlendMode::HardLight:
        return CAIRO_OPERATOR_HARD_LIGHT;
    case BlendMode::Difference:
        return CAIRO_OPERATOR_DIFFERENCE;
    case BlendMode::Exclusion:
        return CAIRO_OPERATOR_EXCLUSION;
    case BlendMode::Hue:
        return CAIRO_OPERATOR_HSL_HUE;
    case BlendMode::Saturation:
        return CAIRO_OPERATOR_HSL_SATURATION;
    case BlendMode::Color:
        return CAIRO_OPERATOR_HSL_COLOR;
    case BlendMode::Luminosity:
        return CAIRO_OPERATOR_HSL_LUMINOSITY;
    case BlendMode::Clear:
        return CAIRO_OPERATOR_CLEAR;
    case BlendMode::Copy:
        return CAIRO_OPERATOR_SOURCE;
    case BlendMode::SourceIn:
        return CAIRO_OPERATOR_IN;
    case BlendMode::SourceOut:
        return CAIRO_OPERATOR_OUT;
    case BlendMode::SourceAtop:
        return CAIRO_OPERATOR_ATOP;
    case BlendMode::DestinationOver:
        return CAIRO_OPERATOR_DEST_OVER;
    case BlendMode::DestinationIn:
        return CAIRO_OPERATOR_DEST_IN;
    case BlendMode::DestinationOut:
        return CAIRO_OPERATOR_DEST_OUT;
    case BlendMode::DestinationAtop:
        return CAIRO_OPERATOR_DEST_ATOP;
    case BlendMode::XOR:
        return CAIRO_OPERATOR_XOR;
    case BlendMode::PlusDarker:
        return CAIRO_OPERATOR_MULTIPLY; // no Cairo operator; the nearest
    case BlendMode::PlusLighter:
        return CAIRO_OPERATOR_ADD;
    }
    return CAIRO_OPERATOR_OVER;
}

Float Source::apply(cairo_t* cr) const
{
    if (color) {
        setSourceColor(cr, *color);
        return 1;
    }
    cairo_set_source(cr, pattern);
    return alpha;
}

Shape Shape::fromCurrentPath(cairo_t* cr, Kind kind, cairo_fill_rule_t rule)
{
    Shape shape;
    shape.kind = kind;
    shape.rule = rule;
    shape.path.reset(cairo_copy_path(cr));
    cairo_new_path(cr);
    return shape;
}

Shape Shape::fromPath(cairo_t* cr, const Path& path, Kind kind, cairo_fill_rule_t rule)
{
    CairoPathHandle current(cairo_copy_path(cr));
    cairo_new_path(cr);
    appendPath(cr, path);
    Shape shape = fromCurrentPath(cr, kind, rule);
    cairo_append_path(cr, current.get());
    return shape;
}

void Shape::paint(cairo_t* cr, Float alpha) const
{
    switch (kind) {
    case Kind::Fill:
        cairo_new_path(cr);
        cairo_append_path(cr, path.get());
        cairo_set_fill_rule(cr, rule);
        if (alpha >= 1) {
            cairo_fill(cr);
        } else {
            cairo_save(cr);
            cairo_clip(cr);
            cairo_paint_with_alpha(cr, alpha);
            cairo_restore(cr);
        }
        break;
    case Kind::Stroke:
        cairo_new_path(cr);
        cairo_append_path(cr, path.get());
        if (alpha >= 1) {
            cairo_stroke(cr);
        } else {
            cairo_push_group(cr);
            cairo_stroke(cr);
            cairo_pop_group_to_source(cr);
            cairo_paint_with_alpha(cr, alpha);
        }
        break;
    case Kind::Paint:
        cairo_paint_with_alpha(cr, alpha);
        break;
    case Kind::Text:
        showTextLayout(cr, *text, origin);
        break;
    case Kind::Mask:
        cairo_save(cr);
        cairo_identity_matrix(cr);
        cairo_mask_surface(cr, mask, maskX, maskY);
        cairo_restore(cr);
        break;
    }
}

Rect Shape::deviceExtents(cairo_t* cr, int width, int height) const
{
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    switch (kind) {
    case Kind::Fill:
    case Kind::Stroke:
        cairo_new_path(cr);
        cairo_append_path(cr, path.get());
        if (kind == Kind::Fill)
            cairo_fill_extents(cr, &x0, &y0, &x1, &y1);
        else
            cairo_stroke_extents(cr, &x0, &y0, &x1, &y1);
        cairo_new_path(cr);
        break;
    case Kind::Paint:
        return {0, 0, Float(width), Float(height)};
    case Kind::Text: {
        Rect box = textInkBox(*text, origin);
        x0 = box.minX(), y0 = box.minY(), x1 = box.maxX(), y1 = box.maxY();
        break;
    }
    case Kind::Mask:
        return {maskX, maskY, Float(cairo_image_surface_get_width(mask)),
                Float(cairo_image_surface_get_height(mask))};
    }
    double xs[4] = {x0, x1, x0, x1}, ys[4] = {y0, y0, y1, y1};
    Rect box = Rect::null();
    for (int i = 0; i < 4; ++i) {
        cairo_user_to_device(cr, &xs[i], &ys[i]);
        box = box.unionWith(Rect{xs[i], ys[i], 0, 0});
    }
    return box;
}

void composite(const Target& target, const Source& source, const Shape& shape, cairo_operator_t op,
               bool withShadow)
{
    cairo_t* c = target.cr;
    // Images and gradients leave the current path alone; painting the shape replaces it.
    CairoPathHandle current(cairo_copy_path(c));
    if (withShadow && target.shadow && op != CAIRO_OPERATOR_CLEAR)
        drawShadow(target, source, shape, op);
    if (target.clipMask || unbounded(op)) {
        drawThroughCoverage(target, source, shape, op);
    } else {
        cairo_set_operator(c, op);
        shape.paint(c, source.apply(c));
    }
    // Never leave a source behind that points into an image's pixels.
    cairo_set_source_rgb(c, 0, 0, 0);
    cairo_set_operator(c, CAIRO_OPERATOR_OVER);
    cairo_new_path(c);
    cairo_append_path(c, current.get());
}

void compositeShadow(const Target& target, const Source& source, const Shape& shape, cairo_operator_t op)
{
    cairo_t* c = target.cr;
    CairoPathHandle current(cairo_copy_path(c));
    if (target.shadow && op != CAIRO_OPERATOR_CLEAR)
        drawShadow(target, source, shape, op);
    cairo_set_source_rgb(c, 0, 0, 0);
    cairo_set_operator(c, CAIRO_OPERATOR_OVER);
    cairo_new_path(c);
    cairo_append_path(c, current.get());
}

// A group's pattern, made under the transformation `atPop`, placed for the current one.
void placeForCurrentMatrix(cairo_t* cr, cairo_pattern_t* pattern, const cairo_matrix_t& atPop)
{
    cairo_matrix_t now, fromPop, toNow, placed, patternMatrix;
    cairo_get_matrix(cr, &now);
    fromPop = atPop;
    if (cairo_matrix_invert(&fromPop) != CAIRO_STATUS_SUCCESS)
        return;
    cairo_matrix_multiply(&toNow, &now, &fromPop);
    cairo_pattern_get_matrix(pattern, &patternMatrix);
    cairo_matrix_multiply(&placed, &toNow, &patternMatrix);
    cairo_pattern_set_matrix(pattern, &placed);
}

} // namespace CoreGraphics::detail
