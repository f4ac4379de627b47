#include "platform/graphics/Geometry.h"

#include <algorithm>
#include <cstdio>

namespace CoreGraphics {

namespace {
constexpr Float kInfinity = std::numeric_limits<Float>::infinity();
}

Rect Rect::null()
{
    return {kInfinity, kInfinity, 0, 0};
}

bool Rect::isNull() const
{
    return std::isinf(origin.x) || std::isinf(origin.y);
}

bool Rect::isEmpty() const
{
    return isNull() || size.width == 0 || size.height == 0;
}

Rect Rect::standardized() const
{
    if (isNull())
        return *this;
    Rect r = *this;
    if (r.size.width < 0) {
        r.origin.x += r.size.width;
        r.size.width = -r.size.width;
    }
    if (r.size.height < 0) {
        r.origin.y += r.size.height;
        r.size.height = -r.size.height;
    }
    return r;
}

// The edges of the standardised form, without making it: layout and hit testing ask them of
// every box.
Float Rect::minX() const
{
    return size.width < 0 && !isNull() ? origin.x + size.width : origin.x;
}
Float Rect::minY() const
{
    return size.height < 0 && !isNull() ? origin.y + size.height : origin.y;
}
Float Rect::maxX() const
{
    return minX() + width();
}
Float Rect::maxY() const
{
    return minY() + height();
}
Float Rect::midX() const
{
    return minX() + width() / 2;
}
Float Rect::midY() const
{
    return minY() + height() / 2;
}

Rect Rect::insetBy(Float dx, Float dy) const
{
    if (isNull())
        return *this;
    Rect r = standardized();
    r.origin.x += dx;
    r.origin.y += dy;
    r.size.width -= 2 * dx;
    r.size.height -= 2 * dy;
    if (r.size.width < 0 || r.size.height < 0)
        return null();
    return r;
}

Rect Rect::offsetBy(Float dx, Float dy) const
{
    if (isNull())
        return *this;
    Rect r = standardized();
    r.origin.x += dx;
    r.origin.y += dy;
    return r;
}

Rect Rect::intersection(const Rect& other) const
{
    if (isNull() || other.isNull())
        return null();
    const Rect a = standardized(), b = other.standardized();
    Float x0 = std::max(a.origin.x, b.origin.x);
    Float y0 = std::max(a.origin.y, b.origin.y);
    Float x1 = std::min(a.origin.x + a.size.width, b.origin.x + b.size.width);
    Float y1 = std::min(a.origin.y + a.size.height, b.origin.y + b.size.height);
    if (x1 < x0 || y1 < y0)
        return null();
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect Rect::unionWith(const Rect& other) const
{
    if (isNull())
        return other.standardized();
    if (other.isNull())
        return standardized();
    Float x0 = std::min(minX(), other.minX());
    Float y0 = std::min(minY(), other.minY());
    Float x1 = std::max(maxX(), other.maxX());
    Float y1 = std::max(maxY(), other.maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect Rect::integral() const
{
    if (isNull())
        return *this;
    Float x0 = std::floor(minX());
    Float y0 = std::floor(minY());
    Float x1 = std::ceil(maxX());
    Float y1 = std::ceil(maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

bool Rect::contains(Point p) const
{
    return !isNull() && p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
}

bool Rect::contains(const Rect& other) const
{
    if (isNull() || other.isNull())
        return false;
    return other.minX() >= minX() && other.maxX() <= maxX() && other.minY() >= minY() &&
           other.maxY() <= maxY();
}

bool Rect::intersects(const Rect& other) const
{
    return !intersection(other).isNull();
}

namespace {
std::string number(Float v)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}
} // namespace

std::string toString(Point p)
{
    return std::string("{") + number(p.x) + ", " + number(p.y) + "}";
}

std::string toString(Size s)
{
    return std::string("{") + number(s.width) + ", " + number(s.height) + "}";
}

std::string toString(const Rect& r)
{
    return std::string("{") + toString(r.origin) + ", " + toString(r.size) + "}";
}

Size sizeFromString(const std::string& text)
{
    double w = 0;
    double h = 0;
    if (std::sscanf(text.c_str(), " { %lf , %lf }", &w, &h) == 2)
        return {w, h};
    return {};
}

Rect rectFromString(const std::string& text)
{
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;
    if (std::sscanf(text.c_str(), " { { %lf , %lf } , { %lf , %lf } }", &x, &y, &w, &h) == 4)
        return {x, y, w, h};
    return {};
}

AffineTransform AffineTransform::rotation(Float radians)
{
    Float s = std::sin(radians);
    Float c = std::cos(radians);
    return {c, s, -s, c, 0, 0};
}

AffineTransform AffineTransform::concat(const AffineTransform& t) const
{
    return {a * t.a + b * t.c, a * t.b + b * t.d,          c * t.a + d * t.c,
            c * t.b + d * t.d, tx * t.a + ty * t.c + t.tx, tx * t.b + ty * t.d + t.ty};
}

AffineTransform AffineTransform::inverted() const
{
    Float det = a * d - b * c;
    if (det == 0 || !std::isfinite(det))
        return *this;
    return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
}

Point AffineTransform::apply(Point p) const
{
    return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty};
}

Size AffineTransform::apply(Size s) const
{
    return {a * s.width + c * s.height, b * s.width + d * s.height};
}

Rect AffineTransform::apply(const Rect& r) const
{
    if (r.isNull())
        return r;
    Point corners[4] = {apply(Point{r.minX(), r.minY()}), apply(Point{r.maxX(), r.minY()}),
                        apply(Point{r.minX(), r.maxY()}), apply(Point{r.maxX(), r.maxY()})};
    Float x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
    for (const Point& p : corners) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

} // namespace CoreGraphics
