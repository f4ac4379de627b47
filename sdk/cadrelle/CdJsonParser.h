// The codec's reader: a recursive-descent parser over the UTF-8 bytes of a text, which ends at
// its first NUL byte. Objects become dictionaries (a repeated key keeps its last value),
// arrays arrays, strings strings, true and false booleans, null the null value, and every
// number a Foundation::Decimal read from the number's exact digits (no binary floating point).
// The grammar is JSON with three allowances: the comma between elements or members may be left
// out, whitespace includes vertical tab and form feed, and nesting may go 512 levels deep (the
// limit, maxDepth(), 0 for none). A failure answers nothing and leaves the error trace.
//
//     CdJsonParser parser;
//     Foundation::Value document = parser.objectWithString(text);   // null: see errorTrace()
//
// A parser may read many texts one after another, on one thread at a time.
#pragma once

#include "sdk/cadrelle/CdJsonBase.h"

#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CdJsonParser : public Foundation::Named<CdJsonParser, "CdJsonParser", CdJsonBase> {
public:
    // Any JSON value; nothing on failure. An absent text (nothing) is "Input was 'nil'".
    std::optional<Foundation::Value> fragmentWithString(std::optional<std::string_view> text);
    // A dictionary or an array; the null value on failure.
    Foundation::Value objectWithString(std::optional<std::string_view> text);

private:
    bool scanValue(Foundation::Value& value);
    bool scanRestOfArray(Foundation::Value& value);
    bool scanRestOfDictionary(Foundation::Value& value);
    bool scanRestOfString(std::string& string);
    bool scanEscape(std::string& string);
    bool scanUnicodeChar(std::string& string);
    bool scanHexQuad(unsigned& quad);
    bool scanNumber(Foundation::Value& value);
    bool scanLiteral(std::string_view rest, Foundation::Value literal, const char* failure,
                     Foundation::Value& value);
    // Steps over the comma that may follow an element; false, with code 9 and
    // `trailingComma`, when the container's `close` follows it.
    bool skipSeparator(char close, const char* trailingComma);
    void skipWhitespace();
    bool atEnd() const { return m_c == m_end; }

    // The read cursor and the end of the text (its first NUL, or its last byte's successor).
    const char* m_c = nullptr;
    const char* m_end = nullptr;
    // The elements of the arrays being read, innermost last: each array takes its own off the
    // top when it closes, so it is made once at its exact size.
    std::vector<Foundation::Value> m_elements;
    // The member count of the object read last, the guess for the next one's.
    size_t m_lastMemberCount = 0;
};
