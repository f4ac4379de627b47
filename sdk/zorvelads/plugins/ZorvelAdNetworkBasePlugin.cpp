#include "sdk/zorvelads/plugins/ZorvelAdNetworkBasePlugin.h"

#include "platform/uikit/View.h"
#include "platform/uikit/ViewController.h"
#include "sdk/zorvelads/ZorvelAd.h"
#include "sdk/zorvelads/ZorvelAdDelegate.h"
#include "sdk/zorvelads/ZorvelAdManager.h"
#include "sdk/zorvelads/ZorvelAds.h"
#include "sdk/zorvelads/plugins/detail/PluginLog.h"

bool ZorvelAdNetworkBasePlugin::adIsAvailable(const std::string&, const ViewPtr&, int)
{
    return false;
}

bool ZorvelAdNetworkBasePlugin::claimSlot(bool showTakeover, const AdPtr& adContainer)
{
    std::weak_ptr<ZorvelAd>& slot = showTakeover ? m_adContainerInterstitial : m_adContainer;
    if (slot.lock()) {
        ZorvelPlugins::diagnostic(showTakeover ? "Interstitial currently active, not satisfying this request."
                                               : "Inline ad currently active, not satisfying this request.");
        return false;
    }
    slot = adContainer;
    return true;
}

ZorvelAdNetworkBasePlugin::ViewPtr ZorvelAdNetworkBasePlugin::getAdView(const std::string&,
                                                                        const ViewPtr& parentView,
                                                                        bool showTakeover,
                                                                        const AdPtr& adContainer)
{
    return claimSlot(showTakeover, adContainer) ? parentView : nullptr;
}

void ZorvelAdNetworkBasePlugin::renderAdView(const std::string&, const ViewPtr&, bool, const AdPtr&) {}

void ZorvelAdNetworkBasePlugin::cleanupAdView(const std::string& space)
{
    if (auto inline_ = adContainer(); inline_ && inline_->adSpace() == space)
        m_adContainer.reset();
    else if (auto takeover = adContainerInterstitial(); takeover && takeover->adSpace() == space)
        m_adContainerInterstitial.reset();
}

bool ZorvelAdNetworkBasePlugin::viewIsBanner(const ViewPtr&, const std::string&)
{
    return false;
}

void ZorvelAdNetworkBasePlugin::removeBanner(const ViewPtr&) {}

CoreGraphics::Size ZorvelAdNetworkBasePlugin::getBannerDimensions(const ViewPtr& parentView)
{
    if (!getZorvelAdDelegate()) {
        ZorvelPlugins::always("ZorvelTavrin BasePlugin getBannerDimensions: delegate does not exist");
        return {};
    }
    return parentView ? parentView->frame().size : CoreGraphics::Size{};
}

std::shared_ptr<ZorvelAdDelegate> ZorvelAdNetworkBasePlugin::getZorvelAdDelegate()
{
    return ZorvelAds::getAdDelegate();
}

std::shared_ptr<UIKit::ViewController>
ZorvelAdNetworkBasePlugin::rootViewControllerFor(const AdPtr& container)
{
    if (container)
        if (auto controller = container->parentViewController())
            return controller;
    return managerOrDelegateViewController();
}

std::shared_ptr<UIKit::ViewController> ZorvelAdNetworkBasePlugin::managerOrDelegateViewController()
{
    if (auto controller = ZorvelAdManager::instance()->getRvc())
        return controller;
    auto delegate = getZorvelAdDelegate();
    return delegate ? delegate->tavrinRootViewController() : nullptr;
}
