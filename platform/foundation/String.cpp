#include "platform/foundation/String.h"

#include "platform/foundation/Decimal.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/detail/Folding.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace Foundation {

namespace {

// Decodes one code point; invalid sequences give U+FFFD and advance one byte.
char32_t decodeUTF8(std::string_view s, size_t& i)
{
    auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    if (c < 0x80) {
        ++i;
        return c;
    }
    int extra = (c >= 0xC2 && c <= 0xDF)   ? 1
                : (c >= 0xE0 && c <= 0xEF) ? 2
                : (c >= 0xF0 && c <= 0xF4) ? 3
                                           : -1;
    if (extra < 0 || i + size_t(extra) >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    char32_t cp = c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char cc = b(i + size_t(k));
        if ((cc & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += size_t(extra) + 1;
    return cp;
}

icu::UnicodeString toICU(std::string_view s)
{
    return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), int32_t(s.size())));
}

std::string fromICU(const icu::UnicodeString& u)
{
    std::string out;
    u.toUTF8String(out);
    return out;
}

using Folded = detail::FoldedText;

// What one character folds to under the options. Searching a list folds the same few letters
// over and over, so each thread keeps the answers (a character's folding never changes).
const std::u16string& foldedCharacter(char32_t cp, const icu::Normalizer2* nfd, bool diacriticless,
                                      bool caseless)
{
    thread_local std::unordered_map<uint64_t, std::u16string> known;
    const uint64_t key = uint64_t(cp) << 3 | (nfd ? 1 : 0) | (diacriticless ? 2 : 0) | (caseless ? 4 : 0);
    if (auto it = known.find(key); it != known.end())
        return it->second;
    icu::UnicodeString piece{static_cast<UChar32>(cp)};
    if (nfd) {
        icu::UnicodeString d;
        UErrorCode e = U_ZERO_ERROR;
        nfd->normalize(piece, d, e);
        if (U_SUCCESS(e))
            piece = d;
    }
    if (diacriticless) {
        icu::UnicodeString stripped;
        for (int32_t k = 0; k < piece.length();) {
            UChar32 c = piece.char32At(k);
            if (u_charType(c) != U_NON_SPACING_MARK)
                stripped.append(c);
            k += U16_LENGTH(c);
        }
        piece = stripped;
    }
    if (caseless)
        piece.foldCase();
    // Text of every script at once would still be a few thousand entries; start over past that.
    if (known.size() >= 65536)
        known.clear();
    return known.emplace(key, std::u16string(piece.getBuffer(), size_t(piece.length()))).first->second;
}

// The folds of the code points below U+0800 (Latin, Greek, Cyrillic and their marks) under each
// set of flags, read from a table: a search over a list folds the same few letters for every
// row, and a table read costs far less than a look-up by hash.
std::u16string_view foldedLetter(char32_t cp, const icu::Normalizer2* nfd, bool diacriticless, bool caseless)
{
    constexpr char32_t Direct = 0x800;
    if (cp >= Direct)
        return foldedCharacter(cp, nfd, diacriticless, caseless);
    // length: 0xFF not folded yet, 0xFE longer than the units kept here.
    struct Short {
        uint8_t length = 0xFF;
        char16_t units[3] = {};
    };
    thread_local std::array<std::unique_ptr<Short[]>, 8> tables;
    auto& table = tables[(nfd ? 1 : 0) | (diacriticless ? 2 : 0) | (caseless ? 4 : 0)];
    if (!table)
        table = std::make_unique<Short[]>(Direct);
    Short& known = table[cp];
    if (known.length == 0xFF) {
        const std::u16string& folded = foldedCharacter(cp, nfd, diacriticless, caseless);
        if (folded.size() > std::size(known.units)) {
            known.length = 0xFE;
        } else {
            std::copy(folded.begin(), folded.end(), known.units);
            known.length = uint8_t(folded.size());
        }
    }
    if (known.length == 0xFE)
        return foldedCharacter(cp, nfd, diacriticless, caseless);
    return {known.units, known.length};
}

struct FoldFlags {
    bool caseless;
    bool diacriticless;
    const icu::Normalizer2* nfd;
};

FoldFlags foldFlags(unsigned options)
{
    bool literal = options & LiteralSearch;
    bool diacriticless = options & DiacriticInsensitiveSearch;
    UErrorCode err = U_ZERO_ERROR;
    return {bool(options & CaseInsensitiveSearch), diacriticless,
            literal && !diacriticless ? nullptr : icu::Normalizer2::getNFDInstance(err)};
}

// Appends the fold of one code point that stood at [start, end) of the original's units.
inline void foldCodePoint(Folded& f, char32_t cp, uint32_t start, uint32_t end, const FoldFlags& flags)
{
    auto emit = [&](char16_t unit) {
        f.text.push_back(unit);
        f.origStart.push_back(start);
        f.origEnd.push_back(end);
    };
    if (cp < 0x80) {
        char16_t c = char16_t(cp);
        if (flags.caseless && c >= 'A' && c <= 'Z')
            c = char16_t(c + 32);
        emit(c);
        return;
    }
    for (char16_t unit : foldedLetter(cp, flags.nfd, flags.diacriticless, flags.caseless))
        emit(unit);
}

Folded fold(std::u16string_view in, unsigned options)
{
    Folded f;
    f.text.reserve(in.size());
    f.origStart.reserve(in.size());
    f.origEnd.reserve(in.size());
    const FoldFlags flags = foldFlags(options);
    size_t i = 0;
    while (i < in.size()) {
        size_t start = i;
        char32_t cp = in[i++];
        if (cp >= 0xD800 && cp <= 0xDBFF && i < in.size() && in[i] >= 0xDC00 && in[i] <= 0xDFFF)
            cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i++] - 0xDC00);
        foldCodePoint(f, cp, uint32_t(start), uint32_t(i), flags);
    }
    return f;
}

