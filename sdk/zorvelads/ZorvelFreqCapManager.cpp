#include "sdk/zorvelads/ZorvelFreqCapManager.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/uikit/Application.h"
#include "sdk/zorvel/ZorvelFileCache.h"
#include "sdk/zorvel/ZorvelUtil.h"
#include "sdk/zorvelads/ZorvelAdUnit.h"
#include "sdk/zorvelads/detail/ZorvelAdsLog.h"

#include <cmath>
#include <mutex>

namespace {

// The lock on the class: the shared manager's creation and every read or change of its map.
std::recursive_mutex& classLock()
{
    static Foundation::NoDestructor<std::recursive_mutex> s_lock;
    return *s_lock;
}

std::shared_ptr<ZorvelFreqCapManager>& shared()
{
    static Foundation::NoDestructor<std::shared_ptr<ZorvelFreqCapManager>> s_manager;
    return *s_manager;
}

} // namespace

void ZorvelFreqCapManager::registerForArchiving()
{
    static std::once_flag s_once;
    std::call_once(s_once, [] {
        ZorvelFreqCapInfo::registerForArchiving();
        Foundation::KeyedUnarchiver::registerClass(
            staticClassName(), [](Foundation::KeyedUnarchiver& coder) -> std::shared_ptr<Foundation::Object> {
                auto manager = std::make_shared<ZorvelFreqCapManager>();
                Foundation::Value map = coder.decodeObjectForKey("freqCapInfoMap");
                if (map.isDictionary())
                    for (const auto& [idHash, value] : map.dictionary())
                        if (auto info = value.objectAs<ZorvelFreqCapInfo>(); info && !idHash.empty())
                            manager->m_freqCapInfoMap[idHash] = info;
                return manager;
            });
    });
}

void ZorvelFreqCapManager::setup()
{
    instance();
}

std::shared_ptr<ZorvelFreqCapManager> ZorvelFreqCapManager::instance()
{
    std::lock_guard lock(classLock());
    std::shared_ptr<ZorvelFreqCapManager>& manager = shared();
    if (manager)
        return manager;
    registerForArchiving();
    if (std::shared_ptr<ZorvelFileCache> cache = ZorvelFileCache::instance())
        manager = cache->get(FileCacheKey).objectAs<ZorvelFreqCapManager>();
    if (!manager)
        manager = std::make_shared<ZorvelFreqCapManager>();
    Dispatch::Queue::main().async([manager] { manager->registerForNotifications(); });
    return manager;
}

void ZorvelFreqCapManager::storeLocked(Map& map, const ZorvelFreqCapInfo& info)
{
    if (!info.idHash || info.idHash->empty())
        return;
    if (info.newCap == -1)
        map.erase(*info.idHash);
    else
        map[*info.idHash] = info.copy();
}

void ZorvelFreqCapManager::storeFreqCapInfoForAdUnits(const std::vector<std::shared_ptr<ZorvelAdUnit>>& units)
{
    std::shared_ptr<ZorvelFreqCapManager> manager = instance();
    std::lock_guard lock(classLock());
    Map& map = manager->m_freqCapInfoMap;
    for (const std::shared_ptr<ZorvelAdUnit>& unit : units) {
        if (!unit || !unit->idHash())
            continue;
        if (auto found = map.find(*unit->idHash()); found != map.end()) {
            found->second->views = 0;
            found->second->newCap = 0;
        }
        if (unit->newCap() == -1)
            map.erase(*unit->idHash());
    }
    for (const std::shared_ptr<ZorvelAdUnit>& unit : units) {
        if (!unit || unit->newCap() == -1)
            continue;
        ZorvelFreqCapInfo fresh(*unit);
        if (!fresh.idHash || fresh.idHash->empty())
            continue;
        auto found = map.find(*fresh.idHash);
        if (found == map.end()) {
            storeLocked(map, fresh);
            continue;
        }
        ZorvelFreqCapInfo& stored = *found->second;
        stored.newCap = std::max(stored.newCap, fresh.newCap);
        stored.serveTime = fresh.serveTime;
        stored.expirationTime = fresh.expirationTime;
        stored.prevCap = fresh.prevCap;
        stored.prevCapType = fresh.prevCapType;
    }
}

void ZorvelFreqCapManager::storeFreqCapInfo(const ZorvelFreqCapInfo& info)
{
    std::shared_ptr<ZorvelFreqCapManager> manager = instance();
    std::lock_guard lock(classLock());
    storeLocked(manager->m_freqCapInfoMap, info);
}

std::shared_ptr<ZorvelFreqCapInfo> ZorvelFreqCapManager::getFreqCapInfo(const std::string& idHash)
{
    std::shared_ptr<ZorvelFreqCapManager> manager = instance();
    std::lock_guard lock(classLock());
    auto found = manager->m_freqCapInfoMap.find(idHash);
    return found == manager->m_freqCapInfoMap.end() ? nullptr : found->second->copy();
}

std::vector<std::shared_ptr<ZorvelFreqCapInfo>> ZorvelFreqCapManager::getAllFreqCapInfoObjects()
{
    std::shared_ptr<ZorvelFreqCapManager> manager = instance();
    std::lock_guard lock(classLock());
    std::vector<std::shared_ptr<ZorvelFreqCapInfo>> copies;
    for (const auto& [idHash, info] : manager->m_freqCapInfoMap)
        copies.push_back(info->copy());
    return copies;
}

