#include "platform/graphics/Path.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace CoreGraphics {

namespace {

constexpr Float kPi = std::numbers::pi;

Point operator+(Point a, Point b)
{
    return {a.x + b.x, a.y + b.y};
}

Point operator-(Point a, Point b)
{
    return {a.x - b.x, a.y - b.y};
}

Point operator*(Point a, Float k)
{
    return {a.x * k, a.y * k};
}

Float length(Point v)
{
    return std::hypot(v.x, v.y);
}

} // namespace

Path Path::withRect(const Rect& rect, const AffineTransform& t)
{
    Path path;
    path.addRect(rect, t);
    return path;
}

Path Path::withEllipseInRect(const Rect& rect, const AffineTransform& t)
{
    Path path;
    path.addEllipseInRect(rect, t);
    return path;
}

Path Path::withRoundedRect(const Rect& rect, Float cornerWidth, Float cornerHeight, const AffineTransform& t)
{
    Path path;
    path.addRoundedRect(rect, cornerWidth, cornerHeight, t);
    return path;
}

void Path::moveToPoint(Point p, const AffineTransform& t)
{
    p = t.apply(p);
    m_elements.push_back({ElementType::MoveToPoint, {p}});
    m_current = m_subpathStart = p;
    m_hasCurrentPoint = true;
}

void Path::addLineToPoint(Point p, const AffineTransform& t)
{
    if (!m_hasCurrentPoint) {
        moveToPoint(p, t);
        return;
    }
    p = t.apply(p);
    m_elements.push_back({ElementType::AddLineToPoint, {p}});
    m_current = p;
}

void Path::addQuadCurveToPoint(Point control, Point end, const AffineTransform& t)
{
    if (!m_hasCurrentPoint)
        moveToPoint(control, t);
    end = t.apply(end);
    m_elements.push_back({ElementType::AddQuadCurveToPoint, {t.apply(control), end}});
    m_current = end;
}

void Path::addCurveToPoint(Point control1, Point control2, Point end, const AffineTransform& t)
{
    if (!m_hasCurrentPoint)
        moveToPoint(control1, t);
    end = t.apply(end);
    m_elements.push_back({ElementType::AddCurveToPoint, {t.apply(control1), t.apply(control2), end}});
    m_current = end;
}

void Path::closeSubpath()
{
    if (!m_hasCurrentPoint || m_elements.back().type == ElementType::CloseSubpath)
        return;
    m_elements.push_back({ElementType::CloseSubpath, {}});
    m_current = m_subpathStart;
}

void Path::addRect(const Rect& rect, const AffineTransform& t)
{
    Rect r = rect.standardized();
    moveToPoint({r.minX(), r.minY()}, t);
    addLineToPoint({r.maxX(), r.minY()}, t);
    addLineToPoint({r.maxX(), r.maxY()}, t);
    addLineToPoint({r.minX(), r.maxY()}, t);
    closeSubpath();
}

void Path::addLines(const std::vector<Point>& points, const AffineTransform& t)
{
    for (size_t i = 0; i < points.size(); ++i) {
        if (i == 0)
            moveToPoint(points[i], t);
        else
            addLineToPoint(points[i], t);
    }
}

void Path::addEllipseInRect(const Rect& rect, const AffineTransform& t)
{
    Rect r = rect.standardized();
    // The unit circle's arc, scaled to the rectangle.
    AffineTransform toRect = AffineTransform::scale(r.width() / 2, r.height() / 2)
                                 .concat(AffineTransform::translation(r.midX(), r.midY()))
                                 .concat(t);
    moveToPoint({1, 0}, toRect);
    appendArc({0, 0}, 1, 0, 2 * kPi, false, toRect);
    closeSubpath();
}

