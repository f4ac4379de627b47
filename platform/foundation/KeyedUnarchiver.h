// Reads keyed archives (see KeyedArchiver) back into values. The platform's collection,
// string, data, date, null and decimal classes become the matching Value; any other class
// must be registered by name with a factory that builds the object from its keys
// (decodeObjectForKey, decodeIntForKey, ...). A class the archive names that nobody
// registered is never instantiated: the archive fails.
//
// Archives come from files and other processes, so reading is defensive: anything malformed
// (bytes that are no archive, a reference out of range or of the wrong kind, an object that
// contains itself, nesting deeper than 256, a factory that throws) gives nothing, never a
// crash. An object met twice in the archive is built once and shared.
#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Value.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Foundation {

class KeyedUnarchiver {
public:
    // Builds an object of the class from the coder's keys; nullptr stands for nil (the
    // object is left out, as an initWithCoder that gives up).
    using Factory = std::function<std::shared_ptr<Object>(KeyedUnarchiver& coder)>;
    static void registerClass(std::string_view className, Factory factory);

    // The root object (null when the archive's root is nil); nothing when the archive fails.
    static std::optional<Value> unarchiveObjectWithData(const Data& data);
    static std::optional<Value> unarchiveObjectWithFile(const std::string& path);

    // Coder calls, for a factory reading its object's keys. A missing key, or a value of
    // another kind, answers null, 0 or NO.
    bool containsValueForKey(std::string_view key) const;
    Value decodeObjectForKey(std::string_view key);
    int decodeIntForKey(std::string_view key) { return decodeNumber(key).intValue(); }
    int32_t decodeInt32ForKey(std::string_view key) { return decodeNumber(key).intValue(); }
    int64_t decodeInt64ForKey(std::string_view key) { return decodeNumber(key).longLongValue(); }
    bool decodeBoolForKey(std::string_view key) { return decodeNumber(key).boolValue(); }
    double decodeDoubleForKey(std::string_view key) { return decodeNumber(key).doubleValue(); }
    float decodeFloatForKey(std::string_view key) { return decodeNumber(key).floatValue(); }

    KeyedUnarchiver(const KeyedUnarchiver&) = delete;
    KeyedUnarchiver& operator=(const KeyedUnarchiver&) = delete;

private:
    static constexpr int MaxDepth = 256;
    enum class State : uint8_t { New, Decoding, Done };

    explicit KeyedUnarchiver(Array objects);
    const Value* field(std::string_view key) const;
    Value decodeNumber(std::string_view key);
    Value decodeReference(const Value& reference);
    Value decodeAt(uint64_t index);
    Value decodeEntry(const Value& entry);
    Value decodeInstance(const std::string& className, const Dictionary& entry);
    Value fail(const std::string& reason);

    Array m_objects;
    std::vector<State> m_states;
    std::vector<Value> m_decoded;
    // The entries of the custom objects being built, innermost last.
    std::vector<const Dictionary*> m_frames;
    int m_depth = 0;
    bool m_failed = false;
};

} // namespace Foundation
