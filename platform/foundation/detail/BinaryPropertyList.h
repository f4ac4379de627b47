// The binary property list format ("bplist00"), read and written by our own code rather than
// libplist's: its binary reader aborts on a string holding a NUL, follows cycles and reads dates
// before 2001 with a fraction wrongly, and its writer cuts strings at a NUL and keeps dates as
// 32-bit seconds. Here strings keep every character (NUL included), dates keep their double,
// and hostile input (cycles, deep nesting, shared references that expand to huge trees,
// counts past the end, text that is not Unicode) gives nothing.
//
// Writing goes through fragments: a value's objects encoded once, with references numbered
// from the fragment's own first object, then laid out into a list. User defaults keep one
// fragment per key, so a write re-encodes only the keys that changed since the last one.
#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Foundation {

class BinaryPropertyList {
public:
    // Deeper nesting than this is refused when reading and writing.
    static constexpr int MaxDepth = 512;

    static bool isBinary(const Data& data);
    // Nothing for anything but a well-formed list within the limits above.
    static std::optional<Value> read(const Data& data);

    class Fragment {
    public:
        // The value's objects; nothing when the value holds what a list cannot (null, objects,
        // NaN decimals, dates that are no number, text that is not UTF-8) or nests too deeply.
        static std::optional<Fragment> ofValue(const Value& value);
        // A dictionary entry: the key's string, then the value's objects.
        static std::optional<Fragment> ofEntry(std::string_view key, const Value& value);

        // No objects: what a fragment is before anything was encoded into it.
        bool empty() const { return m_objects == 0; }
        bool operator==(const Fragment&) const = default;

    private:
        friend class BinaryPropertyList;
        class Encoder;
        // The objects one after another, each reference as 4 bytes (big-endian) counted from
        // the fragment's first object.
        std::string m_bytes;
        uint32_t m_objects = 0;
    };

    // A list whose top object is the fragment's first.
    static Data write(const Fragment& root);
    // A list whose top object is a dictionary of the entries (made by Fragment::ofEntry), in order.
    static Data writeDictionary(const std::vector<const Fragment*>& entries);
};

} // namespace Foundation