// Compares unit by unit after `unit` maps each one; with `numeric`, runs of digits compare
// by value.
template <typename View, typename Map> int compareUnits(View a, View b, bool numeric, Map unit)
{
    auto digit = [&](auto c) { return c >= '0' && c <= '9'; };
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (numeric && digit(a[i]) && digit(b[j])) {
            size_t si = i, sj = j;
            while (si < a.size() && a[si] == '0')
                ++si;
            while (sj < b.size() && b[sj] == '0')
                ++sj;
            size_t ei = si, ej = sj;
            while (ei < a.size() && digit(a[ei]))
                ++ei;
            while (ej < b.size() && digit(b[ej]))
                ++ej;
            if (ei - si != ej - sj)
                return ei - si < ej - sj ? -1 : 1;
            for (size_t k = 0; k < ei - si; ++k)
                if (a[si + k] != b[sj + k])
                    return a[si + k] < b[sj + k] ? -1 : 1;
            i = ei;
            j = ej;
            continue;
        }
        auto x = unit(a[i]);
        auto y = unit(b[j]);
        if (x != y)
            return x < y ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

int compareFolded(std::u16string_view a, std::u16string_view b, bool numeric)
{
    return compareUnits(a, b, numeric, [](char16_t c) { return c; });
}

bool isASCII(std::string_view text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

bool isASCIISpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

size_t skipSpace(std::string_view t)
{
    size_t i = 0;
    while (i < t.size() && isASCIISpace(t[i]))
        ++i;
    return i;
}

template <class T> T parseInteger(std::string_view text)
{
    size_t i = skipSpace(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    using u128 = UInt128;
    u128 magnitude = 0;
    const u128 limit = u128(std::numeric_limits<T>::max()) + 1;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        magnitude = magnitude * 10 + unsigned(text[i] - '0');
        if (magnitude > limit)
            magnitude = limit;
    }
    if (negative)
        return magnitude >= limit ? std::numeric_limits<T>::min() : T(-(Int128)magnitude);
    return magnitude >= limit ? std::numeric_limits<T>::max() : T(magnitude);
}

} // namespace

std::u16string toUTF16(std::string_view utf8)
{
    std::u16string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        if (static_cast<unsigned char>(utf8[i]) < 0x80) {
            out.push_back(char16_t(utf8[i++]));
            continue;
        }
        char32_t cp = decodeUTF8(utf8, i);
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
    }
    return out;
}

