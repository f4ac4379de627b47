// Writes JSON text piece by piece: open and close arrays and objects, write keys and values,
// or hand it a whole dictionary or array. The bytes go to the delegate as they are made. Each
// call answers true on success, or false with the reason in error(), whatever it is given: it
// never raises. The grammar (keys only as strings, one outer-most value, each close matching
// the innermost open container, nesting at most maxDepth deep, 0 for no limit) lives in the
// shared state objects of JsonStreamWriterState; a whole dictionary or array is written at
// most 1024 levels deep even without a limit. Compact by default; human-readable output puts
// every value inside a container on its own line, indented two blanks per level. Numbers are
// written as text the parser reads back as the same number.
#pragma once

#include "libs/json/JsonStreamWriterDelegate.h"
#include "libs/json/JsonStreamWriterState.h"

#include "platform/foundation/String.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

using JsonSortKeysComparator =
    std::function<Foundation::ComparisonResult(const std::string&, const std::string&)>;

class JsonStreamWriter {
public:
    JsonStreamWriter();

    bool writeObject(const Foundation::Dictionary& dictionary);
    bool writeArray(const Foundation::Array& array);
    bool writeObjectOpen();
    bool writeObjectClose();
    bool writeArrayOpen();
    bool writeArrayClose();
    bool writeNull();
    bool writeBool(bool value);
    // Any value: dictionaries, arrays, strings, numbers, null, or an object that stands in
    // for itself through JsonProxy.
    bool writeValue(const Foundation::Value& value);
    bool writeString(std::string_view string);
    // Booleans, integers, reals and decimals.
    bool writeNumber(const Foundation::Value& number);
    void appendBytes(const void* bytes, size_t length);

    const std::string& error() const { return m_error; }
    void setError(std::string error) { m_error = std::move(error); }
    uint32_t maxDepth() const { return m_maxDepth; }
    void setMaxDepth(uint32_t maxDepth) { m_maxDepth = maxDepth; }
    const JsonStreamWriterState& state() const { return *m_state; }
    void setState(const JsonStreamWriterState& state) { m_state = &state; }
    const std::vector<const JsonStreamWriterState*>& stateStack() const { return m_stateStack; }
    bool humanReadable() const { return m_humanReadable; }
    void setHumanReadable(bool humanReadable) { m_humanReadable = humanReadable; }
    bool sortKeys() const { return m_sortKeys; }
    void setSortKeys(bool sortKeys) { m_sortKeys = sortKeys; }
    const JsonSortKeysComparator& sortKeysComparator() const { return m_sortKeysComparator; }
    void setSortKeysComparator(JsonSortKeysComparator comparator)
    {
        m_sortKeysComparator = std::move(comparator);
    }
    std::shared_ptr<JsonStreamWriterDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<JsonStreamWriterDelegate> delegate) { m_delegate = std::move(delegate); }

private:
    bool canWriteValue();
    // True (with error() set) where a dictionary or array would nest deeper than is written.
    bool refuseDeepValue();
    void beginValue();
    bool open(const JsonStreamWriterState& inner, char bracket);
    bool close(char bracket);
    bool writeNumberText(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Each string written so far, mapped to its encoded bytes with the quotes.
    std::unordered_map<std::string, std::string> m_cache;
    std::string m_error;
    uint32_t m_maxDepth = 32;
    const JsonStreamWriterState* m_state;
    std::vector<const JsonStreamWriterState*> m_stateStack;
    bool m_humanReadable = false;
    bool m_sortKeys = false;
    JsonSortKeysComparator m_sortKeysComparator;
    std::weak_ptr<JsonStreamWriterDelegate> m_delegate;
};
