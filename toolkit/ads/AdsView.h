// A banner slot: an empty view that a screen places in its nib and fills once, with one banner
// of the network the ad placement chose at the last settings document (1 store promotion,
// 2 Pexora, 3 rich media; 0, none yet, leaves it empty). The episode popup fills its slot with
// initAds, which places nothing while ads are removed or paused after a click; the promotion
// popup fills its slot with initAdsForUserClick, the click mode, where a click on the banner
// tells the placement (which closes the popup and pauses every ad for 48 hours).
//
//     popup->adsView()->initAds();               // the episode popup's viewDidLoad
//
// Banner sizes: on the tablet 728 x 90 in click mode and 468 x 60 otherwise, on the phone
// 320 x 50. Every load result is one timed "ads" analytics event. The slot is each banner's
// delegate; the banners hold it weakly and it clears their delegates when it goes, so an SDK
// that still shows a click's content after the slot is gone calls back into nothing.
//
// Main-thread objects, made from nibs.
#pragma once

#include "platform/uikit/View.h"
#include "sdk/cadrelle/CadrelleAdDelegate.h"
#include "sdk/hvx/HVXBannerViewDelegate.h"
#include "sdk/tamblet/TambletAdsDelegate.h"

#include <atomic>
#include <memory>

class CadrelleAd;
class HVXBannerView;
class TambletBannerView;

class AdsView : public Foundation::Named<AdsView, "AdsView", UIKit::View>,
                public TambletAdsDelegate,
                public HVXBannerViewDelegate,
                public CadrelleAdDelegate {
public:
    // The analytics event of every load result, and its texts.
    static constexpr const char* EventName = "ads";
    static constexpr const char* TambletReceived = "Tamblet Ads received";
    static constexpr const char* TambletFailed = "Tamblet Failed to get Ads";
    static constexpr const char* PexoraReceived = "Advertising received";
    static constexpr const char* PexoraFailed = "Failed to get advertising";
    static constexpr const char* CadrelleReceived = "Cadrelle Ads received";
    static constexpr const char* CadrelleFailed = "Cadrelle Failed to get Ads";
    static constexpr const char* CadrelleDefaultReceived = "Cadrelle DEFAULT Ads received";

    AdsView() = default;
    // Clears each banner's delegate and releases it.
    ~AdsView() override;

    // At most one of the three is set.
    const std::shared_ptr<TambletBannerView>& tambletBannerView() const { return m_tambletBannerView; }
    const std::shared_ptr<CadrelleAd>& cadrelleBannerView() const { return m_cadrelleBannerView; }
    const std::shared_ptr<HVXBannerView>& pexoraBannerView() const { return m_pexoraBannerView; }
    // Yes in the promotion popup's slot.
    bool isUserClickMode() const { return m_isUserClickMode.load(); }
    void setIsUserClickMode(bool clickMode) { m_isUserClickMode.store(clickMode); }

    // The current network's banner, unless ads are removed or paused.
    void initAds();
    // Click mode, then the current network's banner without those checks: the placement made
    // them before it showed the promotion popup.
    void initAdsForUserClick();
    // One network's banner, sized for the device family and the mode.
    void initCadrelleAds();
    void initTambletAds();
    void initPexoraAds();
    // A click on the banner: in click mode the placement hears of it; otherwise nothing.
    void userDidClickOnAds();

    void tambletAdDidReceive() override;
    void tambletAdDidFailWithError(const Foundation::ErrorPtr& error) override;

    void adViewDidReceiveAd(const std::shared_ptr<HVXBannerView>& view) override;
    void adViewDidFailToReceiveAdWithError(const std::shared_ptr<HVXBannerView>& view,
                                           const Foundation::ErrorPtr& error) override;
    void adViewWillPresentScreen(const std::shared_ptr<HVXBannerView>& view) override;
    void adViewWillLeaveApplication(const std::shared_ptr<HVXBannerView>& view) override;

    void CdAdReceived() override;
    void CdAdFailed() override;
    void CdDefaultAdReceived() override;
    void CdAdClicked() override;

private:
    void initAdsForCurrentNetwork();

    std::shared_ptr<TambletBannerView> m_tambletBannerView;
    std::atomic<bool> m_isUserClickMode = false;
    std::shared_ptr<CadrelleAd> m_cadrelleBannerView;
    std::shared_ptr<HVXBannerView> m_pexoraBannerView;
};
