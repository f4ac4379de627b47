// A path as a value (CGPath/CGMutablePath): subpaths of lines and Bézier curves, built once and
// added to drawing contexts as often as needed. Arcs, ellipses and rounded rectangles become
// cubic curves as they are added, and every element may pass through an affine transform
// first, so a path is the same whatever context it is drawn in.
//
//     CoreGraphics::Path outline;
//     outline.addRoundedRect(bounds.insetBy(0.5, 0.5), 5, 5);
//     context.addPath(outline);
//     context.strokePath();
#pragma once

#include "platform/graphics/Geometry.h"

#include <array>
#include <vector>

namespace CoreGraphics {

// Which corners of a rectangle are rounded (the values of UIRectCorner).
enum RectCorner : unsigned {
    RectCornerTopLeft = 1u << 0,
    RectCornerTopRight = 1u << 1,
    RectCornerBottomLeft = 1u << 2,
    RectCornerBottomRight = 1u << 3,
    RectCornerAllCorners = ~0u,
};

class Path {
public:
    enum class ElementType {
        MoveToPoint,
        AddLineToPoint,
        AddQuadCurveToPoint,
        AddCurveToPoint,
        CloseSubpath
    };
    // Points in order: the control point(s), then the end point; a close has none.
    struct Element {
        ElementType type;
        std::array<Point, 3> points{};
        friend bool operator==(const Element&, const Element&) = default;
    };

    static Path withRect(const Rect& rect, const AffineTransform& t = {});
    static Path withEllipseInRect(const Rect& rect, const AffineTransform& t = {});
    static Path withRoundedRect(const Rect& rect, Float cornerWidth, Float cornerHeight,
                                const AffineTransform& t = {});

    void moveToPoint(Point p, const AffineTransform& t = {});
    // Without a current point these start a subpath at their first point, as the platform does.
    void addLineToPoint(Point p, const AffineTransform& t = {});
    void addQuadCurveToPoint(Point control, Point end, const AffineTransform& t = {});
    void addCurveToPoint(Point control1, Point control2, Point end, const AffineTransform& t = {});
    // Ends the subpath with a line back to its start; the current point becomes that start.
    void closeSubpath();

    // A closed subpath: the top-left corner, then along the top edge.
    void addRect(const Rect& rect, const AffineTransform& t = {});
    void addLines(const std::vector<Point>& points, const AffineTransform& t = {});
    // A closed subpath starting at the right end of the horizontal axis.
    void addEllipseInRect(const Rect& rect, const AffineTransform& t = {});
    // A closed subpath with elliptical corners (cornerWidth x cornerHeight, each at most half
    // the side) at the corners named; the others stay square.
    void addRoundedRect(const Rect& rect, Float cornerWidth, Float cornerHeight,
                        const AffineTransform& t = {}, unsigned corners = RectCornerAllCorners);
    // An arc of the circle about `center` from `startAngle` to `endAngle` (radians, measured
    // from the x axis towards the y axis), with angles growing unless `clockwise`: a line from
    // the current point to the arc's start first, or a new subpath at the start.
    void addArc(Point center, Float radius, Float startAngle, Float endAngle, bool clockwise,
                const AffineTransform& t = {});
    // The arc of `radius` tangent to the line from the current point to `p1` and to the line
    // from `p1` to `p2`, preceded by a line to its first tangent point; a line to `p1` when the
    // three points are in one line or the radius is 0.
    void addArcToPoint(Point p1, Point p2, Float radius, const AffineTransform& t = {});
    void addPath(const Path& other, const AffineTransform& t = {});

    bool isEmpty() const { return m_elements.empty(); }
    bool hasCurrentPoint() const { return m_hasCurrentPoint; }
    // The end of the last element; the zero point for an empty path.
    Point currentPoint() const { return m_current; }
    // The box of every point, control points included; the null rectangle for an empty path.
    Rect boundingBox() const;
    // The box of the path itself (CGPathGetPathBoundingBox): of its points and of how far its
    // curves reach, their control points not included; the null rectangle for an empty path.
    Rect pathBoundingBox() const;
    const std::vector<Element>& elements() const { return m_elements; }

    friend bool operator==(const Path& a, const Path& b) { return a.m_elements == b.m_elements; }

private:
    // Adds the arc as cubic curves, points already in the untransformed space of `t`.
    void appendArc(Point center, Float radius, Float startAngle, Float endAngle, bool clockwise,
                   const AffineTransform& t);

    std::vector<Element> m_elements;
    Point m_current;
    Point m_subpathStart;
    bool m_hasCurrentPoint = false;
};

} // namespace CoreGraphics
