#include "platform/webkit/StorageArea.h"

#include <algorithm>

namespace WebKit {

namespace {

// What an item holds in memory besides its key and value: the map's node and the strings' headers.
constexpr size_t ItemOverheadBytes = 4 * sizeof(void*) + 2 * sizeof(std::string);

} // namespace

StorageArea::StorageArea(size_t quotaBytes, Items items) : m_quotaBytes(quotaBytes), m_items(std::move(items))
{
    recount();
}

size_t StorageArea::quotaBytesOf(std::string_view text)
{
    // The engine's strings are UTF-8 with surrogates written one by one (three bytes each): a
    // character of one to three bytes is one code unit, one of four bytes (beyond U+FFFF) two.
    size_t units = 0;
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xc0) != 0x80)
            units += byte >= 0xf0 ? 2 : 1;
    }
    return 2 * units;
}

void StorageArea::recount()
{
    m_usedBytes = m_memoryBytes = m_storedItemBytes = 0;
    for (const auto& [key, value] : m_items) {
        m_usedBytes += quotaBytesOf(key) + quotaBytesOf(value);
        m_memoryBytes += key.size() + value.size() + ItemOverheadBytes;
        m_storedItemBytes += key.size() + value.size() + StoredItemBytes;
    }
}

std::optional<std::string> StorageArea::key(size_t index) const
{
    if (index >= m_items.size())
        return std::nullopt;
    if (!m_cursor || m_cursor->first > index)
        m_cursor.emplace(0, m_items.begin());
    while (m_cursor->first < index) {
        ++m_cursor->second;
        ++m_cursor->first;
    }
    return m_cursor->second->first;
}

const std::string* StorageArea::item(std::string_view key) const
{
    auto it = m_items.find(key);
    return it == m_items.end() ? nullptr : &it->second;
}

StorageArea::Outcome StorageArea::setItem(std::string_view key, std::string_view value, const Listener* by,
                                          const std::string& url)
{
    auto it = m_items.find(key);
    if (it != m_items.end() && it->second == value)
        return Outcome::Unchanged;
    size_t old = it == m_items.end() ? 0 : quotaBytesOf(key) + quotaBytesOf(it->second);
    size_t used = m_usedBytes - old + quotaBytesOf(key) + quotaBytesOf(value);
    if (used > m_quotaBytes)
        return Outcome::OverQuota;
    const size_t stored = it == m_items.end() ? storedBytes() + (m_items.empty() ? StoredHeadBytes : 0) +
                                                    key.size() + value.size() + StoredItemBytes
                                              : storedBytes() - it->second.size() + value.size();
    if (stored > storedBytes() && m_roomCheck && !m_roomCheck(stored))
        return Outcome::OverQuota;
    Change change{std::string(key), std::nullopt, std::string(value), url};
    if (it == m_items.end()) {
        m_items.emplace(std::string(key), std::string(value));
        m_memoryBytes += key.size() + value.size() + ItemOverheadBytes;
        m_storedItemBytes += key.size() + value.size() + StoredItemBytes;
    } else {
        change.oldValue = std::move(it->second);
        m_memoryBytes = m_memoryBytes - change.oldValue->size() + value.size();
        m_storedItemBytes = m_storedItemBytes - change.oldValue->size() + value.size();
        it->second = std::string(value);
    }
    m_usedBytes = used;
    m_cursor.reset();
    tell(change, by);
    return Outcome::Changed;
}

bool StorageArea::removeItem(std::string_view key, const Listener* by, const std::string& url)
{
    auto it = m_items.find(key);
    if (it == m_items.end())
        return false;
    Change change{std::string(key), std::move(it->second), std::nullopt, url};
    m_usedBytes -= quotaBytesOf(key) + quotaBytesOf(*change.oldValue);
    m_memoryBytes -= key.size() + change.oldValue->size() + ItemOverheadBytes;
    m_storedItemBytes -= key.size() + change.oldValue->size() + StoredItemBytes;
    m_items.erase(it);
    m_cursor.reset();
    tell(change, by);
    return true;
}

bool StorageArea::clear(const Listener* by, const std::string& url)
{
    if (m_items.empty())
        return false;
    m_items.clear();
    recount();
    m_cursor.reset();
    tell(Change{std::nullopt, std::nullopt, std::nullopt, url}, by);
    return true;
}

void StorageArea::addListener(Listener* listener)
{
    if (std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.push_back(listener);
}

void StorageArea::removeListener(Listener* listener)
{
    std::erase(m_listeners, listener);
}

void StorageArea::tell(const Change& change, const Listener* by)
{
    // A copy: a listener may come or go meanwhile (it only schedules its event, but still).
    auto listeners = m_listeners;
    for (Listener* listener : listeners)
        if (listener != by &&
            std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end())
            listener->storageAreaChanged(*this, change);
    if (m_changed)
        m_changed();
}

} // namespace WebKit
