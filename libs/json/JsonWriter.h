// The one-call JSON writer: a dictionary or an array (or an object that stands in for one
// through JsonProxy) in, UTF-8 JSON text out, compact or human-readable, keys in dictionary
// order or sorted. Strings are written as their UTF-8 bytes with only control characters,
// the double quote and the backslash escaped; integers as their digits, reals with 17
// significant digits, decimals as their own digits or, where that is shorter or would not read
// back as the same decimal, in exponent form. A failure answers nothing and leaves its text in
// error().
#pragma once

#include "libs/json/JsonStreamWriter.h"

#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <optional>
#include <string>

inline constexpr const char* JsonWriterErrorDomain = "org.tolvarind.JsonWriter.ErrorDomain";

class JsonWriter {
public:
    std::optional<Foundation::Data> dataWithObject(const Foundation::Value& value);
    std::optional<std::string> stringWithObject(const Foundation::Value& value);
    // On failure also stores, when `error` is given, an error of JsonWriterErrorDomain, code 0,
    // with the failure's text as its localized description.
    std::optional<std::string> stringWithObject(const Foundation::Value& value, Foundation::ErrorPtr* error);

    bool sortKeys() const { return m_sortKeys; }
    void setSortKeys(bool sortKeys) { m_sortKeys = sortKeys; }
    bool humanReadable() const { return m_humanReadable; }
    void setHumanReadable(bool humanReadable) { m_humanReadable = humanReadable; }
    const std::string& error() const { return m_error; }
    uint32_t maxDepth() const { return m_maxDepth; }
    void setMaxDepth(uint32_t maxDepth) { m_maxDepth = maxDepth; }
    const JsonSortKeysComparator& sortKeysComparator() const { return m_sortKeysComparator; }
    void setSortKeysComparator(JsonSortKeysComparator comparator)
    {
        m_sortKeysComparator = std::move(comparator);
    }

private:
    bool m_sortKeys = false;
    bool m_humanReadable = false;
    std::string m_error;
    uint32_t m_maxDepth = 32;
    JsonSortKeysComparator m_sortKeysComparator;
};
