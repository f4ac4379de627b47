#include "platform/uikit/detail/TableGeometry.h"

#include <algorithm>

namespace UIKit::detail {

void TableGeometry::clear()
{
    m_sections.clear();
    m_rowTops.clear();
    m_rowHeights.clear();
}

void TableGeometry::beginSection(Float headerHeight)
{
    TableSectionGeometry section;
    section.top = height();
    section.headerHeight = std::max<Float>(0, headerHeight);
    section.rowsBottom = section.rowsTop();
    section.firstRow = m_rowTops.size();
    m_sections.push_back(section);
}

void TableGeometry::addRow(Float height)
{
    auto& section = m_sections.back();
    height = std::max<Float>(0, height);
    m_rowTops.push_back(section.rowsBottom);
    m_rowHeights.push_back(height);
    section.rowsBottom += height;
    ++section.rowCount;
}

void TableGeometry::endSection(Float footerHeight)
{
    m_sections.back().footerHeight = std::max<Float>(0, footerHeight);
}

int TableGeometry::numberOfRows(int section) const
{
    return section >= 0 && section < numberOfSections() ? m_sections[size_t(section)].rowCount : 0;
}

bool TableGeometry::contains(const IndexPath& path) const
{
    return path.row >= 0 && path.row < numberOfRows(path.section);
}

size_t TableGeometry::sectionBelow(Float y) const
{
    auto it = std::upper_bound(m_sections.begin(), m_sections.end(), y,
                               [](Float value, const TableSectionGeometry& s) { return value < s.bottom(); });
    return size_t(it - m_sections.begin());
}

std::optional<IndexPath> TableGeometry::rowAt(Float y) const
{
    size_t index = sectionBelow(y);
    if (index == m_sections.size())
        return std::nullopt;
    const auto& section = m_sections[index];
    if (y < section.rowsTop() || y >= section.rowsBottom)
        return std::nullopt;
    auto begin = m_rowTops.begin() + std::ptrdiff_t(section.firstRow);
    auto end = begin + section.rowCount;
    // The last row starting at or above y; rows without height share their top with the next.
    auto it = std::upper_bound(begin, end, y) - 1;
    return IndexPath{int(index), int(it - begin)};
}

std::vector<IndexPath> TableGeometry::rowsIn(Float top, Float bottom) const
{
    std::vector<IndexPath> rows;
    for (size_t s = sectionBelow(top); s < m_sections.size() && m_sections[s].top < bottom; ++s) {
        const auto& section = m_sections[s];
        auto begin = m_rowTops.begin() + std::ptrdiff_t(section.firstRow);
        // Rows ending at or above `top` are out: start at the last one starting at or above it.
        int row = int(std::upper_bound(begin, begin + section.rowCount, top) - begin) - 1;
        for (row = std::max(row, 0); row < section.rowCount; ++row) {
            size_t i = section.firstRow + size_t(row);
            if (m_rowTops[i] >= bottom)
                break;
            if (m_rowHeights[i] > 0 && m_rowTops[i] + m_rowHeights[i] > top)
                rows.push_back({int(s), row});
        }
    }
    return rows;
}

std::vector<int> TableGeometry::sectionsIn(Float top, Float bottom) const
{
    std::vector<int> sections;
    for (size_t s = sectionBelow(top); s < m_sections.size() && m_sections[s].top < bottom; ++s)
        sections.push_back(int(s));
    return sections;
}

} // namespace UIKit::detail
