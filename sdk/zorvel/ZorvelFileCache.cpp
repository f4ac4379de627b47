#include "sdk/zorvel/ZorvelFileCache.h"

#include "platform/foundation/FileManager.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/NoDestructor.h"
#include "sdk/zorvel/ZorvelUtil.h"

#include <mutex>

namespace {

struct FileCacheShared {
    std::mutex mutex;
    std::shared_ptr<ZorvelFileCache> cache;
};

FileCacheShared& sharedFileCache()
{
    static Foundation::NoDestructor<FileCacheShared> s_shared;
    return *s_shared;
}

} // namespace

std::shared_ptr<ZorvelFileCache> ZorvelFileCache::createInstanceWithApiKey(const std::string& apiKey,
                                                                           const std::string& agentVersion)
{
    std::lock_guard lock(sharedFileCache().mutex);
    if (!sharedFileCache().cache)
        sharedFileCache().cache = std::make_shared<ZorvelFileCache>(apiKey, agentVersion);
    return sharedFileCache().cache;
}

std::shared_ptr<ZorvelFileCache> ZorvelFileCache::instance()
{
    std::lock_guard lock(sharedFileCache().mutex);
    return sharedFileCache().cache;
}

ZorvelFileCache::ZorvelFileCache(std::string apiKey, std::string agentVersion)
    : m_apiKey(std::move(apiKey)), m_agentVersion(std::move(agentVersion))
{
}

std::string ZorvelFileCache::createFilePath(const std::string& key, bool forCurentAgentVersion) const
{
    return Foundation::format("%@/zorvelCache_%@_%@_%@.archive", ZorvelUtil::filePathDirectory(), key,
                              m_apiKey, forCurentAgentVersion ? m_agentVersion : std::string());
}

std::optional<std::string> ZorvelFileCache::save(const Foundation::Value& object, const std::string& key)
{
    return save(object, key, true);
}

std::optional<std::string> ZorvelFileCache::save(const Foundation::Value& object, const std::string& key,
                                                 bool forCurentAgentVersion)
{
    std::string path = createFilePath(key, forCurentAgentVersion);
    if (!Foundation::KeyedArchiver::archiveRootObject(object, path)) {
        ZorvelUtil::debugLog("ZorvelFileCache: object[%@] cannot be saved to disk", object);
        return std::nullopt;
    }
    return path;
}

Foundation::Value ZorvelFileCache::get(const std::string& key)
{
    return get(key, true);
}

Foundation::Value ZorvelFileCache::get(const std::string& key, bool forCurentAgentVersion)
{
    std::string path = createFilePath(key, forCurentAgentVersion);
    if (!Foundation::FileManager::defaultManager().fileExistsAtPath(path))
        return {};
    return Foundation::KeyedUnarchiver::unarchiveObjectWithFile(path).value_or(Foundation::Value());
}

bool ZorvelFileCache::remove(const std::string& key)
{
    return remove(key, true);
}

bool ZorvelFileCache::remove(const std::string& key, bool forCurentAgentVersion)
{
    return Foundation::FileManager::defaultManager().removeItemAtPath(
        createFilePath(key, forCurentAgentVersion));
}
