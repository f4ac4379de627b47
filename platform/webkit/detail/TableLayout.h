// Tables, as a browser's automatic table layout lays them out: the rows of a table (in its row
// groups, or straight inside it), each cell in the first free column of its row, spanning
// colspan columns and rowspan rows; each column as wide as its cells ask (between the narrowest
// their content can be and the widest it would be, or a width given), the table as wide as its
// columns at their widest unless its width or its container says otherwise, the room left or
// missing shared among the columns; each row as tall as its tallest cell, each cell as tall as
// its rows with its content aligned by vertical-align (top, middle, bottom, baseline); cells
// apart by border-spacing, or, where borders collapse, sharing the edges between them, each edge
// the strongest of the borders the cells, rows, row groups, columns and the table put there
// (CollapsedBorders); captions above. With `table-layout: fixed` and a width given, the columns
// take the widths of the table's <col>s and of its first row's cells, the rest of the room shared
// evenly among the others, and no cell is measured. Cells and rows written outside a table
// (`display: table-cell` boxes in a block) make one table of their own. Every cell is laid out
// once; a table of many cells costs its cells and no more, and the layout's time limit cuts it
// short like any content.
#pragma once

#include "platform/webkit/detail/ContentWidth.h"
#include "platform/webkit/detail/Flow.h"
#include "platform/webkit/detail/LayoutContext.h"

#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace WebKit::detail {

class BlockFlow;

class TableLayout {
public:
    using Float = CoreGraphics::Float;

    TableLayout(LayoutContext& context, ContentWidth& widths);
    ~TableLayout();
    TableLayout(const TableLayout&) = delete;
    TableLayout& operator=(const TableLayout&) = delete;

    // The content width a table asks for in a container `available` wide: its columns at their
    // widest and the spacing between them, never narrower than they can be.
    Float preferredWidth(const Element& table, const BoxStyle& style, Float available, int nesting);
    // Lays out the table's captions, rows and cells in its content box (`flow`), then moves the
    // flow below them; its baseline is its first row's.
    void layout(Flow& flow, int box, const Element& table, const BoxStyle& style, int nesting,
                BlockFlow& blocks);

    // Table parts met in a block outside a table (cells, rows, row groups), from `from` on: they
    // and those after them make one table of their own, laid out in `flow` (whose box is `box`,
    // of `style`) as wide as it asks. Where the run ends.
    size_t layoutRun(Flow& flow, int box, const BoxStyle& style, const LaidOutChildren& children, size_t from,
                     int nesting, BlockFlow& blocks);

private:
    struct Grid;
    // Reads the rows and cells among the children from `from` to `to` of a table of `style` (with
    // their boxes under `box`, when laying out; none when measuring).
    // `own`: the table is an element of its own, not one made for a run of parts.
    Grid readGrid(const LaidOutChildren& children, size_t from, size_t to, const BoxStyle& style, int box,
                  bool own);
    Float preferredWidth(const LaidOutChildren& children, size_t from, size_t to, const BoxStyle& style,
                         Float available, int nesting, bool own);
    // `own`: the border and padding the flow's content box was laid out inside (the table's own).
    void layoutGrid(Flow& flow, Grid& grid, int nesting, BlockFlow& blocks, const Edges& own);
    // Resolves the edges of a grid whose borders collapse (the table's own style, when it has
    // one), and gives each cell half of its edges as its border.
    void collapseBorders(Grid& grid, const BoxStyle* table);
    // A cell's style (`style`, read where the layout keeps it, or its `own`) with `border` for
    // its border widths: its own written over, or a copy of the shared one.
    const ComputedStyle& withBorder(const ComputedStyle& style, ComputedStyle& own, const Edges& border);
    // A box whose border (as its content is placed in it) is painted by its table, not by itself.
    void setUnpaintedBorder(int box, const Edges& border);
    void placeCollapsedBorders(const Grid& grid, const std::vector<Float>& columnX,
                               const std::vector<Float>& rowY);
    // A grid with nothing read yet, its lists in the room of one given back where there is one.
    Grid takeGrid();
    // Gives the styles the grid's parts took back to the context's pool, and its lists' room to
    // the next grid read.
    void giveBack(Grid& grid);
    Float layoutCaptions(const Flow& flow, Grid& grid, int nesting, BlockFlow& blocks);
    void placeCells(const Grid& grid, const std::vector<Float>& columnX, const std::vector<Float>& rowY,
                    const std::vector<Float>& rowHeights, const std::vector<Float>& rowBaselines,
                    Float tableWidth);
    // Each column's narrowest and widest, from its cells.
    void measureColumns(Grid& grid, int nesting);
    std::vector<Float> columnWidths(const Grid& grid, Float content) const;
    // table-layout: fixed: the widths of the <col>s and the first row's cells, the rest shared.
    std::vector<Float> fixedColumnWidths(const Grid& grid, Float content) const;
    // The widths of a <col> or the <col>s of a <colgroup>, each for its span of columns.
    void readColumns(Grid& grid, const Element& element, const BoxStyle& style);

    LayoutContext& m_context;
    ContentWidth& m_widths;
    // Each cell's content at its narrowest and widest, once measured.
    std::unordered_map<const Element*, std::pair<Float, Float>> m_measured;
    // Copies of shared cell styles with the border widths collapsed borders give them, by the
    // style and the widths (top, right, bottom, left).
    std::map<std::tuple<const ComputedStyle*, Float, Float, Float, Float>, std::unique_ptr<ComputedStyle>>
        m_bordered;
    // Grids given back, whose lists the next grids read start in (a page's tables are many and
    // alike, and a grid has about ten lists).
    std::vector<Grid> m_spareGrids;
};

} // namespace WebKit::detail
