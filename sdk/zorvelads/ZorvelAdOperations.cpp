#include "sdk/zorvelads/ZorvelAdOperations.h"

#include "platform/foundation/NoDestructor.h"
#include "sdk/zorvelads/AdLogManager.h"
#include "sdk/zorvelads/ZorvelAdCache.h"
#include "sdk/zorvelads/ZorvelAdManager.h"

Foundation::ServiceSlot<ZorvelAdOperations>& ZorvelAdOperations::slot()
{
    static Foundation::NoDestructor<Foundation::ServiceSlot<ZorvelAdOperations>> slot(
        [] { return std::make_shared<ZorvelAdOperations>(); });
    return *slot;
}

std::shared_ptr<ZorvelAdOperations> ZorvelAdOperations::current()
{
    std::shared_ptr<ZorvelAdOperations> operations = slot().get();
    return operations ? operations : std::make_shared<ZorvelAdOperations>();
}

void ZorvelAdOperations::removeAdUnitsForGroupID(const std::string& groupId, const std::string& space)
{
    ZorvelAdCache::removeAdUnitsForGroupID(groupId, space);
}

int32_t ZorvelAdOperations::cacheCount(const std::string& space)
{
    return int32_t(ZorvelAdCache::cacheCount(space));
}

void ZorvelAdOperations::adUnitForSpace(const std::string& space, const ViewPtr& viewContainer,
                                        int64_t timeout, bool removeFromCache)
{
    ZorvelAdCache::adUnitForSpace(space, viewContainer, timeout, removeFromCache, nullptr);
}

void ZorvelAdOperations::logAdEvent(const std::optional<std::string>& guid,
                                    const std::shared_ptr<ZorvelAdEvent>& event, bool setSessionId)
{
    AdLogManager::instance()->logAdEvent(guid, event, setSessionId);
}

std::optional<ZorvelFieldLookup::AdLogFacts>
ZorvelAdOperations::adLogFacts(const std::optional<std::string>& guid)
{
    return AdLogManager::instance()->adLogFacts(guid);
}

void ZorvelAdOperations::sendAdLogsAsync()
{
    AdLogManager::instance()->sendAdLogsAsync();
}

void ZorvelAdOperations::forgetEventsNotToBeSent(const std::optional<std::string>& guid)
{
    AdLogManager::instance()->forgetEventsNotToBeSent(guid);
}

bool ZorvelAdOperations::isGuidActive(const std::optional<std::string>& guid)
{
    return ZorvelAdManager::instance()->isGuidActive(guid);
}

void ZorvelAdOperations::delayNewAdForSpace(const std::string& space, const std::optional<std::string>& guid,
                                            const ViewPtr& viewContainer, int64_t delay)
{
    ZorvelAdManager::instance()->delayNewAdForSpace(space, guid, viewContainer, delay);
}

void ZorvelAdOperations::showNewAdForSpace(const std::string& space, const ViewPtr& viewContainer,
                                           int64_t timeout)
{
    ZorvelAdManager::instance()->showNewAdForSpace(space, viewContainer, timeout);
}

void ZorvelAdOperations::prepareAdForSpace(const std::string& space, const ViewPtr& viewContainer,
                                           int64_t notification)
{
    ZorvelAdManager::instance()->prepareAdForSpace(space, viewContainer,
                                                   ZorvelAdManager::modeForTimeout(notification));
}

void ZorvelAdOperations::deRegisterAdForSpace(const std::string& space)
{
    ZorvelAdManager::instance()->deRegisterAdForSpace(space);
}

int32_t ZorvelAdOperations::adUnitCountForSpace(const std::string& space)
{
    return ZorvelAdManager::instance()->adUnitCountForSpace(space);
}
