// The borders of a table whose borders collapse (`border-collapse: collapse`): each edge of its
// grid, between two cells or between a cell and the table's side, is one border, chosen among
// those the cells, rows, row groups, columns, column groups and the table put there: a hidden
// border hides the edge, else the wider wins, then the style (double, solid, dashed, dotted,
// ridge, outset, groove, inset), then the cell over the row, the row group, the column, the
// column group and the table, and between two of a kind the one to the left or above. A cell
// takes half of each of its edges as its border, the table half of the widest edge along each of
// its sides; the edges are painted centred on the grid's lines, the stronger over the weaker
// where they meet.
//
//     CollapsedBorders borders(2, 3);           // rows, columns
//     borders.offerBox(CollapsedBorders::sidesOf(table, Origin::Table), 0, 2, 0, 3);
//     borders.offerBox(CollapsedBorders::sidesOf(cell, Origin::Cell), 0, 1, 1, 2);
//     Edges own = borders.edgesOf(0, 1, 1, 2); // the cell's border widths
#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/webkit/detail/ComputedStyle.h"
#include "platform/webkit/detail/LayoutGeometry.h"

#include <array>
#include <vector>

namespace WebKit::detail {

class CollapsedBorders {
public:
    using Float = CoreGraphics::Float;

    // Where a border comes from; a later one wins over an earlier one of the same width and style.
    enum class Origin : unsigned char { Table, ColumnGroup, Column, RowGroup, Row, Cell };
    // A piece of an edge to paint, in the page's coordinates.
    struct Strip {
        CoreGraphics::Rect rect;
        CoreGraphics::Color color;
    };

    // A grid of more edges than this and than four for each of its `cells` is not resolved edge
    // by edge (its cells keep their own borders): a page's spans can make a grid of few cells and
    // very many edges, while a grid its cells fill costs about two edges a cell.
    static constexpr size_t kMaximumEdges = 200'000;
    static bool fits(int rows, int columns, size_t cells);

    CollapsedBorders(int rows, int columns);

    // One side of a box as its style gives it.
    struct Side {
        Float width = 0;
        unsigned char style = 0; // its rank among the styles; 0: none
        bool hidden = false;
        Origin origin = Origin::Table;
        CoreGraphics::Color color{};
    };
    // A box's top, right, bottom and left sides.
    using Sides = std::array<Side, 4>;
    static Sides sidesOf(const ComputedStyle& style, Origin origin);

    // Offers the four sides of a box that covers the rows [top, bottom) and the columns
    // [left, right): its top side to the line above those rows, its left to the line left of
    // those columns, and so on.
    void offerBox(const Sides& sides, int top, int bottom, int left, int right);

    // Half of the widest edge along each side of the rows [top, bottom) and columns [left, right):
    // a cell's border widths, or (the whole grid) the table's.
    Edges edgesOf(int top, int bottom, int left, int right) const;

    // The edges' strips, on the lines `columnX` (columns + 1 of them, from the left) and `rowY`
    // (rows + 1, from the top), in whole pixels, each meeting edges' stronger painted later.
    std::vector<Strip> strips(const std::vector<Float>& columnX, const std::vector<Float>& rowY) const;

private:
    static Side sideOf(const ComputedStyle& style, int side, Origin origin);
    static bool beats(const Side& a, const Side& b);
    static void offer(Side& edge, const Side& side);
    // The edge under the horizontal line `line` over column `column`, and the one on the vertical
    // line `line` along row `row`.
    Side& across(int line, int column) { return m_across[size_t(line) * size_t(m_columns) + size_t(column)]; }
    const Side& across(int line, int column) const
    {
        return m_across[size_t(line) * size_t(m_columns) + size_t(column)];
    }
    Side& along(int row, int line) { return m_along[size_t(row) * size_t(m_columns + 1) + size_t(line)]; }
    const Side& along(int row, int line) const
    {
        return m_along[size_t(row) * size_t(m_columns + 1) + size_t(line)];
    }

    int m_rows, m_columns;
    std::vector<Side> m_across; // (rows + 1) x columns
    std::vector<Side> m_along;  // rows x (columns + 1)
};

} // namespace WebKit::detail
