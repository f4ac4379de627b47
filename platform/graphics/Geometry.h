// Points, sizes, rectangles and affine transforms in points (floating point, y growing downwards,
// as the view tree uses them), with the rectangle arithmetic the views, layout and drawing share:
// edges and centres, insetting, offsetting, intersections, unions, containment and integral
// rounding. A rectangle with a negative width or height is read as its standardised form; the
// null rectangle (what an empty intersection gives) is apart from every other rectangle.
#pragma once

#include <cmath>
#include <limits>
#include <string>

namespace CoreGraphics {

using Float = double;

struct Point {
    Float x = 0;
    Float y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    Float width = 0;
    Float height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    Point origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(Float x, Float y, Float width, Float height) : origin{x, y}, size{width, height} {}
    constexpr Rect(Point o, Size s) : origin(o), size(s) {}

    static Rect null();
    bool isNull() const;
    // Null, or no area.
    bool isEmpty() const;
    Rect standardized() const;

    Float minX() const;
    Float midX() const;
    Float maxX() const;
    Float minY() const;
    Float midY() const;
    Float maxY() const;
    Float width() const { return std::fabs(size.width); }
    Float height() const { return std::fabs(size.height); }
    Point center() const { return {midX(), midY()}; }

    Rect insetBy(Float dx, Float dy) const;
    Rect offsetBy(Float dx, Float dy) const;
    Rect intersection(const Rect& other) const;
    Rect unionWith(const Rect& other) const;
    // The smallest rectangle with integral edges that holds this one.
    Rect integral() const;
    bool contains(Point p) const;
    bool contains(const Rect& other) const;
    bool intersects(const Rect& other) const;

    friend bool operator==(const Rect&, const Rect&) = default;
};

// Distances inward from a rectangle's four edges: cap insets of resizable images, content and
// title insets. Negative values grow the rectangle.
struct EdgeInsets {
    Float top = 0;
    Float left = 0;
    Float bottom = 0;
    Float right = 0;

    friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

// The rectangle less the insets (UIEdgeInsetsInsetRect).
inline Rect EdgeInsetsInsetRect(const Rect& rect, const EdgeInsets& insets)
{
    return {rect.origin.x + insets.left, rect.origin.y + insets.top,
            rect.size.width - insets.left - insets.right, rect.size.height - insets.top - insets.bottom};
}

// "{{x, y}, {w, h}}", "{w, h}", "{x, y}": the platform's string forms.
std::string toString(const Rect& r);
std::string toString(Size s);
std::string toString(Point p);
// Read "{w, h}" and "{{x, y}, {w, h}}"; anything else gives the zero size or rectangle.
Size sizeFromString(const std::string& text);
Rect rectFromString(const std::string& text);

// x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct AffineTransform {
    Float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static AffineTransform identity() { return {}; }
    static AffineTransform translation(Float tx, Float ty) { return {1, 0, 0, 1, tx, ty}; }
    static AffineTransform scale(Float sx, Float sy) { return {sx, 0, 0, sy, 0, 0}; }
    static AffineTransform rotation(Float radians);

    bool isIdentity() const { return *this == AffineTransform{}; }
    // This transform followed by `then`.
    AffineTransform concat(const AffineTransform& then) const;
    AffineTransform translated(Float x, Float y) const { return translation(x, y).concat(*this); }
    AffineTransform scaled(Float sx, Float sy) const { return scale(sx, sy).concat(*this); }
    AffineTransform rotated(Float radians) const { return rotation(radians).concat(*this); }
    // A transform that cannot be inverted is returned unchanged, as the platform does.
    AffineTransform inverted() const;

    Point apply(Point p) const;
    Size apply(Size s) const;
    // The bounding box of the transformed rectangle.
    Rect apply(const Rect& r) const;

    friend bool operator==(const AffineTransform&, const AffineTransform&) = default;
};

} // namespace CoreGraphics
