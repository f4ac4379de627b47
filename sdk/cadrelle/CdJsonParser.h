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
// A text of a long array can be read an element at a time, so that the array is never held:
//
//     parser.objectWithString(text, [&](Foundation::Value&& element) { use(element); });
//
// A parser may read many texts one after another, on one thread at a time.
#pragma once

#include "sdk/cadrelle/CdJsonBase.h"

#include "platform/foundation/Value.h"

#include <functional>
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
    // Takes each element of a text's outermost array as soon as it has been read.
    using ElementSink = std::function<void(Foundation::Value&& element)>;
    // objectWithString, but an outermost array is not gathered: each of its elements goes to
    // `each` as soon as it is read, in order, and the answer is an empty array. Any other text
    // answers as objectWithString does. A failure inside the array answers the null value with
    // the same error trace, after the elements read before it went to `each`.
    Foundation::Value objectWithString(std::optional<std::string_view> text, const ElementSink& each);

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
    // Where the elements of the outermost array go instead of into it (objectWithString with
    // a sink), while that text is read.
    const ElementSink* m_outermostSink = nullptr;
};
