#include "sdk/zorvelads/ZorvelAdManager.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/foundation/Timer.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"
#include "sdk/zorvel/ZorvelNetworkUtil.h"
#include "sdk/zorvel/ZorvelUtil.h"
#include "sdk/zorvelads/ZorvelAd.h"
#include "sdk/zorvelads/ZorvelAdCache.h"
#include "sdk/zorvelads/ZorvelAdDelegate.h"
#include "sdk/zorvelads/ZorvelAdError.h"
#include "sdk/zorvelads/ZorvelAdEvent.h"
#include "sdk/zorvelads/ZorvelAdLog.h"
#include "sdk/zorvelads/ZorvelAdOperations.h"
#include "sdk/zorvelads/ZorvelAds.h"
#include "sdk/zorvelads/detail/ZorvelAdsLog.h"

#include <algorithm>
#include <limits>

namespace {

constexpr int32_t RefreshMode = 3;

std::shared_ptr<ZorvelAdDelegate> delegate()
{
    return ZorvelAds::getAdDelegate();
}

void failToReceive(const std::string& space, const Foundation::ErrorPtr& error)
{
    if (auto adDelegate = delegate())
        adDelegate->spaceDidFailToReceiveAd(space, error);
}

void failToRender(const std::string& space, uint32_t code, const std::string& text)
{
    if (auto adDelegate = delegate())
        adDelegate->spaceDidFailToRender(space, ZorvelAdError::adErrorWithCode(code, text));
}

std::shared_ptr<ZorvelAdFrame> currentFrame(const ZorvelAdManager::AdPtr& ad)
{
    const std::shared_ptr<ZorvelAdUnit>& unit = ad->activeAdUnit();
    return unit ? unit->curAdFrame() : nullptr;
}

} // namespace

Foundation::ServiceSlot<ZorvelAdManager>& ZorvelAdManager::slot()
{
    static Foundation::NoDestructor<Foundation::ServiceSlot<ZorvelAdManager>> s_slot(
        [] { return std::make_shared<ZorvelAdManager>(); });
    return *s_slot;
}

std::shared_ptr<ZorvelAdManager> ZorvelAdManager::instance()
{
    return slot().get();
}

int32_t ZorvelAdManager::modeForTimeout(int64_t timeout)
{
    return int32_t(std::clamp<int64_t>(timeout, std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max()));
}

ZorvelAdManager::ZorvelAdManager() : m_adFactory(&ZorvelAd::initWithViewContainer) {}

ZorvelAdManager::~ZorvelAdManager()
{
    for (auto& [space, timer] : m_adSpaceToTimerMap)
        timer->invalidate();
}

void ZorvelAdManager::setAdFactory(AdFactory factory)
{
    std::lock_guard lock(m_lock);
    m_adFactory = std::move(factory);
}

void ZorvelAdManager::initialize(const std::shared_ptr<UIKit::ViewController>& rootViewController)
{
    {
        std::lock_guard lock(m_lock);
        m_rvc = rootViewController;
    }
    ZorvelAdCache::refreshCache(rootViewController ? rootViewController->view() : nullptr);
}

std::shared_ptr<UIKit::ViewController> ZorvelAdManager::getRvc() const
{
    std::lock_guard lock(m_lock);
    return m_rvc;
}

bool ZorvelAdManager::networkUnreachable(const std::string& space, bool alsoRender)
{
    if (ZorvelNetworkUtil::isNetworkReachable())
        return false;
    ZorvelAdsLog::debug("Network not reachable, not showing ad for space");
    failToReceive(space, ZorvelAdError::adErrorWithCode(ZorvelAdError::NetworkNotReachable,
                                                        ZorvelAdError::NetworkNotReachableText));
    if (alsoRender)
        failToRender(space, ZorvelAdError::NetworkNotReachable, ZorvelAdError::NetworkNotReachableText);
    return true;
}

ZorvelAdManager::AdPtr ZorvelAdManager::prepareUnit(const std::string& space, const ViewPtr& viewContainer,
                                                    const std::shared_ptr<ZorvelAdUnit>& unit, int32_t mode,
                                                    bool displayWhenReady, bool quietRefresh)
{
    AdFactory factory;
    {
        std::lock_guard lock(m_lock);
        factory = m_adFactory;
    }
    AdPtr ad = factory(viewContainer, space);
    ad->addAdUnit(unit);
    ad->setNotificationFlag(mode);
    ad->setDisplayWhenReady(displayWhenReady);
    {
        std::lock_guard lock(m_lock);
        m_pendingAdArray.push_back(ad);
    }
    Foundation::ErrorPtr error;
    if (ad->prepareAdForDisplay(&error))
        return ad;
    removePendingAd(ad);
    if (quietRefresh) {
        AdPtr current = adForSpace(space);
        if (current && current->adRendered())
            return nullptr;
    }
    failToReceive(space, error);
    return nullptr;
}

