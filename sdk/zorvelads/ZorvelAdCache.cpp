#include "sdk/zorvelads/ZorvelAdCache.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/ReleaseOnMain.h"
#include "platform/uikit/View.h"
#include "sdk/zorvel/ZorvelUtil.h"
#include "sdk/zorvelads/AdRequest.h"
#include "sdk/zorvelads/ZorvelAdAvailability.h"
#include "sdk/zorvelads/ZorvelAdFrame.h"
#include "sdk/zorvelads/ZorvelFreqCapManager.h"
#include "sdk/zorvelads/detail/ZorvelAdsLog.h"

#include <algorithm>
#include <map>

namespace {

constexpr const char* NoAdsMessage = "ZorvelAds: No ads available from server for this space.";
constexpr const char* RequestFailedMessage = "ZorvelAds: Ad request to server failed.";

// The lock on the class: the shared cache's creation and every read or change of the map.
std::mutex& classLock()
{
    static Foundation::NoDestructor<std::mutex> s_lock;
    return *s_lock;
}

std::map<std::string, ZorvelAdRequestDelegate::Units>& adSpaceToAdUnitsMap()
{
    static Foundation::NoDestructor<std::map<std::string, ZorvelAdRequestDelegate::Units>> s_map;
    return *s_map;
}

std::string spaceOf(const Foundation::Dictionary& params)
{
    return params.get("space").stringValue();
}

std::shared_ptr<UIKit::View> viewOf(const Foundation::Dictionary& params)
{
    return params.get("viewContainer").objectAs<UIKit::View>();
}

// The parameters' time-out; a missing or null one is absent.
std::optional<int64_t> timeoutOf(const Foundation::Dictionary& params)
{
    const Foundation::Value* timeout = params.find("timeout");
    if (!timeout || timeout->isNull())
        return std::nullopt;
    return timeout->longLongValue();
}

} // namespace

std::shared_ptr<ZorvelAdCache> ZorvelAdCache::instance()
{
    std::lock_guard lock(classLock());
    static Foundation::NoDestructor<std::shared_ptr<ZorvelAdCache>> s_cache(
        std::make_shared<ZorvelAdCache>());
    return *s_cache;
}

ZorvelAdCache::ZorvelAdCache() : m_operationQueue(Foundation::OperationQueue::create("ZorvelAdCache")) {}

Foundation::Dictionary ZorvelAdCache::fetchParams(const std::string& space,
                                                  const std::shared_ptr<UIKit::View>& viewContainer,
                                                  int64_t timeout)
{
    Foundation::Dictionary params{{"space", space}};
    if (!viewContainer)
        return params;
    params.set("viewContainer", Foundation::Value(viewContainer));
    params.set("timeout", Foundation::Value(timeout));
    return params;
}

void ZorvelAdCache::startFetch(Foundation::Dictionary params)
{
    auto cache = self<ZorvelAdCache>();
    auto held = std::make_shared<const Foundation::Dictionary>(std::move(params));
    m_operationQueue->addOperationWithBlock([cache, held]() mutable {
        cache->fetchAdUnitsFromServer(*held);
        // The parameters hold the view container, which must go on the main thread.
        Foundation::releaseOnMain(std::move(held));
    });
}

