#include "platform/webkit/detail/TableLayout.h"

#include "platform/foundation/String.h"
#include "platform/webkit/Element.h"
#include "platform/webkit/detail/BlockFlow.h"
#include "platform/webkit/detail/CollapsedBorders.h"
#include "platform/webkit/detail/PositionedLayout.h"

#include <algorithm>
#include <cmath>

namespace WebKit::detail {

using CoreGraphics::Float;
using CoreGraphics::Rect;

namespace {

// A table of more columns or rows than this is cut there: spans and column lists come from
// the page, and each column and row costs the layout its entry.
constexpr int kMaximumColumns = 1000;
constexpr int kMaximumSpan = 1000;

int spanOf(const Element& cell, const char* attribute)
{
    int span = Foundation::intValue(cell.attribute(attribute).value_or("1"));
    return std::clamp(span, 1, kMaximumSpan);
}

std::string_view displayWord(const BoxStyle& style)
{
    return style.computed->value(CssProperty::Display).keyword;
}

// A <col>'s width: pixels and a percentage of the table's.
struct ColumnLength {
    Float pixels = 0, percent = 0;
};

std::optional<ColumnLength> columnLengthOf(const BoxStyle& style)
{
    const CssValue& width = style.computed->value(CssProperty::Width);
    switch (width.kind) {
    case CssValue::Kind::Px:
        return ColumnLength{Float(width.number), 0};
    case CssValue::Kind::Percent:
        return ColumnLength{0, Float(width.number)};
    case CssValue::Kind::Calc:
        return ColumnLength{Float(width.number), Float(width.percent)};
    default:
        return std::nullopt;
    }
}

} // namespace

struct TableLayout::Grid {
    struct Styled {
        const Element* element = nullptr;
        int box = -1;
        BoxStyle style;
        std::unique_ptr<ComputedStyle> computed;
    };
    struct Cell : Styled {
        int row = 0, column = 0, rows = 1, columns = 1;
        Edges edges;                  // its padding and border
        Float least = 0, most = 0;    // its border box's narrowest and widest
        std::optional<Float> given{}; // its border box's width, given
        std::optional<Float> height{};
        LaidOut::Range content{}, contentEnd{};
        Float contentHeight = 0;
        std::optional<Float> baseline{}; // from its border box's top
    };
    struct Row : Styled {
        int group = -1;
        std::optional<Float> height{};
    };
    std::vector<Styled> groups;
    std::vector<Row> rows;
    std::vector<Cell> cells;
    std::vector<Styled> captions;
    int box = -1; // the table's own, when it is an element's
    int columnCount = 0;
    std::vector<Float> least, most; // per column
    std::vector<bool> given;        // a column a cell gave a width to
    Float spacingX = 0, spacingY = 0;
    bool collapse = false;
    // Where borders collapse: the columns' and column groups' sides as read, then every edge
    // resolved (none for a grid too large to resolve, whose cells keep their own borders).
    struct ColumnSides {
        int from, to;
        CollapsedBorders::Sides sides;
    };
    std::vector<ColumnSides> columnSides;
    std::optional<CollapsedBorders> borders;
    // table-layout: fixed (with a width given): the columns take the widths their <col>s and the
    // first row's cells give, in pixels and a percentage of the table's width, not their content's.
    bool fixed = false;
    std::vector<std::optional<ColumnLength>> columnWidths; // per column, from its <col>
    // Where the grid's lines and rows are placed, while it is (kept with its lists' room).
    std::vector<Float> columnX, rowHeights, rowBaselines, rowY;
    std::vector<std::optional<Rect>> groupRects;
};

TableLayout::TableLayout(LayoutContext& context, ContentWidth& widths) : m_context(context), m_widths(widths)
{
    m_widths.setTables(this);
}

TableLayout::~TableLayout() = default;

TableLayout::Grid TableLayout::takeGrid()
{
    Grid grid;
    if (m_spareGrids.empty())
        return grid;
    // Only the lists' room is taken: what they held and every other field start anew.
    Grid& spare = m_spareGrids.back();
    auto reuse = [](auto& list, auto& room) {
        room.clear();
        list.swap(room);
    };
    reuse(grid.groups, spare.groups);
    reuse(grid.rows, spare.rows);
    reuse(grid.cells, spare.cells);
    reuse(grid.captions, spare.captions);
    reuse(grid.least, spare.least);
    reuse(grid.most, spare.most);
    reuse(grid.given, spare.given);
    reuse(grid.columnSides, spare.columnSides);
    reuse(grid.columnWidths, spare.columnWidths);
    reuse(grid.columnX, spare.columnX);
    reuse(grid.rowHeights, spare.rowHeights);
    reuse(grid.rowBaselines, spare.rowBaselines);
    reuse(grid.rowY, spare.rowY);
    reuse(grid.groupRects, spare.groupRects);
    m_spareGrids.pop_back();
    return grid;
}

TableLayout::Grid TableLayout::readGrid(const LaidOutChildren& children, size_t from, size_t to,
                                        const BoxStyle& style, int box, bool own)
{
    Grid grid = takeGrid();
    grid.box = own ? box : -1;
    grid.collapse = style.computed->value(CssProperty::BorderCollapse).isKeyword("collapse");
    grid.fixed = style.computed->value(CssProperty::TableLayout).isKeyword("fixed") &&
                 !isAuto(style, CssProperty::Width);
    if (!grid.collapse) {
        grid.spacingX = Float(style.computed->pixels(CssProperty::BorderHorizontalSpacing).value_or(0));
        grid.spacingY = Float(style.computed->pixels(CssProperty::BorderVerticalSpacing).value_or(0));
    }
    const int depth = box >= 0 ? m_context.tree().boxes[size_t(box)].depth + 1 : 0;
    // Columns taken by cells of rows above that span down: per column, the row they reach.
    std::vector<int> takenUntil;
    int rowNext = 0;
    auto styled = [&](const Element& element, const BoxStyle& parent, int parentBox, int level) {
        Grid::Styled entry;
        entry.element = &element;
        entry.computed = m_context.pool().take();
        // Read where the layout keeps it (shared with alike elements); a cell whose borders
        // collapse is given a copy of its own to write its edges in.
        entry.style = m_context.sharedStyleOf(element, parent, *entry.computed);
        if (box >= 0 && displayOf(element, entry.style) != Display::None)
            entry.box = m_context.addBox(element, parentBox, level, true, entry.style);
        return entry;
    };
    auto addCell = [&](const Element& element, Grid::Styled&& styledCell) {
        int r = int(grid.rows.size()) - 1;
        int column = rowNext; // past the row's cells so far, and those spanning down into it
        while (column < int(takenUntil.size()) && takenUntil[size_t(column)] > r)
            ++column;
        if (column >= kMaximumColumns)
            return;
        Grid::Cell cell;
        static_cast<Grid::Styled&>(cell) = std::move(styledCell);
        cell.row = r;
        cell.column = column;
        cell.columns = std::min(spanOf(element, "colspan"), kMaximumColumns - column);
        cell.rows = spanOf(element, "rowspan");
        if (int(takenUntil.size()) < column + cell.columns)
            takenUntil.resize(size_t(column + cell.columns), 0);
        for (int c = column; c < column + cell.columns; ++c)
            takenUntil[size_t(c)] = r + cell.rows;
        grid.columnCount = std::max(grid.columnCount, column + cell.columns);
        rowNext = column + cell.columns;
        grid.cells.push_back(std::move(cell));
    };
    auto release = [&](Grid::Styled& entry) { m_context.pool().give(std::move(entry.computed)); };
    // A row (of a group, or none) and its cells, whose boxes are `level` deep.
    auto addRow = [&](const Element& element, Grid::Styled&& entry, int group, int level) {
        Grid::Row row;
        static_cast<Grid::Styled&>(row) = std::move(entry);
        row.group = group;
        rowNext = 0;
        grid.rows.push_back(std::move(row));
        const Grid::Row& current = grid.rows.back();
        for (const auto& cellNode : element.children()) {
            if (!cellNode->isElement() || m_context.cutShort())
                continue;
            const Element& cellElement = static_cast<const Element&>(*cellNode);
            Grid::Styled cellEntry = styled(cellElement, current.style, current.box, level);
            if (displayWord(cellEntry.style) != "table-cell" ||
                displayOf(cellElement, cellEntry.style) == Display::None) {
                release(cellEntry);
                continue;
            }
            addCell(cellElement, std::move(cellEntry));
        }
    };
    // What a table's own children are: captions, row groups, rows, and cells (an anonymous row
    // holds cells met outside a row).
    bool openRow = false;
    for (size_t i = from; i < to; ++i) {
        const Node& node = children[i];
        if (m_context.cutShort())
            break;
        if (!node.isElement())
            continue;
        const Element& child = static_cast<const Element&>(node);
        Grid::Styled entry = styled(child, style, box, depth);
        std::string_view word = displayWord(entry.style);
        if (displayOf(child, entry.style) == Display::None) {
            release(entry);
        } else if (word == "table-caption") {
            grid.captions.push_back(std::move(entry));
        } else if (word == "table-row-group" || word == "table-header-group" ||
                   word == "table-footer-group") {
            openRow = false;
            int group = int(grid.groups.size());
            grid.groups.push_back(std::move(entry));
            const Grid::Styled& owner = grid.groups.back();
            for (const auto& rowNode : child.children()) {
                if (!rowNode->isElement() || m_context.cutShort())
                    continue;
                const Element& rowElement = static_cast<const Element&>(*rowNode);
                Grid::Styled rowEntry = styled(rowElement, owner.style, owner.box, depth + 1);
                if (displayWord(rowEntry.style) != "table-row") {
                    release(rowEntry);
                    continue;
                }
                addRow(rowElement, std::move(rowEntry), group, depth + 2);
            }
        } else if (word == "table-row") {
            openRow = false;
            addRow(child, std::move(entry), -1, depth + 1);
        } else if (word == "table-cell") {
            if (!openRow) {
                grid.rows.emplace_back();
                rowNext = 0;
                openRow = true;
            }
            addCell(child, std::move(entry));
        } else {
            if ((grid.fixed || grid.collapse) && (word == "table-column" || word == "table-column-group"))
                readColumns(grid, child, entry.style);
            release(entry); // columns and anything else a table holds take no room of their own
        }
    }
    for (Grid::Row& row : grid.rows)
        if (row.element)
            row.height = specifiedContent(row.style, CssProperty::Height, std::nullopt, 0);
    if (grid.collapse)
        collapseBorders(grid, own ? &style : nullptr);
    return grid;
}

void TableLayout::collapseBorders(Grid& grid, const BoxStyle* table)
{
    using Origin = CollapsedBorders::Origin;
    const int rows = int(grid.rows.size()), columns = grid.columnCount;
    if (!CollapsedBorders::fits(rows, columns, grid.cells.size()))
        return;
    CollapsedBorders& borders = grid.borders.emplace(rows, columns);
    if (table)
        borders.offerBox(CollapsedBorders::sidesOf(*table->computed, Origin::Table), 0, rows, 0, columns);
    for (const Grid::ColumnSides& column : grid.columnSides)
        borders.offerBox(column.sides, 0, rows, column.from, column.to);
    for (size_t group = 0; group < grid.groups.size(); ++group) {
        auto first = std::find_if(grid.rows.begin(), grid.rows.end(),
                                  [&](const Grid::Row& row) { return row.group == int(group); });
        auto last = std::find_if(first, grid.rows.end(),
                                 [&](const Grid::Row& row) { return row.group != int(group); });
        if (first != last)
            borders.offerBox(CollapsedBorders::sidesOf(*grid.groups[group].style.computed, Origin::RowGroup),
                             int(first - grid.rows.begin()), int(last - grid.rows.begin()), 0, columns);
    }
    for (int r = 0; r < rows; ++r)
        if (const Grid::Row& row = grid.rows[size_t(r)]; row.element)
            borders.offerBox(CollapsedBorders::sidesOf(*row.style.computed, Origin::Row), r, r + 1, 0,
                             columns);
    for (const Grid::Cell& cell : grid.cells)
        borders.offerBox(CollapsedBorders::sidesOf(*cell.style.computed, Origin::Cell), cell.row,
                         cell.row + cell.rows, cell.column, cell.column + cell.columns);
    // Rows and row groups paint their backgrounds, not their borders: those are in the edges.
    for (const Grid::Styled& group : grid.groups)
        if (group.box >= 0)
            setUnpaintedBorder(group.box, Edges{});
    for (const Grid::Row& row : grid.rows)
        if (row.box >= 0)
            setUnpaintedBorder(row.box, Edges{});
    // Each cell's border is half of each of its edges: what its content is placed and measured
    // inside; the edges themselves are painted with the table (placeCollapsedBorders).
    for (Grid::Cell& cell : grid.cells) {
        Edges half = borders.edgesOf(cell.row, cell.row + cell.rows, cell.column, cell.column + cell.columns);
        cell.style.computed = &withBorder(*cell.style.computed, *cell.computed, half);
        if (cell.box >= 0)
            setUnpaintedBorder(cell.box, half);
    }
}

const ComputedStyle& TableLayout::withBorder(const ComputedStyle& style, ComputedStyle& own,
                                             const Edges& border)
{
    auto write = [&](ComputedStyle& target) {
        const Float widths[4] = {border.top, border.right, border.bottom, border.left};
        for (size_t side = 0; side < 4; ++side) {
            CssValue width;
            width.kind = CssValue::Kind::Px;
            width.number = widths[side];
            target.set(CssProperty(size_t(CssProperty::BorderTopWidth) + side), width);
        }
    };
    if (&style == &own) { // written in place
        write(own);
        return own;
    }
    // A style shared with alike cells stays as it is for the whole layout: the cells of it with
    // the same edges (those of every row of a column, mostly) share one copy.
    auto [kept, made] =
        m_bordered.try_emplace(std::tuple(&style, border.top, border.right, border.bottom, border.left));
    if (made) {
        kept->second = std::make_unique<ComputedStyle>(style);
        write(*kept->second);
    }
    return *kept->second;
}

void TableLayout::setUnpaintedBorder(int box, const Edges& border)
{
    LaidOut& tree = m_context.tree();
    LaidOut::Box& own = tree.boxes[size_t(box)];
    if (own.look < 0) {
        if (border.horizontal() <= 0 && border.vertical() <= 0)
            return;
        own.look = int(tree.looks.size());
        tree.looks.emplace_back();
    }
    LaidOut::Look& look = tree.looks[size_t(own.look)];
    look.border = border;
    look.borderColor = {};
}

void TableLayout::readColumns(Grid& grid, const Element& element, const BoxStyle& style)
{
    auto add = [&](const Element& column, const BoxStyle& columnStyle, CollapsedBorders::Origin origin) {
        int span = spanOf(column, "span");
        int from = int(grid.columnWidths.size());
        for (int i = 0; i < span && grid.columnWidths.size() < size_t(kMaximumColumns); ++i)
            grid.columnWidths.push_back(columnLengthOf(columnStyle));
        if (grid.collapse)
            grid.columnSides.push_back({from, int(grid.columnWidths.size()),
                                        CollapsedBorders::sidesOf(*columnStyle.computed, origin)});
    };
    bool group = displayWord(style) == "table-column-group";
    bool columns = false;
    size_t firstSides = grid.columnSides.size();
    int first = int(grid.columnWidths.size());
    if (group)
        for (const auto& node : element.children()) {
            if (!node->isElement())
                continue;
            const Element& column = static_cast<const Element&>(*node);
            auto computed = m_context.pool().take();
            BoxStyle columnStyle = m_context.sharedStyleOf(column, style, *computed);
            if (displayWord(columnStyle) == "table-column") {
                add(column, columnStyle, CollapsedBorders::Origin::Column);
                columns = true;
            }
            m_context.pool().give(std::move(computed));
        }
    if (!columns) // a <col>, or a <colgroup> of none: its span of columns at its width
        add(element, style, group ? CollapsedBorders::Origin::ColumnGroup : CollapsedBorders::Origin::Column);
    else if (grid.collapse) // the group's own sides, around its columns
        grid.columnSides.insert(
            grid.columnSides.begin() + std::ptrdiff_t(firstSides),
            {first, int(grid.columnWidths.size()),
             CollapsedBorders::sidesOf(*style.computed, CollapsedBorders::Origin::ColumnGroup)});
}

void TableLayout::measureColumns(Grid& grid, int nesting)
{
    grid.least.assign(size_t(grid.columnCount), 0);
    grid.most.assign(size_t(grid.columnCount), 0);
    grid.given.assign(size_t(grid.columnCount), false);
    for (Grid::Cell& cell : grid.cells) {
        if (m_context.cutShort())
            break;
        cell.edges = borderOf(cell.style) + paddingOf(cell.style, 0);
        cell.height = specifiedContent(cell.style, CssProperty::Height, std::nullopt, cell.edges.vertical());
        if (grid.fixed)
            continue; // its columns' widths do not depend on what it holds
        Float edges = cell.edges.horizontal();
        // A cell is measured once a layout: a table in a cell would otherwise be measured again for
        // every table around it, twice a level.
        auto [measured, fresh] = m_measured.try_emplace(cell.element);
        if (fresh)
            measured->second = {m_widths.minContentWidth(*cell.element, cell.style, nesting + 1),
                                m_widths.maxContentWidth(*cell.element, cell.style, nesting + 1)};
        cell.least = measured->second.first + edges;
        cell.most = std::max(cell.least, measured->second.second + edges);
        if (auto width = lengthOf(cell.style, CssProperty::Width, std::nullopt)) {
            Float border = isBorderBox(cell.style) ? *width : *width + edges;
            cell.given = std::max(cell.least, border);
            cell.least = cell.most = *cell.given;
        }
    }
    // Cells of one column first, then what spanning cells ask beyond their columns, shared evenly.
    for (const Grid::Cell& cell : grid.cells)
        if (cell.columns == 1) {
            size_t c = size_t(cell.column);
            grid.least[c] = std::max(grid.least[c], cell.least);
            grid.most[c] = std::max(grid.most[c], cell.most);
            if (cell.given)
                grid.given[c] = true;
        }
    for (const Grid::Cell& cell : grid.cells) {
        if (cell.columns == 1)
            continue;
        Float spacing = grid.spacingX * Float(cell.columns - 1);
        Float least = spacing, most = spacing;
        for (int c = cell.column; c < cell.column + cell.columns; ++c) {
            least += grid.least[size_t(c)];
            most += grid.most[size_t(c)];
        }
        Float share = Float(cell.columns);
        for (int c = cell.column; c < cell.column + cell.columns; ++c) {
            if (cell.least > least)
                grid.least[size_t(c)] += (cell.least - least) / share;
            if (cell.most > most)
                grid.most[size_t(c)] += (cell.most - most) / share;
            grid.most[size_t(c)] = std::max(grid.most[size_t(c)], grid.least[size_t(c)]);
        }
    }
}

std::vector<Float> TableLayout::columnWidths(const Grid& grid, Float content) const
{
    size_t n = size_t(grid.columnCount);
    Float spacing = grid.spacingX * Float(n + 1);
    Float room = std::max<Float>(0, content - spacing);
    Float least = 0, most = 0, flexible = 0;
    size_t autoColumns = 0;
    for (size_t c = 0; c < n; ++c) {
        least += grid.least[c];
        most += grid.most[c];
        if (!grid.given[c]) {
            flexible += grid.most[c];
            ++autoColumns;
        }
    }
    std::vector<Float> widths(n);
    for (size_t c = 0; c < n; ++c) {
        if (room >= most) {
            // The room beyond the widest goes to the columns no width was given to (all of them
            // when every one was), by their width, or evenly when they have none.
            Float extra = room - most;
            bool open = autoColumns == 0 || !grid.given[c];
            Float total = autoColumns > 0 ? flexible : most;
            size_t count = autoColumns > 0 ? autoColumns : n;
            Float share = total > 0 ? extra * grid.most[c] / total : extra / Float(count);
            widths[c] = grid.most[c] + (open ? share : 0);
        } else if (room >= least && most > least) {
            widths[c] = grid.least[c] + (grid.most[c] - grid.least[c]) * (room - least) / (most - least);
        } else {
            widths[c] = grid.least[c];
        }
    }
    return widths;
}

std::vector<Float> TableLayout::fixedColumnWidths(const Grid& grid, Float content) const
{
    size_t n = size_t(grid.columnCount);
    Float room = std::max<Float>(0, content - grid.spacingX * Float(n + 1));
    // Each column's width: its <col>'s, else its share of the first row's cell over it.
    std::vector<std::optional<Float>> wanted(n);
    for (size_t c = 0; c < std::min(n, grid.columnWidths.size()); ++c)
        if (const auto& width = grid.columnWidths[c])
            wanted[c] = std::max<Float>(0, width->pixels + room * width->percent / 100);
    for (const Grid::Cell& cell : grid.cells) {
        if (cell.row != 0)
            continue;
        auto width = lengthOf(cell.style, CssProperty::Width, room);
        if (!width)
            continue;
        Float border = isBorderBox(cell.style) ? *width : *width + cell.edges.horizontal();
        Float each =
            std::max<Float>(0, border - grid.spacingX * Float(cell.columns - 1)) / Float(cell.columns);
        for (int c = cell.column; c < cell.column + cell.columns; ++c)
            if (!wanted[size_t(c)])
                wanted[size_t(c)] = each;
    }
    // The room the widths leave goes evenly to the columns of none; when every column has one,
    // to all of them by their widths.
    Float taken = 0;
    size_t open = 0;
    for (const auto& width : wanted) {
        taken += width.value_or(0);
        open += width ? 0 : 1;
    }
    Float left = std::max<Float>(0, room - taken);
    std::vector<Float> widths(n);
    for (size_t c = 0; c < n; ++c) {
        if (!wanted[c])
            widths[c] = left / Float(open);
        else if (open > 0)
            widths[c] = *wanted[c];
        else
            widths[c] = *wanted[c] + (taken > 0 ? left * *wanted[c] / taken : left / Float(n));
    }
    return widths;
}

void TableLayout::giveBack(Grid& grid)
{
    auto give = [&](Grid::Styled& entry) { m_context.pool().give(std::move(entry.computed)); };
    for (auto& entry : grid.groups)
        give(entry);
    for (auto& entry : grid.rows)
        give(entry);
    for (auto& entry : grid.cells)
        give(entry);
    for (auto& entry : grid.captions)
        give(entry);
    // A few are kept: as many as tables nest in one another on most pages.
    constexpr size_t kSpareGrids = 4;
    if (m_spareGrids.size() < kSpareGrids)
        m_spareGrids.push_back(std::move(grid));
}

Float TableLayout::preferredWidth(const Element& table, const BoxStyle& style, Float available, int nesting)
{
    LaidOutChildren children = m_context.childrenOf(table, style);
    return preferredWidth(children, 0, children.size(), style, available, nesting, true);
}

Float TableLayout::preferredWidth(const LaidOutChildren& children, size_t from, size_t to,
                                  const BoxStyle& style, Float available, int nesting, bool own)
{
    Grid grid = readGrid(children, from, to, style, -1, own);
    measureColumns(grid, nesting);
    Float most = grid.spacingX * Float(grid.columnCount + 1);
    if (grid.columnCount == 0)
        most = 0;
    for (Float width : grid.most)
        most += width;
    if (grid.borders) {
        // The table's border is half its outer edges, in place of its own border and padding.
        most += grid.borders->edgesOf(0, int(grid.rows.size()), 0, grid.columnCount).horizontal();
        if (own)
            most = std::max<Float>(0, most - (borderOf(style) + paddingOf(style, available)).horizontal());
    }
    giveBack(grid);
    return most;
}

void TableLayout::layout(Flow& flow, int box, const Element& table, const BoxStyle& style, int nesting,
                         BlockFlow& blocks)
{
    LaidOutChildren children = m_context.childrenOf(table, style);
    Grid grid = readGrid(children, 0, children.size(), style, box, true);
    // Where borders collapse, the table's border is half its outer edges and it has no padding:
    // its content box is laid out from the border and padding its style gives.
    Edges own;
    if (grid.borders) {
        const std::optional<Rect>& rect = m_context.tree().boxes[size_t(box)].rect;
        own = borderOf(style) + paddingOf(style, rect ? rect->width() : flow.width);
        if (rect) {
            own.left = flow.left - rect->minX();
            own.right = rect->width() - flow.width - own.left;
        }
        setUnpaintedBorder(box, grid.borders->edgesOf(0, int(grid.rows.size()), 0, grid.columnCount));
    }
    layoutGrid(flow, grid, nesting, blocks, own);
}

size_t TableLayout::layoutRun(Flow& flow, int box, const BoxStyle& style, const LaidOutChildren& children,
                              size_t from, int nesting, BlockFlow& blocks)
{
    // The run: the parts of a table met one after another, with the text between them.
    size_t to = from;
    for (; to < children.size(); ++to) {
        const Node& node = children[to];
        if (!node.isElement())
            continue;
        auto computed = m_context.pool().take();
        BoxStyle childStyle = m_context.sharedStyleOf(static_cast<const Element&>(node), style, *computed);
        bool part = innerDisplayOf(childStyle) == InnerDisplay::TablePart &&
                    !childStyle.computed->value(CssProperty::Display).isKeyword("table-caption");
        m_context.pool().give(std::move(computed));
        if (!part)
            break;
    }
    while (to > from && !children[to - 1].isElement())
        --to;
    Float width = std::min(flow.width, preferredWidth(children, from, to, style, flow.width, nesting, false));
    Flow table{.left = flow.left, .width = width, .y = flow.y, .floats = flow.floats, .style = style};
    Grid grid = readGrid(children, from, to, style, box, false);
    grid.fixed = false; // the table of a run is as wide as its cells ask
    layoutGrid(table, grid, nesting, blocks, Edges{});
    flow.y = table.y;
    if (!flow.firstBaseline)
        flow.firstBaseline = table.firstBaseline;
    if (table.lastBaseline)
        flow.lastBaseline = table.lastBaseline;
    return to;
}

// Captions above the grid, as wide as the table; returns where the grid starts.
CoreGraphics::Float TableLayout::layoutCaptions(const Flow& flow, Grid& grid, int nesting, BlockFlow& blocks)
{
    LaidOut& tree = m_context.tree();
    Float y = flow.y;
    for (Grid::Styled& caption : grid.captions) {
        if (caption.box < 0)
            continue;
        Edges margin = marginOf(caption.style, flow.width);
        Rect frame(flow.left + margin.left, y + margin.top,
                   std::max<Float>(0, flow.width - margin.horizontal()), 0);
        tree.boxes[size_t(caption.box)].rect = frame;
        Flow::Result result = blocks.layoutFormattingRoot(caption.box, *caption.element, caption.style, frame,
                                                          std::nullopt, nesting + 1);
        Edges edges = borderOf(caption.style) + paddingOf(caption.style, flow.width);
        tree.boxes[size_t(caption.box)].rect->size.height = result.height + edges.vertical();
        y += result.height + edges.vertical() + margin.vertical();
    }
    return y;
}

// Cells go to their place, as tall as their rows, their content aligned in them.
void TableLayout::placeCells(const Grid& grid, const std::vector<Float>& columnX,
                             const std::vector<Float>& rowY, const std::vector<Float>& rowHeights,
                             const std::vector<Float>& rowBaselines, Float tableWidth)
{
    LaidOut& tree = m_context.tree();
    for (const Grid::Cell& cell : grid.cells) {
        if (cell.box < 0 || !tree.boxes[size_t(cell.box)].rect)
            continue;
        int last = std::min(cell.row + cell.rows, int(grid.rows.size())) - 1;
        Float top = rowY[size_t(cell.row)];
        Float height = rowY[size_t(last)] + rowHeights[size_t(last)] - top;
        const Rect laid = *tree.boxes[size_t(cell.box)].rect;
        Float free = height - cell.contentHeight - cell.edges.vertical(); // about its content, not its height
        Float dy = 0;
        switch (verticalAlignOf(cell.style)) {
        case VerticalAlign::Middle:
            dy = free / 2;
            break;
        case VerticalAlign::Bottom:
            dy = free;
            break;
        case VerticalAlign::Baseline:
            if (cell.rows == 1)
                dy = rowBaselines[size_t(cell.row)] -
                     cell.baseline.value_or(laid.height() - cell.edges.bottom);
            break;
        default:
            break;
        }
        // A relative offset moves the cell and what it holds, not its place in the grid.
        auto offset = PositionedLayout::relativeOffset(cell.style, tableWidth, std::nullopt);
        tree.shift(-1, cell.content, cell.contentEnd, 0, dy);
        tree.shift(cell.box, cell.content, cell.contentEnd,
                   columnX[size_t(cell.column)] + offset.x - laid.minX(), top + offset.y - laid.minY());
        tree.boxes[size_t(cell.box)].rect->size.height = height;
    }
}

void TableLayout::layoutGrid(Flow& flow, Grid& grid, int nesting, BlockFlow& blocks, const Edges& own)
{
    LaidOut& tree = m_context.tree();
    measureColumns(grid, nesting);
    // Collapsed borders: the grid starts half the table's outer edges in from its border box.
    const Edges half =
        grid.borders ? grid.borders->edgesOf(0, int(grid.rows.size()), 0, grid.columnCount) : Edges{};
    const Float left = grid.borders ? flow.left + half.left - own.left : flow.left;
    const Float room =
        grid.borders ? std::max<Float>(0, flow.width + own.horizontal() - half.horizontal()) : flow.width;
    std::vector<Float> widths = grid.fixed ? fixedColumnWidths(grid, room) : columnWidths(grid, room);
    std::vector<Float>& columnX = grid.columnX;
    columnX.assign(widths.size() + 1, left + grid.spacingX);
    for (size_t c = 0; c < widths.size(); ++c)
        columnX[c + 1] = columnX[c] + widths[c] + grid.spacingX;
    Float gridWidth = grid.columnCount > 0 ? columnX.back() - left : 0;

    Float y = layoutCaptions(flow, grid, nesting, blocks);
    if (grid.borders)
        y += half.top - own.top;

    // Each cell laid out at its columns' width, at the origin; rows as tall as their cells.
    std::vector<Float>& rowHeights = grid.rowHeights;
    std::vector<Float>& rowBaselines = grid.rowBaselines;
    rowHeights.assign(grid.rows.size(), 0);
    rowBaselines.assign(grid.rows.size(), 0);
    for (size_t r = 0; r < grid.rows.size(); ++r)
        rowHeights[r] = grid.rows[r].height.value_or(0);
    for (Grid::Cell& cell : grid.cells) {
        if (m_context.cutShort())
            break;
        Float width =
            columnX[size_t(cell.column + cell.columns)] - columnX[size_t(cell.column)] - grid.spacingX;
        Rect frame(0, 0, width, 0);
        tree.boxes[size_t(cell.box)].rect = frame;
        cell.content = tree.mark();
        Flow::Result result = blocks.layoutFormattingRoot(cell.box, *cell.element, cell.style, frame,
                                                          std::nullopt, nesting + 1);
        cell.contentHeight = result.height;
        cell.contentEnd = tree.mark();
        if (result.firstBaseline)
            cell.baseline = *result.firstBaseline;
        Float height = std::max(cell.height.value_or(0), result.height) + cell.edges.vertical();
        if (cell.rows == 1) {
            rowHeights[size_t(cell.row)] = std::max(rowHeights[size_t(cell.row)], height);
            if (verticalAlignOf(cell.style) == VerticalAlign::Baseline)
                rowBaselines[size_t(cell.row)] = std::max(rowBaselines[size_t(cell.row)],
                                                          cell.baseline.value_or(height - cell.edges.bottom));
        }
        tree.boxes[size_t(cell.box)].rect->size.height = height;
    }
    // Baseline cells push their row down by how far their baseline sits above the row's.
    for (const Grid::Cell& cell : grid.cells)
        if (cell.rows == 1 && cell.box >= 0 && tree.boxes[size_t(cell.box)].rect &&
            verticalAlignOf(cell.style) == VerticalAlign::Baseline) {
            Float below =
                tree.boxes[size_t(cell.box)].rect->height() -
                cell.baseline.value_or(tree.boxes[size_t(cell.box)].rect->height() - cell.edges.bottom);
            rowHeights[size_t(cell.row)] =
                std::max(rowHeights[size_t(cell.row)], rowBaselines[size_t(cell.row)] + below);
        }
    // Cells spanning rows make their last row taller where the rows are too short for them.
    for (const Grid::Cell& cell : grid.cells) {
        if (cell.rows == 1 || cell.box < 0 || !tree.boxes[size_t(cell.box)].rect)
            continue;
        int last = std::min(cell.row + cell.rows, int(grid.rows.size())) - 1;
        Float spanned = grid.spacingY * Float(last - cell.row);
        for (int r = cell.row; r <= last; ++r)
            spanned += rowHeights[size_t(r)];
        Float height = tree.boxes[size_t(cell.box)].rect->height();
        if (height > spanned)
            rowHeights[size_t(last)] += height - spanned;
    }
    std::vector<Float>& rowY = grid.rowY;
    rowY.assign(grid.rows.size() + 1, y + grid.spacingY);
    for (size_t r = 0; r < grid.rows.size(); ++r)
        rowY[r + 1] = rowY[r] + rowHeights[r] + grid.spacingY;

    placeCells(grid, columnX, rowY, rowHeights, rowBaselines, flow.width);
    if (grid.borders)
        placeCollapsedBorders(grid, columnX, rowY);
    // Rows and row groups enclose their cells' rows across the grid.
    Rect rowsAcross(left + grid.spacingX, 0, std::max<Float>(0, gridWidth - 2 * grid.spacingX), 0);
    std::vector<std::optional<Rect>>& groupRects = grid.groupRects;
    groupRects.assign(grid.groups.size(), std::nullopt);
    for (size_t r = 0; r < grid.rows.size(); ++r) {
        Rect rect(rowsAcross.minX(), rowY[r], rowsAcross.width(), rowHeights[r]);
        if (grid.rows[r].box >= 0)
            tree.boxes[size_t(grid.rows[r].box)].rect = rect;
        if (int group = grid.rows[r].group; group >= 0)
            groupRects[size_t(group)] =
                groupRects[size_t(group)] ? groupRects[size_t(group)]->unionWith(rect) : rect;
    }
    for (size_t g = 0; g < grid.groups.size(); ++g)
        if (grid.groups[g].box >= 0)
            tree.boxes[size_t(grid.groups[g].box)].rect =
                groupRects[g].value_or(Rect(rowsAcross.minX(), rowY.back(), rowsAcross.width(), 0));

    Float bottom = grid.rows.empty() ? y : rowY.back();
    if (!grid.rows.empty() && !grid.cells.empty()) {
        Float baseline = rowY[0] + rowBaselines[0];
        for (const Grid::Cell& cell : grid.cells)
            if (cell.row == 0 && verticalAlignOf(cell.style) != VerticalAlign::Baseline &&
                rowBaselines[0] == 0 && cell.baseline)
                baseline = tree.boxes[size_t(cell.box)].rect->minY() + *cell.baseline;
        flow.firstBaseline = flow.lastBaseline = baseline;
    }
    flow.y = grid.borders ? bottom + half.bottom - own.bottom : bottom;
    giveBack(grid);
}

// The edges are painted once every cell's background is: by the last cell of the flow (or the
// table, when every cell is a layer of its own), from its border box's origin.
void TableLayout::placeCollapsedBorders(const Grid& grid, const std::vector<Float>& columnX,
                                        const std::vector<Float>& rowY)
{
    LaidOut& tree = m_context.tree();
    int holder = grid.box;
    for (auto cell = grid.cells.rbegin(); cell != grid.cells.rend(); ++cell) {
        const LaidOut::Box& own = tree.boxes[size_t(std::max(cell->box, 0))];
        if (cell->box >= 0 && own.rect && !own.layerRoot && own.visible) {
            holder = cell->box;
            break;
        }
    }
    if (holder < 0 || !tree.boxes[size_t(holder)].rect)
        return;
    std::vector<CollapsedBorders::Strip> strips = grid.borders->strips(columnX, rowY);
    if (strips.empty())
        return;
    LaidOut::Box& own = tree.boxes[size_t(holder)];
    if (own.look < 0) {
        own.look = int(tree.looks.size());
        tree.looks.emplace_back();
    }
    LaidOut::Look& look = tree.looks[size_t(own.look)];
    const Rect origin = *own.rect;
    look.tableBorders.reserve(look.tableBorders.size() + strips.size());
    for (const CollapsedBorders::Strip& strip : strips)
        look.tableBorders.push_back({strip.rect.offsetBy(-origin.minX(), -origin.minY()), strip.color});
}

} // namespace WebKit::detail