ZorvelAdManager::AdPtr ZorvelAdManager::prepareAdForSpace(const std::string& space,
                                                          const ViewPtr& viewContainer, int32_t notification)
{
    Foundation::checkMainThread();
    if (networkUnreachable(space, false))
        return nullptr;
    if (AdPtr ready = fetchPendingAdForSpace(space)) {
        scheduleReady(ready);
        return ready;
    }
    Foundation::ErrorPtr error;
    std::shared_ptr<ZorvelAdUnit> unit =
        ZorvelAdCache::adUnitForSpace(space, viewContainer, notification, true, &error);
    if (unit)
        return prepareUnit(space, viewContainer, unit, notification,
                           notification == 0 || notification == RefreshMode, notification == RefreshMode);
    // The mode-0 caller hears of the missing unit when the cache's fetch reports back.
    if (notification != 0)
        logUnfilled();
    return nullptr;
}

ZorvelAdManager::AdPtr ZorvelAdManager::showNewAdForSpace(const std::string& space,
                                                          const ViewPtr& viewContainer, int64_t timeout)
{
    Foundation::checkMainThread();
    if (networkUnreachable(space, true))
        return nullptr;
    if (AdPtr ready = fetchPendingAdForSpace(space)) {
        ready->setDisplayWhenReady(true);
        scheduleReady(ready);
        return ready;
    }
    Foundation::ErrorPtr error;
    std::shared_ptr<ZorvelAdUnit> unit =
        ZorvelAdCache::adUnitForSpace(space, viewContainer, timeout, true, &error);
    if (unit)
        return prepareUnit(space, viewContainer, unit, modeForTimeout(timeout), true, timeout == RefreshMode);
    if (timeout != 0) {
        logUnfilled();
        if (timeout != RefreshMode) {
            failToReceive(space, error);
            failToRender(space, ZorvelAdError::NoAdsAvailable, ZorvelAdError::NoAdsAvailableText);
        }
    }
    return nullptr;
}

void ZorvelAdManager::scheduleReady(const AdPtr& ad)
{
    Dispatch::Queue::main().async([self = self<ZorvelAdManager>(), ad] { self->adReadyForDisplay(ad); });
}

void ZorvelAdManager::logUnfilled()
{
    // Every "unfilled" goes into the one log without GUID, after those not yet sent.
    ZorvelAdOperations::current()->logAdEvent(std::nullopt, ZorvelAdLog::markedEvent(ZorvelAdEvent::Unfilled),
                                              false);
}

void ZorvelAdManager::adReadyForDisplay(const AdPtr& ad)
{
    Foundation::checkMainThread();
    ZorvelAdsLog::debug("Ad ready for display for space %@", ad->adSpace());
    if (ad->notificationFlag() != RefreshMode)
        if (auto adDelegate = delegate())
            adDelegate->spaceDidReceiveAd(ad->adSpace());
    if (ad->displayWhenReady())
        displayAd(ad);
}

bool ZorvelAdManager::displayAd(const AdPtr& ad)
{
    Foundation::checkMainThread();
    std::lock_guard lock(m_lock);
    const std::string space = ad->adSpace();
    ZorvelAdsLog::debug("Display ad for space %@", space);
    const bool refresh = ad->notificationFlag() == RefreshMode;
    if (!refresh && ZorvelUtil::isKeyWindowAlertView()) {
        auto keyWindow = UIKit::Application::sharedApplication()->keyWindow();
        failToRender(
            space, ZorvelAdError::KeyWindowIsAlert,
            Foundation::format(ZorvelAdError::KeyWindowIsAlertText, space,
                               keyWindow ? std::string(keyWindow->className()) : std::string("(null)")));
        return false;
    }
    AdPtr current = adForSpace(space);
    if (current == ad) {
        ad->renderView();
        return true;
    }
    if (std::find(m_pendingAdArray.begin(), m_pendingAdArray.end(), ad) == m_pendingAdArray.end()) {
        ZorvelAdsLog::debug("Pending ad not found. Ad removed from eligble list.");
        return false;
    }
    if (current && !current->canBeRefreshed()) {
        ZorvelAdsLog::debug("Current ad cannot be refreshed. This indicates it is a banner in the expanded "
                            "state, a rendered takeover or the app is in the background. ");
        return false;
    }
    if (!refresh) {
        bool shouldDisplay = true;
        if (auto adDelegate = delegate()) {
            if (std::optional<bool> answer =
                    adDelegate->spaceShouldDisplay(space, ZorvelAd::getAdType(currentFrame(ad))))
                shouldDisplay = *answer;
            if (std::optional<bool> answer =
                    adDelegate->spaceShouldDisplayInterstitial(space, ad->activeFrameTakeover()))
                shouldDisplay = *answer;
        }
        if (!shouldDisplay) {
            removePendingAd(ad);
            return false;
        }
    }
    logRequest(ad);
    if (current) {
        current->setNotificationFlag(RefreshMode);
        deRegisterAdForSpace(space);
    }
    if (!registerAd(ad, space))
        ZorvelAdsLog::debug("Duplicate registration for the same ad space. This should not happen.");
    removePendingAd(ad);
    ad->renderView();
    if (ViewPtr parent = ad->parentView())
        parent->addSubview(ad);
    return true;
}

