// The bytes a JSON string cannot hold as they are: the control characters 0x00 to 0x1F, the
// quotation mark and the backslash. The parser stops a run of plain string bytes at them and
// the writer escapes them. A constant table, so no thread ever sees it half built.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace CdJsonDetail {

inline constexpr std::array<bool, 256> kStringSpecialBytes = [] {
    std::array<bool, 256> special{};
    for (int byte = 0; byte < 0x20; ++byte)
        special[byte] = true;
    special['"'] = true;
    special['\\'] = true;
    return special;
}();

// The end of the run of plain bytes from `c`: its first special byte, or `end`. `high` tells
// whether any byte of the run is 0x80 or above (so the run needs checking as UTF-8). Eight
// bytes are looked at a time while eight remain: a byte below 0x20 borrows out of its place
// when 0x20 is taken from each (the marks of bytes of 0x80 or above masked away), and the
// quotation mark and the backslash become zero bytes, which borrow likewise. A borrow only
// marks wrongly above a byte marked rightly, so the lowest mark is the first special byte.
inline const char* plainRunEnd(const char* c, const char* end, bool& high)
{
    static_assert(std::endian::native == std::endian::little);
    constexpr uint64_t ones = 0x0101010101010101;
    constexpr uint64_t tops = 0x8080808080808080;
    uint64_t highs = 0;
    while (end - c >= 8) {
        uint64_t word;
        std::memcpy(&word, c, sizeof word);
        uint64_t quote = word ^ (ones * '"');
        uint64_t backslash = word ^ (ones * '\\');
        uint64_t marks =
            (((word - ones * 0x20) & ~word) | ((quote - ones) & ~quote) | ((backslash - ones) & ~backslash)) &
            tops;
        if (marks) {
            // The bytes before the first special one; a little-endian word holds them lowest.
            int plain = std::countr_zero(marks) / 8;
            highs |= word & ((uint64_t(1) << (8 * plain)) - 1);
            high = highs & tops;
            return c + plain;
        }
        highs |= word;
        c += 8;
    }
    unsigned tail = 0;
    while (c != end && !kStringSpecialBytes[static_cast<unsigned char>(*c)])
        tail |= static_cast<unsigned char>(*c++);
    high = (highs & tops) || (tail & 0x80);
    return c;
}

} // namespace CdJsonDetail
