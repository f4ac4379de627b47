#include "sdk/zorvelads/plugins/IAdLink.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/runtime/Class.h"
#include "platform/uikit/Application.h"
#include "sdk/zorvel/ZorvelUtil.h"
#include "sdk/zorvelads/detail/ZorvelAdsLog.h"
#include "sdk/zorvelads/plugins/ZorvelAdNetworkIAdPlugin.h"
#include "sdk/zorvelads/plugins/detail/OutsideNetwork.h"
#include "sdk/zorvelads/plugins/detail/PluginLog.h"

#include <mutex>

template <class... Args> void IAdLink::ownLog(std::string_view fmt, const Args&... args) const
{
    if (m_debugLogEnabled)
        ZorvelAdsLog::always(fmt, args...);
}

std::shared_ptr<IAdLink> IAdLink::instance()
{
    static Foundation::NoDestructor<std::shared_ptr<IAdLink>> s_instance;
    static std::once_flag s_once;
    std::call_once(s_once, [] { *s_instance = Foundation::Object::create<IAdLink>(); });
    return *s_instance;
}

bool IAdLink::isIPad()
{
    return ZorvelUtil::isIPad();
}

void IAdLink::setAdViewDelegate(const std::shared_ptr<ZorvelAdNetworkIAdPlugin>& plugin)
{
    ZorvelPlugins::diagnostic("iAd  setAdViewDelegate %@", Foundation::Value(plugin));
    m_adViewDelegate = plugin;
    m_attached = plugin.get();
}

std::shared_ptr<const Runtime::Class> IAdLink::adBannerViewClass()
{
    if (!m_adBannerViewClass) {
        m_adBannerViewClass = Runtime::classNamed(iAd::BannerView::staticClassName());
        ownLog(m_adBannerViewClass
                   ? "ADBannerView found."
                   : "ADBannerView not found. Please ensure iAdFramework is referenced and enabled.");
    }
    return m_adBannerViewClass;
}

std::shared_ptr<const Runtime::Class> IAdLink::adInterstitialViewClass()
{
    ownLog("%@ iAd adInterstitialViewClass", std::string(60, '-'));
    if (!isIPad()) {
        ownLog("Device is not an iPad. Can not server interstitial.");
        return nullptr;
    }
    if (!m_adInterstitialViewClass) {
        m_adInterstitialViewClass = Runtime::classNamed(iAd::InterstitialAd::staticClassName());
        ownLog(m_adInterstitialViewClass
                   ? "ADInterstitialAd found."
                   : "ADInterstitialAd not found. Please ensure iAd framework is referenced and enabled.");
    }
    return m_adInterstitialViewClass;
}

std::shared_ptr<iAd::BannerView> IAdLink::iADBannerView()
{
    if (m_iADBannerView)
        return m_iADBannerView;
    m_iADBannerView = std::dynamic_pointer_cast<iAd::BannerView>(ZorvelPlugins::make(adBannerViewClass()));
    if (!m_iADBannerView) {
        ownLog("Could not create iAd banner view");
        return nullptr;
    }
    m_iADBannerView->setFrame({});
    m_iADBannerView->setAutoresizingMask(static_cast<UIKit::ViewAutoresizing>(18));
    m_iADBannerView->setDelegate(std::static_pointer_cast<iAd::BannerViewDelegate>(self<IAdLink>()));
    // Systems up to 5.1 size the banner's content by orientation themselves.
    if (ZorvelUtil::getSystemVersionAsAnInteger() <= 50100) {
        m_orientationObserver = Foundation::NotificationCenter::defaultCenter().addObserver(
            UIKit::ApplicationDidChangeStatusBarOrientationNotification, Foundation::Value(),
            [weak = weak_from_this()](const Foundation::Notification&) {
                if (auto link = std::static_pointer_cast<IAdLink>(weak.lock()))
                    link->updateInterfaceOrientation();
            });
        updateInterfaceOrientation();
    }
    return m_iADBannerView;
}

