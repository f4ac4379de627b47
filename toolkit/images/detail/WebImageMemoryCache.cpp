#include "toolkit/images/detail/WebImageMemoryCache.h"

namespace WebImage {

size_t MemoryCache::costOf(const UIKit::Image& image)
{
    const CoreGraphics::Image& bitmap = image.CGImage();
    return size_t(bitmap.width()) * size_t(bitmap.height()) * 4;
}

std::shared_ptr<UIKit::Image> MemoryCache::find(const std::string& key)
{
    auto entry = m_entries.find(key);
    if (entry == m_entries.end())
        return nullptr;
    m_uses.splice(m_uses.begin(), m_uses, entry->second.use);
    return entry->second.image;
}

void MemoryCache::insert(const std::string& key, std::shared_ptr<UIKit::Image> image)
{
    remove(key);
    if (!image)
        return;
    size_t cost = costOf(*image);
    if (cost > m_limit)
        return;
    trimTo(m_limit - cost);
    m_uses.push_front(key);
    m_entries.emplace(key, Entry{std::move(image), cost, m_uses.begin()});
    m_cost += cost;
}

void MemoryCache::remove(const std::string& key)
{
    if (auto entry = m_entries.find(key); entry != m_entries.end())
        erase(entry);
}

void MemoryCache::clear()
{
    m_entries.clear();
    m_uses.clear();
    m_cost = 0;
}

void MemoryCache::setLimit(size_t limit)
{
    m_limit = limit;
    trimTo(limit);
}

void MemoryCache::trimTo(size_t limit)
{
    while (m_cost > limit && !m_uses.empty())
        erase(m_entries.find(m_uses.back()));
}

void MemoryCache::erase(std::unordered_map<std::string, Entry>::iterator entry)
{
    m_cost -= entry->second.cost;
    m_uses.erase(entry->second.use);
    m_entries.erase(entry);
}

} // namespace WebImage
