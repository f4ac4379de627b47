#include "sdk/zorvelads/plugins/ZorvelAdNetworkInMobiPlugin.h"

#include "platform/foundation/NoDestructor.h"
#include "platform/uikit/View.h"
#include "platform/uikit/ViewController.h"
#include "sdk/zorvelads/ZorvelAd.h"
#include "sdk/zorvelads/ZorvelAdDelegate.h"
#include "sdk/zorvelads/ZorvelAds.h"
#include "sdk/zorvelads/plugins/detail/OutsideNetwork.h"
#include "sdk/zorvelads/plugins/detail/PluginLog.h"

#include <array>

namespace InMobiNetwork {

constexpr const char* Network = "InMobi";
constexpr int DefaultSizeId = 15;

Foundation::NoDestructor<ZorvelPlugins::RequestedClasses> s_classes("InMobi", "IMAdView", "IMAdInterstitial",
                                                                    "IMAdRequest", "inMobi Framework");

// A new request in the test mode of the device.
std::shared_ptr<Foundation::Object> newRequest()
{
    auto request = ZorvelPlugins::make(s_classes->request());
    ZorvelPlugins::send(request, "setTestMode:", {Foundation::Value(ZorvelAds::isTestDevice())});
    return request;
}

const std::array<ZorvelPlugins::SizeRow, 5> SizeRows{{
    {728, 90, {728, 90}, "Determined InMobi AdSize as 728x90", 11},
    {468, 60, {468, 60}, "Determined InMobi AdSize as 468x60", 12},
    {320, 50, {320, 50}, "Determined InMobi AdSize as 320x50", 15},
    {300, 250, {300, 250}, "Determined InMobi AdSize as 300x250", 10},
    {120, 600, {120, 600}, "Determined InMobi AdSize as 120x600", 13},
}};
constexpr const char* NoMatchLine = "Could not find InMobi AdSize that matches size";

} // namespace InMobiNetwork

ZorvelAdNetworkInMobiPlugin::~ZorvelAdNetworkInMobiPlugin()
{
    ZorvelPlugins::detachDelegates(m_currentBanner, m_currentInterstitial);
}

std::shared_ptr<const Runtime::Class> ZorvelAdNetworkInMobiPlugin::getADBannerViewClass()
{
    return InMobiNetwork::s_classes->banner();
}

std::shared_ptr<const Runtime::Class> ZorvelAdNetworkInMobiPlugin::getADInterstitialViewClass()
{
    return InMobiNetwork::s_classes->interstitial();
}

bool ZorvelAdNetworkInMobiPlugin::inMobiEnabled()
{
    return getADBannerViewClass() != nullptr;
}

bool ZorvelAdNetworkInMobiPlugin::adIsAvailable(const std::string&, const ViewPtr&, int)
{
    ZorvelPlugins::trace(InMobiNetwork::Network, "adIsAvailable");
    m_internetAvailable = true;
    return true;
}

CoreGraphics::Size ZorvelAdNetworkInMobiPlugin::getBannerDimensions(const ViewPtr& parentView)
{
    return ZorvelPlugins::fitSize(ZorvelAdNetworkBasePlugin::getBannerDimensions(parentView),
                                  InMobiNetwork::SizeRows, InMobiNetwork::NoMatchLine)
        .size;
}

int ZorvelAdNetworkInMobiPlugin::getBannerSizeId(const ViewPtr& parentView)
{
    ZorvelPlugins::SizeMatch match =
        ZorvelPlugins::fitSize(ZorvelAdNetworkBasePlugin::getBannerDimensions(parentView),
                               InMobiNetwork::SizeRows, InMobiNetwork::NoMatchLine);
    return match.row ? match.row->code : InMobiNetwork::DefaultSizeId;
}

