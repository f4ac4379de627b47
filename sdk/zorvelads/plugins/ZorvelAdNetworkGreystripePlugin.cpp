#include "sdk/zorvelads/plugins/ZorvelAdNetworkGreystripePlugin.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/runtime/Class.h"
#include "platform/uikit/View.h"
#include "platform/uikit/ViewController.h"
#include "sdk/zorvel/ZorvelUtil.h"
#include "sdk/zorvelads/ZorvelAd.h"
#include "sdk/zorvelads/ZorvelAdDelegate.h"
#include "sdk/zorvelads/plugins/detail/OutsideNetwork.h"
#include "sdk/zorvelads/plugins/detail/PluginLog.h"

#include <array>
#include <cmath>

namespace GreystripeNetwork {

Foundation::NoDestructor<std::shared_ptr<const Runtime::Class>> s_interstitialClass;

constexpr const char* MissingIdLine =
    "ZorvelTavrin: must supply tavrinGreystripeApplicationID in delegate for Greystripe ads";

} // namespace GreystripeNetwork

std::shared_ptr<const Runtime::Class> ZorvelAdNetworkGreystripePlugin::getADInterstitialViewClass()
{
    return ZorvelPlugins::lookUpClass(
        "GSFullscreenAd", *GreystripeNetwork::s_interstitialClass,
        "Greystripe full screen not found. Please ensure Greystripe Framework is referenced and enabled.");
}

std::string ZorvelAdNetworkGreystripePlugin::errorText(int64_t code)
{
    static const std::array<const char*, 8> texts{
        "Error: No network connection available.",
        "Error: No ad available from server.",
        "Error: Fetch request timed out.",
        "Error: Greystripe returned a server error.",
        "Error: Invalid or missing application identifier.",
        "Error: Previously fetched ad expired.",
        "Error: Too many requests too quickly.",
        "Error: An unknown error has occurred.",
    };
    if (code >= 1 && code <= 8)
        return texts[size_t(code - 1)];
    return "An invalid error code was returned. Thats really bad!";
}

ZorvelAdNetworkGreystripePlugin::~ZorvelAdNetworkGreystripePlugin()
{
    ZorvelPlugins::detachDelegates(m_currentBanner, m_currentInterstitial);
}

std::shared_ptr<const Runtime::Class>
ZorvelAdNetworkGreystripePlugin::getADBannerViewClassWithView(const ViewPtr& parentView)
{
    const CoreGraphics::Size base = ZorvelAdNetworkBasePlugin::getBannerDimensions(parentView);
    const double width = std::trunc(base.width);
    const double height = std::trunc(base.height);
    if (height == 0)
        return nullptr;
    ZorvelPlugins::always("Greystripe: Finding appropriate view class");
    const char* name = nullptr;
    if (ZorvelUtil::isIPad() && width >= 728 && height >= 90) {
        ZorvelPlugins::always("Determined Greystripe AdSize as 728x90");
        name = "GSLeaderboardAdView";
    } else if (width >= 300 && height >= 250) {
        ZorvelPlugins::always("Determined Greystripe AdSize as 300x250");
        name = "GSMediumRectangleAdView";
    } else if (width >= 320 && height >= 50) {
        ZorvelPlugins::always("Determined Greystripe AdSize as 320x50");
        name = "GSMobileBannerAdView";
    } else {
        ZorvelPlugins::always("Could not find Greystripe AdSize that matches size");
        return nullptr;
    }
    auto found = Runtime::classNamed(name);
    if (found)
        ZorvelPlugins::always("Found Greystripe AdSize that matches size");
    return found;
}

bool ZorvelAdNetworkGreystripePlugin::adIsAvailable(const std::string&, const ViewPtr&, int)
{
    return true;
}

ZorvelAdNetworkBasePlugin::ViewPtr ZorvelAdNetworkGreystripePlugin::getAdView(const std::string&,
                                                                              const ViewPtr& parentView,
                                                                              bool showTakeover,
                                                                              const AdPtr& adContainer)
{
    if (!beginRequest(showTakeover, adContainer))
        return nullptr;
    auto delegate = getZorvelAdDelegate();
    if (!delegate || !delegate->tavrinGreystripeApplicationID()) {
        ZorvelPlugins::always(GreystripeNetwork::MissingIdLine);
        return nullptr;
    }
    const Foundation::Value self(this->self<ZorvelAdNetworkGreystripePlugin>());
    if (showTakeover) {
        if (!m_currentInterstitial) {
            m_currentInterstitial = ZorvelPlugins::make(getADInterstitialViewClass());
            ZorvelPlugins::send(m_currentInterstitial, "initWithDelegate:", {self});
        }
        ZorvelPlugins::prepareOrLoad(ZorvelPlugins::sendBool(m_currentInterstitial, "isAdReady"), adContainer,
                                     m_currentInterstitial, "fetch");
        return parentView;
    }
    if (!m_currentBanner) {
        m_currentBanner = ZorvelPlugins::makeSizedBanner(getADBannerViewClassWithView(parentView));
        if (!m_currentBanner)
            return nullptr;
        ZorvelPlugins::send(m_currentBanner, "setDelegate:", {self});
        m_currentBanner->setFrame({{0, 0}, parentView ? parentView->frame().size : CoreGraphics::Size{}});
        m_currentBanner->setAutoresizingMask(
            static_cast<UIKit::ViewAutoresizing>(ZorvelPlugins::FlexibleMargins));
    }
    ZorvelPlugins::prepareOrLoad(ZorvelPlugins::sendBool(m_currentBanner, "isAdReady"), adContainer,
                                 m_currentBanner, "fetch");
    return m_currentBanner;
}