void Path::addRoundedRect(const Rect& rect, Float cornerWidth, Float cornerHeight, const AffineTransform& t,
                          unsigned corners)
{
    Rect r = rect.standardized();
    Float cw = std::clamp(cornerWidth, Float(0), r.width() / 2);
    Float ch = std::clamp(cornerHeight, Float(0), r.height() / 2);
    if (cw == 0 || ch == 0)
        corners = 0;
    // A quarter of the unit circle about a corner's centre, scaled to the corner's ellipse.
    auto corner = [&](unsigned which, Point square, Point centre, Float startAngle) {
        if (!(corners & which)) {
            addLineToPoint(square, t);
            return;
        }
        AffineTransform toCorner =
            AffineTransform::scale(cw, ch).concat(AffineTransform::translation(centre.x, centre.y)).concat(t);
        Point start{std::cos(startAngle), std::sin(startAngle)};
        addLineToPoint(start, toCorner);
        appendArc({0, 0}, 1, startAngle, startAngle + kPi / 2, false, toCorner);
    };
    moveToPoint({r.minX() + ((corners & RectCornerTopLeft) ? cw : 0), r.minY()}, t);
    corner(RectCornerTopRight, {r.maxX(), r.minY()}, {r.maxX() - cw, r.minY() + ch}, -kPi / 2);
    corner(RectCornerBottomRight, {r.maxX(), r.maxY()}, {r.maxX() - cw, r.maxY() - ch}, 0);
    corner(RectCornerBottomLeft, {r.minX(), r.maxY()}, {r.minX() + cw, r.maxY() - ch}, kPi / 2);
    corner(RectCornerTopLeft, {r.minX(), r.minY()}, {r.minX() + cw, r.minY() + ch}, kPi);
    closeSubpath();
}

void Path::addArc(Point center, Float radius, Float startAngle, Float endAngle, bool clockwise,
                  const AffineTransform& t)
{
    Point start = center + Point{std::cos(startAngle), std::sin(startAngle)} * radius;
    if (m_hasCurrentPoint)
        addLineToPoint(start, t);
    else
        moveToPoint(start, t);
    appendArc(center, radius, startAngle, endAngle, clockwise, t);
}

void Path::appendArc(Point center, Float radius, Float startAngle, Float endAngle, bool clockwise,
                     const AffineTransform& t)
{
    Float sweep = endAngle - startAngle;
    // Never more than one full turn, in the direction asked for.
    if (clockwise) {
        if (sweep > 0)
            sweep = std::fmod(sweep, 2 * kPi) - 2 * kPi;
        sweep = std::max(sweep, -2 * kPi);
    } else {
        if (sweep < 0)
            sweep = std::fmod(sweep, 2 * kPi) + 2 * kPi;
        sweep = std::min(sweep, 2 * kPi);
    }
    if (sweep == 0 || radius == 0 || !std::isfinite(sweep))
        return;
    int pieces = std::max(1, int(std::ceil(std::fabs(sweep) / (kPi / 2) - 1e-9)));
    Float step = sweep / pieces;
    // Control-point distance of a cubic approximating a circular arc of `step` radians.
    Float k = 4.0 / 3.0 * std::tan(step / 4) * radius;
    Float a = startAngle;
    for (int i = 0; i < pieces; ++i) {
        Float b = a + step;
        Point p0 = center + Point{std::cos(a), std::sin(a)} * radius;
        Point p3 = center + Point{std::cos(b), std::sin(b)} * radius;
        Point c1 = p0 + Point{-std::sin(a), std::cos(a)} * k;
        Point c2 = p3 - Point{-std::sin(b), std::cos(b)} * k;
        addCurveToPoint(c1, c2, p3, t);
        a = b;
    }
}

void Path::addArcToPoint(Point p1, Point p2, Float radius, const AffineTransform& t)
{
    if (!m_hasCurrentPoint) {
        moveToPoint(p1, t);
        return;
    }
    // The current point is in the transformed space; the arc is built in the given one.
    Point p0 = t.inverted().apply(m_current);
    Point d1 = p0 - p1;
    Point d2 = p2 - p1;
    Float l1 = length(d1);
    Float l2 = length(d2);
    Float cross = d1.x * d2.y - d1.y * d2.x;
    if (radius <= 0 || l1 == 0 || l2 == 0 || std::fabs(cross) < 1e-12 * l1 * l2) {
        addLineToPoint(p1, t);
        return;
    }
    Point u1 = d1 * (1 / l1);
    Point u2 = d2 * (1 / l2);
    Float angle = std::acos(std::clamp(u1.x * u2.x + u1.y * u2.y, Float(-1), Float(1)));
    Float tangentDistance = radius / std::tan(angle / 2);
    Point t1 = p1 + u1 * tangentDistance;
    Point t2 = p1 + u2 * tangentDistance;
    Point bisector = u1 + u2;
    Point centre = p1 + bisector * (radius / std::sin(angle / 2) / length(bisector));
    addLineToPoint(t1, t);
    Float a1 = std::atan2(t1.y - centre.y, t1.x - centre.x);
    Float a2 = std::atan2(t2.y - centre.y, t2.x - centre.x);
    // Travelling p0 -> p1 -> p2 turns towards growing angles when (p1 - p0) x (p2 - p1) > 0.
    Point in = p1 - p0;
    bool clockwise = in.x * d2.y - in.y * d2.x < 0;
    appendArc(centre, radius, a1, a2, clockwise, t);
}