ZorvelAdNetworkBasePlugin::ViewPtr ZorvelAdNetworkInMobiPlugin::getAdView(const std::string&,
                                                                          const ViewPtr& parentView,
                                                                          bool showTakeover,
                                                                          const AdPtr& adContainer)
{
    ZorvelPlugins::trace(InMobiNetwork::Network, "getAdView");
    if (!beginRequest(showTakeover, adContainer))
        return nullptr;
    std::optional<ZorvelPlugins::SizedRequest> request = ZorvelPlugins::startSizedRequest(
        getBannerDimensions(parentView), &ZorvelAdDelegate::tavrinInMobiAppKey, adContainer,
        {"ZorvelTavrin: must supply tavrinInMobiAppKey in delegate for InMobi ads", false,
         "ZorvelTavrin: must supply viewController for InMobi ads"});
    if (!request)
        return nullptr;
    const CoreGraphics::Size size = request->size;
    const std::string& appKey = request->credential;
    ZorvelPlugins::diagnostic("ZorvelTavrin InMobi! size: %f x %f", size.width, size.height);
    const Foundation::Value self(this->self<ZorvelAdNetworkInMobiPlugin>());
    if (showTakeover) {
        m_currentInterstitial = ZorvelPlugins::make(getADInterstitialViewClass());
        if (!m_currentInterstitial) {
            ZorvelPlugins::diagnostic("Could not create inMobi intestital object");
            return nullptr;
        }
        ZorvelPlugins::send(m_currentInterstitial, "setDelegate:", {self});
        ZorvelPlugins::send(m_currentInterstitial, "setImAppId:", {Foundation::Value(appKey)});
        if (m_interstitialReady)
            adContainer->prepareView();
        else
            ZorvelPlugins::send(m_currentInterstitial,
                                "loadRequest:", {Foundation::Value(InMobiNetwork::newRequest())});
        return parentView;
    }
    m_currentBanner = std::dynamic_pointer_cast<UIKit::View>(ZorvelPlugins::make(getADBannerViewClass()));
    if (!m_currentBanner) {
        ZorvelPlugins::diagnostic("Could not create inMobi banner object");
        return nullptr;
    }
    const CoreGraphics::Rect frame = ZorvelPlugins::centredFrame(size, parentView);
    m_currentBanner->setFrame(frame);
    ZorvelPlugins::send(m_currentBanner, "initWithFrame:imAppId:imAdSize:rootViewController:",
                        {ZorvelPlugins::boxedRect(frame), Foundation::Value(appKey),
                         Foundation::Value(int64_t(getBannerSizeId(parentView))),
                         Foundation::Value(request->controller)});
    m_currentBanner->setAutoresizingMask(
        static_cast<UIKit::ViewAutoresizing>(ZorvelPlugins::FlexibleMargins));
    ZorvelPlugins::send(m_currentBanner, "setDelegate:", {self});
    ZorvelPlugins::prepareOrLoad(m_bannerReady, adContainer, m_currentBanner,
                                 "loadIMAdRequest:", {Foundation::Value(InMobiNetwork::newRequest())});
    return m_currentBanner;
}

void ZorvelAdNetworkInMobiPlugin::renderAdView(const std::string&, const ViewPtr& parentView,
                                               bool showTakeover, const AdPtr&)
{
    ZorvelPlugins::trace(InMobiNetwork::Network, "renderAdView");
    if (showTakeover) {
        auto container = adContainerInterstitial();
        if (!m_interstitialReady) {
            if (container)
                container->processRenderFailure(nullptr, true);
            return;
        }
        ZorvelPlugins::send(m_currentInterstitial, "presentFromRootViewController:animated:",
                            {Foundation::Value(rootViewControllerFor(container)), Foundation::Value(true)});
        m_interstitialReady = false;
        return;
    }
    if (parentView && m_currentBanner)
        parentView->addSubview(m_currentBanner);
    m_bannerReady = false;
    if (auto container = adContainer())
        container->processRendered();
    setAdRendered(true);
}

void ZorvelAdNetworkInMobiPlugin::cleanupAdView(const std::string& space)
{
    if (auto inlineAd = adContainer(); inlineAd && inlineAd->adSpace() == space && m_currentBanner)
        ZorvelPlugins::send(m_currentBanner, "setDelegate:", {Foundation::Value()});
    else if (auto takeover = adContainerInterstitial();
             takeover && takeover->adSpace() == space && m_currentInterstitial)
        ZorvelPlugins::send(m_currentInterstitial, "setDelegate:", {Foundation::Value()});
    ZorvelAdNetworkBasePlugin::cleanupAdView(space);
}

void ZorvelAdNetworkInMobiPlugin::adViewDidFinishRequest(const Foundation::Array&)
{
    ZorvelPlugins::trace(InMobiNetwork::Network, "adViewDidFinishRequest");
    if (auto container = adContainer())
        container->prepareView();
    m_bannerReady = true;
}

void ZorvelAdNetworkInMobiPlugin::adViewDidFailRequestWithError(const Foundation::Array& arguments)
{
    Foundation::ErrorPtr error = ZorvelPlugins::errorArgument(arguments, 1);
    ZorvelPlugins::trace(InMobiNetwork::Network, "adView:didFailRequestWithError");
    ZorvelPlugins::diagnostic("%@", error);
    ZorvelPlugins::reportNetworkFailure(adContainer(), isAdRendered(), error);
}

