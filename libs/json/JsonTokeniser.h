// Cuts the bytes of a JSON text into tokens for the stream parser and converts strings and
// numbers on the way. It works on the raw bytes: a string without escapes costs one UTF-8
// check and one copy, and numbers of up to 20 digits are built from their digits as they are
// read. When the bytes end inside or before a token, getToken answers None and rewinds to the
// token's start, so the next piece of input begins the token again.
#pragma once

#include "libs/json/JsonUTF8Stream.h"

#include "platform/foundation/Value.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

enum class JsonTokenKind : int8_t {
    Error = -1,
    // No complete token yet.
    None = 0,
    ArrayStart,
    ArrayEnd,
    ObjectStart,
    ObjectEnd,
    ValueSeparator,
    KeyValueSeparator,
    Number,
    String,
    True,
    False,
    Null,
};

namespace JsonTokenSets {
constexpr std::array<JsonTokenKind, 256> makeStructural()
{
    std::array<JsonTokenKind, 256> kinds{};
    kinds['['] = JsonTokenKind::ArrayStart;
    kinds[']'] = JsonTokenKind::ArrayEnd;
    kinds['{'] = JsonTokenKind::ObjectStart;
    kinds['}'] = JsonTokenKind::ObjectEnd;
    kinds[','] = JsonTokenKind::ValueSeparator;
    kinds[':'] = JsonTokenKind::KeyValueSeparator;
    return kinds;
}
// The kind of each byte that is a token by itself; None for the rest.
inline constexpr std::array<JsonTokenKind, 256> structural = makeStructural();

// A set of token kinds, one bit each.
constexpr uint32_t of(std::initializer_list<JsonTokenKind> kinds)
{
    uint32_t set = 0;
    for (JsonTokenKind kind : kinds)
        set |= uint32_t(1) << unsigned(kind);
    return set;
}
// The tokens that begin a value.
inline constexpr uint32_t values =
    of({JsonTokenKind::ArrayStart, JsonTokenKind::ObjectStart, JsonTokenKind::Number, JsonTokenKind::String,
        JsonTokenKind::True, JsonTokenKind::False, JsonTokenKind::Null});
} // namespace JsonTokenSets

// What getToken found with a string or number token.
struct JsonTokenValue {
    std::string string;
    Foundation::Value number;
};

class JsonTokeniser {
public:
    void appendData(std::string_view data) { m_stream.appendData(data); }

    JsonTokenKind getToken(JsonTokenValue& value)
    {
        // Brackets and separators, most of the tokens of a document, are answered here.
        m_stream.skipWhitespace();
        uint8_t c;
        if (!m_stream.getUnichar(c))
            return JsonTokenKind::None;
        if (JsonTokenKind kind = JsonTokenSets::structural[c]; kind != JsonTokenKind::None) {
            m_stream.skip();
            return kind;
        }
        return getValueToken(c, value);
    }

    // The steps of getToken.
    JsonTokenKind match(std::string_view literal, JsonTokenKind kind);
    // The character a one-letter escape stands for; false (with the error set) for any
    // other letter.
    bool decodeEscape(uint8_t letter, char& decoded);
    JsonTokenKind getStringToken(std::string& string);
    JsonTokenKind getNumberToken(Foundation::Value& number);

    const std::string& error() const { return m_error; }
    JsonUTF8Stream& stream() { return m_stream; }

private:
    // The tokens that begin with byte c other than brackets and separators.
    JsonTokenKind getValueToken(uint8_t c, JsonTokenValue& value);
    enum class Quad { Decoded, NeedMore, Invalid };
    // Four hexadecimal digits from the read position on, passed over when decoded.
    Quad decodeHexQuad(uint32_t& unit);
    // After a backslash and "u": one character or a surrogate pair, appended as UTF-8.
    JsonTokenKind decodeUnicodeEscape(std::string& string);
    JsonTokenKind fail(std::string text);

    std::string m_error;
    JsonUTF8Stream m_stream;
};