void ZorvelAdNetworkGreystripePlugin::renderAdView(const std::string&, const ViewPtr& parentView,
                                                   bool showTakeover, const AdPtr&)
{
    if (showTakeover) {
        ZorvelPlugins::send(m_currentInterstitial, "displayFromViewController:",
                            {Foundation::Value(rootViewControllerFor(adContainerInterstitial()))});
        return;
    }
    auto container = adContainer();
    if (!ZorvelPlugins::sendBool(m_currentBanner, "isAdReady")) {
        if (container)
            container->processRenderFailure(nullptr, true);
        return;
    }
    if (parentView)
        parentView->addSubview(m_currentBanner);
    if (container)
        container->processRendered();
    setAdRendered(true);
}

void ZorvelAdNetworkGreystripePlugin::cleanupAdView(const std::string& space)
{
    if (m_currentBanner) {
        m_currentBanner->removeFromSuperview();
        ZorvelPlugins::send(m_currentBanner, "setDelegate:", {Foundation::Value()});
    }
    if (!ZorvelUtil::isIPad())
        ZorvelPlugins::send(m_currentInterstitial, "setDelegate:", {Foundation::Value()});
    ZorvelAdNetworkBasePlugin::cleanupAdView(space);
}

ZorvelAdNetworkBasePlugin::AdPtr
ZorvelAdNetworkGreystripePlugin::containerOfAd(const Foundation::Array& arguments) const
{
    if (ZorvelPlugins::isObject(arguments, 0, m_currentBanner))
        return adContainer();
    if (ZorvelPlugins::isObject(arguments, 0, m_currentInterstitial))
        return adContainerInterstitial();
    return nullptr;
}

Foundation::Value ZorvelAdNetworkGreystripePlugin::greystripeGUID(const Foundation::Array&)
{
    ZorvelPlugins::always("Accessing GUID");
    auto delegate = getZorvelAdDelegate();
    std::optional<std::string> id = delegate ? delegate->tavrinGreystripeApplicationID() : std::nullopt;
    if (!id) {
        ZorvelPlugins::always(GreystripeNetwork::MissingIdLine);
        return Foundation::Value();
    }
    return Foundation::Value(*id);
}

Foundation::Value ZorvelAdNetworkGreystripePlugin::greystripeBannerAutoload(const Foundation::Array&)
{
    return Foundation::Value(false);
}

Foundation::Value
ZorvelAdNetworkGreystripePlugin::greystripeBannerDisplayViewController(const Foundation::Array&)
{
    return Foundation::Value(managerOrDelegateViewController());
}

void ZorvelAdNetworkGreystripePlugin::greystripeAdFetchSucceeded(const Foundation::Array& arguments)
{
    ZorvelPlugins::always("Greystripe ad finished loading");
    if (auto container = containerOfAd(arguments))
        container->prepareView();
}

void ZorvelAdNetworkGreystripePlugin::greystripeAdFetchFailed(const Foundation::Array& arguments)
{
    const int64_t code = arguments.size() > 1 ? arguments[1].longLongValue() : 0;
    ZorvelPlugins::always("Failed to load greystripe banner with error %d", code);
    const bool interstitial = ZorvelPlugins::isObject(arguments, 0, m_currentInterstitial);
    ZorvelPlugins::reportNetworkFailure(
        containerFor(interstitial), isAdRendered(),
        ZorvelPlugins::networkError(Foundation::format("ZorvelAds: Greystripe -  %@", errorText(code))));
}

void ZorvelAdNetworkGreystripePlugin::greystripeAdClickedThrough(const Foundation::Array& arguments)
{
    ZorvelPlugins::always("Clicked greystripe ad, will open");
    if (auto container = containerOfAd(arguments))
        container->processClick();
}

void ZorvelAdNetworkGreystripePlugin::greystripeWillPresentModalViewController(const Foundation::Array&)
{
    ZorvelPlugins::always("Greystripe interstitialWillPresentModal");
    if (auto container = adContainerInterstitial())
        container->processRendered();
    setAdRendered(true);
}

void ZorvelAdNetworkGreystripePlugin::greystripeWillDismissModalViewController(const Foundation::Array&)
{
    ZorvelPlugins::always("Greystripe will dismiss interstitial");
}

void ZorvelAdNetworkGreystripePlugin::greystripeDidDismissModalViewController(const Foundation::Array&)
{
    ZorvelPlugins::always("Greystripe did dismiss interstitial");
    if (auto container = adContainerInterstitial())
        container->externalAdDidClose();
}

void ZorvelAdNetworkGreystripePlugin::registerMessages()
{
    using P = ZorvelAdNetworkGreystripePlugin;
    ZorvelPlugins::registerQuestions<P>({
        {"greystripeGUID", &P::greystripeGUID},
        {"greystripeBannerAutoload", &P::greystripeBannerAutoload},
        {"greystripeBannerDisplayViewController", &P::greystripeBannerDisplayViewController},
    });
    ZorvelPlugins::registerCallbacks<P>({
        {"greystripeAdFetchSucceeded:", &P::greystripeAdFetchSucceeded},
        {"greystripeAdFetchFailed:withError:", &P::greystripeAdFetchFailed},
        {"greystripeAdClickedThrough:", &P::greystripeAdClickedThrough},
        {"greystripeWillPresentModalViewController", &P::greystripeWillPresentModalViewController},
        {"greystripeWillDismissModalViewController", &P::greystripeWillDismissModalViewController},
        {"greystripeDidDismissModalViewController", &P::greystripeDidDismissModalViewController},
    });
}
