// A canvas's path (its points placed by the transformation of their time) and what is drawn of
// it: fills, strokes, clips and the tests of a point, and the rectangles drawn past it.
#include "platform/graphics/Canvas2D.h"

#include "platform/graphics/detail/Canvas2DImpl.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace CoreGraphics {

using detail::allFinite;

namespace {

constexpr Float Pi = std::numbers::pi;
constexpr Float TwoPi = 2 * std::numbers::pi;

} // namespace

// Paths: points go in placed by the transformation of their time; a transformation that cannot
// place anything adds nothing.

void Canvas2D::beginPath()
{
    m_impl->path.clear();
}

void Canvas2D::closePath()
{
    m_impl->path.close();
}

void Canvas2D::moveTo(Float x, Float y)
{
    Impl& d = *m_impl;
    if (allFinite({x, y}) && d.transformUsable() && !d.path.moveTo(d.state.transform.apply(Point{x, y})))
        d.refuse(Refusal::PathTooLong);
}

void Canvas2D::lineTo(Float x, Float y)
{
    Impl& d = *m_impl;
    if (allFinite({x, y}) && d.transformUsable() && !d.path.lineTo(d.state.transform.apply(Point{x, y})))
        d.refuse(Refusal::PathTooLong);
}

void Canvas2D::quadraticCurveTo(Float cpx, Float cpy, Float x, Float y)
{
    Impl& d = *m_impl;
    if (!allFinite({cpx, cpy, x, y}) || !d.transformUsable())
        return;
    const AffineTransform& t = d.state.transform;
    Point control = t.apply(Point{cpx, cpy});
    if (!d.path.hasCurrentPoint() && !d.path.moveTo(control)) {
        d.refuse(Refusal::PathTooLong);
        return;
    }
    // Raised to a cubic, in pixels (the transformation keeps the construction).
    Point from = d.path.currentPoint(), to = t.apply(Point{x, y});
    Point c1{from.x + 2.0 / 3 * (control.x - from.x), from.y + 2.0 / 3 * (control.y - from.y)};
    Point c2{to.x + 2.0 / 3 * (control.x - to.x), to.y + 2.0 / 3 * (control.y - to.y)};
    if (!d.path.curveTo(c1, c2, to))
        d.refuse(Refusal::PathTooLong);
}

void Canvas2D::bezierCurveTo(Float cp1x, Float cp1y, Float cp2x, Float cp2y, Float x, Float y)
{
    Impl& d = *m_impl;
    if (!allFinite({cp1x, cp1y, cp2x, cp2y, x, y}) || !d.transformUsable())
        return;
    const AffineTransform& t = d.state.transform;
    if (!d.path.curveTo(t.apply(Point{cp1x, cp1y}), t.apply(Point{cp2x, cp2y}), t.apply(Point{x, y})))
        d.refuse(Refusal::PathTooLong);
}

void Canvas2D::ellipse(Float x, Float y, Float rx, Float ry, Float rotation, Float start, Float end,
                       bool anticlockwise)
{
    Impl& d = *m_impl;
    if (!allFinite({x, y, rx, ry, rotation, start, end}) || rx < 0 || ry < 0 || !d.transformUsable())
        return;
    // The sweep as the canvas reads the angles: a full turn at most, in the direction asked.
    Float sweep = end - start;
    if (!anticlockwise) {
        if (sweep >= TwoPi)
            sweep = TwoPi;
        else if ((sweep = std::fmod(sweep, TwoPi)) < 0)
            sweep += TwoPi;
    } else {
        if (-sweep >= TwoPi)
            sweep = -TwoPi;
        else if ((sweep = std::fmod(sweep, TwoPi)) > 0)
            sweep -= TwoPi;
    }
    // In the ellipse's own space (a unit circle), placed by the ellipse and the transformation.
    AffineTransform place = AffineTransform::scale(rx, ry)
                                .concat(AffineTransform::rotation(rotation))
                                .concat(AffineTransform::translation(x, y))
                                .concat(d.state.transform);
    auto at = [&](Float angle) { return place.apply(Point{std::cos(angle), std::sin(angle)}); };
    Point first = at(start);
    bool added = d.path.hasCurrentPoint() ? d.path.lineTo(first) : d.path.moveTo(first);
    int pieces = std::max(1, int(std::ceil(std::fabs(sweep) / (Pi / 2) - 1e-9)));
    Float step = sweep / pieces;
    Float k = 4.0 / 3 * std::tan(step / 4);
    for (int i = 0; i < pieces && added; ++i) {
        Float a0 = start + i * step, a1 = a0 + step;
        Point c1 = place.apply(Point{std::cos(a0) - k * std::sin(a0), std::sin(a0) + k * std::cos(a0)});
        Point c2 = place.apply(Point{std::cos(a1) + k * std::sin(a1), std::sin(a1) - k * std::cos(a1)});
        added = d.path.curveTo(c1, c2, at(a1));
    }
    if (!added)
        d.refuse(Refusal::PathTooLong);
}