std::string fromUTF16(std::u16string_view utf16)
{
    std::string out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        char32_t cp = utf16[i];
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
                ++i;
            } else {
                cp = 0xFFFD;
            }
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        appendUTF8(out, cp);
    }
    return out;
}

size_t utf16Length(std::string_view utf8)
{
    size_t n = 0, i = 0;
    while (i < utf8.size()) {
        if (static_cast<unsigned char>(utf8[i]) < 0x80) {
            ++i;
            ++n;
            continue;
        }
        n += decodeUTF8(utf8, i) >= 0x10000 ? 2 : 1;
    }
    return n;
}

bool isValidUTF8Scalar(std::string_view bytes)
{
    // What decodeUTF8 reads without a replacement: the lead byte's range gives the length, the
    // second byte's range rules out overlong forms, surrogates and code points past U+10FFFF.
    // Text is checked on its way into every string value, so ASCII goes eight bytes at a time.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    auto continuation = [](unsigned char c) { return (c & 0xC0) == 0x80; };
    while (p != end) {
        if (end - p >= 8) {
            uint64_t word;
            std::memcpy(&word, p, sizeof word);
            if (!(word & 0x8080808080808080)) {
                p += 8;
                continue;
            }
        }
        unsigned char lead = *p;
        ptrdiff_t left = end - p;
        if (lead < 0x80) {
            p += 1;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            if (left < 2 || !continuation(p[1]))
                return false;
            p += 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            if (left < 3 || !continuation(p[1]) || !continuation(p[2]) || (lead == 0xE0 && p[1] < 0xA0) ||
                (lead == 0xED && p[1] >= 0xA0))
                return false;
            p += 3;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            if (left < 4 || !continuation(p[1]) || !continuation(p[2]) || !continuation(p[3]) ||
                (lead == 0xF0 && p[1] < 0x90) || (lead == 0xF4 && p[1] >= 0x90))
                return false;
            p += 4;
        } else {
            return false;
        }
    }
    return true;
}

std::string substringUTF16(std::string_view utf8, size_t location, size_t length)
{
    std::u16string u = toUTF16(utf8);
    if (location >= u.size())
        return {};
    return fromUTF16(std::u16string_view(u).substr(location, length));
}

std::string substringFromUTF16(std::string_view utf8, size_t location)
{
    return substringUTF16(utf8, location, std::u16string::npos);
}

std::string substringToUTF16(std::string_view utf8, size_t location)
{
    return substringUTF16(utf8, 0, location);
}

namespace detail {

void foldText(std::string_view utf8, unsigned options, FoldedText& out)
{
    out.text.clear();
    out.origStart.clear();
    out.origEnd.clear();
    const FoldFlags flags = foldFlags(options);
    // Decoded straight from UTF-8, counting the UTF-16 units the text would have.
    uint32_t unit = 0;
    size_t i = 0;
    while (i < utf8.size()) {
        auto lead = static_cast<unsigned char>(utf8[i]);
        char32_t cp = lead < 0x80 ? (++i, char32_t(lead)) : decodeUTF8(utf8, i);
        uint32_t start = unit;
        unit += cp >= 0x10000 ? 2 : 1;
        foldCodePoint(out, cp, start, unit, flags);
    }
}

bool foldUnits(std::string_view utf8, unsigned options, std::u16string& out)
{
    out.clear();
    const FoldFlags flags = foldFlags(options);
    bool oneToOne = true;
    size_t i = 0;
    while (i < utf8.size()) {
        auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            ++i;
            out.push_back(flags.caseless && lead >= 'A' && lead <= 'Z' ? char16_t(lead + 32)
                                                                       : char16_t(lead));
            continue;
        }
        char32_t cp = decodeUTF8(utf8, i);
        std::u16string_view folded = foldedLetter(cp, flags.nfd, flags.diacriticless, flags.caseless);
        oneToOne = oneToOne && folded.size() == 1 && cp < 0x10000;
        out.append(folded);
    }
    return oneToOne;
}

