#include "sdk/zorvelads/plugins/ZorvelAdNetworkMobclixPlugin.h"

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

namespace MobclixNetwork {

constexpr const char* Name = "Mobclix";

Foundation::NoDestructor<std::shared_ptr<const Runtime::Class>> s_interstitialClass;
Foundation::NoDestructor<std::shared_ptr<const Runtime::Class>> s_mobclixClass;
bool s_started = false;

const std::array<ZorvelPlugins::SizeRow, 5> SizeRows{{
    {728, 90, {728, 90}, "Determined Mobclix AdSize as 728x90"},
    {468, 60, {468, 60}, "Determined Mobclix AdSize as 468x60"},
    {320, 50, {320, 50}, "Determined Mobclix AdSize as 320x50"},
    {300, 250, {300, 250}, "Determined Mobclix AdSize as 300x250"},
    {120, 600, {120, 600}, "Determined Mobclix AdSize as 120x600"},
}};

} // namespace MobclixNetwork

std::shared_ptr<const Runtime::Class>
ZorvelAdNetworkMobclixPlugin::getADBannerViewClassForBannerDimensions(const ViewPtr& view)
{
    ZorvelPlugins::trace(MobclixNetwork::Name, "getADBannerViewClassForBannerDimensions");
    const CoreGraphics::Size size = view ? view->frame().size : CoreGraphics::Size{};
    const double width = std::trunc(size.width);
    const double height = std::trunc(size.height);
    const char* name = nullptr;
    if (width >= 728 && height >= 90)
        name = "MobclixAdViewiPad_728x90";
    else if (width >= 468 && height >= 60)
        name = "MobclixAdViewiPad_468x60";
    else if (width >= 320 && height >= 50)
        name = "MobclixAdViewiPhone_320x50";
    else if (width >= 300 && height >= 250)
        name = ZorvelUtil::isIPad() ? "MobclixAdViewiPad_300x250" : "MobclixAdViewiPhone_300x250";
    else if (width >= 120 && height >= 600)
        name = "MobclixAdViewiPad_120x600";
    if (!name)
        return nullptr;
    auto found = Runtime::classNamed(name);
    if (found)
        ZorvelPlugins::diagnostic("MobclixAdView found.");
    return found;
}

std::shared_ptr<const Runtime::Class> ZorvelAdNetworkMobclixPlugin::getADInterstitialViewClass()
{
    ZorvelPlugins::trace(MobclixNetwork::Name, "getADInterstitialViewClass");
    return ZorvelPlugins::frameworkClass("MobclixFullScreenAdViewController",
                                         *MobclixNetwork::s_interstitialClass, "Mobclix Framework");
}

std::shared_ptr<const Runtime::Class> ZorvelAdNetworkMobclixPlugin::getADClass()
{
    return ZorvelPlugins::frameworkClass("Mobclix", *MobclixNetwork::s_mobclixClass, "Mobclix Framework");
}

ZorvelAdNetworkMobclixPlugin::~ZorvelAdNetworkMobclixPlugin()
{
    ZorvelPlugins::detachDelegates(m_currentBanner, m_currentInterstitial);
}

bool ZorvelAdNetworkMobclixPlugin::adIsAvailable(const std::string&, const ViewPtr&, int)
{
    return true;
}

CoreGraphics::Size ZorvelAdNetworkMobclixPlugin::getBannerDimensions(const ViewPtr& parentView)
{
    return ZorvelPlugins::fitSize(ZorvelAdNetworkBasePlugin::getBannerDimensions(parentView),
                                  MobclixNetwork::SizeRows, "Could not find Mobclix AdSize that matches size")
        .size;
}

ZorvelAdNetworkBasePlugin::ViewPtr ZorvelAdNetworkMobclixPlugin::getAdView(const std::string&,
                                                                           const ViewPtr& parentView,
                                                                           bool showTakeover,
                                                                           const AdPtr& adContainer)
{
    ZorvelPlugins::trace(MobclixNetwork::Name, "getAdView");
    if (!beginRequest(showTakeover, adContainer))
        return nullptr;
    std::optional<ZorvelPlugins::SizedRequest> request = ZorvelPlugins::startSizedRequest(
        getBannerDimensions(parentView), &ZorvelAdDelegate::tavrinMobclixApplicationID, adContainer,
        {"ZorvelTavrin: must supply tavrinMobclixApplicationID in delegate for Mobclix ads", true,
         "ZorvelTavrin: must supply viewController for Mobclix ads"});
    if (!request)
        return nullptr;
    if (!MobclixNetwork::s_started) {
        ZorvelPlugins::send(ZorvelPlugins::make(getADClass()),
                            "startWithApplicationId:", {Foundation::Value(request->credential)});
        MobclixNetwork::s_started = true;
    }
    const Foundation::Value self(this->self<ZorvelAdNetworkMobclixPlugin>());
    if (showTakeover) {
        if (!m_currentInterstitial) {
            m_currentInterstitial = ZorvelPlugins::make(getADInterstitialViewClass());
            ZorvelPlugins::send(m_currentInterstitial, "setDelegate:", {self});
        }
        ZorvelPlugins::prepareOrLoad(m_mobclixInterstitialReady, adContainer, m_currentInterstitial,
                                     "requestAd");
        return parentView;
    }
    if (!m_currentBanner) {
        m_currentBanner = ZorvelPlugins::makeSizedBanner(getADBannerViewClassForBannerDimensions(parentView));
        if (!m_currentBanner)
            return nullptr;
        const CoreGraphics::Rect frame = ZorvelPlugins::centredFrame(request->size, parentView);
        m_currentBanner->setFrame(frame);
        ZorvelPlugins::send(m_currentBanner, "initWithFrame:", {ZorvelPlugins::boxedRect(frame)});
        ZorvelPlugins::send(m_currentBanner, "setDelegate:", {self});
        m_currentBanner->setAutoresizingMask(
            static_cast<UIKit::ViewAutoresizing>(ZorvelPlugins::FlexibleMargins));
    }
    ZorvelPlugins::prepareOrLoad(m_mobclixBannerReady, adContainer, m_currentBanner, "getAd");
    return m_currentBanner;
}

