#include "platform/graphics/detail/RasterPath.h"

#include <algorithm>
#include <cmath>

namespace CoreGraphics::detail {

namespace {

// The scan lines of a bitmap `rows` high that the span from y0 to y1 crosses.
double rowsCrossed(Float y0, Float y1, int rows)
{
    Float top = std::max<Float>(0, std::min(y0, y1));
    Float bottom = std::min<Float>(rows, std::max(y0, y1));
    return bottom > top ? bottom - top + 1 : 1;
}

} // namespace

void RasterPath::clear()
{
    m_ops.clear();
    m_points.clear();
    m_hasCurrent = false;
    m_closed = false;
    // A path grown large once gives its room back.
    if (m_points.capacity() > 4096) {
        m_ops.shrink_to_fit();
        m_points.shrink_to_fit();
    }
}

bool RasterPath::moveTo(Point p)
{
    if (m_points.size() + 1 > m_maximumPoints)
        return false;
    m_ops.push_back(Op::Move);
    m_points.push_back(p);
    m_start = m_current = p;
    m_hasCurrent = true;
    m_closed = false;
    return true;
}

bool RasterPath::lineTo(Point p)
{
    if (!m_hasCurrent)
        return moveTo(p);
    if (m_points.size() + 1 > m_maximumPoints)
        return false;
    if (m_closed) // a new subpath from where the closed one began
        m_closed = false;
    m_ops.push_back(Op::Line);
    m_points.push_back(p);
    m_current = p;
    return true;
}

bool RasterPath::curveTo(Point c1, Point c2, Point p)
{
    if (!m_hasCurrent && !moveTo(c1))
        return false;
    if (m_points.size() + 3 > m_maximumPoints)
        return false;
    m_closed = false;
    m_ops.push_back(Op::Curve);
    m_points.insert(m_points.end(), {c1, c2, p});
    m_current = p;
    return true;
}

void RasterPath::close()
{
    if (!m_hasCurrent || m_closed)
        return;
    m_ops.push_back(Op::Close);
    m_current = m_start;
    m_closed = true;
}

void RasterPath::append(cairo_t* cr) const
{
    const Point* p = m_points.data();
    for (Op op : m_ops) {
        switch (op) {
        case Op::Move:
            cairo_move_to(cr, p->x, p->y);
            ++p;
            break;
        case Op::Line:
            cairo_line_to(cr, p->x, p->y);
            ++p;
            break;
        case Op::Curve:
            cairo_curve_to(cr, p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y);
            p += 3;
            break;
        case Op::Close:
            cairo_close_path(cr);
            break;
        }
    }
}

RasterPath::Cost RasterPath::cost(int rows) const
{
    Cost cost;
    const Point* p = m_points.data();
    Point at, start;
    for (Op op : m_ops) {
        switch (op) {
        case Op::Move:
            at = start = *p++;
            break;
        case Op::Line:
            cost.segments += 1;
            cost.rows += rowsCrossed(at.y, p->y, rows);
            at = *p++;
            break;
        case Op::Curve: {
            // Flattened into about the square root of its extent in pieces; it may go down and
            // up again within its control points' span.
            Float top = std::min({at.y, p[0].y, p[1].y, p[2].y});
            Float bottom = std::max({at.y, p[0].y, p[1].y, p[2].y});
            Float left = std::min({at.x, p[0].x, p[1].x, p[2].x});
            Float right = std::max({at.x, p[0].x, p[1].x, p[2].x});
            Float extent = std::min<Float>(std::max(bottom - top, right - left), 1e7);
            cost.segments += 1 + std::sqrt(extent);
            cost.rows += 2 * rowsCrossed(top, bottom, rows);
            at = p[2];
            p += 3;
            break;
        }
        case Op::Close:
            cost.segments += 1;
            cost.rows += rowsCrossed(at.y, start.y, rows);
            at = start;
            break;
        }
    }
    return cost;
}

double RasterPath::fillWork(int rows) const
{
    Cost c = cost(rows);
    return c.segments + c.rows / 2;
}

double RasterPath::strokeWork(int rows, Float penWidth) const
{
    // Each segment becomes a quadrilateral as tall as it is plus the pen, with a join; the
    // stroker's own work is some three times the filler's.
    Cost c = cost(rows);
    double pen = std::min<double>(std::max<Float>(penWidth, 1), rows);
    double crossed = std::min<double>(c.rows + c.segments * pen, c.segments * (rows + 1.0));
    return 3 * (c.segments + crossed);
}

Rect RasterPath::bounds() const
{
    if (m_points.empty())
        return Rect::null();
    Float x0 = m_points[0].x, x1 = x0, y0 = m_points[0].y, y1 = y0;
    for (const Point& p : m_points) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

} // namespace CoreGraphics::detail
