#include "libs/json/JsonUTF8Stream.h"

#include <bit>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// The word scanners read the lowest address in the lowest byte.
static_assert(std::endian::native == std::endian::little);

constexpr uint64_t kHighBits = 0x8080808080808080ULL;

uint64_t load64(const uint8_t* p)
{
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// Bit i set for each of the 16 bytes from p that stops a string fragment; `high` gets bit i
// set for each byte from 0x80 up.
#if defined(__x86_64__)
unsigned stopMask16(const uint8_t* p, unsigned& high)
{
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(0x1F)), bytes);
    __m128i quote = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('"'));
    __m128i backslash = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\'));
    high = unsigned(_mm_movemask_epi8(bytes));
    return unsigned(_mm_movemask_epi8(_mm_or_si128(control, _mm_or_si128(quote, backslash))));
}
#else
unsigned stopMask16(const uint8_t* p, unsigned& high)
{
    unsigned stops = 0;
    high = 0;
    for (unsigned i = 0; i < 16; ++i) {
        uint8_t c = p[i];
        stops |= unsigned(c < 0x20 || c == '"' || c == '\\') << i;
        high |= unsigned(c >> 7) << i;
    }
    return stops;
}
#endif

// The first byte from p on that ends a string fragment, or nullptr; `nonASCII` tells
// whether a byte from 0x80 up came before it.
const uint8_t* findStringStop(const uint8_t* p, const uint8_t* end, bool& nonASCII)
{
    unsigned highSeen = 0;
    for (; end - p >= 16; p += 16) {
        unsigned high;
        if (unsigned stops = stopMask16(p, high)) {
            unsigned at = unsigned(__builtin_ctz(stops));
            nonASCII = (highSeen | (high & ((1u << at) - 1))) != 0;
            return p + at;
        }
        highSeen |= high;
    }
    for (; p < end; ++p) {
        uint8_t c = *p;
        if (c < 0x20 || c == '"' || c == '\\') {
            nonASCII = highSeen != 0;
            return p;
        }
        highSeen |= c & 0x80;
    }
    return nullptr;
}

bool isContinuation(uint8_t c)
{
    return (c & 0xC0) == 0x80;
}

// Bytes of ASCII from p on, up to 8 (when at least 8 remain).
size_t asciiRun(const uint8_t* p, const uint8_t* end)
{
    if (end - p < 8)
        return *p < 0x80 ? 1 : 0;
    uint64_t high = load64(p) & kHighBits;
    return high ? size_t(__builtin_ctzll(high)) / 8 : 8;
}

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
    std::memcpy(tail, p + i, length - i);
    checkBlock(s_tables, _mm_load_si128(reinterpret_cast<const __m128i*>(tail)), previous, error);
    return _mm_movemask_epi8(_mm_cmpeq_epi8(error, _mm_setzero_si128())) == 0xFFFF;
}
#endif

} // namespace

namespace JsonUTF8 {

bool isValidPortable(const uint8_t* p, size_t length)
{
    const uint8_t* end = p + length;
    while (p < end) {
        if (size_t run = asciiRun(p, end)) {
            p += run;
            continue;
        }
        do {
            uint8_t c = *p;
            if (c < 0x80)
                break;
            if (c < 0xE0) {
                if (c < 0xC2 || end - p < 2 || !isContinuation(p[1]))
                    return false;
                p += 2;
            } else if (c < 0xF0) {
                if (end - p < 3 || !isContinuation(p[1]) || !isContinuation(p[2]))
                    return false;
                // Overlong forms below U+0800 and the encoded surrogates U+D800..U+DFFF.
                if ((c == 0xE0 && p[1] < 0xA0) || (c == 0xED && p[1] >= 0xA0))
                    return false;
                p += 3;
            } else {
                if (c > 0xF4 || end - p < 4 || !isContinuation(p[1]) || !isContinuation(p[2]) ||
                    !isContinuation(p[3]))
                    return false;
                // Overlong forms below U+10000 and anything above U+10FFFF.
                if ((c == 0xF0 && p[1] < 0x90) || (c == 0xF4 && p[1] >= 0x90))
                    return false;
                p += 4;
            }
        } while (p < end);
    }
    return true;
}

bool isValid(const uint8_t* p, size_t length)
{
#if defined(__x86_64__)
    static const bool s_vector = __builtin_cpu_supports("ssse3");
    if (s_vector)
        return isValidSSSE3(p, length);
#endif
    return isValidPortable(p, length);
}

} // namespace JsonUTF8

JsonUTF8Stream::JsonUTF8Stream()
{
    m_data.reserve(4096);
    m_bytes = m_data.data();
}

void JsonUTF8Stream::appendData(std::string_view data)
{
    if (m_lent)
        keepUnconsumed();
    if (m_index > 0) {
        m_data.erase(m_data.begin(), m_data.begin() + std::ptrdiff_t(m_index));
        m_index = 0;
    }
    m_data.insert(m_data.end(), data.begin(), data.end());
    m_bytes = m_data.data();
    m_length = m_data.size();
}

void JsonUTF8Stream::lend(std::string_view data)
{
    if (m_lent)
        keepUnconsumed();
    if (m_index < m_length) {
        // Earlier bytes still wait for the end of their token: the new ones join them.
        appendData(data);
        return;
    }
    m_data.clear();
    m_index = 0;
    m_bytes = reinterpret_cast<const uint8_t*>(data.data());
    m_length = data.size();
    m_lent = true;
}

void JsonUTF8Stream::keepUnconsumed()
{
    if (!m_lent)
        return;
    m_lent = false;
    size_t from = m_index < m_length ? m_index : m_length;
    m_data.assign(m_bytes + from, m_bytes + m_length);
    m_bytes = m_data.data();
    m_length = m_data.size();
    m_index = 0;
}

bool JsonUTF8Stream::getStringFragment(std::optional<std::string_view>& fragment)
{
    const uint8_t* start = m_bytes + m_index;
    bool nonASCII = false;
    const uint8_t* stop = findStringStop(start, m_bytes + m_length, nonASCII);
    if (!stop) {
        m_index = m_length;
        return false;
    }
    m_index = size_t(stop - m_bytes);
    size_t length = size_t(stop - start);
    if (nonASCII && !JsonUTF8::isValid(start, length))
        fragment.reset();
    else
        fragment = std::string_view(reinterpret_cast<const char*>(start), length);
    return true;
}

bool JsonUTF8Stream::skipCharacters(std::string_view chars)
{
    if (!haveRemainingCharacters(chars.size()) ||
        std::memcmp(m_bytes + m_index, chars.data(), chars.size()) != 0)
        return false;
    m_index += chars.size();
    return true;
}

std::optional<std::string> JsonUTF8Stream::stringWithRange(size_t location, size_t length) const
{
    if (location > m_length || length > m_length - location)
        return std::nullopt;
    if (!JsonUTF8::isValid(m_bytes + location, length))
        return std::nullopt;
    return std::string(reinterpret_cast<const char*>(m_bytes + location), length);
}
