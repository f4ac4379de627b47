#include "sdk/cadrelle/CdJsonParser.h"

#include "sdk/cadrelle/detail/CdJsonStringBytes.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/JsonStringScanning.h"
#include "platform/foundation/String.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

using Foundation::Value;

namespace {

// Space, tab, line feed, vertical tab, form feed and carriage return; no byte of 0x80 or above.
constexpr std::array<bool, 256> kWhitespace = [] {
    std::array<bool, 256> whitespace{};
    for (unsigned char byte : {' ', '\t', '\n', '\v', '\f', '\r'})
        whitespace[byte] = true;
    return whitespace;
}();

// The most members an object is expected to have before its members are counted.
constexpr size_t kMaxMemberGuess = 32;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

std::optional<Value> CdJsonParser::fragmentWithString(std::optional<std::string_view> text)
{
    clearErrorTrace();
    if (!text) {
        addErrorWithCode(12, "Input was 'nil'");
        return std::nullopt;
    }
    resetDepth();
    m_elements.clear();
    m_c = text->data();
    const void* nul = std::memchr(m_c, 0, text->size());
    m_end = nul ? static_cast<const char*>(nul) : m_c + text->size();
    Value value;
    if (!scanValue(value))
        return std::nullopt;
    skipWhitespace();
    if (!atEnd()) {
        addErrorWithCode(10, "Garbage after JSON");
        return std::nullopt;
    }
    return value;
}

Value CdJsonParser::objectWithString(std::optional<std::string_view> text)
{
    std::optional<Value> value = fragmentWithString(text);
    if (!value)
        return Value();
    if (!value->isDictionary() && !value->isArray()) {
        addErrorWithCode(4, "Valid fragment, but not JSON");
        return Value();
    }
    return std::move(*value);
}

Value CdJsonParser::objectWithString(std::optional<std::string_view> text, const ElementSink& each)
{
    struct SinkScope {
        CdJsonParser& parser;
        ~SinkScope() { parser.m_outermostSink = nullptr; }
    } scope{*this};
    m_outermostSink = &each;
    return objectWithString(text);
}

void CdJsonParser::skipWhitespace()
{
    while (m_c != m_end && kWhitespace[static_cast<unsigned char>(*m_c)])
        ++m_c;
}

bool CdJsonParser::scanValue(Value& value)
{
    skipWhitespace();
    if (atEnd()) {
        addErrorWithCode(11, "Unexpected end of string");
        return false;
    }
    switch (*m_c++) {
    case '{':
        return scanRestOfDictionary(value);
    case '[':
        return scanRestOfArray(value);
    case '"':
        value = Value(std::string());
        return scanRestOfString(*value.asString());
    case 't':
        return scanLiteral("rue", Value(true), "Expected 'true'", value);
    case 'f':
        return scanLiteral("alse", Value(false), "Expected 'false'", value);
    case 'n':
        return scanLiteral("ull", Value(), "Expected 'null'", value);
    case '+':
        addErrorWithCode(2, "Leading + disallowed in number");
        return false;
    default:
        if (m_c[-1] == '-' || isDigit(m_c[-1])) {
            --m_c;
            return scanNumber(value);
        }
        addErrorWithCode(3, "Unrecognised leading character");
        return false;
    }
}

bool CdJsonParser::scanLiteral(std::string_view rest, Value literal, const char* failure, Value& value)
{
    if (size_t(m_end - m_c) < rest.size() || std::memcmp(m_c, rest.data(), rest.size()) != 0) {
        addErrorWithCode(3, failure);
        return false;
    }
    m_c += rest.size();
    value = std::move(literal);
    return true;
}

bool CdJsonParser::skipSeparator(char close, const char* trailingComma)
{
    skipWhitespace();
    if (atEnd() || *m_c != ',')
        return true;
    ++m_c;
    skipWhitespace();
    if (!atEnd() && *m_c == close) {
        addErrorWithCode(9, trailingComma);
        return false;
    }
    return true;
}

bool CdJsonParser::scanRestOfArray(Value& value)
{
    if (!enterLevel())
        return false;
    // The elements gather on the parser's stack and move into an array of their exact count,
    // unless this is the outermost array of a text read element by element: then each goes
    // to the sink once it is read.
    const ElementSink* sink = depth() == 1 ? m_outermostSink : nullptr;
    const size_t first = m_elements.size();
    while (!atEnd()) {
        skipWhitespace();
        if (!atEnd() && *m_c == ']') {
            ++m_c;
            leaveLevel();
            auto begin = m_elements.begin() + std::ptrdiff_t(first);
            value = Value(
                Foundation::Array(std::make_move_iterator(begin), std::make_move_iterator(m_elements.end())));
            m_elements.erase(begin, m_elements.end());
            return true;
        }
        // Values are read in place, but for containers: the elements of the arrays in them may
        // move the stack while they are read, so they are read aside and moved in.
        const size_t slot = m_elements.size();
        m_elements.emplace_back();
        skipWhitespace();
        bool read;
        if (!atEnd() && (*m_c == '[' || *m_c == '{')) {
            Value container;
            read = scanValue(container);
            m_elements[slot] = std::move(container);
        } else {
            read = scanValue(m_elements[slot]);
        }
        if (!read) {
            addErrorWithCode(3, "Expected value while parsing array");
            return false;
        }
        if (sink) {
            Value element = std::move(m_elements[slot]);
            m_elements.pop_back();
            (*sink)(std::move(element));
        }
        if (!skipSeparator(']', "Trailing comma disallowed in array"))
            return false;
    }
    addErrorWithCode(11, "End of input while parsing array");
    return false;
}

bool CdJsonParser::scanRestOfDictionary(Value& value)
{
    if (!enterLevel())
        return false;
    // The objects of a document mostly come in runs of one shape, so the members go straight
    // into a list made at the count of the object read last (up to a bound, so that no nest of
    // objects after a huge one takes its size at every level); the dictionary takes it over
    // as it is when that was right, and a copy at the exact count otherwise. Values are read
    // in place: the objects and arrays inside gather theirs elsewhere.
    std::vector<Foundation::Dictionary::Entry> members;
    members.reserve(std::min(m_lastMemberCount, kMaxMemberGuess));
    while (!atEnd()) {
        skipWhitespace();
        if (!atEnd() && *m_c == '}') {
            ++m_c;
            leaveLevel();
            m_lastMemberCount = members.size();
            if (members.size() != members.capacity())
                members.shrink_to_fit();
            // A repeated key keeps its first place and its last value.
            value = Value(Foundation::Dictionary(std::move(members)));
            return true;
        }
        Foundation::Dictionary::Entry& member = members.emplace_back();
        if (atEnd() || *m_c != '"' || (++m_c, !scanRestOfString(member.first))) {
            addErrorWithCode(3, "Object key string expected");
            return false;
        }
        skipWhitespace();
        if (atEnd() || *m_c != ':') {
            addErrorWithCode(3, "Expected ':' separating key and value");
            return false;
        }
        ++m_c;
        if (!scanValue(member.second)) {
            addErrorWithCode(3, Foundation::format("Object value expected for key: %@", member.first));
            return false;
        }
        if (!skipSeparator('}', "Trailing comma disallowed in object"))
            return false;
    }
    addErrorWithCode(11, "End of input while parsing object");
    return false;
}

bool CdJsonParser::scanRestOfString(std::string& string)
{
    for (;;) {
        // The longest run of plain bytes goes in whole; one with a byte of 0x80 or above must
        // be UTF-8, so the value never holds what no string could.
        const char* run = m_c;
        bool high;
        m_c = Foundation::findJsonStringStop(m_c, m_end, high);
        std::string_view bytes(run, size_t(m_c - run));
        if (high && !Foundation::isValidUTF8(bytes)) {
            addErrorWithCode(3, "Invalid UTF-8 in string");
            return false;
        }
        string.append(bytes);
        if (atEnd()) {
            addErrorWithCode(11, "Unexpected EOF while parsing string");
            return false;
        }
        char stop = *m_c++;
        if (stop == '"')
            return true;
        if (stop != '\\') {
            addErrorWithCode(5, Foundation::format("Unescaped control character '0x%x'",
                                                   unsigned(static_cast<unsigned char>(stop))));
            return false;
        }
        if (!scanEscape(string))
            return false;
    }
}

bool CdJsonParser::scanEscape(std::string& string)
{
    if (atEnd()) {
        addErrorWithCode(11, "Unexpected EOF while parsing string");
        return false;
    }
    char escaped = *m_c++;
    switch (escaped) {
    case '"':
    case '\\':
    case '/':
        string += escaped;
        return true;
    case 'b':
        string += '\b';
        return true;
    case 'f':
        string += '\f';
        return true;
    case 'n':
        string += '\n';
        return true;
    case 'r':
        string += '\r';
        return true;
    case 't':
        string += '\t';
        return true;
    case 'u':
        if (scanUnicodeChar(string))
            return true;
        addErrorWithCode(6, "Broken unicode character");
        return false;
    default:
        addErrorWithCode(8, Foundation::format("Illegal escape sequence '0x%x'",
                                               unsigned(static_cast<unsigned char>(escaped))));
        return false;
    }
}

bool CdJsonParser::scanHexQuad(unsigned& quad)
{
    quad = 0;
    for (int i = 0; i < 4; ++i) {
        int digit = atEnd() ? -1 : Foundation::hexDigitValue(*m_c);
        if (digit < 0) {
            addErrorWithCode(6, "Missing hex digit in quad");
            return false;
        }
        quad = quad * 16 + unsigned(digit);
        ++m_c;
    }
    return true;
}

bool CdJsonParser::scanUnicodeChar(std::string& string)
{
    unsigned high;
    if (!scanHexQuad(high)) {
        addErrorWithCode(6, "Missing hex quad");
        return false;
    }
    if (high >= 0xDC00 && high <= 0xDFFF) {
        addErrorWithCode(6, "Invalid high character in surrogate pair");
        return false;
    }
    char32_t character = high;
    if (high >= 0xD800 && high <= 0xDBFF) {
        unsigned low;
        if (m_end - m_c < 2 || m_c[0] != '\\' || m_c[1] != 'u' || (m_c += 2, !scanHexQuad(low))) {
            addErrorWithCode(6, "Missing low character in surrogate pair");
            return false;
        }
        if (low < 0xDC00 || low > 0xDFFF) {
            addErrorWithCode(6, "Invalid low surrogate char");
            return false;
        }
        character = 0x10000 + (high - 0xD800) * 0x400 + (low - 0xDC00);
    }
    Foundation::appendUTF8(string, character);
    return true;
}

bool CdJsonParser::scanNumber(Value& value)
{
    const char* start = m_c;
    bool negative = *m_c == '-';
    if (negative) {
        ++m_c;
        if (atEnd() || !isDigit(*m_c)) {
            addErrorWithCode(2, "No digits after initial minus");
            return false;
        }
    }
    // The digits go into a 64-bit mantissa as they come; a number with more of them than that
    // holds, or an exponent past the decimal's range, is read from its text instead.
    uint64_t mantissa = 0;
    bool mantissaFits = true;
    auto takeDigit = [&](char digit) {
        if (mantissa > (UINT64_MAX - 9) / 10)
            mantissaFits = false;
        else
            mantissa = mantissa * 10 + uint64_t(digit - '0');
    };
    if (*m_c == '0') {
        ++m_c;
        if (!atEnd() && isDigit(*m_c)) {
            addErrorWithCode(2, "Leading 0 disallowed in number");
            return false;
        }
    } else {
        while (!atEnd() && isDigit(*m_c))
            takeDigit(*m_c++);
    }
    long exponent = 0;
    if (!atEnd() && *m_c == '.') {
        ++m_c;
        if (atEnd() || !isDigit(*m_c)) {
            addErrorWithCode(2, "No digits after decimal point");
            return false;
        }
        while (!atEnd() && isDigit(*m_c)) {
            takeDigit(*m_c++);
            --exponent;
        }
    }
    if (!atEnd() && (*m_c == 'e' || *m_c == 'E')) {
        ++m_c;
        bool negativeExponent = false;
        if (!atEnd() && (*m_c == '+' || *m_c == '-'))
            negativeExponent = *m_c++ == '-';
        if (atEnd() || !isDigit(*m_c)) {
            addErrorWithCode(2, "No digits after exponent");
            return false;
        }
        long written = 0;
        while (!atEnd() && isDigit(*m_c)) {
            if (written < 1000000)
                written = written * 10 + (*m_c - '0');
            ++m_c;
        }
        exponent += negativeExponent ? -written : written;
    }
    Foundation::Decimal decimal;
    if (mantissaFits && exponent >= Foundation::Decimal::MinExponent &&
        exponent <= Foundation::Decimal::MaxExponent) {
        decimal = Foundation::Decimal::fromMantissa(mantissa, int(exponent), negative);
    } else {
        std::optional<Foundation::Decimal> read =
            Foundation::Decimal::fromString(std::string_view(start, size_t(m_c - start)));
        if (!read || read->isNaN()) {
            addErrorWithCode(2, "Failed creating decimal instance");
            return false;
        }
        decimal = *read;
    }
    value = Value(decimal);
    return true;
}
