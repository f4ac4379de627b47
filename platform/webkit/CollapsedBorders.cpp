#include "platform/webkit/detail/CollapsedBorders.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace WebKit::detail {

using CoreGraphics::Rect;

namespace {

// The styles from the weakest to the strongest (none below them all, hidden above).
constexpr std::string_view kStyles[] = {"inset",  "groove", "outset", "ridge",
                                        "dotted", "dashed", "solid",  "double"};

// A strip in whole pixels, as browsers paint borders.
Rect snapped(CoreGraphics::Float x0, CoreGraphics::Float y0, CoreGraphics::Float x1, CoreGraphics::Float y1)
{
    x0 = std::round(x0);
    y0 = std::round(y0);
    return Rect(x0, y0, std::max<CoreGraphics::Float>(0, std::round(x1) - x0),
                std::max<CoreGraphics::Float>(0, std::round(y1) - y0));
}

} // namespace

bool CollapsedBorders::fits(int rows, int columns, size_t cells)
{
    return rows > 0 && columns > 0 &&
           (size_t(rows) + 1) * (size_t(columns) + 1) <= std::max(kMaximumEdges, 4 * cells);
}

CollapsedBorders::CollapsedBorders(int rows, int columns)
    : m_rows(rows), m_columns(columns), m_across(size_t(rows + 1) * size_t(columns)),
      m_along(size_t(rows) * size_t(columns + 1))
{
}

CollapsedBorders::Side CollapsedBorders::sideOf(const ComputedStyle& style, int side, Origin origin)
{
    Side result;
    result.origin = origin;
    const CssValue& kind = style.value(CssProperty(size_t(CssProperty::BorderTopStyle) + size_t(side)));
    if (kind.isKeyword("hidden")) {
        result.hidden = true;
        return result;
    }
    for (size_t rank = 0; rank < std::size(kStyles); ++rank)
        if (kind.isKeyword(kStyles[rank]))
            result.style = static_cast<unsigned char>(rank + 1);
    if (result.style == 0)
        return result;
    result.width = Float(
        std::max(0.0, style.value(CssProperty(size_t(CssProperty::BorderTopWidth) + size_t(side))).number));
    result.color = style.color(CssProperty(size_t(CssProperty::BorderTopColor) + size_t(side)));
    return result;
}

bool CollapsedBorders::beats(const Side& a, const Side& b)
{
    if (a.hidden || b.hidden)
        return a.hidden && !b.hidden;
    if (a.width != b.width)
        return a.width > b.width;
    if (a.style != b.style)
        return a.style > b.style;
    return a.origin > b.origin;
}

void CollapsedBorders::offer(Side& edge, const Side& side)
{
    if (beats(side, edge))
        edge = side;
}

CollapsedBorders::Sides CollapsedBorders::sidesOf(const ComputedStyle& style, Origin origin)
{
    return {sideOf(style, 0, origin), sideOf(style, 1, origin), sideOf(style, 2, origin),
            sideOf(style, 3, origin)};
}

void CollapsedBorders::offerBox(const Sides& sides, int top, int bottom, int left, int right)
{
    top = std::clamp(top, 0, m_rows);
    bottom = std::clamp(bottom, top, m_rows);
    left = std::clamp(left, 0, m_columns);
    right = std::clamp(right, left, m_columns);
    for (int column = left; column < right; ++column) {
        offer(across(top, column), sides[0]);
        offer(across(bottom, column), sides[2]);
    }
    for (int row = top; row < bottom; ++row) {
        offer(along(row, left), sides[3]);
        offer(along(row, right), sides[1]);
    }
}

Edges CollapsedBorders::edgesOf(int top, int bottom, int left, int right) const
{
    top = std::clamp(top, 0, m_rows);
    bottom = std::clamp(bottom, top, m_rows);
    left = std::clamp(left, 0, m_columns);
    right = std::clamp(right, left, m_columns);
    Edges edges;
    for (int column = left; column < right; ++column) {
        edges.top = std::max(edges.top, across(top, column).width / 2);
        edges.bottom = std::max(edges.bottom, across(bottom, column).width / 2);
    }
    for (int row = top; row < bottom; ++row) {
        edges.left = std::max(edges.left, along(row, left).width / 2);
        edges.right = std::max(edges.right, along(row, right).width / 2);
    }
    return edges;
}

std::vector<CollapsedBorders::Strip> CollapsedBorders::strips(const std::vector<Float>& columnX,
                                                              const std::vector<Float>& rowY) const
{
    if (columnX.size() != size_t(m_columns + 1) || rowY.size() != size_t(m_rows + 1))
        return {};
    // How far the edges crossing a joint reach from it: an edge painted through the joint covers it.
    auto alongAt = [&](int line, int column) { // the vertical edges meeting the horizontal line there
        Float half = 0;
        if (line > 0)
            half = std::max(half, along(line - 1, column).width / 2);
        if (line < m_rows)
            half = std::max(half, along(line, column).width / 2);
        return half;
    };
    auto acrossAt = [&](int row, int line) { // the horizontal edges meeting the vertical line there
        Float half = 0;
        if (line > 0)
            half = std::max(half, across(row, line - 1).width / 2);
        if (line < m_columns)
            half = std::max(half, across(row, line).width / 2);
        return half;
    };
    std::vector<std::pair<const Side*, Rect>> pieces;
    pieces.reserve(size_t(m_rows + 1) * size_t(m_columns) + size_t(m_rows) * size_t(m_columns + 1));
    for (int line = 0; line <= m_rows; ++line)
        for (int column = 0; column < m_columns; ++column) {
            const Side& edge = across(line, column);
            if (edge.width <= 0)
                continue;
            const Float y = rowY[size_t(line)];
            pieces.emplace_back(
                &edge, snapped(columnX[size_t(column)] - alongAt(line, column), y - edge.width / 2,
                               columnX[size_t(column) + 1] + alongAt(line, column + 1), y + edge.width / 2));
        }
    for (int row = 0; row < m_rows; ++row)
        for (int line = 0; line <= m_columns; ++line) {
            const Side& edge = along(row, line);
            if (edge.width <= 0)
                continue;
            const Float x = columnX[size_t(line)];
            pieces.emplace_back(&edge,
                                snapped(x - edge.width / 2, rowY[size_t(row)] - acrossAt(row, line),
                                        x + edge.width / 2, rowY[size_t(row) + 1] + acrossAt(row + 1, line)));
        }
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const auto& a, const auto& b) { return beats(*b.first, *a.first); });
    std::vector<Strip> result;
    result.reserve(pieces.size());
    for (const auto& [edge, rect] : pieces)
        if (!rect.isEmpty() && !edge->color.isClear())
            result.push_back({rect, edge->color});
    return result;
}

} // namespace WebKit::detail
