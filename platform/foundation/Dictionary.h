// An insertion-ordered map from string keys to Values: JSON objects, property-list
// dictionaries, payloads. Setting an existing key replaces its value in place; lookups are
// linear for small maps and hashed for large ones.
//
// Copies share their entries until one of them is written (copy-on-write), so handing a
// dictionary to another thread or queue costs a reference count, not a copy of every entry.
// A dictionary whose entries were handed out for writing (the non-const find) is copied in
// full by later copies, so a pointer kept from that find never writes into a copy.
//
// Values hold dictionaries in place (a dictionary is one shared pointer), so this class is
// complete before Value is: what needs a complete Value is defined at the end of Value.h.
#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Foundation {

class Value;
using Array = std::vector<Value>;

class Dictionary {
public:
    using Entry = std::pair<std::string, Value>;
    using const_iterator = std::vector<Entry>::const_iterator;

    Dictionary() = default;
    Dictionary(std::initializer_list<Entry> entries);
    // Takes the entries over in their order; a key that occurs again keeps its first place
    // and its last value, as setting them one by one would (a parser builds objects so).
    explicit Dictionary(std::vector<Entry> entries);
    Dictionary(const Dictionary& other) : m_storage(other.shareableStorage()) {}
    Dictionary(Dictionary&&) noexcept = default;
    Dictionary& operator=(const Dictionary& other);
    Dictionary& operator=(Dictionary&&) noexcept = default;

    size_t size() const;
    bool empty() const;
    const_iterator begin() const;
    const_iterator end() const;

    // The value for key, or nullptr.
    const Value* find(std::string_view key) const;
    // Where the key's entry is in the order of the entries, or nothing.
    std::optional<size_t> indexOf(std::string_view key) const;
    // The value for key, writable, or nullptr.
    Value* find(std::string_view key);
    bool contains(std::string_view key) const { return find(key) != nullptr; }
    // The value for key, or null.
    const Value& operator[](std::string_view key) const;
    const Value& get(std::string_view key) const { return (*this)[key]; }

    void set(std::string key, Value value);
    bool remove(std::string_view key);
    void clear();
    // Adds every entry of other, replacing existing keys.
    void merge(const Dictionary& other);

    std::vector<std::string> keys() const;
    Array values() const;

    bool operator==(const Dictionary& other) const;

private:
    static constexpr size_t IndexThreshold = 12;
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view k) const { return std::hash<std::string_view>{}(k); }
    };
    using Index = std::unordered_map<std::string, size_t, KeyHash, std::equal_to<>>;

    // The entries that copies share, with their index (Dictionary.cpp).
    struct Storage;

    const std::vector<Entry>& entries() const;
    std::shared_ptr<Storage> shareableStorage() const;
    // This dictionary's own entries, copied first when they are shared.
    Storage& writable();
    void removeRepeatedKeys();

    std::shared_ptr<Storage> m_storage; // none: empty
};

} // namespace Foundation

#include "platform/foundation/Value.h"
