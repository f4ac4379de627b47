#include "sdk/zorvelads/ZorvelAdsImpl.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/View.h"
#include "platform/uikit/Window.h"
#include "sdk/zorvel/ZorvelNetworkUtil.h"
#include "sdk/zorvel/ZorvelUtil.h"
#include "sdk/zorvelads/AdLogManager.h"
#include "sdk/zorvelads/ZorvelAd.h"
#include "sdk/zorvelads/ZorvelAdDelegate.h"
#include "sdk/zorvelads/ZorvelAdError.h"
#include "sdk/zorvelads/ZorvelAdManager.h"
#include "sdk/zorvelads/ZorvelAdProperties.h"
#include "sdk/zorvelads/ZorvelAdSources.h"
#include "sdk/zorvelads/ZorvelAds.h"
#include "sdk/zorvelads/ZorvelFreqCapManager.h"
#include "sdk/zorvelads/detail/ZorvelAdsLog.h"

namespace {

// The targeting and the test switch as the request builder reads them on the cache's queue:
// copies taken under the properties' lock, and the switch read atomically.
class AdsSources : public ZorvelAdSources {
public:
    Foundation::Dictionary keywords() override { return ZorvelAdProperties::keywords(); }
    Foundation::Dictionary userCookies() override { return ZorvelAdProperties::userCookies(); }
    bool isTestDevice() override { return ZorvelAds::isTestDevice(); }
    int32_t adSizeForTestAdSpace(const std::string& space) override
    {
        return ZorvelAdManager::instance()->adSizeForTestAdSpace(space);
    }
    bool hasRootViewController() override { return ZorvelAdManager::instance()->getRvc() != nullptr; }
};

std::string describe(const std::shared_ptr<UIKit::View>& view)
{
    return view ? view->description() : "(null)";
}

std::shared_ptr<ZorvelAdManagement> manager()
{
    return ZorvelAdManagement::current();
}

// Tells the delegate, when there is one, that the space got no ad and, when asked, that it
// cannot render; each call gets an error object of its own.
void tellDelegate(const std::string& space, uint32_t code, const std::string& text, bool render)
{
    auto delegate = ZorvelAds::getAdDelegate();
    if (!delegate)
        return;
    delegate->spaceDidFailToReceiveAd(space, ZorvelAdError::adErrorWithCode(code, text));
    if (render)
        delegate->spaceDidFailToRender(space, ZorvelAdError::adErrorWithCode(code, text));
}

// The same after the failure's debug line.
void reportFailure(const std::string& space, uint32_t code, const std::string& text, bool render)
{
    ZorvelAdsLog::debug("%@", text);
    tellDelegate(space, code, text, render);
}

void reportRenderFailure(const std::string& space, uint32_t code, const std::string& text)
{
    if (auto delegate = ZorvelAds::getAdDelegate())
        delegate->spaceDidFailToRender(space, ZorvelAdError::adErrorWithCode(code, text));
}

std::string alertWindowText(const std::string& space)
{
    auto keyWindow = UIKit::Application::sharedApplication()->keyWindow();
    return Foundation::format(ZorvelAdError::KeyWindowIsAlertText, space,
                              keyWindow ? std::string(keyWindow->className()) : std::string("(null)"));
}

} // namespace

std::shared_ptr<ZorvelAdsImpl> ZorvelAdsImpl::instance()
{
    // Lives for the process: the set-up's queue and the main queue may still hold it at exit.
    static Foundation::NoDestructor<std::shared_ptr<ZorvelAdsImpl>> s_instance([] {
        ZorvelAdSources::slot().installDefault(std::make_shared<AdsSources>());
        auto impl = std::make_shared<ZorvelAdsImpl>();
        impl->startSetup();
        return impl;
    }());
    return *s_instance;
}

void ZorvelAdsImpl::startSetup()
{
    m_queue = Dispatch::Queue::createSerial("com.Zorvel.AdsImpl");
    std::weak_ptr<ZorvelAdsImpl> weak = self<ZorvelAdsImpl>();
    m_queue->async([weak] {
        AdLogManager::instance();
        ZorvelFreqCapManager::setup();
        Dispatch::Queue::main().async([weak] {
            if (auto impl = weak.lock())
                impl->finishSetup();
        });
    });
}

void ZorvelAdsImpl::finishSetup()
{
    std::vector<Invocation> pending;
    {
        std::lock_guard lock(m_lock);
        m_stateInitialized = true;
        pending.swap(m_pendingInvocations);
    }
    for (auto& invocation : pending)
        capture(std::move(invocation));
}

void ZorvelAdsImpl::capture(Invocation invocation)
{
    Foundation::checkMainThread();
    {
        std::lock_guard lock(m_lock);
        if (!m_stateInitialized) {
            m_pendingInvocations.push_back(std::move(invocation));
            return;
        }
    }
    ZorvelUtil::guard([&] { invocation(*this); });
}

int64_t ZorvelAdsImpl::normalizedTimeout(int64_t timeout)
{
    if (timeout <= 0)
        return 0;
    return timeout < 1000 ? 1000 : timeout;
}

void ZorvelAdsImpl::forwarded_initialize(const ViewControllerPtr& rootViewController)
{
    manager()->initialize(rootViewController);
}

