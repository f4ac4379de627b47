#include "sdk/zorvelads/plugins/ZorvelAdNetworkIAdPlugin.h"

#include "platform/uikit/ViewController.h"
#include "sdk/zorvelads/ZorvelAd.h"
#include "sdk/zorvelads/ZorvelAdDelegate.h"
#include "sdk/zorvelads/plugins/IAdLink.h"
#include "sdk/zorvelads/plugins/detail/OutsideNetwork.h"
#include "sdk/zorvelads/plugins/detail/PluginLog.h"

void ZorvelAdNetworkIAdPlugin::didCreate()
{
    ZorvelAdNetworkBasePlugin::didCreate();
    IAdLink::instance()->setAdViewDelegate(self<ZorvelAdNetworkIAdPlugin>());
}

ZorvelAdNetworkIAdPlugin::~ZorvelAdNetworkIAdPlugin()
{
    ZorvelPlugins::diagnostic("iAd bannerView dealloc %@", std::string(className()));
    auto link = IAdLink::instance();
    if (link->isAttached(this)) {
        ZorvelPlugins::diagnostic("isDelegate");
        link->setAdViewDelegate(nullptr);
    }
}

bool ZorvelAdNetworkIAdPlugin::adIsAvailable(const std::string&, const ViewPtr&, int)
{
    return IAdLink::instance()->iAdEnabled();
}

CoreGraphics::Size ZorvelAdNetworkIAdPlugin::getBannerDimensions(const ViewPtr& parentView)
{
    const CoreGraphics::Size base = ZorvelAdNetworkBasePlugin::getBannerDimensions(parentView);
    if (base.height == 0)
        return base;
    return parentView ? parentView->frame().size : CoreGraphics::Size{};
}

ZorvelAdNetworkBasePlugin::ViewPtr ZorvelAdNetworkIAdPlugin::getAdView(const std::string&,
                                                                       const ViewPtr& parentView,
                                                                       bool showTakeover,
                                                                       const AdPtr& adContainer)
{
    if (!beginRequest(showTakeover, adContainer))
        return nullptr;
    auto link = IAdLink::instance();
    if (!showTakeover) {
        auto banner = link->iADBannerView();
        if (!banner || !banner->isBannerLoaded())
            return nullptr;
        adContainer->prepareView();
        return banner;
    }
    if (!rootViewControllerFor(adContainer)) {
        ZorvelPlugins::diagnostic("Root View Controller not passed. Can not show iAd takeover");
        return nullptr;
    }
    auto interstitial = link->iADInterstitial();
    if (!interstitial || !interstitial->isLoaded())
        return nullptr;
    adContainer->prepareView();
    return parentView;
}

void ZorvelAdNetworkIAdPlugin::renderAdView(const std::string&, const ViewPtr& parentView, bool showTakeover,
                                            const AdPtr&)
{
    auto link = IAdLink::instance();
    if (!showTakeover) {
        auto banner = link->iADBannerView();
        if (parentView && banner)
            parentView->addSubview(banner);
        if (banner)
            banner->setFrame({{0, 0}, getBannerDimensions(parentView)});
        if (auto container = adContainer())
            container->processRendered();
    } else {
        auto interstitial = link->iADInterstitial();
        auto container = adContainerInterstitial();
        if (!interstitial || !interstitial->isLoaded()) {
            if (container)
                container->processRenderFailure(nullptr, true);
            return;
        }
        interstitial->presentFromViewController(rootViewControllerFor(container));
        if (container)
            container->processRendered();
    }
    setAdRendered(true);
    link->setAdViewDelegate(self<ZorvelAdNetworkIAdPlugin>());
}

void ZorvelAdNetworkIAdPlugin::cleanupAdView(const std::string& space)
{
    auto inlineAd = adContainer();
    auto takeover = adContainerInterstitial();
    if ((inlineAd && inlineAd->adSpace() == space) || (takeover && takeover->adSpace() == space))
        IAdLink::instance()->setAdViewDelegate(nullptr);
    ZorvelAdNetworkBasePlugin::cleanupAdView(space);
}

bool ZorvelAdNetworkIAdPlugin::viewIsBanner(const ViewPtr& view, const std::string& space)
{
    return IAdLink::instance()->viewIsBanner(view, space);
}

bool ZorvelAdNetworkIAdPlugin::bannerViewActionShouldBegin(const std::shared_ptr<iAd::BannerView>&,
                                                           bool willLeaveApplication)
{
    if (auto container = adContainer()) {
        container->processClick();
        if (auto delegate = getZorvelAdDelegate()) {
            if (willLeaveApplication)
                delegate->spaceWillLeaveApplication(container->adSpace());
            else
                delegate->spaceWillExpand(container->adSpace());
        }
    }
    return true;
}

void ZorvelAdNetworkIAdPlugin::bannerViewActionDidFinish(const std::shared_ptr<iAd::BannerView>&)
{
    auto container = adContainer();
    if (auto delegate = getZorvelAdDelegate(); delegate && container)
        delegate->spaceDidCollapse(container->adSpace());
}

void ZorvelAdNetworkIAdPlugin::bannerViewDidFailToReceiveAdWithError(const std::shared_ptr<iAd::BannerView>&,
                                                                     const Foundation::ErrorPtr& error)
{
    ZorvelPlugins::diagnostic("iAd bannerView didFailToReceiveAdWithError %@", error);
    ZorvelPlugins::reportNetworkFailure(adContainer(), isAdRendered(), error);
}

void ZorvelAdNetworkIAdPlugin::interstitialAdDidUnload(const std::shared_ptr<iAd::InterstitialAd>&)
{
    auto container = adContainerInterstitial();
    if (!container)
        return;
    if (auto delegate = getZorvelAdDelegate())
        delegate->spaceWillDismiss(container->adSpace(), true);
    container->externalAdDidClose();
}

void ZorvelAdNetworkIAdPlugin::interstitialAdDidLoad(const std::shared_ptr<iAd::InterstitialAd>&)
{
    ZorvelPlugins::diagnostic("Interstital ad loaded and available for next display.");
}

void ZorvelAdNetworkIAdPlugin::interstitialAdDidFailWithError(const std::shared_ptr<iAd::InterstitialAd>& ad,
                                                              const Foundation::ErrorPtr& error)
{
    ZorvelPlugins::diagnostic("interstitialAd <%@> recieved error <%@>", Foundation::Value(ad), error);
    ZorvelPlugins::reportNetworkFailure(adContainerInterstitial(), isAdRendered(), error);
}

bool ZorvelAdNetworkIAdPlugin::interstitialAdActionShouldBegin(const std::shared_ptr<iAd::InterstitialAd>&,
                                                               bool willLeaveApplication)
{
    if (auto container = adContainerInterstitial()) {
        container->processClick();
        if (auto delegate = getZorvelAdDelegate(); delegate && willLeaveApplication)
            delegate->spaceWillLeaveApplication(container->adSpace());
    }
    return true;
}

void ZorvelAdNetworkIAdPlugin::interstitialAdActionDidFinish(const std::shared_ptr<iAd::InterstitialAd>&)
{
    if (auto container = adContainerInterstitial())
        container->externalAdDidClose();
}
