#include "platform/foundation/Dictionary.h"

#include <unordered_map>

namespace Foundation {

Dictionary::Dictionary(std::initializer_list<Entry> entries)
{
    for (const auto& e : entries)
        set(e.first, e.second);
}

Dictionary::Dictionary(std::vector<Entry> entries) : m_entries(std::move(entries))
{
    removeRepeatedKeys();
}

void Dictionary::removeRepeatedKeys()
{
    size_t count = m_entries.size();
    if (count <= 64) {
        // Keys that could be equal share a tag (from their length and three of their bytes);
        // only those are compared in full.
        uint8_t tags[64];
        uint64_t seen = 0;
        bool repeated = false;
        for (size_t i = 0; i < count && !repeated; ++i) {
            const std::string& key = m_entries[i].first;
            uint64_t mix = key.size();
            if (!key.empty())
                mix = ((mix * 131 + uint8_t(key.front())) * 131 + uint8_t(key[key.size() / 2])) * 131 +
                      uint8_t(key.back());
            auto tag = uint8_t((mix * 0x9E3779B97F4A7C15ULL) >> 58);
            if (seen >> tag & 1) {
                for (size_t j = 0; j < i && !repeated; ++j)
                    repeated = tags[j] == tag && m_entries[j].first == key;
            }
            seen |= uint64_t(1) << tag;
            tags[i] = tag;
        }
        if (!repeated)
            return;
    }
    // Views of the kept keys stay valid: kept entries never move again once placed.
    std::unordered_map<std::string_view, size_t> placeOf;
    placeOf.reserve(count);
    size_t kept = 0;
    for (size_t i = 0; i < count; ++i) {
        auto found = placeOf.find(std::string_view(m_entries[i].first));
        if (found != placeOf.end()) {
            m_entries[found->second].second = std::move(m_entries[i].second);
            continue;
        }
        if (kept != i)
            m_entries[kept] = std::move(m_entries[i]);
        placeOf.emplace(std::string_view(m_entries[kept].first), kept);
        ++kept;
    }
    m_entries.erase(m_entries.begin() + std::ptrdiff_t(kept), m_entries.end());
}

Dictionary& Dictionary::operator=(const Dictionary& other)
{
    if (this != &other) {
        m_entries = other.m_entries;
        m_index.reset();
    }
    return *this;
}

void Dictionary::rebuildIndex() const
{
    m_index = std::make_unique<std::unordered_map<std::string, size_t, KeyHash, std::equal_to<>>>();
    m_index->reserve(m_entries.size() * 2);
    for (size_t i = 0; i < m_entries.size(); ++i)
        m_index->emplace(m_entries[i].first, i);
}

std::optional<size_t> Dictionary::indexOf(std::string_view key) const
{
    if (m_entries.size() < IndexThreshold) {
        for (size_t i = 0; i < m_entries.size(); ++i)
            if (m_entries[i].first == key)
                return i;
        return std::nullopt;
    }
    if (!m_index)
        rebuildIndex();
    auto it = m_index->find(key);
    return it == m_index->end() ? std::nullopt : std::optional<size_t>(it->second);
}

const Value* Dictionary::find(std::string_view key) const
{
    auto i = indexOf(key);
    return i ? &m_entries[*i].second : nullptr;
}

Value* Dictionary::find(std::string_view key)
{
    return const_cast<Value*>(static_cast<const Dictionary*>(this)->find(key));
}

const Value& Dictionary::operator[](std::string_view key) const
{
    const Value* v = find(key);
    return v ? *v : Value::null();
}

void Dictionary::set(std::string key, Value value)
{
    if (Value* existing = find(key)) {
        *existing = std::move(value);
        return;
    }
    m_entries.emplace_back(std::move(key), std::move(value));
    if (m_index)
        m_index->emplace(m_entries.back().first, m_entries.size() - 1);
}

bool Dictionary::remove(std::string_view key)
{
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->first == key) {
            m_entries.erase(it);
            m_index.reset();
            return true;
        }
    }
    return false;
}

void Dictionary::clear()
{
    m_entries.clear();
    m_index.reset();
}

void Dictionary::merge(const Dictionary& other)
{
    for (const auto& e : other.m_entries)
        set(e.first, e.second);
}

std::vector<std::string> Dictionary::keys() const
{
    std::vector<std::string> out;
    out.reserve(m_entries.size());
    for (const auto& e : m_entries)
        out.push_back(e.first);
    return out;
}

Array Dictionary::values() const
{
    Array out;
    out.reserve(m_entries.size());
    for (const auto& e : m_entries)
        out.push_back(e.second);
    return out;
}

bool Dictionary::operator==(const Dictionary& other) const
{
    if (size() != other.size())
        return false;
    for (const auto& e : m_entries) {
        const Value* v = other.find(e.first);
        if (!v || !(*v == e.second))
            return false;
    }
    return true;
}

} // namespace Foundation
