// How the JSON readers find the end of a run of plain bytes in a string: the first byte that
// cannot stand in a JSON string as it is (a control byte below 0x20, a double quote, a
// backslash). Both readers pass every byte of their strings through it, 16 at a time, so it is
// inline.
//
//     bool nonASCII;
//     const char* stop = Foundation::findJsonStringStop(p, end, nonASCII);
//     // [p, stop) is plain; it needs the UTF-8 check when nonASCII
#pragma once

#include <bit>
#include <cstdint>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace Foundation {

// The first byte from `begin` on that stops a run of plain string bytes, or `end` when there is
// none; `nonASCII` tells whether a byte of 0x80 or above came before it.
inline const char* findJsonStringStop(const char* begin, const char* end, bool& nonASCII)
{
    const auto* p = reinterpret_cast<const uint8_t*>(begin);
    const auto* last = reinterpret_cast<const uint8_t*>(end);
    unsigned highSeen = 0;
#if defined(__x86_64__)
    // Bit i of `stops` is set for each of 16 bytes that stops the run (a byte whose minimum with
    // 0x1F is itself is a control byte), bit i of `high` for each byte from 0x80 up.
    for (; last - p >= 16; p += 16) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(0x1F)), bytes);
        __m128i quote = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('"'));
        __m128i backslash = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\'));
        auto high = unsigned(_mm_movemask_epi8(bytes));
        if (auto stops = unsigned(_mm_movemask_epi8(_mm_or_si128(control, _mm_or_si128(quote, backslash))))) {
            unsigned at = unsigned(std::countr_zero(stops));
            nonASCII = (highSeen | (high & ((1u << at) - 1))) != 0;
            return reinterpret_cast<const char*>(p + at);
        }
        highSeen |= high;
    }
#endif
    for (; p < last; ++p) {
        uint8_t c = *p;
        if (c < 0x20 || c == '"' || c == '\\')
            break;
        highSeen |= c & 0x80;
    }
    nonASCII = highSeen != 0;
    return reinterpret_cast<const char*>(p);
}

} // namespace Foundation
