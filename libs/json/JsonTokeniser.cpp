#include "libs/json/JsonTokeniser.h"

#include "platform/foundation/Decimal.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/String.h"

#include <cstdint>
#include <cstring>
#include <limits>

namespace {

bool isDigit(uint8_t c)
{
    return c >= '0' && c <= '9';
}

// The byte as it reads in a message: ASCII as itself, a byte from 0x80 up as the Latin-1
// character of that code, so the message stays valid UTF-8.
std::string printable(uint8_t c)
{
    std::string out;
    Foundation::appendUTF8(out, c);
    return out;
}

constexpr int kMaxMantissaDigits = 20;
constexpr int kMaxDigits = 38;
constexpr int kMinExponent = -128;
constexpr int kMaxExponent = 127;
// Written exponents are clamped here while read, which keeps any longer one out of range.
constexpr int kExponentClamp = 100000;

} // namespace

JsonTokenKind JsonTokeniser::fail(std::string text)
{
    m_error = std::move(text);
    return JsonTokenKind::Error;
}

JsonTokenKind JsonTokeniser::getValueToken(uint8_t c, JsonTokenValue& value)
{
    size_t start = m_stream.index();
    JsonTokenKind kind;
    switch (c) {
    case 't':
        kind = match("true", JsonTokenKind::True);
        break;
    case 'f':
        kind = match("false", JsonTokenKind::False);
        break;
    case 'n':
        kind = match("null", JsonTokenKind::Null);
        break;
    case '"':
        kind = getStringToken(value.string);
        break;
    case '-':
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9':
        kind = getNumberToken(value.number);
        break;
    case '+':
        return fail("Leading + is illegal in number");
    default:
        return fail("Illegal start of token [" + printable(c) + "]");
    }
    if (kind == JsonTokenKind::None)
        m_stream.setIndex(start);
    return kind;
}

JsonTokenKind JsonTokeniser::match(std::string_view literal, JsonTokenKind kind)
{
    if (!m_stream.haveRemainingCharacters(literal.size()))
        return JsonTokenKind::None;
    if (!m_stream.skipCharacters(literal))
        return fail(Foundation::format("Expected '%s' after initial '%.1s'", literal, literal));
    return kind;
}

bool JsonTokeniser::decodeEscape(uint8_t letter, char& decoded)
{
    switch (letter) {
    case '"':
    case '/':
    case '\\':
        decoded = char(letter);
        return true;
    case 'b':
        decoded = '\b';
        return true;
    case 'f':
        decoded = '\f';
        return true;
    case 'n':
        decoded = '\n';
        return true;
    case 'r':
        decoded = '\r';
        return true;
    case 't':
        decoded = '\t';
        return true;
    default:
        m_error = "Illegal escape character";
        return false;
    }
}

JsonTokeniser::Quad JsonTokeniser::decodeHexQuad(uint32_t& unit)
{
    const uint8_t* p = m_stream.bytes() + m_stream.index();
    size_t available = m_stream.length() - m_stream.index();
    uint32_t u = 0;
    for (size_t i = 0; i < 4; ++i) {
        // Digits that are there already decide an invalid quad before more bytes arrive.
        if (i == available)
            return Quad::NeedMore;
        int h = Foundation::hexDigitValue(char(p[i]));
        if (h < 0)
            return Quad::Invalid;
        u = u * 16 + uint32_t(h);
    }
    m_stream.setIndex(m_stream.index() + 4);
    unit = u;
    return Quad::Decoded;
}