std::shared_ptr<ZorvelAdUnit> ZorvelAdCache::adUnitForSpace(const std::string& space,
                                                            const std::shared_ptr<UIKit::View>& viewContainer,
                                                            int64_t timeout, bool removeFromCache,
                                                            std::shared_ptr<Foundation::Error>* error)
{
    std::shared_ptr<ZorvelAdCache> cache = instance();
    if (std::shared_ptr<ZorvelAdUnit> unit = cachedAdUnitForSpace(space, removeFromCache)) {
        if (cacheCount(space) == 0)
            cache->startFetch(fetchParams(space, viewContainer, SilentTimeout));
        std::shared_ptr<ZorvelAdFrame> frame = unit->curAdFrame();
        ZorvelAdsLog::debug("Using cached ad unit with id %@", frame && frame->adLogGUID()
                                                                   ? Foundation::Value(*frame->adLogGUID())
                                                                   : Foundation::Value());
        return unit;
    }
    double deadline = Foundation::Clock::monotonic() + double(timeout) / 1000.0;
    bool timedOut = false;
    {
        std::unique_lock lock(cache->m_loadAdCondition);
        if (cache->m_loadAdPredicate <= 0) {
            std::string message = Foundation::format("A thread is already loading ads. Request for ads in "
                                                     "space %@ can not be fulfilled right now.",
                                                     space);
            ZorvelAdsLog::debug("%@", message);
            if (error)
                *error = Foundation::Error::withDescription(ErrorDomain, 103, message);
            return nullptr;
        }
        cache->m_loadAdPredicate -= 1;
        cache->startFetch(fetchParams(space, viewContainer, timeout));
        uint64_t signals = cache->m_signals;
        while (cache->m_signals == signals && !timedOut)
            timedOut = Foundation::Clock::waitUntil(cache->m_loadAdSignal, lock, deadline);
        cache->m_loadAdPredicate += 1;
    }
    if (timedOut)
        ZorvelAdsLog::debug("Load AdUnit Timed out");
    return cachedAdUnitForSpace(space, removeFromCache);
}

std::shared_ptr<ZorvelAdUnit> ZorvelAdCache::cachedAdUnitForSpace(const std::string& space,
                                                                  bool removeFromCache)
{
    std::lock_guard lock(classLock());
    auto found = adSpaceToAdUnitsMap().find(space);
    if (found == adSpaceToAdUnitsMap().end() || found->second.empty())
        return nullptr;
    std::shared_ptr<ZorvelAdUnit> unit = found->second.front();
    if (removeFromCache)
        found->second.erase(found->second.begin());
    return unit;
}

size_t ZorvelAdCache::cacheCount(const std::string& space)
{
    std::lock_guard lock(classLock());
    auto found = adSpaceToAdUnitsMap().find(space);
    return found == adSpaceToAdUnitsMap().end() ? 0 : found->second.size();
}

bool ZorvelAdCache::isAdAvailableForSpace(const std::string& space, const std::shared_ptr<UIKit::View>& view,
                                          int64_t timeout, std::shared_ptr<Foundation::Error>* error)
{
    return adUnitForSpace(space, view, timeout == 0 ? 2 : timeout, false, error) != nullptr;
}

void ZorvelAdCache::refreshCache(const std::shared_ptr<UIKit::View>& view)
{
    adUnitForSpace("", view, SilentTimeout, false, nullptr);
}

void ZorvelAdCache::addAdUnits(const Units& units)
{
    for (const std::shared_ptr<ZorvelAdUnit>& unit : units) {
        if (!unit || !unit->adSpace() || unit->adSpace()->empty()) {
            ZorvelAdsLog::debug("ZorvelAdCache: skipping adunit with empty or nil adspace");
            continue;
        }
        addAdUnit(unit, *unit->adSpace());
    }
}

void ZorvelAdCache::addAdUnit(const std::shared_ptr<ZorvelAdUnit>& unit, const std::string& space)
{
    if (!unit)
        return;
    std::lock_guard lock(classLock());
    adSpaceToAdUnitsMap()[space].push_back(unit);
}

void ZorvelAdCache::removeAdUnitsForGroupID(const std::string& groupId, const std::string& space)
{
    std::lock_guard lock(classLock());
    auto found = adSpaceToAdUnitsMap().find(space);
    if (found != adSpaceToAdUnitsMap().end())
        std::erase_if(found->second, [&](const auto& unit) { return unit->groupId() == groupId; });
}

