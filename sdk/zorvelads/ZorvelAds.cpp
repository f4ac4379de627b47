#include "sdk/zorvelads/ZorvelAds.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/ThreadChecker.h"
#include "sdk/zorvel/ZorvelNetworkUtil.h"
#include "sdk/zorvel/ZorvelUtil.h"
#include "sdk/zorvelads/ZorvelAdDelegate.h"
#include "sdk/zorvelads/ZorvelAdProperties.h"
#include "sdk/zorvelads/ZorvelAdsImpl.h"
#include "sdk/zorvelads/detail/ZorvelAdsLog.h"
#include "sdk/zorvelads/plugins/ZorvelAdNetworkPluginManager.h"

#include <atomic>
#include <mutex>

namespace {

struct DelegateRef {
    std::mutex lock;
    std::weak_ptr<ZorvelAdDelegate> delegate;
};

DelegateRef& delegateRef()
{
    static Foundation::NoDestructor<DelegateRef> s_ref;
    return *s_ref;
}

// Read by the request builder on the ad cache's queue.
std::atomic<bool> s_testAds{false};

} // namespace

void ZorvelAds::initialize(const ViewControllerPtr& rootViewController)
{
    if (!rootViewController) {
        ZorvelAdsLog::debug("rvc can not be nil");
        return;
    }
    ZorvelAdsImpl::instance()->capture(
        [rootViewController](ZorvelAdsImpl& impl) { impl.forwarded_initialize(rootViewController); });
}

void ZorvelAds::fetchAdForSpace(const std::string& space, const CoreGraphics::Rect& frame, int32_t size)
{
    ZorvelAdsImpl::instance()->capture(
        [=](ZorvelAdsImpl& impl) { impl.forwarded_fetchAdForSpace(space, frame, size); });
}

bool ZorvelAds::adReadyForSpace(const std::string& space)
{
    return ZorvelAdsImpl::instance()->adReadyForSpace(space);
}

void ZorvelAds::displayAdForSpace(const std::string& space, const ViewPtr& view)
{
    ZorvelAdsImpl::instance()->capture(
        [=](ZorvelAdsImpl& impl) { impl.forwarded_displayAdForSpace(space, view); });
}

void ZorvelAds::displayAdForSpaceModally(const std::string& space, const ViewControllerPtr& viewController)
{
    ZorvelAdsImpl::instance()->capture(
        [=](ZorvelAdsImpl& impl) { impl.forwarded_displayAdForSpaceModally(space, viewController); });
}

bool ZorvelAds::isAdAvailableForSpace(const std::string& space, const ViewPtr& view, int32_t size,
                                      int64_t timeout)
{
    return ZorvelAdsImpl::instance()->isAdAvailableForSpace(space, view, size, timeout);
}

bool ZorvelAds::showAdForSpace(const std::string& space, const ViewPtr& view, int32_t size, int64_t timeout)
{
    return ZorvelAdsImpl::instance()->showAdForSpace(space, view, size, timeout);
}

void ZorvelAds::fetchAndDisplayAdForSpace(const std::string& space, const ViewPtr& view, int32_t size)
{
    ZorvelAdsImpl::instance()->capture(
        [=](ZorvelAdsImpl& impl) { impl.forwarded_fetchAndDisplayAdForSpace(space, view, size); });
}

void ZorvelAds::removeAdFromSpace(const std::string& space)
{
    ZorvelAdsImpl::instance()->capture([=](ZorvelAdsImpl& impl) { impl.forwarded_removeAdFromSpace(space); });
}

void ZorvelAds::setAdDelegate(const std::shared_ptr<ZorvelAdDelegate>& delegate)
{
    std::lock_guard lock(delegateRef().lock);
    delegateRef().delegate = delegate;
}

std::shared_ptr<ZorvelAdDelegate> ZorvelAds::getAdDelegate()
{
    std::lock_guard lock(delegateRef().lock);
    return delegateRef().delegate.lock();
}

void ZorvelAds::enableTestAds(bool enable)
{
    s_testAds = enable;
    if (enable)
        ZorvelAdsLog::always("Test ads are set. This call MUST be removed prior submitting to App Store.");
}

bool ZorvelAds::isTestDevice()
{
    return s_testAds.load();
}

void ZorvelAds::setUserCookies(const std::optional<Foundation::Dictionary>& cookies)
{
    ZorvelUtil::guard([&] {
        if (!cookies)
            ZorvelAdsLog::debug(
                "User cookies can not be nil. If you would like to clear cookies, please call "
                "clearUserCookies.");
        ZorvelAdProperties::setUserCookies(cookies);
    });
}

void ZorvelAds::clearUserCookies()
{
    ZorvelUtil::guard([] { ZorvelAdProperties::clearUserCookies(); });
}

void ZorvelAds::setKeywordsForTargeting(const std::optional<Foundation::Dictionary>& keywords)
{
    ZorvelUtil::guard([&] {
        if (!keywords)
            ZorvelAdsLog::debug(
                "Keywords can not be nil. If you would like to clear keywords, please call clearKeywords.");
        ZorvelAdProperties::setKeywords(keywords);
    });
}

void ZorvelAds::clearKeywords()
{
    ZorvelUtil::guard([] { ZorvelAdProperties::clearKeywords(); });
}

void ZorvelAds::setAdServerUrl(const std::string& url)
{
    ZorvelUtil::guard([&] { ZorvelNetworkUtil::setAdServerUrl(url); });
}

void ZorvelAds::setAdLogServerUrl(const std::string& url)
{
    ZorvelUtil::guard([&] { ZorvelNetworkUtil::setAdLogServerUrl(url); });
}

void ZorvelAds::addCustomAdNetwork(const std::shared_ptr<const Runtime::Class>& networkClass,
                                   const std::shared_ptr<ZorvelCustomAdNetworkProperties>& properties)
{
    ZorvelUtil::guard([&] {
        if (!networkClass)
            ZorvelAdsLog::debug("Custom ad network is nil. Network will not be added.");
        else if (!properties)
            ZorvelAdsLog::debug(
                "Custom ad network properties is nil. Ad Network can not be instantiated without "
                "properties. Network will not be added.");
        else
            ZorvelAdNetworkPluginManager::addCustomPlugin(networkClass, properties);
    });
}
