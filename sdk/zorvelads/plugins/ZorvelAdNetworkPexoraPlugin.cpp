#include "sdk/zorvelads/plugins/ZorvelAdNetworkPexoraPlugin.h"

#include "platform/runtime/Class.h"
#include "platform/runtime/Messages.h"
#include "platform/uikit/View.h"
#include "platform/uikit/ViewController.h"
#include "sdk/zorvelads/ZorvelAd.h"
#include "sdk/zorvelads/ZorvelAdDelegate.h"
#include "sdk/zorvelads/plugins/detail/OutsideNetwork.h"
#include "sdk/zorvelads/plugins/detail/PluginLog.h"

#include <array>

namespace PexoraNetwork {

constexpr const char* Network = "Pexora";

std::shared_ptr<const Runtime::Class> s_bannerClass;
std::shared_ptr<const Runtime::Class> s_interstitialClass;
std::shared_ptr<const Runtime::Class> s_requestClass;

std::shared_ptr<const Runtime::Class> requestClass()
{
    return ZorvelPlugins::lookUpClass(
        "HVXRequest", s_requestClass,
        "HVXRequest not found. Please ensure pexora framework is referenced and enabled.");
}

Foundation::Value newRequest()
{
    return Foundation::Value(ZorvelPlugins::make(requestClass()));
}

const std::array<ZorvelPlugins::SizeRow, 4> SizeRows{{
    {728, 90, {728, 90}, "Determined Pexora AdSize as IAB_LEADERBOARD"},
    {468, 60, {468, 60}, "Determined Pexora AdSize as IAB_BANNER"},
    {320, 50, {320, 50}, "Determined Pexora AdSize as BANNER"},
    {300, 250, {300, 250}, "Determined Pexora AdSize as IAB_MRECT"},
}};

} // namespace PexoraNetwork

ZorvelAdNetworkPexoraPlugin::~ZorvelAdNetworkPexoraPlugin()
{
    ZorvelPlugins::send(m_currentBanner, "setDelegate:", {Foundation::Value()});
    ZorvelPlugins::send(m_currentInterstitial, "setDelegate:", {Foundation::Value()});
}

std::shared_ptr<const Runtime::Class> ZorvelAdNetworkPexoraPlugin::getADBannerViewClass()
{
    ZorvelPlugins::trace(PexoraNetwork::Network, "getADBannerViewClass");
    if (!ZorvelPlugins::lookUpClass(
            "HVXBannerView", PexoraNetwork::s_bannerClass,
            "HVXBannerView not found. Please ensure pexora framework is referenced and "
            "enabled."))
        return nullptr;
    return PexoraNetwork::requestClass() ? PexoraNetwork::s_bannerClass : nullptr;
}

std::shared_ptr<const Runtime::Class> ZorvelAdNetworkPexoraPlugin::getADInterstitialViewClass()
{
    ZorvelPlugins::trace(PexoraNetwork::Network, "getADInterstitialViewClass");
    if (!ZorvelPlugins::lookUpClass(
            "HVXInterstitial", PexoraNetwork::s_interstitialClass,
            "HVXInterstitial not found. Please ensure pexora framework is referenced and "
            "enabled."))
        return nullptr;
    return PexoraNetwork::requestClass() ? PexoraNetwork::s_interstitialClass : nullptr;
}

bool ZorvelAdNetworkPexoraPlugin::pexoraEnabled()
{
    ZorvelPlugins::trace(PexoraNetwork::Network, "pexoraEnabled");
    return getADBannerViewClass() != nullptr;
}

bool ZorvelAdNetworkPexoraPlugin::adIsAvailable(const std::string&, const ViewPtr&, int)
{
    ZorvelPlugins::trace(PexoraNetwork::Network, "adIsAvailable");
    m_internetAvailable = true;
    return true;
}

CoreGraphics::Size ZorvelAdNetworkPexoraPlugin::getBannerDimensions(const ViewPtr& parentView)
{
    return ZorvelPlugins::fitSize(ZorvelAdNetworkBasePlugin::getBannerDimensions(parentView),
                                  PexoraNetwork::SizeRows, "Could not find Pexora AdSize that matches size")
        .size;
}

