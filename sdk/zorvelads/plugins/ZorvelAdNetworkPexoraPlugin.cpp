#include "sdk/zorvelads/plugins/ZorvelAdNetworkPexoraPlugin.h"

#include "platform/foundation/NoDestructor.h"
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

Foundation::NoDestructor<ZorvelPlugins::RequestedClasses>
    s_classes("Pexora", "HVXBannerView", "HVXInterstitial", "HVXRequest", "pexora framework");

Foundation::Value newRequest()
{
    return Foundation::Value(ZorvelPlugins::make(s_classes->request()));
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
    ZorvelPlugins::detachDelegates(m_currentBanner, m_currentInterstitial);
}

std::shared_ptr<const Runtime::Class> ZorvelAdNetworkPexoraPlugin::getADBannerViewClass()
{
    return PexoraNetwork::s_classes->banner();
}

std::shared_ptr<const Runtime::Class> ZorvelAdNetworkPexoraPlugin::getADInterstitialViewClass()
{
    return PexoraNetwork::s_classes->interstitial();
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
    if (!beginRequest(showTakeover, adContainer))
        return nullptr;
    std::optional<ZorvelPlugins::SizedRequest> request = ZorvelPlugins::startSizedRequest(
        getBannerDimensions(parentView), &ZorvelAdDelegate::tavrinPexoraPublisherID, adContainer,
        {"ZorvelTavrin: must supply tavrinPexoraPublisherID in delegate for Pexora ads", false,
         "ZorvelTavrin: must supply viewController for Pexora ads"});
    if (!request)
        return nullptr;
    const CoreGraphics::Size size = request->size;
    const std::string& unitId = request->credential;
    ZorvelPlugins::diagnostic("ZorvelTavrin Pexora size: %f x %f", size.width, size.height);
    const Foundation::Value self(this->self<ZorvelAdNetworkPexoraPlugin>());
    if (showTakeover) {
        m_currentInterstitial = ZorvelPlugins::make(getADInterstitialViewClass());
        if (!m_currentInterstitial)
            return nullptr;
        ZorvelPlugins::send(m_currentInterstitial, "setAdUnitID:", {Foundation::Value(unitId)});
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
    ZorvelPlugins::send(m_currentBanner, "setAdUnitID:", {Foundation::Value(unitId)});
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
    setAdRendered(true);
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

void ZorvelAdNetworkPexoraPlugin::adViewDidReceiveAd(const Foundation::Array&)
{
    ZorvelPlugins::trace(PexoraNetwork::Network, "adViewDidReceiveAd");
    if (auto container = adContainer())
        container->prepareView();
}

void ZorvelAdNetworkPexoraPlugin::adViewDidFailToReceiveAdWithError(const Foundation::Array& arguments)
{
    ZorvelPlugins::trace(PexoraNetwork::Network, "adView:didFailToReceiveAdWithError");
    ZorvelPlugins::reportNetworkFailure(adContainer(), isAdRendered(),
                                        ZorvelPlugins::errorArgument(arguments, 1));
}

void ZorvelAdNetworkPexoraPlugin::adViewWillPresentScreen(const Foundation::Array&)
{
    ZorvelPlugins::trace(PexoraNetwork::Network, "adViewWillPresentScreen");
    auto container = adContainer();
    ZorvelPlugins::tellDelegate(container, [](ZorvelAdDelegate& delegate, const std::string& space) {
        delegate.spaceWillExpand(space);
    });
    if (container)
        container->processClick();
}

void ZorvelAdNetworkPexoraPlugin::adViewDidDismissScreen(const Foundation::Array&)
{
    ZorvelPlugins::trace(PexoraNetwork::Network, "adViewDidDismissScreen");
    ZorvelPlugins::tellDelegate(adContainer(), [](ZorvelAdDelegate& delegate, const std::string& space) {
        delegate.spaceDidCollapse(space);
    });
}

void ZorvelAdNetworkPexoraPlugin::adViewWillLeaveApplication(const Foundation::Array&)
{
    ZorvelPlugins::trace(PexoraNetwork::Network, "adViewWillLeaveApplication");
    ZorvelPlugins::leaveApplication(adContainer());
}

void ZorvelAdNetworkPexoraPlugin::interstitialDidReceiveAd(const Foundation::Array&)
{
    if (auto container = adContainerInterstitial())
        container->prepareView();
}

void ZorvelAdNetworkPexoraPlugin::interstitialDidFailToReceiveAdWithError(const Foundation::Array& arguments)
{
    ZorvelPlugins::diagnostic("Failed to receive Pexora Interstitial");
    ZorvelPlugins::reportNetworkFailure(adContainerInterstitial(), isAdRendered(),
                                        ZorvelPlugins::errorArgument(arguments, 1));
}

void ZorvelAdNetworkPexoraPlugin::interstitialWillPresentScreen(const Foundation::Array&)
{
    ZorvelPlugins::diagnostic("showing Pexora interstitial");
    if (auto container = adContainerInterstitial())
        container->processRendered();
    setAdRendered(true);
}

void ZorvelAdNetworkPexoraPlugin::interstitialWillDismissScreen(const Foundation::Array&)
{
    ZorvelPlugins::diagnostic("Will Dismiss Pexora interstitial");
    ZorvelPlugins::tellDelegate(
        adContainerInterstitial(),
        [](ZorvelAdDelegate& delegate, const std::string& space) { delegate.spaceWillDismiss(space, true); });
}

void ZorvelAdNetworkPexoraPlugin::interstitialDidDismissScreen(const Foundation::Array&)
{
    ZorvelPlugins::diagnostic("user dismissed Pexora interstitial");
    if (auto container = adContainerInterstitial())
        container->externalAdDidClose();
}

void ZorvelAdNetworkPexoraPlugin::interstitialWillLeaveApplication(const Foundation::Array&)
{
    ZorvelPlugins::diagnostic("user clicked Pexora interstitial");
    ZorvelPlugins::leaveApplication(adContainerInterstitial());
}

void ZorvelAdNetworkPexoraPlugin::registerMessages()
{
    using P = ZorvelAdNetworkPexoraPlugin;
    ZorvelPlugins::registerCallbacks<P>({
        {"adViewDidReceiveAd:", &P::adViewDidReceiveAd},
        {"adView:didFailToReceiveAdWithError:", &P::adViewDidFailToReceiveAdWithError},
        {"adViewWillPresentScreen:", &P::adViewWillPresentScreen},
        {"adViewDidDismissScreen:", &P::adViewDidDismissScreen},
        {"adViewWillLeaveApplication:", &P::adViewWillLeaveApplication},
        {"interstitialDidReceiveAd:", &P::interstitialDidReceiveAd},
        {"interstitial:didFailToReceiveAdWithError:", &P::interstitialDidFailToReceiveAdWithError},
        {"interstitialWillPresentScreen:", &P::interstitialWillPresentScreen},
        {"interstitialWillDismissScreen:", &P::interstitialWillDismissScreen},
        {"interstitialDidDismissScreen:", &P::interstitialDidDismissScreen},
        {"interstitialWillLeaveApplication:", &P::interstitialWillLeaveApplication},
    });
}