void ZorvelAdNetworkMobclixPlugin::renderAdView(const std::string&, const ViewPtr& parentView,
                                                bool showTakeover, const AdPtr&)
{
    if (showTakeover) {
        auto container = adContainerInterstitial();
        if (container)
            container->processRendered();
        if (ZorvelPlugins::sendBool(m_currentInterstitial, "displayRequestedAdFromViewController:",
                                    {Foundation::Value(rootViewControllerFor(container))}))
            m_mobclixInterstitialReady = false;
        setAdRendered(true);
        return;
    }
    auto container = adContainer();
    if (!m_mobclixBannerReady) {
        if (container)
            container->processRenderFailure(nullptr, true);
        return;
    }
    if (parentView && m_currentBanner)
        parentView->addSubview(m_currentBanner);
    m_mobclixBannerReady = false;
    if (container)
        container->processRendered();
    setAdRendered(true);
}

void ZorvelAdNetworkMobclixPlugin::adViewDidFinishLoad(const Foundation::Array&)
{
    ZorvelPlugins::diagnostic("Mobclix ad finished loading");
    m_mobclixBannerReady = true;
    if (auto container = adContainer())
        container->prepareView();
    ZorvelPlugins::send(m_currentBanner, "pauseAdAutoRefresh");
}

void ZorvelAdNetworkMobclixPlugin::adViewWillTouchThrough(const Foundation::Array&)
{
    ZorvelPlugins::diagnostic("Clicked mobclix ad, will open");
    auto container = adContainer();
    if (container)
        container->processClick();
    ZorvelPlugins::tellDelegate(container, [](ZorvelAdDelegate& delegate, const std::string& space) {
        delegate.spaceWillExpand(space);
    });
}

void ZorvelAdNetworkMobclixPlugin::adViewDidFinishTouchThrough(const Foundation::Array&)
{
    ZorvelPlugins::diagnostic("did open Clicked Mobclix banner");
    auto container = adContainer();
    if (container)
        container->externalAdDidClose();
    ZorvelPlugins::tellDelegate(container, [](ZorvelAdDelegate& delegate, const std::string& space) {
        delegate.spaceDidCollapse(space);
    });
    ZorvelPlugins::send(m_currentBanner, "getAd");
}

void ZorvelAdNetworkMobclixPlugin::adViewDidFailLoadWithError(const Foundation::Array& arguments)
{
    Foundation::ErrorPtr error = ZorvelPlugins::errorArgument(arguments, 1);
    ZorvelPlugins::diagnostic("Mobclix banner failed with error %@", error);
    ZorvelPlugins::reportNetworkFailure(adContainer(), isAdRendered(), error);
}

void ZorvelAdNetworkMobclixPlugin::fullScreenAdViewControllerDidFinishLoad(const Foundation::Array&)
{
    ZorvelPlugins::diagnostic("did get ad for mobclix interstitial");
    m_mobclixInterstitialReady = true;
    if (auto container = adContainerInterstitial())
        container->prepareView();
}

void ZorvelAdNetworkMobclixPlugin::fullScreenAdViewControllerDidFailToLoadWithError(
    const Foundation::Array& arguments)
{
    ZorvelPlugins::diagnostic("failed to get mobclix interstitial");
    ZorvelPlugins::reportNetworkFailure(adContainerInterstitial(), isAdRendered(),
                                        ZorvelPlugins::errorArgument(arguments, 1));
}

void ZorvelAdNetworkMobclixPlugin::fullScreenAdViewControllerDidDismissAd(const Foundation::Array&)
{
    ZorvelPlugins::diagnostic("user dismissing mobclix interstitial");
    if (auto container = adContainerInterstitial())
        container->externalAdDidClose();
}

void ZorvelAdNetworkMobclixPlugin::registerMessages()
{
    using P = ZorvelAdNetworkMobclixPlugin;
    ZorvelPlugins::registerCallbacks<P>({
        {"adViewDidFinishLoad:", &P::adViewDidFinishLoad},
        {"adViewWillTouchThrough:", &P::adViewWillTouchThrough},
        {"adViewDidFinishTouchThrough:", &P::adViewDidFinishTouchThrough},
        {"adView:didFailLoadWithError:", &P::adViewDidFailLoadWithError},
        {"fullScreenAdViewControllerDidFinishLoad:", &P::fullScreenAdViewControllerDidFinishLoad},
        {"fullScreenAdViewController:didFailToLoadWithError:",
         &P::fullScreenAdViewControllerDidFailToLoadWithError},
        {"fullScreenAdViewControllerDidDismissAd:", &P::fullScreenAdViewControllerDidDismissAd},
    });
}