Range findFolded(const FoldedText& h, std::u16string_view needle, unsigned options)
{
    if (needle.empty() || needle.size() > h.text.size())
        return {};
    // A match must start and end on whole original characters.
    auto startsCharacter = [&](size_t k) { return k == 0 || h.origStart[k] != h.origStart[k - 1]; };
    auto endsCharacter = [&](size_t k) { return k == h.text.size() || h.origStart[k] != h.origStart[k - 1]; };
    const std::u16string_view text(h.text);
    auto matchAt = [&](size_t k) {
        return startsCharacter(k) && endsCharacter(k + needle.size()) &&
               text.substr(k, needle.size()) == needle;
    };
    size_t last = h.text.size() - needle.size();
    size_t found = std::u16string::npos;
    if (options & BackwardsSearch) {
        if (options & AnchoredSearch) {
            if (matchAt(last))
                found = last;
        } else {
            for (size_t k = last + 1; k-- > 0;)
                if (matchAt(k)) {
                    found = k;
                    break;
                }
        }
    } else if (options & AnchoredSearch) {
        if (matchAt(0))
            found = 0;
    } else {
        // Candidates are where the needle's first unit is: the folded text is searched as a
        // plain string first, then each hit is checked for whole characters.
        for (size_t k = text.find(needle.front()); k != std::u16string_view::npos && k <= last;
             k = text.find(needle.front(), k + 1))
            if (matchAt(k)) {
                found = k;
                break;
            }
    }
    if (found == std::u16string::npos)
        return {};
    size_t start = h.origStart[found];
    size_t end = h.origEnd[found + needle.size() - 1];
    return Range{start, end - start};
}

} // namespace detail

Range rangeOfString(std::string_view haystack, std::string_view needle, unsigned options)
{
    if (needle.empty() || haystack.empty())
        return {};
    // Searches come by the thousand (a predicate over a table): the folded forms reuse storage.
    thread_local detail::FoldedText h, n;
    detail::foldText(haystack, options, h);
    detail::foldText(needle, options, n);
    return detail::findFolded(h, n.text, options);
}

Range rangeOfString(std::string_view haystack, std::string_view needle, unsigned options, Range searchRange)
{
    if (needle.empty() || haystack.empty())
        return {};
    std::u16string hay = toUTF16(haystack);
    if (searchRange.location > hay.size())
        return {};
    size_t rangeEnd = std::min(hay.size(), searchRange.location + searchRange.length);
    std::u16string_view window =
        std::u16string_view(hay).substr(searchRange.location, rangeEnd - searchRange.location);
    Range r = detail::findFolded(fold(window, options), fold(toUTF16(needle), options).text, options);
    if (r.found())
        r.location += searchRange.location;
    return r;
}

bool containsString(std::string_view haystack, std::string_view needle, unsigned options)
{
    return rangeOfString(haystack, needle, options).found();
}