void ZorvelAdsImpl::forwarded_fetchAdForSpace(const std::string& space, const CoreGraphics::Rect& frame,
                                              int32_t size)
{
    if (space.empty())
        return reportFailure(space, ZorvelAdError::InvalidSpace,
                             Foundation::format(ZorvelAdError::InvalidSpaceText, space), false);
    if (!ZorvelNetworkUtil::isNetworkReachable())
        return reportFailure(space, ZorvelAdError::NetworkNotReachable,
                             ZorvelAdError::NetworkNotReachableText, false);
    auto adManager = manager();
    adManager->setupDefaultsForAdSpace(space, size);
    auto viewContainer = std::make_shared<UIKit::View>(frame);
    adManager->prepareAdForSpace(space, viewContainer, 2);
}

void ZorvelAdsImpl::forwarded_displayAdForSpace(const std::string& space, const ViewPtr& view)
{
    if (!adReadyForSpace(space))
        return reportRenderFailure(space, ZorvelAdError::NotReadyForDisplay,
                                   Foundation::format(ZorvelAdError::NotReadyText, space));
    if (ZorvelUtil::isKeyWindowAlertView())
        return reportRenderFailure(space, ZorvelAdError::KeyWindowIsAlert, alertWindowText(space));
    auto adManager = manager();
    auto ad = adManager->fetchPendingAdForSpace(space);
    ad->updateViewContainer(view);
    adManager->displayAd(ad);
}

void ZorvelAdsImpl::forwarded_displayAdForSpaceModally(const std::string& space,
                                                       const ViewControllerPtr& viewController)
{
    if (!adReadyForSpace(space))
        return reportRenderFailure(space, ZorvelAdError::NotReadyForDisplay,
                                   Foundation::format(ZorvelAdError::NotReadyText, space));
    auto adManager = manager();
    auto ad = adManager->fetchPendingAdForSpace(space);
    ad->updateViewContainer(viewController);
    adManager->displayAd(ad);
}

void ZorvelAdsImpl::forwarded_fetchAndDisplayAdForSpace(const std::string& space, const ViewPtr& view,
                                                        int32_t size)
{
    if (space.empty() || !view)
        return reportFailure(space, ZorvelAdError::InvalidSpace,
                             Foundation::format(ZorvelAdError::InvalidSpaceOrViewText, space, describe(view)),
                             true);
    if (!ZorvelNetworkUtil::isNetworkReachable())
        return reportFailure(space, ZorvelAdError::NetworkNotReachable,
                             ZorvelAdError::NetworkNotReachableText, true);
    if (ZorvelUtil::isKeyWindowAlertView()) {
        if (ZorvelAds::getAdDelegate())
            tellDelegate(space, ZorvelAdError::KeyWindowIsAlert, alertWindowText(space), true);
        return;
    }
    auto adManager = manager();
    adManager->setupDefaultsForAdSpace(space, size);
    adManager->showNewAdForSpace(space, view, 0);
}

void ZorvelAdsImpl::forwarded_removeAdFromSpace(const std::string& space)
{
    if (space.empty()) {
        ZorvelAdsLog::debug("ZorvelAds: invalid space [%@]", space);
        return;
    }
    auto adManager = manager();
    if (auto ad = adManager->adForSpace(space)) {
        ad->setNotificationFlag(-1);
        adManager->deRegisterAdForSpace(ad->adSpace());
    }
}

bool ZorvelAdsImpl::adReadyForSpace(const std::string& space)
{
    Foundation::checkMainThread();
    if (space.empty()) {
        ZorvelAdsLog::debug(ZorvelAdError::InvalidSpaceText, space);
        return false;
    }
    auto ad = manager()->fetchPendingAdForSpace(space);
    return ad && ad->readyForDisplay();
}

bool ZorvelAdsImpl::isAdAvailableForSpace(const std::string& space, const ViewPtr& view, int32_t size,
                                          int64_t timeout)
{
    Foundation::checkMainThread();
    if (space.empty() || !view) {
        reportFailure(space, ZorvelAdError::InvalidSpace,
                      Foundation::format(ZorvelAdError::InvalidSpaceOrViewText, space, describe(view)),
                      false);
        return false;
    }
    if (!ZorvelNetworkUtil::isNetworkReachable()) {
        reportFailure(space, ZorvelAdError::NetworkNotReachable, ZorvelAdError::NetworkNotReachableText,
                      false);
        return false;
    }
    auto adManager = manager();
    adManager->setupDefaultsForAdSpace(space, size);
    return adManager->isAdAvailableForSpace(space, view, timeout);
}

bool ZorvelAdsImpl::showAdForSpace(const std::string& space, const ViewPtr& view, int32_t size,
                                   int64_t timeout)
{
    Foundation::checkMainThread();
    if (space.empty() || !view) {
        reportFailure(space, ZorvelAdError::InvalidSpace,
                      Foundation::format(ZorvelAdError::InvalidSpaceOrViewText, space, describe(view)), true);
        return false;
    }
    if (!ZorvelNetworkUtil::isNetworkReachable() || !isStateInitialized()) {
        reportFailure(space, ZorvelAdError::NetworkNotReachable, ZorvelAdError::NetworkNotReachableText,
                      true);
        return false;
    }
    int64_t normalized = normalizedTimeout(timeout);
    if (ZorvelUtil::isKeyWindowAlertView()) {
        if (ZorvelAds::getAdDelegate())
            tellDelegate(space, ZorvelAdError::KeyWindowIsAlert, alertWindowText(space), true);
        return false;
    }
    auto adManager = manager();
    adManager->setupDefaultsForAdSpace(space, size);
    return adManager->showNewAdForSpace(space, view, normalized) != nullptr;
}