void ZorvelFreqCapManager::removeFreqCapInfo(const std::string& idHash)
{
    std::shared_ptr<ZorvelFreqCapManager> manager = instance();
    std::lock_guard lock(classLock());
    manager->m_freqCapInfoMap.erase(idHash);
}

bool ZorvelFreqCapManager::hasFrequencyCapExpired(int64_t milliseconds)
{
    int64_t now = int64_t(std::floor(Foundation::Clock::now())) * 1000;
    return now >= milliseconds;
}

void ZorvelFreqCapManager::discardExpiredFreqCapObjects()
{
    std::shared_ptr<ZorvelFreqCapManager> manager = instance();
    std::lock_guard lock(classLock());
    std::erase_if(manager->m_freqCapInfoMap,
                  [](const auto& entry) { return hasFrequencyCapExpired(entry.second->expirationTime); });
}

std::shared_ptr<ZorvelFreqCapInfo> ZorvelFreqCapManager::updateViewCount(const std::string& idHash)
{
    std::shared_ptr<ZorvelFreqCapManager> manager = instance();
    std::lock_guard lock(classLock());
    auto found = manager->m_freqCapInfoMap.find(idHash);
    if (found == manager->m_freqCapInfoMap.end())
        return nullptr;
    ZorvelFreqCapInfo& info = *found->second;
    info.views += 1;
    if (info.views > info.newCap)
        ZorvelAdsLog::debug("ZorvelAdAction: !! rendering a capped object: %@", info.description());
    return info.copy();
}

bool ZorvelFreqCapManager::checkCap(const std::string& idHash)
{
    std::shared_ptr<ZorvelFreqCapManager> manager = instance();
    std::lock_guard lock(classLock());
    auto found = manager->m_freqCapInfoMap.find(idHash);
    if (found == manager->m_freqCapInfoMap.end())
        return false;
    if (hasFrequencyCapExpired(found->second->expirationTime)) {
        manager->m_freqCapInfoMap.erase(found);
        return false;
    }
    if (found->second->views < found->second->newCap)
        return false;
    ZorvelAdsLog::debug("ZorvelAdAction: attempt to check cap for capped object: %@",
                        found->second->description());
    return true;
}

void ZorvelFreqCapManager::registerForNotifications()
{
    auto& center = Foundation::NotificationCenter::defaultCenter();
    std::weak_ptr<ZorvelFreqCapManager> weak = self<ZorvelFreqCapManager>();
    auto observe = [&](const char* name, void (ZorvelFreqCapManager::*handler)()) {
        m_observers.push_back(center.addObserver(name, {}, [weak, handler](const Foundation::Notification&) {
            if (auto manager = weak.lock())
                ((*manager).*handler)();
        }));
    };
    observe(UIKit::ApplicationWillTerminateNotification, &ZorvelFreqCapManager::appWillTerminate);
    observe(UIKit::ApplicationWillResignActiveNotification, &ZorvelFreqCapManager::appWillBackground);
    observe(UIKit::ApplicationDidBecomeActiveNotification, &ZorvelFreqCapManager::appWillResume);
}

void ZorvelFreqCapManager::appWillTerminate()
{
    ZorvelAdsLog::debug("ZorvelFreqCapManager: end session called");
    discardExpiredFreqCapObjects();
    closeFreqCapManager();
}

void ZorvelFreqCapManager::appWillBackground()
{
    ZorvelAdsLog::debug("ZorvelFreqCapManager: pause session called");
    discardExpiredFreqCapObjects();
    closeFreqCapManager();
}

void ZorvelFreqCapManager::appWillResume()
{
    ZorvelAdsLog::debug("ZorvelFreqCapManager: resume session called");
    discardExpiredFreqCapObjects();
}

void ZorvelFreqCapManager::closeFreqCapManager()
{
    ZorvelUtil::guard([&] { saveFreqCapManager(); });
}

void ZorvelFreqCapManager::saveFreqCapManager()
{
    Dispatch::Queue::global().async([] {
        ZorvelAdsLog::debug("ZorvelFreqCapManager: saving freq cap manager to file cache");
        std::shared_ptr<ZorvelFileCache> cache = ZorvelFileCache::instance();
        if (cache)
            cache->save(Foundation::Value(instance()), FileCacheKey);
    });
}

std::map<std::string, std::shared_ptr<ZorvelFreqCapInfo>> ZorvelFreqCapManager::freqCapInfoMap() const
{
    std::lock_guard lock(classLock());
    std::map<std::string, std::shared_ptr<ZorvelFreqCapInfo>> copies;
    for (const auto& [idHash, info] : m_freqCapInfoMap)
        copies.emplace(idHash, info->copy());
    return copies;
}

std::string ZorvelFreqCapManager::description() const
{
    std::lock_guard lock(classLock());
    return Foundation::format("ZorvelFreqCapManager [%d records]", int32_t(m_freqCapInfoMap.size()));
}

void ZorvelFreqCapManager::encodeWithCoder(Foundation::KeyedArchiver& coder) const
{
    // Copies taken under the lock: the archive never reads a record that is being counted.
    Foundation::Dictionary map;
    {
        std::lock_guard lock(classLock());
        for (const auto& [idHash, info] : m_freqCapInfoMap)
            map.set(idHash, Foundation::Value(info->copy()));
    }
    coder.encodeObject(Foundation::Value(map), "freqCapInfoMap");
}