ZorvelAdNetworkBasePlugin::ViewPtr ZorvelAdNetworkPexoraPlugin::getAdView(const std::string&,
                                                                          const ViewPtr& parentView,
                                                                          bool showTakeover,
                                                                          const AdPtr& adContainer)
{
    ZorvelPlugins::trace(PexoraNetwork::Network, "getAdView");
    m_adRendered = false;
    if (!claimSlot(showTakeover, adContainer))
        return nullptr;
    const CoreGraphics::Size size = getBannerDimensions(parentView);
    if (size.height == 0)
        return nullptr;
    auto delegate = getZorvelAdDelegate();
    std::optional<std::string> unitId = delegate ? delegate->tavrinPexoraPublisherID() : std::nullopt;
    if (!unitId) {
        ZorvelPlugins::diagnostic(
            "ZorvelTavrin: must supply tavrinPexoraPublisherID in delegate for Pexora ads");
        return nullptr;
    }
    if (!rootViewControllerFor(adContainer)) {
        ZorvelPlugins::diagnostic("ZorvelTavrin: must supply viewController for Pexora ads");
        return nullptr;
    }
    ZorvelPlugins::diagnostic("ZorvelTavrin Pexora size: %f x %f", size.width, size.height);
    const Foundation::Value self(this->self<ZorvelAdNetworkPexoraPlugin>());
    if (showTakeover) {
        m_currentInterstitial = ZorvelPlugins::make(getADInterstitialViewClass());
        if (!m_currentInterstitial)
            return nullptr;
        ZorvelPlugins::send(m_currentInterstitial, "setAdUnitID:", {Foundation::Value(*unitId)});
        ZorvelPlugins::send(m_currentInterstitial, "setDelegate:", {self});
        ZorvelPlugins::send(m_currentInterstitial, "loadRequest:", {PexoraNetwork::newRequest()});
        return parentView;
    }
    m_currentBanner = std::dynamic_pointer_cast<UIKit::View>(ZorvelPlugins::make(getADBannerViewClass()));
    if (!m_currentBanner)
        return nullptr;
    m_currentBanner->setFrame(ZorvelPlugins::centredFrame(size, parentView));
    m_currentBanner->setAutoresizingMask(
        static_cast<UIKit::ViewAutoresizing>(ZorvelPlugins::FlexibleMargins));
    ZorvelPlugins::send(m_currentBanner, "setAdUnitID:", {Foundation::Value(*unitId)});
    ZorvelPlugins::send(m_currentBanner, "setDelegate:", {self});
    ZorvelPlugins::send(m_currentBanner,
                        "setRootViewController:", {Foundation::Value(managerOrDelegateViewController())});
    ZorvelPlugins::send(m_currentBanner, "loadRequest:", {PexoraNetwork::newRequest()});
    return m_currentBanner;
}

void ZorvelAdNetworkPexoraPlugin::renderAdView(const std::string&, const ViewPtr& parentView,
                                               bool showTakeover, const AdPtr&)
{
    ZorvelPlugins::trace(PexoraNetwork::Network, "renderAdView");
    if (showTakeover) {
        ZorvelPlugins::send(m_currentInterstitial, "presentFromRootViewController:",
                            {Foundation::Value(rootViewControllerFor(adContainerInterstitial()))});
        return;
    }
    if (parentView && m_currentBanner)
        parentView->addSubview(m_currentBanner);
    if (auto container = adContainer())
        container->processRendered();
    m_adRendered = true;
}

void ZorvelAdNetworkPexoraPlugin::cleanupAdView(const std::string& space)
{
    ZorvelPlugins::trace(PexoraNetwork::Network, "cleanupAdView");
    if (auto inlineAd = adContainer(); inlineAd && inlineAd->adSpace() == space && m_currentBanner)
        ZorvelPlugins::send(m_currentBanner, "setDelegate:", {Foundation::Value()});
    else if (auto takeover = adContainerInterstitial();
             takeover && takeover->adSpace() == space && m_currentInterstitial)
        ZorvelPlugins::send(m_currentInterstitial, "setDelegate:", {Foundation::Value()});
    ZorvelAdNetworkBasePlugin::cleanupAdView(space);
}

bool ZorvelAdNetworkPexoraPlugin::viewIsBanner(const ViewPtr& view, const std::string&)
{
    ZorvelPlugins::trace(PexoraNetwork::Network, "viewIsBanner");
    return view && Runtime::isSubclassOf(view->className(), "HVXBannerView");
}

void ZorvelAdNetworkPexoraPlugin::adViewDidReceiveAd()
{
    ZorvelPlugins::trace(PexoraNetwork::Network, "adViewDidReceiveAd");
    if (auto container = adContainer())
        container->prepareView();
}

void ZorvelAdNetworkPexoraPlugin::adViewDidFailToReceiveAdWithError(const Foundation::ErrorPtr& error)
{
    ZorvelPlugins::trace(PexoraNetwork::Network, "adView:didFailToReceiveAdWithError");
    auto container = adContainer();
    if (!container)
        return;
    if (m_adRendered)
        container->processAdNetworkErrorAfterAdRendered();
    else
        container->processRenderFailure(error, true);
}

void ZorvelAdNetworkPexoraPlugin::adViewWillPresentScreen()
{
    ZorvelPlugins::trace(PexoraNetwork::Network, "adViewWillPresentScreen");
    auto container = adContainer();
    if (!container)
        return;
    if (auto delegate = getZorvelAdDelegate())
        delegate->spaceWillExpand(container->adSpace());
    container->processClick();
}

