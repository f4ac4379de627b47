// Writes values into keyed archives, the platform's layout of an object graph in a binary
// property list: {"$version": 100000, "$archiver": "NSKeyedArchiver", "$top": {...},
// "$objects": ["$null", ...]}, where every object sits once in $objects and refers to others
// by UID. Strings, numbers and data are stored inline; arrays, dictionaries, dates, nulls in
// collections and decimals as objects of the platform's classes; custom objects (Coding)
// write their own keys. An object met twice in the graph (the same shared_ptr) is stored
// once.
//
// Most callers use archivedDataWithRootObject(); an archiver can also be filled by hand
// (encodeObject(...) at the top level, then finishEncoding()). Inside encodeWithCoder the
// same calls write the object's own keys. Graphs an archive cannot hold (an object that is
// not Coding, an object that contains itself, nesting deeper than 256) give nothing.
#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Foundation {

class KeyedArchiver {
public:
    static std::optional<Data> archivedDataWithRootObject(const Value& root);
    // Writes the archive to the file atomically; false when the value cannot be archived or
    // the file cannot be written.
    static bool archiveRootObject(const Value& root, const std::string& path);

    KeyedArchiver();
    KeyedArchiver(const KeyedArchiver&) = delete;
    KeyedArchiver& operator=(const KeyedArchiver&) = delete;

    // A null value is stored as nil (decoding answers null and containsValueForKey YES).
    void encodeObject(const Value& value, std::string_view key);
    void encodeInt(int value, std::string_view key) { encodeScalar(Value(value), key); }
    void encodeInt32(int32_t value, std::string_view key) { encodeScalar(Value(value), key); }
    void encodeInt64(int64_t value, std::string_view key) { encodeScalar(Value(value), key); }
    void encodeBool(bool value, std::string_view key) { encodeScalar(Value(value), key); }
    void encodeDouble(double value, std::string_view key) { encodeScalar(Value(value), key); }
    void encodeFloat(float value, std::string_view key) { encodeScalar(Value(value), key); }

    // The archive of everything encoded at the top level; nothing when a value could not be
    // encoded. The archiver takes no more values afterwards.
    std::optional<Data> finishEncoding();

private:
    static constexpr int MaxDepth = 256;

    void encodeScalar(Value value, std::string_view key);
    uint64_t encodeValue(const Value& value, bool inCollection);
    uint64_t encodeString(const std::string& text);
    uint64_t encodeDecimal(const Decimal& decimal);
    uint64_t encodeCustomObject(const std::shared_ptr<Object>& object);
    uint64_t classReference(const std::string& name, std::vector<std::string> classes);
    uint64_t reserveSlot();
    void fail(const std::string& reason);

    struct Instance {
        uint64_t uid;
        // Held so that the address stays this object's while the archive is built.
        std::shared_ptr<Object> object;
        bool encoding;
    };

    std::vector<Value> m_objects;
    // The dictionaries being filled: the top level first, then each custom object being encoded.
    std::vector<Dictionary> m_frames;
    std::unordered_map<std::string, uint64_t> m_strings;
    std::unordered_map<std::string, uint64_t> m_classes;
    std::unordered_map<const Object*, Instance> m_instances;
    uint64_t m_nullObject = 0;
    int m_depth = 0;
    bool m_failed = false;
    bool m_finished = false;
};

} // namespace Foundation
