// A canvas's current path in the bitmap's pixels (every point already placed by the
// transformation of its time), with what rasterising it would cost: Cairo's scan converter
// works per scan line a segment crosses (more so where segments cross each other) and per
// segment, so the estimate counts both, curves by their control points' extent. It keeps at most
// a bound of points and says when one is dropped.
#pragma once

#include "platform/graphics/Geometry.h"

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace CoreGraphics::detail {

class RasterPath {
public:
    explicit RasterPath(size_t maximumPoints) : m_maximumPoints(maximumPoints) {}

    void clear();
    bool isEmpty() const { return m_ops.empty(); }
    // Whether a subpath is open (a point to go on from), and that point.
    bool hasCurrentPoint() const { return m_hasCurrent; }
    Point currentPoint() const { return m_current; }
    // Each answers false when the point bound dropped the piece.
    bool moveTo(Point p);
    bool lineTo(Point p);
    bool curveTo(Point c1, Point c2, Point p);
    void close();
    size_t pointCount() const { return m_points.size(); }
    size_t memoryBytes() const { return m_ops.capacity() + m_points.capacity() * sizeof(Point); }

    // Replays the path into Cairo's current path, whose user space must be the pixels.
    void append(cairo_t* cr) const;
    // The estimated work of filling it over a bitmap `rows` pixels high, and of stroking it with a
    // pen `penWidth` pixels wide.
    double fillWork(int rows) const;
    double strokeWork(int rows, Float penWidth) const;
    // The pixels its points lie in (the curves' control points included); null when it is empty.
    Rect bounds() const;

private:
    enum class Op : uint8_t { Move, Line, Curve, Close };
    struct Cost {
        double segments = 0;
        double rows = 0; // scan lines crossed within the bitmap, summed over the segments
    };
    Cost cost(int rows) const;

    size_t m_maximumPoints;
    std::vector<Op> m_ops;
    std::vector<Point> m_points;
    Point m_start;   // of the open subpath
    Point m_current; // where it stands
    bool m_hasCurrent = false;
    bool m_closed = false; // the last piece closed its subpath
};

} // namespace CoreGraphics::detail