ComparisonResult compare(std::string_view a, std::string_view b, unsigned options)
{
    int c;
    if (isASCII(a) && isASCII(b)) {
        // ASCII is its own decomposition and has no diacritics: only the case can fold.
        bool caseless = options & CaseInsensitiveSearch;
        c = compareUnits(a, b, options & NumericSearch,
                         [caseless](char x) { return caseless && x >= 'A' && x <= 'Z' ? char(x + 32) : x; });
    } else if ((options & (CaseInsensitiveSearch | DiacriticInsensitiveSearch | NumericSearch)) == 0 &&
               (options & LiteralSearch)) {
        c = compareFolded(toUTF16(a), toUTF16(b), false);
    } else {
        Folded fa = fold(toUTF16(a), options);
        Folded fb = fold(toUTF16(b), options);
        c = compareFolded(fa.text, fb.text, options & NumericSearch);
    }
    return c < 0   ? ComparisonResult::Ascending
           : c > 0 ? ComparisonResult::Descending
                   : ComparisonResult::Same;
}

ComparisonResult localizedCompare(std::string_view a, std::string_view b, bool caseInsensitive)
{
    thread_local std::string cachedLocale;
    thread_local std::unique_ptr<icu::Collator> collator;
    std::string name = Locale::currentLocaleIdentifier();
    if (!collator || cachedLocale != name) {
        UErrorCode err = U_ZERO_ERROR;
        collator.reset(icu::Collator::createInstance(icu::Locale(name.c_str()), err));
        if (U_FAILURE(err) || !collator) {
            collator.reset();
            return compare(a, b, caseInsensitive ? unsigned(CaseInsensitiveSearch) : 0u);
        }
        cachedLocale = name;
    }
    collator->setStrength(caseInsensitive ? icu::Collator::SECONDARY : icu::Collator::TERTIARY);
    UErrorCode err = U_ZERO_ERROR;
    UCollationResult r = collator->compareUTF8(icu::StringPiece(a.data(), int32_t(a.size())),
                                               icu::StringPiece(b.data(), int32_t(b.size())), err);
    return r == UCOL_LESS      ? ComparisonResult::Ascending
           : r == UCOL_GREATER ? ComparisonResult::Descending
                               : ComparisonResult::Same;
}

bool equalIgnoringCase(std::string_view a, std::string_view b)
{
    // ASCII folds letter for letter: texts of different lengths differ (a header name looked
    // up among a message's fields, say).
    if (a.size() != b.size() && isASCII(a) && isASCII(b))
        return false;
    return compare(a, b, CaseInsensitiveSearch) == ComparisonResult::Same;
}

std::string foldString(std::string_view text, unsigned options)
{
    return fromUTF16(fold(toUTF16(text), options).text);
}

bool hasPrefix(std::string_view text, std::string_view prefix)
{
    return !prefix.empty() && text.starts_with(prefix);
}

bool hasSuffix(std::string_view text, std::string_view suffix)
{
    return !suffix.empty() && text.ends_with(suffix);
}

std::vector<std::string> componentsSeparatedByString(std::string_view text, std::string_view separator)
{
    std::vector<std::string> out;
    if (separator.empty()) {
        out.emplace_back(text);
        return out;
    }
    size_t start = 0;
    for (;;) {
        size_t pos = text.find(separator, start);
        if (pos == std::string_view::npos) {
            out.emplace_back(text.substr(start));
            return out;
        }
        out.emplace_back(text.substr(start, pos - start));
        start = pos + separator.size();
    }
}

std::vector<std::string> componentsSeparatedByCharacters(std::string_view text, std::string_view characters)
{
    std::vector<char32_t> set;
    for (size_t i = 0; i < characters.size();)
        set.push_back(decodeUTF8(characters, i));
    std::vector<std::string> out;
    std::string current;
    for (size_t i = 0; i < text.size();) {
        size_t start = i;
        char32_t cp = decodeUTF8(text, i);
        if (std::find(set.begin(), set.end(), cp) != set.end()) {
            out.push_back(std::move(current));
            current.clear();
        } else {
            current.append(text.substr(start, i - start));
        }
    }
    out.push_back(std::move(current));
    return out;
}

