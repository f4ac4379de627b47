#include "platform/graphics/detail/RowScaler.h"

#include "platform/graphics/detail/ImageCodecs.h"

#include <algorithm>

namespace CoreGraphics::detail {

namespace {

// The source positions a result cell of `sources` from `first` on averages: all of them, or
// SamplesPerSide spread evenly over it.
template <typename Take> void samplesOfCell(int first, int sources, Take take)
{
    if (sources <= RowScaler::SamplesPerSide) {
        for (int i = 0; i < sources; ++i)
            take(first + i);
        return;
    }
    for (int i = 0; i < RowScaler::SamplesPerSide; ++i)
        take(first + int(int64_t(2 * i + 1) * sources / (2 * RowScaler::SamplesPerSide)));
}

// Where result cell `cell` of `cells` begins in a source of `sources`: the first source position
// whose cell (position x cells / sources, rounded down) it is.
int cellStart(int cell, int cells, int sources)
{
    return int((int64_t(cell) * sources + cells - 1) / cells);
}

} // namespace

RowScaler::RowScaler(int sourceWidth, int sourceHeight, int width, int height)
    : m_sourceWidth(sourceWidth), m_sourceHeight(sourceHeight), m_width(std::clamp(width, 1, sourceWidth)),
      m_height(std::clamp(height, 1, sourceHeight))
{
    // Reserved, not filled: the pages are touched only as rows are made.
    m_pixels.reserve(size_t(m_width) * size_t(m_height));
    if (m_width == m_sourceWidth && m_height == m_sourceHeight)
        return;
    m_columnCount.assign(size_t(m_width), 0);
    for (int column = 0; column < m_width; ++column) {
        const int first = cellStart(column, m_width, m_sourceWidth);
        samplesOfCell(first, cellStart(column + 1, m_width, m_sourceWidth) - first, [&](int x) {
            m_columns.emplace_back(x, column);
            ++m_columnCount[size_t(column)];
        });
    }
    m_takenRows.assign(size_t(m_sourceHeight), false);
    for (int row = 0; row < m_height; ++row) {
        const int first = cellStart(row, m_height, m_sourceHeight);
        samplesOfCell(first, cellStart(row + 1, m_height, m_sourceHeight) - first,
                      [&](int y) { m_takenRows[size_t(y)] = true; });
    }
    m_sums.assign(size_t(m_width) * 4, 0);
}

bool RowScaler::takesNextRow() const
{
    return m_sourceRow < m_sourceHeight && (passesThrough() || m_takenRows[size_t(m_sourceRow)]);
}

void RowScaler::addRow(const uint32_t* row)
{
    if (m_sourceRow >= m_sourceHeight)
        return;
    if (passesThrough()) {
        m_pixels.insert(m_pixels.end(), row, row + m_sourceWidth);
        ++m_sourceRow;
        return;
    }
    beginRow();
    if (row && m_takenRows[size_t(m_sourceRow)]) {
        for (const auto& [x, column] : m_columns)
            accumulate(size_t(column), row[x]);
        ++m_rowsIn;
    }
    endRow();
}

void RowScaler::addStraightRow(const uint8_t* rgba, bool hasAlpha)
{
    if (m_sourceRow >= m_sourceHeight)
        return;
    auto pixel = [rgba, hasAlpha](int x) {
        const uint8_t* p = rgba + size_t(x) * 4;
        return premultipliedPixel(p[0], p[1], p[2], hasAlpha ? p[3] : 255);
    };
    if (passesThrough()) {
        for (int x = 0; x < m_sourceWidth; ++x)
            m_pixels.push_back(pixel(x));
        ++m_sourceRow;
        return;
    }
    beginRow();
    if (rgba && m_takenRows[size_t(m_sourceRow)]) {
        for (const auto& [x, column] : m_columns)
            accumulate(size_t(column), pixel(x));
        ++m_rowsIn;
    }
    endRow();
}

// The rows of the source that fall into one row of the result are summed; the sums become that
// row once a row of the source falls into the next one, or the source ends.
void RowScaler::beginRow()
{
    const int target = int(int64_t(m_sourceRow) * m_height / m_sourceHeight);
    if (m_rowsIn > 0 && target != int(m_pixels.size() / size_t(m_width)))
        emitRow();
}

void RowScaler::accumulate(size_t column, uint32_t pixel)
{
    uint64_t* cell = m_sums.data() + column * 4;
    cell[0] += pixel >> 24;
    cell[1] += (pixel >> 16) & 0xff;
    cell[2] += (pixel >> 8) & 0xff;
    cell[3] += pixel & 0xff;
}

void RowScaler::endRow()
{
    ++m_sourceRow;
    if (m_sourceRow == m_sourceHeight && m_rowsIn > 0)
        emitRow();
}

void RowScaler::emitRow()
{
    for (int x = 0; x < m_width; ++x) {
        uint64_t* cell = m_sums.data() + size_t(x) * 4;
        const uint64_t count = uint64_t(m_columnCount[size_t(x)]) * uint64_t(m_rowsIn);
        auto average = [count](uint64_t sum) { return uint32_t((sum + count / 2) / count); };
        m_pixels.push_back(average(cell[0]) << 24 | average(cell[1]) << 16 | average(cell[2]) << 8 |
                           average(cell[3]));
        cell[0] = cell[1] = cell[2] = cell[3] = 0;
    }
    m_rowsIn = 0;
}

} // namespace CoreGraphics::detail
