// A least-recently-used cache of ad images on top of the agent's file cache, at most 400 at
// once, each stored under "zorvelImage<identifier>" in a file that survives agent updates.
// Nothing in this application creates it (the vendor's ad library would), so `instance()`
// answers nothing and the report envelope carries no cached images.
#pragma once

#include "platform/foundation/Coding.h"
#include "platform/foundation/Dictionary.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ZorvelFileCache;

class ZorvelImageCache : public Foundation::Named<ZorvelImageCache, "ZorvelImageCache">,
                         public Foundation::Coding {
public:
    static constexpr int32_t DefaultMaximum = 400;

    // The process-wide cache: read from the file cache under "imageCache" (version-free) or new.
    static std::shared_ptr<ZorvelImageCache>
    createInstanceWithFileCache(std::shared_ptr<ZorvelFileCache> fileCache);
    static std::shared_ptr<ZorvelImageCache>
    recreateInstanceWithFileCache(std::shared_ptr<ZorvelFileCache> fileCache);
    static std::shared_ptr<ZorvelImageCache> instance();
    // Lets keyed archives hold the cache.
    static void registerClasses();

    explicit ZorvelImageCache(std::shared_ptr<ZorvelFileCache> fileCache);

    void save(const Foundation::Value& image, const std::string& imageId);
    Foundation::Value get(const std::string& imageId);
    bool remove(const std::string& imageId);
    void setAsMostRecentlyUsed(const std::string& imageId);
    std::vector<std::string> storedIds() const;
    static std::string imageIdToFileName(const std::string& imageId);

    int64_t cacheUpdateTimestamp() const { return m_cacheUpdateTimestamp; }
    int32_t maximum() const { return m_maximum; }
    void setMaximum(int32_t maximum) { m_maximum = maximum; }
    void setFileCache(std::shared_ptr<ZorvelFileCache> fileCache) { m_fileCache = std::move(fileCache); }

    void encodeWithCoder(Foundation::KeyedArchiver& coder) const override;

private:
    void dropFromRecency(const std::string& imageId);

    std::shared_ptr<ZorvelFileCache> m_fileCache;
    Foundation::Dictionary m_index; // image identifier -> file-cache key
    int32_t m_maximum = DefaultMaximum;
    std::vector<std::string> m_lru; // least recently used first
    int64_t m_cacheUpdateTimestamp = 0;
};