std::string componentsJoinedByString(const std::vector<std::string>& parts, std::string_view separator)
{
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i)
            out += separator;
        out += parts[i];
    }
    return out;
}

std::string replaceOccurrences(std::string_view text, std::string_view target, std::string_view replacement,
                               unsigned options)
{
    if (target.empty())
        return std::string(text);
    if ((options & (CaseInsensitiveSearch | DiacriticInsensitiveSearch)) == 0) {
        std::string out;
        size_t start = 0;
        for (;;) {
            size_t pos = text.find(target, start);
            if (pos == std::string_view::npos) {
                out.append(text.substr(start));
                return out;
            }
            out.append(text.substr(start, pos - start));
            out.append(replacement);
            start = pos + target.size();
        }
    }
    std::u16string u = toUTF16(text);
    std::u16string out;
    size_t loc = 0;
    std::u16string rep = toUTF16(replacement);
    for (;;) {
        Range r = rangeOfString(text, target, options & ~BackwardsSearch, Range{loc, u.size() - loc});
        if (!r.found()) {
            out.append(u, loc, std::u16string::npos);
            break;
        }
        out.append(u, loc, r.location - loc);
        out += rep;
        loc = r.end();
    }
    return fromUTF16(out);
}

bool isCharacterInSet(char32_t c, CharacterSet set)
{
    bool newline =
        c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x85 || c == 0x2028 || c == 0x2029;
    // The space is the one ASCII space separator: ICU is asked only past ASCII (trimming reads
    // every character of a text through here).
    auto space = [c] {
        return c == 0x09 || (c < 0x80 ? c == 0x20 : u_charType(UChar32(c)) == U_SPACE_SEPARATOR);
    };
    switch (set) {
    case CharacterSet::Whitespace:
        return space();
    case CharacterSet::WhitespaceAndNewline:
        return newline || space();
    case CharacterSet::Newline:
        return newline;
    case CharacterSet::DecimalDigit:
        return u_isdigit(UChar32(c));
    }
    return false;
}

namespace {

template <class Pred> std::string trimIf(std::string_view text, Pred inSet)
{
    size_t i = 0, start = 0, end = 0;
    bool seenKeep = false;
    while (i < text.size()) {
        size_t before = i;
        char32_t cp = decodeUTF8(text, i);
        if (!inSet(cp)) {
            if (!seenKeep)
                start = before;
            seenKeep = true;
            end = i;
        }
    }
    return seenKeep ? std::string(text.substr(start, end - start)) : std::string();
}

} // namespace

std::string trim(std::string_view text, CharacterSet set)
{
    return trimIf(text, [set](char32_t c) { return isCharacterInSet(c, set); });
}

std::string trimCharacters(std::string_view text, std::string_view characters)
{
    std::vector<char32_t> chars;
    for (size_t i = 0; i < characters.size();)
        chars.push_back(decodeUTF8(characters, i));
    return trimIf(text, [&](char32_t c) { return std::find(chars.begin(), chars.end(), c) != chars.end(); });
}

std::string uppercase(std::string_view text)
{
    icu::UnicodeString u = toICU(text);
    u.toUpper(icu::Locale::getRoot());
    return fromICU(u);
}

std::string lowercase(std::string_view text)
{
    icu::UnicodeString u = toICU(text);
    u.toLower(icu::Locale::getRoot());
    return fromICU(u);
}

std::string capitalized(std::string_view text)
{
    icu::UnicodeString u = toICU(text);
    u.toTitle(nullptr, icu::Locale::getRoot());
    return fromICU(u);
}