void ZorvelAdManager::logRequest(const AdPtr& ad)
{
    std::shared_ptr<ZorvelAdFrame> frame = currentFrame(ad);
    ZorvelAdOperations::current()->logAdEvent(frame ? frame->adLogGUID() : std::nullopt,
                                              ZorvelAdLog::markedEvent(ZorvelAdEvent::Requested), false);
}

void ZorvelAdManager::delayNewAdForSpace(const std::string& space, const std::optional<std::string>& guid,
                                         const ViewPtr& viewContainer, int64_t delay)
{
    Foundation::checkMainThread();
    std::lock_guard lock(m_lock);
    AdPtr current = adForSpace(space);
    if (!current || !current->isGuidActive(guid)) {
        ZorvelAdsLog::debug("Not setting up refresh for adSpace [%@] as it is not an active ad.", space);
        return;
    }
    std::shared_ptr<Foundation::Timer>& timer = m_adSpaceToTimerMap[space];
    if (timer)
        timer->invalidate();
    std::weak_ptr<ZorvelAdManager> weak = self<ZorvelAdManager>();
    timer =
        Foundation::Timer::scheduled(double(delay), true, [weak, space, viewContainer](Foundation::Timer&) {
            if (auto self = weak.lock())
                self->refreshActiveAdSpace(space, viewContainer);
        });
}

void ZorvelAdManager::refreshActiveAdSpace(const std::string& space, const ViewPtr& viewContainer)
{
    std::lock_guard lock(m_lock);
    ZorvelAdsLog::debug("Attempting to refresh ad for adSpace %@", space);
    AdPtr current = adForSpace(space);
    if (current && current->canBeRefreshed())
        showNewAdForSpace(space, viewContainer, RefreshMode);
    else
        ZorvelAdsLog::debug("Current ad cannot be refreshed. This indicates it is a banner in the expanded "
                            "state or a rendered takeover.");
}

bool ZorvelAdManager::isAdAvailableForSpace(const std::string& space, const ViewPtr& view, int64_t timeout)
{
    Foundation::ErrorPtr error;
    if (ZorvelAdCache::isAdAvailableForSpace(space, view, timeout, &error))
        return true;
    if (error)
        failToReceive(space, error);
    return false;
}

ZorvelAdManager::AdPtr ZorvelAdManager::fetchPendingAdForSpace(const std::string& space)
{
    std::lock_guard lock(m_lock);
    for (const AdPtr& ad : m_pendingAdArray)
        if (ad->adSpace() == space && ad->readyForDisplay())
            return ad;
    return nullptr;
}

std::optional<ZorvelAdManager::Units> ZorvelAdManager::fetchAdUnitsForSpace(const std::string& space,
                                                                            int32_t minimum, int32_t maximum)
{
    const int64_t cached = int64_t(ZorvelAdCache::cacheCount(space));
    if (cached < int64_t(minimum) - 1)
        return std::nullopt;
    Units units;
    for (int64_t i = 0; i < std::min<int64_t>(cached, maximum); ++i)
        if (auto unit = ZorvelAdCache::cachedAdUnitForSpace(space, true))
            units.push_back(std::move(unit));
    return units;
}

int32_t ZorvelAdManager::adUnitCountForSpace(const std::string& space)
{
    return int32_t(ZorvelAdCache::cacheCount(space));
}