void Canvas2D::arc(Float x, Float y, Float radius, Float start, Float end, bool anticlockwise)
{
    ellipse(x, y, radius, radius, 0, start, end, anticlockwise);
}

void Canvas2D::arcTo(Float x1, Float y1, Float x2, Float y2, Float radius)
{
    Impl& d = *m_impl;
    if (!allFinite({x1, y1, x2, y2, radius}) || radius < 0 || !d.transformUsable())
        return;
    if (!d.path.hasCurrentPoint()) {
        moveTo(x1, y1);
        return;
    }
    // The construction in user space: the current point brought back from pixels.
    Point p0 = d.state.transform.inverted().apply(d.path.currentPoint());
    Point p1{x1, y1}, p2{x2, y2};
    Float ax = p0.x - p1.x, ay = p0.y - p1.y, bx = p2.x - p1.x, by = p2.y - p1.y;
    Float la = std::hypot(ax, ay), lb = std::hypot(bx, by);
    Float cross = ax * by - ay * bx;
    if (la == 0 || lb == 0 || radius == 0 || std::fabs(cross) <= 1e-9 * la * lb) {
        lineTo(x1, y1);
        return;
    }
    // The circle touching both lines: its tangent points lie `along` from p1 on each.
    Float cosTheta = (ax * bx + ay * by) / (la * lb);
    Float theta = std::acos(std::clamp<Float>(cosTheta, -1, 1));
    Float along = radius / std::tan(theta / 2);
    Point t0{p1.x + ax / la * along, p1.y + ay / la * along};
    Point t1{p1.x + bx / lb * along, p1.y + by / lb * along};
    // The centre lies on the bisector, `radius` from each line.
    Float bisx = ax / la + bx / lb, bisy = ay / la + by / lb;
    Float lbis = std::hypot(bisx, bisy);
    Float toCentre = radius / std::sin(theta / 2);
    Point centre{p1.x + bisx / lbis * toCentre, p1.y + bisy / lbis * toCentre};
    Float a0 = std::atan2(t0.y - centre.y, t0.x - centre.x);
    Float a1 = std::atan2(t1.y - centre.y, t1.x - centre.x);
    // Clockwise (in y-down space) when the turn from p0 through p1 to p2 is anticlockwise.
    ellipse(centre.x, centre.y, radius, radius, 0, a0, a1, cross > 0);
}

void Canvas2D::rect(const Rect& r)
{
    Impl& d = *m_impl;
    Float x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
    if (!allFinite({x, y, w, h}) || !d.transformUsable())
        return;
    const AffineTransform& t = d.state.transform;
    bool added = d.path.moveTo(t.apply(Point{x, y})) && d.path.lineTo(t.apply(Point{x + w, y})) &&
                 d.path.lineTo(t.apply(Point{x + w, y + h})) && d.path.lineTo(t.apply(Point{x, y + h}));
    if (!added) {
        d.refuse(Refusal::PathTooLong);
        return;
    }
    d.path.close();
    d.path.moveTo(t.apply(Point{x, y}));
}

void Canvas2D::Impl::fillCurrentPath(cairo_t* c, const CanvasPaint& paint, Float alpha)
{
    if (!setSource(paint, alpha)) {
        cairo_new_path(c);
        return;
    }
    if (alpha < 1 && !foldsAlpha(paint)) {
        cairo_clip(c);
        cairo_paint_with_alpha(c, alpha);
    } else {
        cairo_fill(c);
    }
}

void Canvas2D::fill(CanvasFillRule rule)
{
    Impl& d = *m_impl;
    if (d.path.isEmpty() || !d.transformUsable() || !d.mayWork(d.path.fillWork(d.height)))
        return;
    const CanvasPaint& paint = d.state.fill;
    d.paint(
        [&](cairo_t* c, Float alpha) {
            d.setMatrix(d.state.transform);
            d.clipToPatternBand(paint);
            cairo_identity_matrix(c);
            cairo_new_path(c);
            d.path.append(c);
            cairo_set_fill_rule(c, rule == CanvasFillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD
                                                                   : CAIRO_FILL_RULE_WINDING);
            d.setMatrix(d.state.transform);
            d.fillCurrentPath(c, paint, alpha);
        },
        d.path.bounds(), true);
    d.recover();
}

void Canvas2D::stroke()
{
    Impl& d = *m_impl;
    if (d.path.isEmpty() || !d.transformUsable())
        return;
    const Float pen = d.state.lineWidth * detail::stretchOf(d.state.transform);
    if (!d.mayWork(d.path.strokeWork(d.height, pen)))
        return;
    const CanvasPaint& paint = d.state.stroke;
    // A miter reaches out at most miterLimit / 2 widths (and a square cap half a width's diagonal).
    Float reach = pen * std::max<Float>(d.state.miterLimit / 2, 1) + 2;
    d.paint(
        [&](cairo_t* c, Float alpha) {
            d.setMatrix(d.state.transform);
            d.clipToPatternBand(paint);
            cairo_identity_matrix(c);
            cairo_new_path(c);
            d.path.append(c);
            d.setMatrix(d.state.transform);
            d.applyStrokeSettings();
            if (d.setSource(paint, alpha))
                cairo_stroke(c);
            cairo_new_path(c);
        },
        d.path.bounds().insetBy(-reach, -reach), Impl::foldsAlpha(paint));
    d.recover();
}