void Path::addPath(const Path& other, const AffineTransform& t)
{
    for (const Element& e : other.m_elements) {
        switch (e.type) {
        case ElementType::MoveToPoint:
            moveToPoint(e.points[0], t);
            break;
        case ElementType::AddLineToPoint:
            addLineToPoint(e.points[0], t);
            break;
        case ElementType::AddQuadCurveToPoint:
            addQuadCurveToPoint(e.points[0], e.points[1], t);
            break;
        case ElementType::AddCurveToPoint:
            addCurveToPoint(e.points[0], e.points[1], e.points[2], t);
            break;
        case ElementType::CloseSubpath:
            closeSubpath();
            break;
        }
    }
}

Rect Path::boundingBox() const
{
    Rect box = Rect::null();
    for (const Element& e : m_elements) {
        int count = e.type == ElementType::AddCurveToPoint       ? 3
                    : e.type == ElementType::AddQuadCurveToPoint ? 2
                    : e.type == ElementType::CloseSubpath        ? 0
                                                                 : 1;
        for (int i = 0; i < count; ++i)
            box = box.unionWith(Rect{e.points[size_t(i)], Size{}});
    }
    return box;
}

namespace {

// The parameters in (0, 1) at which a + b t + c t² has a root: where a curve turns along one axis.
std::vector<Float> turningPoints(Float a, Float b, Float c)
{
    std::vector<Float> roots;
    auto keep = [&](Float t) {
        if (t > 0 && t < 1)
            roots.push_back(t);
    };
    if (std::fabs(c) < 1e-12) {
        if (std::fabs(b) > 1e-12)
            keep(-a / b);
        return roots;
    }
    Float discriminant = b * b - 4 * c * a;
    if (discriminant < 0)
        return roots;
    Float root = std::sqrt(discriminant);
    keep((-b + root) / (2 * c));
    keep((-b - root) / (2 * c));
    return roots;
}

// The box of a cubic curve (a quadratic one is raised to a cubic first).
Rect curveBox(Point p0, Point p1, Point p2, Point p3)
{
    Rect box = Rect{p0, Size{}}.unionWith(Rect{p3, Size{}});
    auto at = [&](Float t) {
        Float u = 1 - t;
        return p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t);
    };
    // The derivative over 3 is d0 + 2 (d1 - d0) t + (d0 - 2 d1 + d2) t², each d a side of the hull.
    Point d0 = p1 - p0, d1 = p2 - p1, d2 = p3 - p2;
    for (Float t : turningPoints(d0.x, 2 * (d1.x - d0.x), d0.x - 2 * d1.x + d2.x))
        box = box.unionWith(Rect{at(t), Size{}});
    for (Float t : turningPoints(d0.y, 2 * (d1.y - d0.y), d0.y - 2 * d1.y + d2.y))
        box = box.unionWith(Rect{at(t), Size{}});
    return box;
}

} // namespace

Rect Path::pathBoundingBox() const
{
    Rect box = Rect::null();
    Point current;
    for (const Element& e : m_elements) {
        switch (e.type) {
        case ElementType::MoveToPoint:
        case ElementType::AddLineToPoint:
            box = box.unionWith(Rect{e.points[0], Size{}});
            current = e.points[0];
            break;
        case ElementType::AddQuadCurveToPoint:
            box = box.unionWith(curveBox(current, current + (e.points[0] - current) * (2.0 / 3),
                                         e.points[1] + (e.points[0] - e.points[1]) * (2.0 / 3), e.points[1]));
            current = e.points[1];
            break;
        case ElementType::AddCurveToPoint:
            box = box.unionWith(curveBox(current, e.points[0], e.points[1], e.points[2]));
            current = e.points[2];
            break;
        case ElementType::CloseSubpath:
            break;
        }
    }
    return box;
}

} // namespace CoreGraphics