std::shared_ptr<iAd::InterstitialAd> IAdLink::iADInterstitial()
{
    if (m_iADInterstitial)
        return m_iADInterstitial;
    m_iADInterstitial =
        std::dynamic_pointer_cast<iAd::InterstitialAd>(ZorvelPlugins::make(adInterstitialViewClass()));
    if (!m_iADInterstitial) {
        ownLog("Could not create iAd intestital object");
        return nullptr;
    }
    m_iADInterstitial->setDelegate(std::static_pointer_cast<iAd::InterstitialAdDelegate>(self<IAdLink>()));
    return m_iADInterstitial;
}

bool IAdLink::viewIsBanner(const std::shared_ptr<UIKit::View>& view, const std::string&)
{
    return view && iAdEnabled() &&
           Runtime::isSubclassOf(view->className(), iAd::BannerView::staticClassName());
}

void IAdLink::cleanupInterstitial()
{
    if (!m_iADInterstitial)
        return;
    m_iADInterstitial->setDelegate({});
    m_iADInterstitial.reset();
}

void IAdLink::updateInterfaceOrientation()
{
    const auto orientation =
        static_cast<int>(UIKit::Application::sharedApplication()->statusBarOrientation());
    const bool landscape = orientation == 3 || orientation == 4;
    ZorvelPlugins::send(
        m_iADBannerView, "setCurrentContentSizeIdentifier:",
        {Foundation::Value(landscape ? "ADBannerContentSizeLandscape" : "ADBannerContentSizePortrait")});
}

void IAdLink::bannerViewDidFailToReceiveAdWithError(const std::shared_ptr<iAd::BannerView>& banner,
                                                    const Foundation::ErrorPtr& error)
{
    auto plugin = adViewDelegate();
    ZorvelPlugins::diagnostic("iAd bannerView error %@, delegate %@", error, Foundation::Value(plugin));
    // The shared banner leaves the screen and the plug-in is let go before the ad view hears
    // of the failure, so a new ad it asks for never finds the failed banner still attached.
    if (banner)
        banner->removeFromSuperview();
    setAdViewDelegate(nullptr);
    if (plugin)
        plugin->bannerViewDidFailToReceiveAdWithError(banner, error);
}

bool IAdLink::bannerViewActionShouldBegin(const std::shared_ptr<iAd::BannerView>& banner,
                                          bool willLeaveApplication)
{
    auto plugin = adViewDelegate();
    return plugin && plugin->bannerViewActionShouldBegin(banner, willLeaveApplication);
}

void IAdLink::bannerViewActionDidFinish(const std::shared_ptr<iAd::BannerView>& banner)
{
    if (auto plugin = adViewDelegate())
        plugin->bannerViewActionDidFinish(banner);
}

void IAdLink::interstitialAdDidLoad(const std::shared_ptr<iAd::InterstitialAd>& ad)
{
    if (auto plugin = adViewDelegate())
        plugin->interstitialAdDidLoad(ad);
    if (ad != m_iADInterstitial) {
        cleanupInterstitial();
        m_iADInterstitial = ad;
        if (ad)
            ad->setDelegate(std::static_pointer_cast<iAd::InterstitialAdDelegate>(self<IAdLink>()));
    }
}

void IAdLink::interstitialAdDidFailWithError(const std::shared_ptr<iAd::InterstitialAd>& ad,
                                             const Foundation::ErrorPtr& error)
{
    cleanupInterstitial();
    if (auto plugin = adViewDelegate())
        plugin->interstitialAdDidFailWithError(ad, error);
}

bool IAdLink::interstitialAdActionShouldBegin(const std::shared_ptr<iAd::InterstitialAd>& ad,
                                              bool willLeaveApplication)
{
    auto plugin = adViewDelegate();
    return plugin && plugin->interstitialAdActionShouldBegin(ad, willLeaveApplication);
}

void IAdLink::interstitialAdActionDidFinish(const std::shared_ptr<iAd::InterstitialAd>& ad)
{
    cleanupInterstitial();
    if (auto plugin = adViewDelegate())
        plugin->interstitialAdActionDidFinish(ad);
}

void IAdLink::interstitialAdDidUnload(const std::shared_ptr<iAd::InterstitialAd>& ad)
{
    if (auto plugin = adViewDelegate())
        plugin->interstitialAdDidUnload(ad);
    cleanupInterstitial();
}