std::shared_ptr<ZorvelAdUnit> ZorvelAdCache::adUnitForGuid(const std::string& guid)
{
    if (guid.empty())
        return nullptr;
    std::lock_guard lock(classLock());
    for (const auto& [space, units] : adSpaceToAdUnitsMap())
        for (const std::shared_ptr<ZorvelAdUnit>& unit : units)
            for (const std::shared_ptr<ZorvelAdFrame>& frame : unit->adFrames())
                if (frame && frame->adLogGUID() == guid)
                    return unit;
    return nullptr;
}

void ZorvelAdCache::fetchAdUnitsFromServer(const Foundation::Dictionary& params)
{
    ZorvelFreqCapManager::discardExpiredFreqCapObjects();
    std::make_shared<AdRequest>()->getAdRequestForSpace(spaceOf(params), viewOf(params),
                                                        self<ZorvelAdCache>(), params);
}

void ZorvelAdCache::requestSuccessful(const std::optional<Units>& units, const Foundation::Dictionary& params)
{
    // An answer that could not be decoded ends as one with no ads (104), but is said for what it was.
    if (!units)
        ZorvelAdsLog::always(
            "ZorvelAds: the ad server's answer for space %@ was malformed: no ads were read from it",
            spaceOf(params));
    if (units && !units->empty()) {
        addAdUnits(*units);
        ZorvelFreqCapManager::storeFreqCapInfoForAdUnits(*units);
    }
    notifyAdDidLoad(spaceOf(params), viewOf(params), timeoutOf(params));
}

void ZorvelAdCache::requestDidFail(const Foundation::Dictionary& params)
{
    notifyRequestFailed(spaceOf(params), viewOf(params), timeoutOf(params));
}

void ZorvelAdCache::notifyAdDidLoad(const std::string& space,
                                    const std::shared_ptr<UIKit::View>& viewContainer,
                                    std::optional<int64_t> timeout)
{
    signalAndReport(space, viewContainer, timeout, false);
}

void ZorvelAdCache::notifyRequestFailed(const std::string& space,
                                        const std::shared_ptr<UIKit::View>& viewContainer,
                                        std::optional<int64_t> timeout)
{
    signalAndReport(space, viewContainer, timeout, true);
}

void ZorvelAdCache::signalAndReport(const std::string& space,
                                    const std::shared_ptr<UIKit::View>& viewContainer,
                                    std::optional<int64_t> timeout, bool failed)
{
    {
        std::lock_guard lock(m_loadAdCondition);
        m_signals += 1;
        m_loadAdSignal.notify_one();
    }
    if (!timeout || *timeout == SilentTimeout)
        return;
    Foundation::Dictionary params{
        {"space", space}, {"viewContainer", Foundation::Value(viewContainer)}, {"timeout", *timeout}};
    auto cache = self<ZorvelAdCache>();
    Dispatch::Queue::main().async([cache, params, failed] {
        if (failed)
            cache->notifyAdManagerRequestFailed(params);
        else
            cache->notifyAdManger(params);
    });
}

void ZorvelAdCache::notifyAdManger(const Foundation::Dictionary& params)
{
    std::shared_ptr<ZorvelAdAvailability> manager = ZorvelAdAvailability::current();
    std::string space = spaceOf(params);
    if (cacheCount(space) > 0)
        manager->adsAvailableForSpace(space, viewOf(params), timeoutOf(params).value_or(0));
    else
        manager->adsNotAvailableForSpace(space, viewOf(params), timeoutOf(params).value_or(0),
                                         Foundation::Error::withDescription(ErrorDomain, 104, NoAdsMessage));
}

void ZorvelAdCache::notifyAdManagerRequestFailed(const Foundation::Dictionary& params)
{
    ZorvelAdAvailability::current()->adsNotAvailableForSpace(
        spaceOf(params), viewOf(params), timeoutOf(params).value_or(0),
        Foundation::Error::withDescription(ErrorDomain, 117, RequestFailedMessage));
}