void ZorvelAdNetworkInMobiPlugin::adViewWillPresentScreen(const Foundation::Array&)
{
    ZorvelPlugins::trace(InMobiNetwork::Network, "adViewWillPresentScreen");
    auto container = adContainer();
    if (container)
        container->processClick();
    ZorvelPlugins::tellDelegate(container, [](ZorvelAdDelegate& delegate, const std::string& space) {
        delegate.spaceWillExpand(space);
    });
}

void ZorvelAdNetworkInMobiPlugin::adViewWillDismissScreen(const Foundation::Array&)
{
    ZorvelPlugins::trace(InMobiNetwork::Network, "adViewWillDismissScreen");
    ZorvelPlugins::tellDelegate(adContainer(), [](ZorvelAdDelegate& delegate, const std::string& space) {
        delegate.spaceWillCollapse(space);
    });
}

void ZorvelAdNetworkInMobiPlugin::adViewDidDismissScreen(const Foundation::Array&)
{
    ZorvelPlugins::always("adViewDidDismissScreen");
    ZorvelPlugins::send(m_currentBanner, "loadIMAdRequest");
    ZorvelPlugins::tellDelegate(adContainer(), [](ZorvelAdDelegate& delegate, const std::string& space) {
        delegate.spaceDidCollapse(space);
    });
}

void ZorvelAdNetworkInMobiPlugin::interstitialDidFinishRequest(const Foundation::Array&)
{
    m_interstitialReady = true;
    if (auto container = adContainerInterstitial())
        container->prepareView();
}

void ZorvelAdNetworkInMobiPlugin::interstitialDidFailToReceiveAdWithError(const Foundation::Array& arguments)
{
    ZorvelPlugins::diagnostic("Failed to receive inMobi Interstitial");
    ZorvelPlugins::reportNetworkFailure(adContainerInterstitial(), isAdRendered(),
                                        ZorvelPlugins::errorArgument(arguments, 1));
}

void ZorvelAdNetworkInMobiPlugin::interstitialWillPresentScreen(const Foundation::Array&)
{
    ZorvelPlugins::diagnostic("showing inMobi interstitial");
    if (auto container = adContainerInterstitial())
        container->processRendered();
    setAdRendered(true);
}

void ZorvelAdNetworkInMobiPlugin::interstitialDidFailToPresentScreenWithError(
    const Foundation::Array& arguments)
{
    ZorvelPlugins::diagnostic("Failed to receive inMobi Interstitial");
    if (auto container = adContainerInterstitial())
        container->processRenderFailure(ZorvelPlugins::errorArgument(arguments, 1), true);
}

void ZorvelAdNetworkInMobiPlugin::interstitialWillDismissScreen(const Foundation::Array&)
{
    ZorvelPlugins::diagnostic("user will dismiss inMobi interstitial");
}

void ZorvelAdNetworkInMobiPlugin::interstitialDidDismissScreen(const Foundation::Array&)
{
    ZorvelPlugins::diagnostic("user dismissed inMobi interstitial");
    if (auto container = adContainerInterstitial())
        container->externalAdDidClose();
}

void ZorvelAdNetworkInMobiPlugin::interstitialWillLeaveApplication(const Foundation::Array&)
{
    ZorvelPlugins::diagnostic("user clicked inMobi interstitial");
    auto container = adContainerInterstitial();
    if (!container)
        return;
    container->processClick();
    container->externalAdDidClose();
    ZorvelPlugins::tellDelegate(container, [](ZorvelAdDelegate& delegate, const std::string& space) {
        delegate.spaceWillLeaveApplication(space);
    });
}

void ZorvelAdNetworkInMobiPlugin::registerMessages()
{
    using P = ZorvelAdNetworkInMobiPlugin;
    ZorvelPlugins::registerCallbacks<P>({
        {"adViewDidFinishRequest:", &P::adViewDidFinishRequest},
        {"adView:didFailRequestWithError:", &P::adViewDidFailRequestWithError},
        {"adViewWillPresentScreen:", &P::adViewWillPresentScreen},
        {"adViewWillDismissScreen:", &P::adViewWillDismissScreen},
        {"adViewDidDismissScreen:", &P::adViewDidDismissScreen},
        {"interstitialDidFinishRequest:", &P::interstitialDidFinishRequest},
        {"interstitial:didFailToReceiveAdWithError:", &P::interstitialDidFailToReceiveAdWithError},
        {"interstitialWillPresentScreen:", &P::interstitialWillPresentScreen},
        {"interstitial:didFailToPresentScreenWithError:", &P::interstitialDidFailToPresentScreenWithError},
        {"interstitialWillDismissScreen:", &P::interstitialWillDismissScreen},
        {"interstitialDidDismissScreen:", &P::interstitialDidDismissScreen},
        {"interstitialWillLeaveApplication:", &P::interstitialWillLeaveApplication},
    });
}
