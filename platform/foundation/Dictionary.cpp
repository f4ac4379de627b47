#include "platform/foundation/Dictionary.h"

#include <atomic>
#include <unordered_map>

namespace Foundation {

struct Dictionary::Storage {
    Storage() = default;
    explicit Storage(std::vector<Entry> e) : entries(std::move(e)) {}
    // A copy takes the entries; its index is built again when it is needed.
    Storage(const Storage& other) : entries(other.entries) {}
    Storage& operator=(const Storage&) = delete;

    void fillIndex() const;

    std::vector<Entry> entries;
    // A pointer into the entries was handed out for writing: copies take their own.
    bool handedOut = false;
    // Built by the first hashed lookup, which may come from any of the threads sharing
    // the entries; kept up to date by later writes. Keys are copied into it, so it
    // survives the entries' reallocation.
    mutable std::once_flag indexBuilt;
    mutable std::unique_ptr<Index> index;
};

namespace {

const std::vector<Dictionary::Entry> kNoEntries;

} // namespace

Dictionary::Dictionary(std::initializer_list<Entry> entries)
{
    for (const auto& e : entries)
        set(e.first, e.second);
}

Dictionary::Dictionary(std::vector<Entry> entries)
{
    if (entries.empty())
        return;
    m_storage = std::make_shared<Storage>(std::move(entries));
    removeRepeatedKeys();
}

Dictionary& Dictionary::operator=(const Dictionary& other)
{
    if (this != &other)
        m_storage = other.shareableStorage();
    return *this;
}

const std::vector<Dictionary::Entry>& Dictionary::entries() const
{
    return m_storage ? m_storage->entries : kNoEntries;
}

std::shared_ptr<Dictionary::Storage> Dictionary::shareableStorage() const
{
    if (m_storage && m_storage->handedOut)
        return std::make_shared<Storage>(*m_storage);
    return m_storage;
}

Dictionary::Storage& Dictionary::writable()
{
    if (!m_storage) {
        m_storage = std::make_shared<Storage>();
    } else if (m_storage.use_count() != 1) {
        m_storage = std::make_shared<Storage>(*m_storage);
    } else {
        // The last other holder may just have let go after reading on another thread: its
        // reads come before these writes.
        std::atomic_thread_fence(std::memory_order_acquire);
    }
    return *m_storage;
}

void Dictionary::removeRepeatedKeys()
{
    std::vector<Entry>& entries = m_storage->entries;
    size_t count = entries.size();
    if (count <= 64) {
        // Keys that could be equal share a tag (from their length and three of their bytes,
        // mixed by one multiplication); only those are compared in full.
        uint8_t tags[64];
        uint64_t seen[2] = {0, 0};
        bool repeated = false;
        for (size_t i = 0; i < count && !repeated; ++i) {
            const std::string& key = entries[i].first;
            uint64_t mix = key.size();
            if (!key.empty())
                mix |= uint64_t(uint8_t(key.front())) << 32 | uint64_t(uint8_t(key[key.size() / 2])) << 40 |
                       uint64_t(uint8_t(key.back())) << 48;
            auto tag = uint8_t((mix * 0x9E3779B97F4A7C15ULL) >> 57);
            uint64_t bit = uint64_t(1) << (tag & 63);
            if (seen[tag >> 6] & bit) {
                for (size_t j = 0; j < i && !repeated; ++j)
                    repeated = tags[j] == tag && entries[j].first == key;
            }
            seen[tag >> 6] |= bit;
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
        auto found = placeOf.find(std::string_view(entries[i].first));
        if (found != placeOf.end()) {
            entries[found->second].second = std::move(entries[i].second);
            continue;
        }
        if (kept != i)
            entries[kept] = std::move(entries[i]);
        placeOf.emplace(std::string_view(entries[kept].first), kept);
        ++kept;
    }
    entries.erase(entries.begin() + std::ptrdiff_t(kept), entries.end());
}

void Dictionary::Storage::fillIndex() const
{
    index->clear();
    index->reserve(entries.size() * 2);
    for (size_t i = 0; i < entries.size(); ++i)
        index->emplace(entries[i].first, i);
}

std::optional<size_t> Dictionary::indexOf(std::string_view key) const
{
    const std::vector<Entry>& list = entries();
    if (list.size() < IndexThreshold) {
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].first == key)
                return i;
        return std::nullopt;
    }
    const Storage& storage = *m_storage;
    std::call_once(storage.indexBuilt, [&storage] {
        storage.index = std::make_unique<Index>();
        storage.fillIndex();
    });
    auto it = storage.index->find(key);
    return it == storage.index->end() ? std::nullopt : std::optional<size_t>(it->second);
}

const Value* Dictionary::find(std::string_view key) const
{
    auto i = indexOf(key);
    return i ? &m_storage->entries[*i].second : nullptr;
}

Value* Dictionary::find(std::string_view key)
{
    if (!indexOf(key))
        return nullptr;
    Storage& storage = writable();
    storage.handedOut = true;
    return &storage.entries[*indexOf(key)].second;
}

const Value& Dictionary::operator[](std::string_view key) const
{
    const Value* v = static_cast<const Dictionary*>(this)->find(key);
    return v ? *v : Value::null();
}

void Dictionary::set(std::string key, Value value)
{
    auto place = indexOf(key);
    Storage& storage = writable();
    if (place) {
        storage.entries[*place].second = std::move(value);
        return;
    }
    storage.entries.emplace_back(std::move(key), std::move(value));
    // Only this dictionary holds the entries now, so no lookup builds the index meanwhile.
    if (storage.index)
        storage.index->emplace(storage.entries.back().first, storage.entries.size() - 1);
}

bool Dictionary::remove(std::string_view key)
{
    auto place = indexOf(key);
    if (!place)
        return false;
    Storage& storage = writable();
    storage.entries.erase(storage.entries.begin() + std::ptrdiff_t(*place));
    if (storage.index)
        storage.fillIndex();
    return true;
}

void Dictionary::clear()
{
    // The entries may be shared: let go of them instead of emptying them.
    m_storage.reset();
}

void Dictionary::merge(const Dictionary& other)
{
    if (other.empty())
        return;
    if (empty()) {
        *this = other;
        return;
    }
    // Holding other's entries keeps them alive and unchanged while this one is written,
    // also when other is this dictionary.
    std::shared_ptr<Storage> source = other.m_storage;
    for (const auto& e : source->entries)
        set(e.first, e.second);
}

std::vector<std::string> Dictionary::keys() const
{
    std::vector<std::string> out;
    out.reserve(size());
    for (const auto& e : entries())
        out.push_back(e.first);
    return out;
}

Array Dictionary::values() const
{
    Array out;
    out.reserve(size());
    for (const auto& e : entries())
        out.push_back(e.second);
    return out;
}

bool Dictionary::operator==(const Dictionary& other) const
{
    if (m_storage == other.m_storage)
        return true;
    if (size() != other.size())
        return false;
    for (const auto& e : entries()) {
        const Value* v = other.find(e.first);
        if (!v || !(*v == e.second))
            return false;
    }
    return true;
}

} // namespace Foundation
