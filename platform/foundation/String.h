// Text helpers over UTF-8 std::string with the platform's string semantics: lengths and
// ranges in UTF-16 units, comparison and search with case- and diacritic-insensitive
// options (ICU underneath, so "ё" matches "е" and "й" matches "и" when diacritics are
// ignored), splitting, replacing, trimming, case mapping, percent escapes, charset
// conversion by IANA name, and the numeric conversions of strings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Foundation {

// A range in UTF-16 units, as the platform measures strings.
struct Range {
    static constexpr size_t NotFound = static_cast<size_t>(-1);
    size_t location = NotFound;
    size_t length = 0;
    bool found() const { return location != NotFound; }
    size_t end() const { return location + length; }
    bool operator==(const Range&) const = default;
};

enum StringCompareOptions : unsigned {
    CaseInsensitiveSearch = 1,
    LiteralSearch = 2,
    BackwardsSearch = 4,
    AnchoredSearch = 8,
    NumericSearch = 64,
    DiacriticInsensitiveSearch = 128,
};

enum class ComparisonResult : int { Ascending = -1, Same = 0, Descending = 1 };

// UTF-16 <-> UTF-8. Invalid UTF-8 sequences become U+FFFD.
std::u16string toUTF16(std::string_view utf8);
std::string fromUTF16(std::u16string_view utf16);
size_t utf16Length(std::string_view utf8);
// Strict UTF-8: no overlong forms, no encoded surrogates, nothing above U+10FFFF. Text is
// checked on its way into every string value, so it goes 16 bytes at a time where the processor
// allows (UTF8Validation.cpp); isValidUTF8Scalar is the same check a character at a time, what
// it falls back on.
bool isValidUTF8(std::string_view bytes);
bool isValidUTF8Scalar(std::string_view bytes);
// Appends the code point as UTF-8 (one to four bytes), whatever its value: callers that take
// code points from outside check them first. Inline, as the JSON reader calls it per escape.
inline void appendUTF8(std::string& out, char32_t codePoint)
{
    if (codePoint < 0x80) {
        out += char(codePoint);
        return;
    }
    char bytes[4];
    size_t length;
    if (codePoint < 0x800) {
        bytes[0] = char(0xC0 | (codePoint >> 6));
        length = 2;
    } else if (codePoint < 0x10000) {
        bytes[0] = char(0xE0 | (codePoint >> 12));
        bytes[1] = char(0x80 | ((codePoint >> 6) & 0x3F));
        length = 3;
    } else {
        bytes[0] = char(0xF0 | (codePoint >> 18));
        bytes[1] = char(0x80 | ((codePoint >> 12) & 0x3F));
        bytes[2] = char(0x80 | ((codePoint >> 6) & 0x3F));
        length = 4;
    }
    bytes[length - 1] = char(0x80 | (codePoint & 0x3F));
    out.append(bytes, length);
}
// The part of the text in the UTF-16 range (clamped to the text).
std::string substringUTF16(std::string_view utf8, size_t location, size_t length);
std::string substringFromUTF16(std::string_view utf8, size_t location);
std::string substringToUTF16(std::string_view utf8, size_t location);

// Search and comparison. Ranges are in UTF-16 units of the haystack.
Range rangeOfString(std::string_view haystack, std::string_view needle, unsigned options = 0);
Range rangeOfString(std::string_view haystack, std::string_view needle, unsigned options, Range searchRange);
bool containsString(std::string_view haystack, std::string_view needle, unsigned options = 0);
ComparisonResult compare(std::string_view a, std::string_view b, unsigned options = 0);
// Ordering of the current locale (Russian collation by default): what localizedCompare does.
ComparisonResult localizedCompare(std::string_view a, std::string_view b, bool caseInsensitive = false);
bool equalIgnoringCase(std::string_view a, std::string_view b);
// The text folded for matching under the options (case and diacritics removed as asked).
std::string foldString(std::string_view text, unsigned options);

bool hasPrefix(std::string_view text, std::string_view prefix);
bool hasSuffix(std::string_view text, std::string_view suffix);
std::vector<std::string> componentsSeparatedByString(std::string_view text, std::string_view separator);
// Splits at any character of the set (code points of `characters`).
std::vector<std::string> componentsSeparatedByCharacters(std::string_view text, std::string_view characters);
std::string componentsJoinedByString(const std::vector<std::string>& parts, std::string_view separator);
std::string replaceOccurrences(std::string_view text, std::string_view target, std::string_view replacement,
                               unsigned options = 0);

