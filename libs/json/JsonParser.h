// The one-call JSON parser: a whole UTF-8 JSON document in, a value tree out. The outer-most
// value must be an array or an object; objects become dictionaries, arrays arrays, strings
// strings, true and false booleans, null the null value; an integer that fits a signed
// 64-bit number becomes one, every other number a Foundation::Decimal (read from its own
// text when it has more than 20 digits or does not fit 64 bits). A failure answers the null
// value and leaves its text in error(). A well-formed document is built straight from its
// tokens; any other is read by a new stream parser, adapter and accumulator, which give it the
// answer and error text a document given in pieces would have. One JsonParser may parse many
// documents one after another.
#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

inline constexpr const char* JsonParserErrorDomain = "org.tolvarind.JsonParser.ErrorDomain";

class JsonParser {
public:
    // A null pointer stands for absent data ("Input was 'nil'").
    Foundation::Value objectWithData(const Foundation::Data* data);
    Foundation::Value objectWithData(const Foundation::Data& data) { return objectWithData(&data); }
    // Nothing stands for an absent text.
    Foundation::Value objectWithString(std::optional<std::string_view> text);
    // On failure also stores, when `error` is given, an error of JsonParserErrorDomain, code 0,
    // with the failure's text as its localized description.
    Foundation::Value objectWithString(std::optional<std::string_view> text, Foundation::ErrorPtr* error);

    uint32_t maxDepth() const { return m_maxDepth; }
    void setMaxDepth(uint32_t maxDepth) { m_maxDepth = maxDepth; }
    // The text of the last failure.
    const std::string& error() const { return m_error; }

    // A whole document read by the stream parser alone, as the parser reads every document it
    // does not build directly: its tree, or the null value with the failure's text in `error`.
    static Foundation::Value streamTree(std::string_view bytes, uint32_t maxDepth, std::string& error);

private:
    Foundation::Value objectWithBytes(std::string_view bytes);

    uint32_t m_maxDepth = 32;
    std::string m_error;
};
