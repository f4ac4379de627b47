#include "sdk/zorvel/ZorvelImageCache.h"

#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/NoDestructor.h"
#include "sdk/zorvel/ZorvelFileCache.h"
#include "sdk/zorvel/ZorvelUtil.h"

#include <algorithm>
#include <mutex>

namespace {

struct ImageCacheShared {
    std::mutex mutex;
    std::shared_ptr<ZorvelImageCache> cache;
};

ImageCacheShared& sharedImageCache()
{
    static Foundation::NoDestructor<ImageCacheShared> s_shared;
    return *s_shared;
}

std::shared_ptr<ZorvelImageCache> makeCache(const std::shared_ptr<ZorvelFileCache>& fileCache)
{
    ZorvelImageCache::registerClasses();
    std::shared_ptr<ZorvelImageCache> cache;
    if (auto sharedFiles = ZorvelFileCache::instance())
        cache = sharedFiles->get("imageCache", false).objectAs<ZorvelImageCache>();
    if (cache)
        cache->setFileCache(fileCache);
    else
        cache = std::make_shared<ZorvelImageCache>(fileCache);
    return cache;
}

} // namespace

void ZorvelImageCache::registerClasses()
{
    static std::once_flag s_once;
    std::call_once(s_once, [] {
        Foundation::KeyedUnarchiver::registerClass(staticClassName(), [](Foundation::KeyedUnarchiver& coder) {
            auto cache = std::make_shared<ZorvelImageCache>(nullptr);
            Foundation::Value index = coder.decodeObjectForKey("index");
            if (index.isDictionary())
                cache->m_index = index.dictionary();
            cache->m_maximum = coder.decodeInt32ForKey("maxImageCached");
            Foundation::Value lru = coder.decodeObjectForKey("lru");
            if (lru.isArray())
                for (const auto& id : lru.array())
                    if (id.isString())
                        cache->m_lru.push_back(id.string());
            cache->m_cacheUpdateTimestamp = coder.decodeInt64ForKey("cacheUpdateTimestamp");
            return std::static_pointer_cast<Foundation::Object>(cache);
        });
    });
}

std::shared_ptr<ZorvelImageCache>
ZorvelImageCache::createInstanceWithFileCache(std::shared_ptr<ZorvelFileCache> fileCache)
{
    std::lock_guard lock(sharedImageCache().mutex);
    if (!sharedImageCache().cache)
        sharedImageCache().cache = makeCache(fileCache);
    return sharedImageCache().cache;
}

std::shared_ptr<ZorvelImageCache>
ZorvelImageCache::recreateInstanceWithFileCache(std::shared_ptr<ZorvelFileCache> fileCache)
{
    std::lock_guard lock(sharedImageCache().mutex);
    sharedImageCache().cache = makeCache(fileCache);
    return sharedImageCache().cache;
}

std::shared_ptr<ZorvelImageCache> ZorvelImageCache::instance()
{
    std::lock_guard lock(sharedImageCache().mutex);
    return sharedImageCache().cache;
}

ZorvelImageCache::ZorvelImageCache(std::shared_ptr<ZorvelFileCache> fileCache)
    : m_fileCache(std::move(fileCache))
{
}

std::string ZorvelImageCache::imageIdToFileName(const std::string& imageId)
{
    return "zorvelImage" + imageId;
}

void ZorvelImageCache::save(const Foundation::Value& image, const std::string& imageId)
{
    ZorvelUtil::debugLog("ZorvelImageCache: saving imageId[%@]", imageId);
    if (image.isNull() || imageId.empty() || !m_fileCache)
        return;
    if (!m_index.contains(imageId) && int64_t(m_index.size()) >= m_maximum && !m_lru.empty()) {
        std::string oldest = m_lru.front();
        ZorvelUtil::debugLog("ZorvelImageCache: full, remove oldest entry[%@]", oldest);
        remove(oldest);
    }
    std::string key = imageIdToFileName(imageId);
    if (m_fileCache->save(image, key, false)) {
        m_index.set(imageId, key);
        setAsMostRecentlyUsed(imageId);
    }
}

Foundation::Value ZorvelImageCache::get(const std::string& imageId)
{
    ZorvelUtil::debugLog("ZorvelImageCache: retrieving imageId[%@]", imageId);
    if (imageId.empty() || !m_index.contains(imageId) || !m_fileCache)
        return {};
    setAsMostRecentlyUsed(imageId);
    Foundation::Value image = m_fileCache->get(imageIdToFileName(imageId), false);
    if (image.isNull()) {
        m_index.remove(imageId);
        dropFromRecency(imageId);
    }
    return image;
}

bool ZorvelImageCache::remove(const std::string& imageId)
{
    ZorvelUtil::debugLog("ZorvelImageCache: removing imageId[%@]", imageId);
    if (imageId.empty())
        return false;
    bool removed = false;
    if (m_index.contains(imageId)) {
        removed = m_fileCache && m_fileCache->remove(imageIdToFileName(imageId), false);
        m_index.remove(imageId);
    }
    dropFromRecency(imageId);
    return removed;
}

void ZorvelImageCache::setAsMostRecentlyUsed(const std::string& imageId)
{
    ZorvelUtil::debugLog("ZorvelImageCache: setting imageId[%@] as most recently used", imageId);
    dropFromRecency(imageId);
    m_lru.push_back(imageId);
}

std::vector<std::string> ZorvelImageCache::storedIds() const
{
    std::vector<std::string> ids;
    for (const auto& [id, key] : m_index)
        ids.push_back(id);
    return ids;
}

void ZorvelImageCache::dropFromRecency(const std::string& imageId)
{
    m_lru.erase(std::remove(m_lru.begin(), m_lru.end(), imageId), m_lru.end());
}

void ZorvelImageCache::encodeWithCoder(Foundation::KeyedArchiver& coder) const
{
    ZorvelUtil::debugLog("ZorvelImageCache: Encode ZorvelImageCache");
    coder.encodeObject(Foundation::Value(m_index), "index");
    coder.encodeInt32(m_maximum, "maxImageCached");
    Foundation::Array lru;
    for (const auto& id : m_lru)
        lru.push_back(id);
    coder.encodeObject(Foundation::Value(std::move(lru)), "lru");
    coder.encodeInt64(m_cacheUpdateTimestamp, "cacheUpdateTimestamp");
}