void Canvas2D::clip(CanvasFillRule rule)
{
    Impl& d = *m_impl;
    if (!d.transformUsable())
        return;
    double work = d.path.fillWork(d.height);
    if (!d.mayWork(work))
        return;
    cairo_t* c = d.cr.get();
    cairo_identity_matrix(c);
    cairo_new_path(c);
    d.path.append(c);
    cairo_set_fill_rule(c,
                        rule == CanvasFillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_clip(c);
    d.state.clipWork += work;
    d.recover();
}

bool Canvas2D::isPointInPath(Point point, CanvasFillRule rule) const
{
    Impl& d = *m_impl;
    if (!allFinite({point.x, point.y}) || d.path.isEmpty())
        return false;
    cairo_t* c = d.cr.get();
    cairo_save(c);
    cairo_identity_matrix(c);
    cairo_new_path(c);
    d.path.append(c);
    cairo_set_fill_rule(c,
                        rule == CanvasFillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    bool inside = cairo_in_fill(c, point.x, point.y);
    cairo_new_path(c);
    cairo_restore(c);
    return inside;
}

bool Canvas2D::isPointInStroke(Point point) const
{
    Impl& d = *m_impl;
    if (!allFinite({point.x, point.y}) || d.path.isEmpty() || !d.transformUsable())
        return false;
    cairo_t* c = d.cr.get();
    cairo_save(c);
    cairo_identity_matrix(c);
    cairo_new_path(c);
    d.path.append(c);
    d.setMatrix(d.state.transform);
    d.applyStrokeSettings();
    Point user = d.state.transform.inverted().apply(point);
    bool inside = cairo_in_stroke(c, user.x, user.y);
    cairo_new_path(c);
    cairo_restore(c);
    return inside;
}

void Canvas2D::fillRect(const Rect& r)
{
    Impl& d = *m_impl;
    if (!allFinite({r.origin.x, r.origin.y, r.size.width, r.size.height}) || r.size.width == 0 ||
        r.size.height == 0 || !d.transformUsable() || !d.mayWork(4))
        return;
    const CanvasPaint& paint = d.state.fill;
    d.paint(
        [&](cairo_t* c, Float alpha) {
            d.setMatrix(d.state.transform);
            d.clipToPatternBand(paint);
            cairo_new_path(c);
            cairo_rectangle(c, r.origin.x, r.origin.y, r.size.width, r.size.height);
            d.fillCurrentPath(c, paint, alpha);
        },
        d.state.transform.apply(r), true);
    d.recover();
}

void Canvas2D::strokeRect(const Rect& r)
{
    Impl& d = *m_impl;
    Float x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
    if (!allFinite({x, y, w, h}) || (w == 0 && h == 0) || !d.transformUsable())
        return;
    // A rectangle of no width or no height strokes as a line, with its caps.
    detail::RasterPath outline(8);
    const AffineTransform& t = d.state.transform;
    outline.moveTo(t.apply(Point{x, y}));
    if (w == 0 || h == 0) {
        outline.lineTo(t.apply(Point{x + w, y + h}));
    } else {
        outline.lineTo(t.apply(Point{x + w, y}));
        outline.lineTo(t.apply(Point{x + w, y + h}));
        outline.lineTo(t.apply(Point{x, y + h}));
        outline.close();
    }
    const Float pen = d.state.lineWidth * detail::stretchOf(t);
    if (!d.mayWork(outline.strokeWork(d.height, pen)))
        return;
    const CanvasPaint& paint = d.state.stroke;
    Float reach = pen * std::max<Float>(d.state.miterLimit / 2, 1) + 2;
    d.paint(
        [&](cairo_t* c, Float alpha) {
            d.setMatrix(t);
            d.clipToPatternBand(paint);
            cairo_identity_matrix(c);
            cairo_new_path(c);
            outline.append(c);
            d.setMatrix(t);
            d.applyStrokeSettings();
            if (d.setSource(paint, alpha))
                cairo_stroke(c);
            cairo_new_path(c);
        },
        outline.bounds().insetBy(-reach, -reach), Impl::foldsAlpha(paint));
    d.recover();
}

void Canvas2D::clearRect(const Rect& r)
{
    Impl& d = *m_impl;
    if (!allFinite({r.origin.x, r.origin.y, r.size.width, r.size.height}) || !d.transformUsable())
        return;
    cairo_t* c = d.cr.get();
    cairo_save(c);
    d.setMatrix(d.state.transform);
    cairo_new_path(c);
    cairo_rectangle(c, r.origin.x, r.origin.y, r.size.width, r.size.height);
    cairo_set_operator(c, CAIRO_OPERATOR_CLEAR);
    cairo_fill(c);
    cairo_restore(c);
    d.recover();
}

} // namespace CoreGraphics