bool ZorvelAdManager::registerAd(const AdPtr& ad, const std::string& space)
{
    std::lock_guard lock(m_lock);
    return m_adSpaceToAdMap.emplace(space, ad).second;
}

void ZorvelAdManager::deRegisterAdForSpace(const std::string& space)
{
    AdPtr current;
    {
        std::lock_guard lock(m_lock);
        auto found = m_adSpaceToAdMap.find(space);
        if (found == m_adSpaceToAdMap.end())
            return;
        current = std::move(found->second);
        m_adSpaceToAdMap.erase(found);
        if (auto timer = m_adSpaceToTimerMap.find(space); timer != m_adSpaceToTimerMap.end())
            timer->second->invalidate();
    }
    current->removeAd();
}

void ZorvelAdManager::removePendingAd(const AdPtr& ad)
{
    std::lock_guard lock(m_lock);
    std::erase(m_pendingAdArray, ad);
}

ZorvelAdManager::AdPtr ZorvelAdManager::adForSpace(const std::string& space)
{
    std::lock_guard lock(m_lock);
    auto found = m_adSpaceToAdMap.find(space);
    return found == m_adSpaceToAdMap.end() ? nullptr : found->second;
}

std::vector<ZorvelAdManager::AdPtr> ZorvelAdManager::pendingAds() const
{
    std::lock_guard lock(m_lock);
    return m_pendingAdArray;
}

std::shared_ptr<Foundation::Timer> ZorvelAdManager::timerForSpace(const std::string& space) const
{
    std::lock_guard lock(m_lock);
    auto found = m_adSpaceToTimerMap.find(space);
    return found == m_adSpaceToTimerMap.end() ? nullptr : found->second;
}

void ZorvelAdManager::adsAvailableForSpace(const std::string& space, const ViewPtr& viewContainer,
                                           int64_t timeout)
{
    prepareAdForSpace(space, viewContainer, modeForTimeout(timeout));
}

void ZorvelAdManager::adsNotAvailableForSpace(const std::string& space, const ViewPtr& viewContainer,
                                              int64_t timeout,
                                              const std::shared_ptr<Foundation::Error>& error)
{
    (void)viewContainer;
    // A refresh that finds nothing is not reported, however late it hears of it.
    if (timeout == RefreshMode)
        return;
    failToReceive(space, error);
    if (timeout == 0)
        failToRender(space, ZorvelAdError::NoAdsAvailable, ZorvelAdError::NoAdsAvailableText);
}

void ZorvelAdManager::setupDefaultsForAdSpace(const std::string& space, int32_t size)
{
    if (space.empty())
        return;
    std::lock_guard lock(m_lock);
    m_adSpaceDefaultConfigMap[space] = size;
}

bool ZorvelAdManager::isTestAdSpace(const std::string& space)
{
    std::lock_guard lock(m_lock);
    return !space.empty() && m_adSpaceDefaultConfigMap.contains(space);
}

int32_t ZorvelAdManager::adSizeForTestAdSpace(const std::string& space)
{
    std::lock_guard lock(m_lock);
    auto found = m_adSpaceDefaultConfigMap.find(space);
    return found == m_adSpaceDefaultConfigMap.end() ? 0 : found->second;
}

bool ZorvelAdManager::isGuidActive(const std::optional<std::string>& guid)
{
    if (!guid || guid->empty())
        return false;
    std::lock_guard lock(m_lock);
    return std::any_of(m_adSpaceToAdMap.begin(), m_adSpaceToAdMap.end(),
                       [&](const auto& entry) { return entry.second->isGuidActive(guid); });
}

Foundation::ServiceSlot<ZorvelAdManagement>& ZorvelAdManagement::slot()
{
    static Foundation::NoDestructor<Foundation::ServiceSlot<ZorvelAdManagement>> s_slot;
    return *s_slot;
}

std::shared_ptr<ZorvelAdManagement> ZorvelAdManagement::current()
{
    std::shared_ptr<ZorvelAdManagement> installed = slot().get();
    return installed ? installed : ZorvelAdManager::instance();
}

Foundation::ServiceSlot<ZorvelAdAvailability>& ZorvelAdAvailability::slot()
{
    static Foundation::NoDestructor<Foundation::ServiceSlot<ZorvelAdAvailability>> s_slot;
    return *s_slot;
}

std::shared_ptr<ZorvelAdAvailability> ZorvelAdAvailability::current()
{
    std::shared_ptr<ZorvelAdAvailability> installed = slot().get();
    return installed ? installed : ZorvelAdManager::instance();
}
