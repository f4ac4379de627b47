// The one holder of the platform's iAd objects for the vendor ad SDK: the shared banner view
// ("ADBannerView") and the shared interstitial ("ADInterstitialAd", on the pad only), both
// found by class name, made on first use and kept for the process (the interstitial is made
// again after it unloads, fails or finishes its action). The link is their delegate and hands
// their callbacks to the iAd plug-in attached to it now: the newest plug-in, then the one whose
// ad was last shown. With none attached, callbacks go nowhere and actions are refused.
//
// Main thread only.
#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"
#include "platform/services/BannerView.h"
#include "platform/services/InterstitialAd.h"

#include <memory>
#include <string>

class ZorvelAdNetworkIAdPlugin;
namespace Runtime {
class Class;
}

class IAdLink : public Foundation::Named<IAdLink, "IAdLink">,
                public iAd::BannerViewDelegate,
                public iAd::InterstitialAdDelegate {
public:
    static std::shared_ptr<IAdLink> instance();
    static bool isIPad();

    // The iAd plug-in the callbacks reach (not owned); nil detaches.
    void setAdViewDelegate(const std::shared_ptr<ZorvelAdNetworkIAdPlugin>& plugin);
    std::shared_ptr<ZorvelAdNetworkIAdPlugin> adViewDelegate() const { return m_adViewDelegate.lock(); }
    bool isAttached(const ZorvelAdNetworkIAdPlugin* plugin) const { return plugin && m_attached == plugin; }

    std::shared_ptr<const Runtime::Class> adBannerViewClass();
    std::shared_ptr<const Runtime::Class> adInterstitialViewClass();
    bool iAdEnabled() { return adBannerViewClass() != nullptr; }
    std::shared_ptr<iAd::BannerView> iADBannerView();
    std::shared_ptr<iAd::InterstitialAd> iADInterstitial();
    bool viewIsBanner(const std::shared_ptr<UIKit::View>& view, const std::string& space);
    void cleanupInterstitial();
    void updateInterfaceOrientation();

    bool isDebugEnabled() const { return m_debugLogEnabled; }
    void setDebugLogEnabled(bool enabled) { m_debugLogEnabled = enabled; }

    void bannerViewDidFailToReceiveAdWithError(const std::shared_ptr<iAd::BannerView>& banner,
                                               const Foundation::ErrorPtr& error) override;
    bool bannerViewActionShouldBegin(const std::shared_ptr<iAd::BannerView>& banner,
                                     bool willLeaveApplication) override;
    void bannerViewActionDidFinish(const std::shared_ptr<iAd::BannerView>& banner) override;
    void interstitialAdDidLoad(const std::shared_ptr<iAd::InterstitialAd>& ad) override;
    void interstitialAdDidFailWithError(const std::shared_ptr<iAd::InterstitialAd>& ad,
                                        const Foundation::ErrorPtr& error) override;
    bool interstitialAdActionShouldBegin(const std::shared_ptr<iAd::InterstitialAd>& ad,
                                         bool willLeaveApplication) override;
    void interstitialAdActionDidFinish(const std::shared_ptr<iAd::InterstitialAd>& ad) override;
    void interstitialAdDidUnload(const std::shared_ptr<iAd::InterstitialAd>& ad) override;

private:
    template <class... Args> void ownLog(std::string_view fmt, const Args&... args) const;

    std::shared_ptr<const Runtime::Class> m_adBannerViewClass;
    std::shared_ptr<const Runtime::Class> m_adInterstitialViewClass;
    bool m_debugLogEnabled = false;
    std::weak_ptr<ZorvelAdNetworkIAdPlugin> m_adViewDelegate;
    const ZorvelAdNetworkIAdPlugin* m_attached = nullptr; // identity only, to tell a dying plug-in
    std::shared_ptr<iAd::InterstitialAd> m_iADInterstitial;
    std::shared_ptr<iAd::BannerView> m_iADBannerView;
    Foundation::NotificationCenter::Observer m_orientationObserver;
};
