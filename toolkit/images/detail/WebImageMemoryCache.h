// The image cache's memory level: decoded images by key, bounded by the bytes their pixels
// take. Storing past the bound drops the least recently used images first; a lookup counts as a
// use. An image larger than the whole bound is not kept. Main thread only (the cache's rule for
// its memory level), so it takes no lock.
#pragma once

#include "platform/uikit/Image.h"

#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>

namespace WebImage {

class MemoryCache {
public:
    explicit MemoryCache(size_t limit) : m_limit(limit) {}

    // The image under the key, now the most recently used; null when absent.
    std::shared_ptr<UIKit::Image> find(const std::string& key);
    void insert(const std::string& key, std::shared_ptr<UIKit::Image> image);
    void remove(const std::string& key);
    void clear();

    size_t limit() const { return m_limit; }
    // Drops images until the rest fits.
    void setLimit(size_t limit);
    size_t cost() const { return m_cost; }
    size_t count() const { return m_entries.size(); }

    // The bytes an image's pixels take.
    static size_t costOf(const UIKit::Image& image);

private:
    struct Entry {
        std::shared_ptr<UIKit::Image> image;
        size_t cost;
        std::list<std::string>::iterator use;
    };

    void trimTo(size_t limit);
    void erase(std::unordered_map<std::string, Entry>::iterator entry);

    size_t m_limit;
    size_t m_cost = 0;
    // Most recently used first.
    std::list<std::string> m_uses;
    std::unordered_map<std::string, Entry> m_entries;
};

} // namespace WebImage