enum class CharacterSet { Whitespace, WhitespaceAndNewline, Newline, DecimalDigit };
bool isCharacterInSet(char32_t c, CharacterSet set);
std::string trim(std::string_view text, CharacterSet set = CharacterSet::WhitespaceAndNewline);
std::string trimCharacters(std::string_view text, std::string_view characters);

std::string uppercase(std::string_view text);
std::string lowercase(std::string_view text);
// First letter of every word upper case, the rest lower case.
std::string capitalized(std::string_view text);

// The text with "&", "<", ">", '"' and "'" written as character references, safe inside an
// HTML text node or a quoted attribute value.
std::string escapingHTML(std::string_view text);
// Where XML text goes: character data between tags, or a quoted attribute value (where '"', tab,
// newline and return are written as references too, so that a reader gives them back as they were
// instead of normalising them to spaces).
enum class XMLPlace { Text, Attribute };
// The text as XML 1.0 character data at `place`: "&", "<" and ">" written as character references,
// and the characters XML cannot hold at all (the C0 controls but tab, newline and return) dropped.
std::string escapingXML(std::string_view text, XMLPlace place);
void appendEscapingXML(std::string& out, std::string_view text, XMLPlace place);

// The text in double quotes, each '"' and '\' in it after a backslash, as HTTP quoted strings,
// predicate formats and CSS strings write it: `say "hi"` becomes `"say \"hi\""`.
std::string quoted(std::string_view text);

// The text as a terminal may be shown it: UTF-8 characters stay as they are, but control
// characters (C0, DEL and C1) and bytes that are not UTF-8 are written as "\xNN" escapes of their
// bytes ("\x1b", "\xff"), so text from outside (a script's line, a name) echoed to a terminal
// cannot move its cursor, recolour it or retitle its window.
std::string escapingControlCharacters(std::string_view text);

// Percent escapes. `addingPercentEscapes` escapes what a URL may not contain (space, quotes,
// '%', '<', '>', '#' is kept, non-ASCII, controls), as the platform's UTF-8 escaping does.
std::string addingPercentEscapes(std::string_view text);
// Escapes every byte outside `allowedASCII` plus letters and digits (for query values).
std::string percentEscape(std::string_view text, std::string_view allowedASCII);
// Escapes as the platform's CoreFoundation call: legal URL characters stay unless listed in
// `legalToEscape`; characters in `leaveUnescaped` always stay.
std::string percentEscapeURL(std::string_view text, std::string_view leaveUnescaped,
                             std::string_view legalToEscape);
// Nothing when an escape is malformed or decodes to invalid UTF-8.
std::optional<std::string> removingPercentEscapes(std::string_view text);

// Charset conversion by IANA name ("windows-1251", "ISO-8859-1", "UTF-8", "koi8-r", ...).
// Nothing when the charset is unknown or the bytes are invalid for it.
std::optional<std::string> decodeCharset(std::string_view bytes, std::string_view charsetName);
std::optional<std::string> encodeCharset(std::string_view utf8, std::string_view charsetName);
// Latin-1 bytes read as text and the reverse (code points above 255 are lost).
std::string latin1ToUTF8(std::string_view latin1);

// The value of one hexadecimal digit (either case), or -1.
constexpr int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Numeric conversions of text, as the platform's strings answer them: leading whitespace is
// skipped, then an optional sign and digits; text that does not start with a number is 0.
int intValue(std::string_view text);
int64_t integerValue(std::string_view text);
long long longLongValue(std::string_view text);
double doubleValue(std::string_view text);
float floatValue(std::string_view text);
// YES for text starting (after whitespace, a sign and zeros) with Y, y, T, t or 1-9.
bool boolValue(std::string_view text);
// The whole text as a decimal integer (an optional '-' and digits, nothing around them);
// nothing for other text or a number out of range. For protocol fields, not for the platform's
// lenient conversions above.
std::optional<int64_t> exactIntegerValue(std::string_view text);

// ASCII case folding for protocol text (header field names, schemes, host names, directive
// names): only A-Z change, every other byte stays as it is.
std::string asciiLowercase(std::string_view text);
bool asciiCaseInsensitiveEqual(std::string_view a, std::string_view b);

} // namespace Foundation
