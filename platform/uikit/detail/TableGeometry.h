// Where a table's sections and rows lie, measured once per reload: each section's header,
// rows and footer one after the other from y = 0, with the rows' tops kept in one array in
// order (the running sum of the heights), so that the rows under a stretch of the table are
// found by binary search and walked one by one: the work of a scroll step grows with the rows
// it shows, never with the rows the table has. The table adds its header view's height to
// these positions.
#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/uikit/IndexPath.h"

#include <optional>
#include <vector>

namespace UIKit::detail {

using CoreGraphics::Float;

struct TableSectionGeometry {
    Float top = 0; // the header's top
    Float headerHeight = 0;
    Float footerHeight = 0;
    Float rowsBottom = 0; // the footer's top
    int rowCount = 0;
    size_t firstRow = 0; // in the row arrays

    Float rowsTop() const { return top + headerHeight; }
    Float bottom() const { return rowsBottom + footerHeight; }
};

class TableGeometry {
public:
    // Building, section by section.
    void clear();
    void beginSection(Float headerHeight);
    void addRow(Float height);
    void endSection(Float footerHeight);

    int numberOfSections() const { return int(m_sections.size()); }
    // Zero for a section outside the table.
    int numberOfRows(int section) const;
    bool contains(const IndexPath& path) const;
    const TableSectionGeometry& section(int section) const { return m_sections[size_t(section)]; }
    Float height() const { return m_sections.empty() ? 0 : m_sections.back().bottom(); }
    // The row must exist.
    Float rowTop(const IndexPath& path) const { return m_rowTops[flat(path)]; }
    Float rowHeight(const IndexPath& path) const { return m_rowHeights[flat(path)]; }

    // The row whose span holds y (nothing over headers, footers and outside the rows).
    std::optional<IndexPath> rowAt(Float y) const;
    // The rows that overlap [top, bottom), in order; rows without height overlap nothing.
    std::vector<IndexPath> rowsIn(Float top, Float bottom) const;
    // The sections whose span overlaps [top, bottom), in order.
    std::vector<int> sectionsIn(Float top, Float bottom) const;

private:
    size_t flat(const IndexPath& path) const
    {
        return m_sections[size_t(path.section)].firstRow + size_t(path.row);
    }
    // The first section whose bottom lies below y.
    size_t sectionBelow(Float y) const;

    std::vector<TableSectionGeometry> m_sections;
    std::vector<Float> m_rowTops;
    std::vector<Float> m_rowHeights;
};

} // namespace UIKit::detail
