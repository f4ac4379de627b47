// Makes a picture smaller as its rows come, one row at a time, so the picture at its own size is
// never held: each pixel of the result is the average of pixels of the source that fall into it
// (a box filter, which for premultiplied pixels is what drawing them smaller shows), at most
// SamplesPerSide of them each way, spread evenly over its cell (a picture made a hundred times
// smaller is averaged from 64 pixels a result pixel, not 10,000). Rows are given top to bottom,
// every one of them; a row the result takes nothing from need not be converted (takesNextRow).
// Given at its own size, the rows are the result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace CoreGraphics::detail {

class RowScaler {
public:
    // The most pixels a result pixel averages each way.
    static constexpr int SamplesPerSide = 8;

    // From `sourceWidth` x `sourceHeight` to `width` x `height`, each side at least 1 and at most
    // the source's.
    RowScaler(int sourceWidth, int sourceHeight, int width, int height);

    // Whether the result takes anything from the next row of the source.
    bool takesNextRow() const;
    // The next row of the source: `sourceWidth` premultiplied 0xAARRGGBB words (null for a row
    // the result takes nothing from).
    void addRow(const uint32_t* row);
    // The same as straight RGBA bytes (alpha ignored and taken as opaque unless `hasAlpha`).
    void addStraightRow(const uint8_t* rgba, bool hasAlpha);
    // Whether every row of the source was given.
    bool isComplete() const { return m_sourceRow == m_sourceHeight; }
    // The result, rows without padding; whole once every row was given.
    std::vector<uint32_t>& pixels() { return m_pixels; }

private:
    bool passesThrough() const { return m_columns.empty(); }
    // The source row being given starts the cell of another result row: the one being made is
    // finished first.
    void beginRow();
    void accumulate(size_t column, uint32_t pixel);
    void endRow();
    void emitRow();

    int m_sourceWidth, m_sourceHeight, m_width, m_height;
    int m_sourceRow = 0;
    int m_rowsIn = 0; // source rows added into the sums of the row being made
    // The source columns sampled and the result's column each falls into; how many fall into each.
    std::vector<std::pair<int, int>> m_columns;
    std::vector<uint32_t> m_columnCount;
    std::vector<bool> m_takenRows; // by source row
    std::vector<uint64_t> m_sums;  // four components of each pixel of the row being made
    std::vector<uint32_t> m_pixels;
};

} // namespace CoreGraphics::detail