namespace {

bool isAlnumASCII(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

template <class Keep> std::string escapeBytes(std::string_view text, Keep keep)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (c < 0x80 && keep(c)) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

constexpr std::string_view kLegalURLCharacters = "!$&'()*+,-./:;=?@_~#";

} // namespace

std::string quoted(std::string_view text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

namespace {

// The character reference both HTML and XML write for a character of their markup, or null.
const char* markupReference(char c)
{
    switch (c) {
    case '&':
        return "&amp;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    default:
        return nullptr;
    }
}

} // namespace

std::string escapingHTML(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (const char* reference = markupReference(c))
            out += reference;
        else if (c == '"')
            out += "&quot;";
        else if (c == '\'')
            out += "&#39;";
        else
            out.push_back(c);
    }
    return out;
}

void appendEscapingXML(std::string& out, std::string_view text, XMLPlace place)
{
    // What an attribute value writes as references so that a reader gives it back as it was.
    static constexpr std::pair<char, const char*> AttributeReferences[] = {
        {'"', "&quot;"}, {'\n', "&#10;"}, {'\r', "&#13;"}, {'\t', "&#9;"}};
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 && c != '\t' && c != '\n' && c != '\r')
            continue;
        if (const char* reference = markupReference(c)) {
            out += reference;
            continue;
        }
        const char* kept = nullptr;
        if (place == XMLPlace::Attribute)
            for (const auto& [character, reference] : AttributeReferences)
                if (c == character)
                    kept = reference;
        if (kept)
            out += kept;
        else
            out += c;
    }
}

std::string escapingXML(std::string_view text, XMLPlace place)
{
    std::string out;
    out.reserve(text.size());
    appendEscapingXML(out, text, place);
    return out;
}

std::string escapingControlCharacters(std::string_view text)
{
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    auto escape = [&](std::string_view bytes) {
        for (unsigned char c : bytes) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    };
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            if (lead < 0x20 || lead == 0x7F)
                escape(text.substr(i, 1));
            else
                out += char(lead);
            ++i;
            continue;
        }
        const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        std::string_view character = text.substr(i, length);
        if (length == 1 || character.size() < length || !isValidUTF8Scalar(character)) {
            // Not UTF-8: the one byte, and what follows is looked at afresh.
            escape(text.substr(i, 1));
            ++i;
            continue;
        }
        // U+0080 to U+009F, the C1 controls (a terminal may take U+009B as the start of a command).
        if (lead == 0xC2 && static_cast<unsigned char>(character[1]) < 0xA0)
            escape(character);
        else
            out += character;
        i += length;
    }
    return out;
}

std::string addingPercentEscapes(std::string_view text)
{
    return escapeBytes(text, [](unsigned char c) {
        return isAlnumASCII(c) || kLegalURLCharacters.find(char(c)) != std::string_view::npos;
    });
}

std::string percentEscape(std::string_view text, std::string_view allowedASCII)
{
    return escapeBytes(text, [&](unsigned char c) {
        return isAlnumASCII(c) || allowedASCII.find(char(c)) != std::string_view::npos;
    });
}

std::string percentEscapeURL(std::string_view text, std::string_view leaveUnescaped,
                             std::string_view legalToEscape)
{
    return escapeBytes(text, [&](unsigned char c) {
        if (leaveUnescaped.find(char(c)) != std::string_view::npos)
            return true;
        if (legalToEscape.find(char(c)) != std::string_view::npos)
            return false;
        return isAlnumASCII(c) || kLegalURLCharacters.find(char(c)) != std::string_view::npos;
    });
}

std::optional<std::string> removingPercentEscapes(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size())
            return std::nullopt;
        int hi = Foundation::hexDigitValue(char(text[i + 1])),
            lo = Foundation::hexDigitValue(char(text[i + 2]));
        if (hi < 0 || lo < 0)
            return std::nullopt;
        out += char(hi * 16 + lo);
        i += 2;
    }
    if (!isValidUTF8(out))
        return std::nullopt;
    return out;
}

