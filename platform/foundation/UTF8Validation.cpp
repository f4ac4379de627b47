// The UTF-8 check that text passes through on its way into string values, 16 bytes per step
// where the processor allows (chosen once per process).
#include "platform/foundation/String.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace Foundation {

namespace {

// The word scanners read the lowest address in the lowest byte.
static_assert(std::endian::native == std::endian::little);

#if defined(__x86_64__)
// Validates 16 bytes per step with table look-ups on the high and low nibbles of each byte and
// of the byte before it (the method of Keiser and Lemire): each table marks which kinds of
// error a nibble could take part in, and a byte pair is wrong when all three agree. Bytes that
// must be the second continuation of a three-byte or the third of a four-byte character are
// checked against the lead byte two or three places back.
namespace Nibble {
constexpr uint8_t TooShort = 1 << 0;     // a lead byte not followed by a continuation
constexpr uint8_t TooLong = 1 << 1;      // a continuation after an ASCII byte
constexpr uint8_t Overlong3 = 1 << 2;    // E0 80..9F
constexpr uint8_t TooLarge = 1 << 3;     // F4 90..BF, F5..FF
constexpr uint8_t Surrogate = 1 << 4;    // ED A0..BF
constexpr uint8_t Overlong2 = 1 << 5;    // C0, C1
constexpr uint8_t TooLarge1000 = 1 << 6; // F5..FF 80..8F
constexpr uint8_t Overlong4 = 1 << 6;    // F0 80..8F
constexpr uint8_t TwoContinuations = 1 << 7;
constexpr uint8_t Carry = TooShort | TooLong | TwoContinuations;
} // namespace Nibble

struct NibbleTables {
    __m128i firstHigh;
    __m128i firstLow;
    __m128i secondHigh;
};

NibbleTables makeNibbleTables()
{
    using namespace Nibble;
    constexpr char large = char(Carry | TooLarge | TooLarge1000);
    return {
        _mm_setr_epi8(TooLong, TooLong, TooLong, TooLong, TooLong, TooLong, TooLong, TooLong,
                      char(TwoContinuations), char(TwoContinuations), char(TwoContinuations),
                      char(TwoContinuations), TooShort | Overlong2, TooShort,
                      TooShort | Overlong3 | Surrogate, char(TooShort | TooLarge | TooLarge1000 | Overlong4)),
        _mm_setr_epi8(char(Carry | Overlong3 | Overlong2 | Overlong4), char(Carry | Overlong2), char(Carry),
                      char(Carry), char(Carry | TooLarge), large, large, large, large, large, large, large,
                      large, char(large | Surrogate), large, large),
        _mm_setr_epi8(TooShort, TooShort, TooShort, TooShort, TooShort, TooShort, TooShort, TooShort,
                      char(TooLong | Overlong2 | TwoContinuations | Overlong3 | TooLarge1000 | Overlong4),
                      char(TooLong | Overlong2 | TwoContinuations | Overlong3 | TooLarge),
                      char(TooLong | Overlong2 | TwoContinuations | Surrogate | TooLarge),
                      char(TooLong | Overlong2 | TwoContinuations | Surrogate | TooLarge), TooShort, TooShort,
                      TooShort, TooShort),
    };
}

// Adds the errors of one block, given the block before it, to `error`.
__attribute__((target("ssse3"))) void checkBlock(const NibbleTables& tables, __m128i input, __m128i previous,
                                                 __m128i& error)
{
    const __m128i lowNibble = _mm_set1_epi8(0x0F);
    __m128i prev1 = _mm_alignr_epi8(input, previous, 15);
    __m128i firstHigh =
        _mm_shuffle_epi8(tables.firstHigh, _mm_and_si128(_mm_srli_epi16(prev1, 4), lowNibble));
    __m128i firstLow = _mm_shuffle_epi8(tables.firstLow, _mm_and_si128(prev1, lowNibble));
    __m128i secondHigh =
        _mm_shuffle_epi8(tables.secondHigh, _mm_and_si128(_mm_srli_epi16(input, 4), lowNibble));
    __m128i special = _mm_and_si128(_mm_and_si128(firstHigh, firstLow), secondHigh);
    __m128i third = _mm_subs_epu8(_mm_alignr_epi8(input, previous, 14), _mm_set1_epi8(char(0xE0 - 0x80)));
    __m128i fourth = _mm_subs_epu8(_mm_alignr_epi8(input, previous, 13), _mm_set1_epi8(char(0xF0 - 0x80)));
    __m128i mustContinue = _mm_and_si128(_mm_or_si128(third, fourth), _mm_set1_epi8(char(0x80)));
    error = _mm_or_si128(error, _mm_xor_si128(mustContinue, special));
}

__attribute__((target("ssse3"))) bool isValidSSSE3(const uint8_t* p, size_t length)
{
    static const NibbleTables s_tables = makeNibbleTables();
    __m128i previous = _mm_setzero_si128();
    __m128i error = _mm_setzero_si128();
    size_t i = 0;
    for (; i + 16 <= length; i += 16) {
        __m128i input = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        checkBlock(s_tables, input, previous, error);
        previous = input;
    }
    // The rest, padded with zeros: at least one zero byte follows the last real one (a whole
    // block of them when nothing is left), so a character cut off at the end shows as an
    // error at the zero that should have continued it.
    alignas(16) uint8_t tail[16] = {};
    if (length > i) // an empty text may come without any bytes to point at
        std::memcpy(tail, p + i, length - i);
    checkBlock(s_tables, _mm_load_si128(reinterpret_cast<const __m128i*>(tail)), previous, error);
    return _mm_movemask_epi8(_mm_cmpeq_epi8(error, _mm_setzero_si128())) == 0xFFFF;
}
#endif

} // namespace

bool isValidUTF8(std::string_view bytes)
{
#if defined(__x86_64__)
    static const bool s_vector = __builtin_cpu_supports("ssse3");
    if (s_vector)
        return isValidSSSE3(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
#endif
    return isValidUTF8Scalar(bytes);
}

} // namespace Foundation