JsonTokenKind JsonTokeniser::decodeUnicodeEscape(std::string& string)
{
    uint32_t unit = 0;
    switch (decodeHexQuad(unit)) {
    case Quad::NeedMore:
        return JsonTokenKind::None;
    case Quad::Invalid:
        return fail("Invalid hex quad");
    case Quad::Decoded:
        break;
    }
    if (unit >= 0xDC00 && unit <= 0xDFFF)
        return fail("Invalid high character in surrogate pair");
    if (unit < 0xD800 || unit > 0xDBFF) {
        Foundation::appendUTF8(string, unit);
        return JsonTokenKind::String;
    }
    // A high surrogate: the low one must follow at once as "\uXXXX".
    uint8_t c;
    if (!m_stream.getUnichar(c))
        return JsonTokenKind::None;
    if (c != '\\')
        return fail("Missing low character in surrogate pair");
    if (!m_stream.getNextUnichar(c))
        return JsonTokenKind::None;
    if (c != 'u')
        return fail("Missing low character in surrogate pair");
    m_stream.skip();
    uint32_t low = 0;
    switch (decodeHexQuad(low)) {
    case Quad::NeedMore:
        return JsonTokenKind::None;
    case Quad::Invalid:
        return fail("Missing low character in surrogate pair");
    case Quad::Decoded:
        break;
    }
    if (low < 0xDC00 || low > 0xDFFF)
        return fail("Invalid low character in surrogate pair");
    Foundation::appendUTF8(string, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
    return JsonTokenKind::String;
}

JsonTokenKind JsonTokeniser::getStringToken(std::string& string)
{
    m_stream.skip();
    bool escaped = false;
    for (;;) {
        std::optional<std::string_view> fragment;
        if (!m_stream.getStringFragment(fragment))
            return JsonTokenKind::None;
        if (!fragment)
            return fail("Broken Unicode encoding");
        uint8_t c = 0;
        m_stream.getUnichar(c);
        // Without escapes the first fragment is the whole string: one copy.
        if (escaped) {
            string.append(*fragment);
        } else {
            if (c == '\\') {
                // Room for the rest up to the next quote, so that appending does not regrow.
                const uint8_t* rest = m_stream.bytes() + m_stream.index();
                size_t restLength = m_stream.length() - m_stream.index();
                const void* quote = std::memchr(rest, '"', restLength);
                string.reserve(fragment->size() +
                               (quote ? size_t(static_cast<const uint8_t*>(quote) - rest) : restLength));
            }
            // A string without room for the fragment (one moved out, as the tree builders
            // take theirs) is made at its exact size; growing it would round its room up.
            if (string.capacity() < fragment->size())
                string = std::string(*fragment);
            else
                string.assign(*fragment);
        }
        if (c == '"') {
            m_stream.skip();
            return JsonTokenKind::String;
        }
        if (c < 0x20)
            return fail(Foundation::format("Unescaped control character [0x%0.2X]", unsigned(c)));
        // A backslash.
        escaped = true;
        if (!m_stream.getNextUnichar(c))
            return JsonTokenKind::None;
        if (c == 'u') {
            m_stream.skip();
            JsonTokenKind kind = decodeUnicodeEscape(string);
            if (kind != JsonTokenKind::String)
                return kind;
            continue;
        }
        char decoded;
        if (!decodeEscape(c, decoded))
            return JsonTokenKind::Error;
        string += decoded;
        m_stream.skip();
    }
}

JsonTokenKind JsonTokeniser::getNumberToken(Foundation::Value& number)
{
    const uint8_t* const begin = m_stream.bytes() + m_stream.index();
    const uint8_t* const end = m_stream.bytes() + m_stream.length();
    const uint8_t* p = begin;
    bool negative = false;
    bool plainInteger = true;
    bool overflow = false;
    uint64_t mantissa = 0;
    int digits = 0;
    int exponent = 0;
    auto addDigit = [&](uint8_t c) {
        if (++digits <= kMaxMantissaDigits)
            overflow |= __builtin_mul_overflow(mantissa, 10, &mantissa) ||
                        __builtin_add_overflow(mantissa, uint64_t(c - '0'), &mantissa);
    };

    if (*p == '-') {
        negative = true;
        if (++p == end)
            return JsonTokenKind::None;
    }
    if (*p == '0') {
        addDigit(*p);
        if (++p == end)
            return JsonTokenKind::None;
        if (isDigit(*p))
            return fail("Leading zero is illegal in number");
    } else {
        while (isDigit(*p)) {
            addDigit(*p);
            if (++p == end)
                return JsonTokenKind::None;
        }
    }
    if (*p == '.') {
        plainInteger = false;
        if (++p == end)
            return JsonTokenKind::None;
        if (!isDigit(*p))
            return fail("No digits after decimal point");
        while (isDigit(*p)) {
            addDigit(*p);
            --exponent;
            if (++p == end)
                return JsonTokenKind::None;
        }
    }
    if (*p == 'e' || *p == 'E') {
        plainInteger = false;
        if (++p == end)
            return JsonTokenKind::None;
        bool negativeExponent = false;
        if (*p == '-' || *p == '+') {
            negativeExponent = *p == '-';
            if (++p == end)
                return JsonTokenKind::None;
        }
        if (!isDigit(*p))
            return fail("No digits in exponent");
        int written = 0;
        while (isDigit(*p)) {
            written = std::min(written * 10 + (*p - '0'), kExponentClamp);
            if (++p == end)
                return JsonTokenKind::None;
        }
        exponent += negativeExponent ? -written : written;
    }
    if (negative && digits == 0)
        return fail("No digits after initial minus");
    if (digits > kMaxDigits)
        return fail("Precision is too high");
    if (exponent < kMinExponent || exponent > kMaxExponent)
        return fail("Exponent out of range");
    m_stream.setIndex(m_stream.index() + size_t(p - begin));

    // Integers that do not fit a signed 64-bit number, like every number longer than the
    // mantissa holds, are read from their own text so that no digit is lost.
    constexpr uint64_t maxPositive = uint64_t(std::numeric_limits<int64_t>::max());
    bool fromText = digits > kMaxMantissaDigits || overflow ||
                    (plainInteger && mantissa > maxPositive + (negative ? 1 : 0));
    if (fromText) {
        std::string_view text(reinterpret_cast<const char*>(begin), size_t(p - begin));
        number = Foundation::Decimal::fromString(text).value_or(Foundation::Decimal::notANumber());
    } else if (!plainInteger) {
        number = Foundation::Decimal::fromMantissa(mantissa, exponent, negative);
    } else {
        number = negative ? int64_t(0 - mantissa) : int64_t(mantissa);
    }
    return JsonTokenKind::Number;
}