void ZorvelAdNetworkPexoraPlugin::adViewDidDismissScreen()
{
    ZorvelPlugins::trace(PexoraNetwork::Network, "adViewDidDismissScreen");
    auto container = adContainer();
    if (auto delegate = getZorvelAdDelegate(); delegate && container)
        delegate->spaceDidCollapse(container->adSpace());
}

void ZorvelAdNetworkPexoraPlugin::adViewWillLeaveApplication()
{
    ZorvelPlugins::trace(PexoraNetwork::Network, "adViewWillLeaveApplication");
    auto container = adContainer();
    if (!container)
        return;
    container->processClick();
    if (auto delegate = getZorvelAdDelegate())
        delegate->spaceWillLeaveApplication(container->adSpace());
    container->externalAdDidClose();
}

void ZorvelAdNetworkPexoraPlugin::interstitialDidReceiveAd()
{
    if (auto container = adContainerInterstitial())
        container->prepareView();
}

void ZorvelAdNetworkPexoraPlugin::interstitialDidFailToReceiveAdWithError(const Foundation::ErrorPtr& error)
{
    ZorvelPlugins::diagnostic("Failed to receive Pexora Interstitial");
    auto container = adContainerInterstitial();
    if (!container)
        return;
    if (m_adRendered)
        container->processAdNetworkErrorAfterAdRendered();
    else
        container->processRenderFailure(error, true);
}

void ZorvelAdNetworkPexoraPlugin::interstitialWillPresentScreen()
{
    ZorvelPlugins::diagnostic("showing Pexora interstitial");
    if (auto container = adContainerInterstitial())
        container->processRendered();
    m_adRendered = true;
}

void ZorvelAdNetworkPexoraPlugin::interstitialWillDismissScreen()
{
    ZorvelPlugins::diagnostic("Will Dismiss Pexora interstitial");
    auto container = adContainerInterstitial();
    if (auto delegate = getZorvelAdDelegate(); delegate && container)
        delegate->spaceWillDismiss(container->adSpace(), true);
}

void ZorvelAdNetworkPexoraPlugin::interstitialDidDismissScreen()
{
    ZorvelPlugins::diagnostic("user dismissed Pexora interstitial");
    if (auto container = adContainerInterstitial())
        container->externalAdDidClose();
}

void ZorvelAdNetworkPexoraPlugin::interstitialWillLeaveApplication()
{
    ZorvelPlugins::diagnostic("user clicked Pexora interstitial");
    auto container = adContainerInterstitial();
    if (!container)
        return;
    container->processClick();
    if (auto delegate = getZorvelAdDelegate())
        delegate->spaceWillLeaveApplication(container->adSpace());
    container->externalAdDidClose();
}

void ZorvelAdNetworkPexoraPlugin::registerMessages()
{
    using Plugin = ZorvelAdNetworkPexoraPlugin;
    using Callback = void (Plugin::*)();
    using FailureCallback = void (Plugin::*)(const Foundation::ErrorPtr&);
    const std::pair<const char*, Callback> callbacks[] = {
        {"adViewDidReceiveAd:", &Plugin::adViewDidReceiveAd},
        {"adViewWillPresentScreen:", &Plugin::adViewWillPresentScreen},
        {"adViewDidDismissScreen:", &Plugin::adViewDidDismissScreen},
        {"adViewWillLeaveApplication:", &Plugin::adViewWillLeaveApplication},
        {"interstitialDidReceiveAd:", &Plugin::interstitialDidReceiveAd},
        {"interstitialWillPresentScreen:", &Plugin::interstitialWillPresentScreen},
        {"interstitialWillDismissScreen:", &Plugin::interstitialWillDismissScreen},
        {"interstitialDidDismissScreen:", &Plugin::interstitialDidDismissScreen},
        {"interstitialWillLeaveApplication:", &Plugin::interstitialWillLeaveApplication},
    };
    for (const auto& entry : callbacks)
        Runtime::registerMethod(
            staticClassName(), entry.first,
            Runtime::methodOf<Plugin>([callback = entry.second](Plugin& plugin, const Foundation::Array&) {
                (plugin.*callback)();
            }));
    const std::pair<const char*, FailureCallback> failures[] = {
        {"adView:didFailToReceiveAdWithError:", &Plugin::adViewDidFailToReceiveAdWithError},
        {"interstitial:didFailToReceiveAdWithError:", &Plugin::interstitialDidFailToReceiveAdWithError},
    };
    for (const auto& entry : failures)
        Runtime::registerMethod(
            staticClassName(), entry.first,
            Runtime::methodOf<Plugin>(
                [callback = entry.second](Plugin& plugin, const Foundation::Array& arguments) {
                    (plugin.*callback)(ZorvelPlugins::errorArgument(arguments, 1));
                }));
}
