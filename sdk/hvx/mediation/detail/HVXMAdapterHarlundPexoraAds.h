// The mediation adapter for the SDK's own network: for each turn it builds a request from the
// connector's targeting (test devices in test mode, child-directed treatment, gender,
// birthday, location, keywords) and extras (the application's own-network extras, the
// credentials' "mad_hac", "gw" = "1", the entry's string "extras" pairs, and the entry's
// prepared "ad" under "_ad", which the slot shows without a fetch), then loads an SDK banner
// view of the asked size or an interstitial with the entry's "pubid" as ad unit id. The
// banner's and interstitial's callbacks become the connector's events.
#pragma once

#include "platform/foundation/Object.h"
#include "sdk/hvx/HVXBannerViewDelegate.h"
#include "sdk/hvx/HVXInterstitialDelegate.h"
#include "sdk/hvx/mediation/detail/HVXMAdNetworkAdapter.h"

#include <memory>
#include <string>

class HVXBannerView;
class HVXInterstitial;
class HVXRequest;

class HVXMAdapterHarlundPexoraAds
    : public Foundation::Named<HVXMAdapterHarlundPexoraAds, "HVXMAdapterHarlundPexoraAds">,
      public HVXMAdNetworkAdapter,
      public HVXBannerViewDelegate,
      public HVXInterstitialDelegate {
public:
    ~HVXMAdapterHarlundPexoraAds() override;

    void initWithHVXMAdNetworkConnector(const std::shared_ptr<HVXMAdNetworkConnector>& connector) override;
    void getBannerWithSize(HVXAdSize size) override;
    void getInterstitial() override;
    void stopBeingDelegate() override;
    bool isBannerAnimationOK(int) override { return true; }
    void presentInterstitialFromRootViewController(
        const std::shared_ptr<UIKit::ViewController>& controller) override;
    std::string adapterVersion() const override;
    std::optional<std::string> networkExtrasClass() const override;
    bool implementsChangeAdSizeTo() const override { return true; }
    void changeAdSizeTo(HVXAdSize size) override;

    // The request for one load, built afresh from the connector.
    std::shared_ptr<HVXRequest> request() const;

    void adViewDidReceiveAd(const std::shared_ptr<HVXBannerView>& view) override;
    void adViewDidFailToReceiveAdWithError(const std::shared_ptr<HVXBannerView>& view,
                                           const Foundation::ErrorPtr& error) override;
    void adViewWillPresentScreen(const std::shared_ptr<HVXBannerView>& view) override;
    void adViewWillDismissScreen(const std::shared_ptr<HVXBannerView>& view) override;
    void adViewDidDismissScreen(const std::shared_ptr<HVXBannerView>& view) override;
    void adViewWillLeaveApplication(const std::shared_ptr<HVXBannerView>& view) override;
    void interstitialDidReceiveAd(const std::shared_ptr<HVXInterstitial>& ad) override;
    void interstitialDidFailToReceiveAdWithError(const std::shared_ptr<HVXInterstitial>& ad,
                                                 const Foundation::ErrorPtr& error) override;
    void interstitialWillPresentScreen(const std::shared_ptr<HVXInterstitial>& ad) override;
    void interstitialWillDismissScreen(const std::shared_ptr<HVXInterstitial>& ad) override;
    void interstitialDidDismissScreen(const std::shared_ptr<HVXInterstitial>& ad) override;
    void interstitialWillLeaveApplication(const std::shared_ptr<HVXInterstitial>& ad) override;

    const std::shared_ptr<HVXBannerView>& banner() const { return m_banner; }
    const std::shared_ptr<HVXInterstitial>& interstitial() const { return m_interstitial; }

private:
    std::weak_ptr<HVXMAdNetworkConnector> m_connector;
    std::shared_ptr<HVXBannerView> m_banner;
    std::shared_ptr<HVXInterstitial> m_interstitial;
};