std::optional<std::string> decodeCharset(std::string_view bytes, std::string_view charsetName)
{
    std::string name(charsetName);
    std::string lower = lowercase(name);
    if (lower == "utf-8" || lower == "utf8") {
        if (!isValidUTF8(bytes))
            return std::nullopt;
        return std::string(bytes);
    }
    UErrorCode err = U_ZERO_ERROR;
    UConverter* conv = ucnv_open(name.c_str(), &err);
    if (U_FAILURE(err) || !conv)
        return std::nullopt;
    ucnv_setToUCallBack(conv, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
    std::u16string out(bytes.size() * 2 + 16, u'\0');
    int32_t n = ucnv_toUChars(conv, reinterpret_cast<UChar*>(out.data()), int32_t(out.size()), bytes.data(),
                              int32_t(bytes.size()), &err);
    ucnv_close(conv);
    if (U_FAILURE(err))
        return std::nullopt;
    out.resize(size_t(n));
    return fromUTF16(out);
}

std::optional<std::string> encodeCharset(std::string_view utf8, std::string_view charsetName)
{
    std::string name(charsetName);
    std::string lower = lowercase(name);
    if (lower == "utf-8" || lower == "utf8")
        return std::string(utf8);
    UErrorCode err = U_ZERO_ERROR;
    UConverter* conv = ucnv_open(name.c_str(), &err);
    if (U_FAILURE(err) || !conv)
        return std::nullopt;
    ucnv_setFromUCallBack(conv, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
    std::u16string u = toUTF16(utf8);
    std::string out(u.size() * 4 + 16, '\0');
    int32_t n = ucnv_fromUChars(conv, out.data(), int32_t(out.size()),
                                reinterpret_cast<const UChar*>(u.data()), int32_t(u.size()), &err);
    ucnv_close(conv);
    if (U_FAILURE(err))
        return std::nullopt;
    out.resize(size_t(n));
    return out;
}

std::string latin1ToUTF8(std::string_view latin1)
{
    std::string out;
    out.reserve(latin1.size());
    for (unsigned char c : latin1)
        appendUTF8(out, c);
    return out;
}

int intValue(std::string_view text)
{
    return parseInteger<int>(text);
}
int64_t integerValue(std::string_view text)
{
    return parseInteger<int64_t>(text);
}

std::optional<int64_t> exactIntegerValue(std::string_view text)
{
    int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

long long longLongValue(std::string_view text)
{
    return parseInteger<long long>(text);
}

double doubleValue(std::string_view text)
{
    size_t i = skipSpace(text);
    size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            ++i;
            ++digits;
        }
    }
    if (!digits)
        return 0.0;
    size_t end = i;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t k = i + 1;
        if (k < text.size() && (text[k] == '+' || text[k] == '-'))
            ++k;
        if (k < text.size() && text[k] >= '0' && text[k] <= '9') {
            while (k < text.size() && text[k] >= '0' && text[k] <= '9')
                ++k;
            end = k;
        }
    }
    std::string_view number = text.substr(start, end - start);
    if (!number.empty() && number[0] == '+')
        number.remove_prefix(1);
    double value = 0;
    auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (ec == std::errc::result_out_of_range) {
        bool negative = !number.empty() && number[0] == '-';
        // Overflow saturates to infinity, underflow to zero.
        size_t e = number.find_first_of("eE");
        bool bigExponent = e != std::string_view::npos && number.substr(e + 1, 1) != "-";
        return bigExponent || e == std::string_view::npos
                   ? (negative ? -std::numeric_limits<double>::infinity()
                               : std::numeric_limits<double>::infinity())
                   : (negative ? -0.0 : 0.0);
    }
    return value;
}

float floatValue(std::string_view text)
{
    return static_cast<float>(doubleValue(text));
}

bool boolValue(std::string_view text)
{
    size_t i = skipSpace(text);
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    while (i < text.size() && text[i] == '0')
        ++i;
    if (i >= text.size())
        return false;
    char c = text[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

namespace {

constexpr char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

} // namespace

std::string asciiLowercase(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = asciiLower(c);
    return out;
}

bool asciiCaseInsensitiveEqual(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    return true;
}

} // namespace Foundation
