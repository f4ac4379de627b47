// An insertion-ordered map from string keys to Values: JSON objects, property-list
// dictionaries, payloads. Setting an existing key replaces its value in place; lookups are
// linear for small maps and hashed for large ones.
#pragma once

#include "platform/foundation/Value.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Foundation {

class Dictionary {
public:
    using Entry = std::pair<std::string, Value>;
    using const_iterator = std::vector<Entry>::const_iterator;

    Dictionary() = default;
    Dictionary(std::initializer_list<Entry> entries);
    // Takes the entries over in their order; a key that occurs again keeps its first place
    // and its last value, as setting them one by one would (a parser builds objects so).
    explicit Dictionary(std::vector<Entry> entries);
    Dictionary(const Dictionary& other) : m_entries(other.m_entries) {}
    Dictionary(Dictionary&&) noexcept = default;
    Dictionary& operator=(const Dictionary& other);
    Dictionary& operator=(Dictionary&&) noexcept = default;

    size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }

    // The value for key, or nullptr.
    const Value* find(std::string_view key) const;
    // Where the key's entry is in the order of the entries, or nothing.
    std::optional<size_t> indexOf(std::string_view key) const;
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
    void rebuildIndex() const;
    void removeRepeatedKeys();

    std::vector<Entry> m_entries;
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view k) const { return std::hash<std::string_view>{}(k); }
    };
    // Keys are copied into the index, so it survives the entries' reallocation.
    mutable std::unique_ptr<std::unordered_map<std::string, size_t, KeyHash, std::equal_to<>>> m_index;
};

} // namespace Foundation
