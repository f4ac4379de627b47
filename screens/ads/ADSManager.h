// The application's ad placement: from the ad settings of the latest settings document it
// chooses one of the three banner networks (1 store promotion, 2 banner exchange "pexora",
// 3 rich media) and places that network's banner in the family's slot — the tablet root
// container's placeholder, or a 320 x 50 container tagged 911 just above the phone's own tab bar —,
// shows a full-screen ad after a finished playback at the server's interval, decides once a day
// whether to show the promotion popup (AdsPopupVC), pauses every ad for 48 hours after a click in
// that popup, and logs the SDKs' load results as timed "ads" analytics events.
//
// It is the installed AdPlacement: the core's settings, hub and players reach it through the seam,
// and the episode popup's slot asks it for the network and the pause. install() makes the one
// manager and installs it; a program does so before the first settings document is stored.
//
//     ADSManager::install();
//     ADSManager::sharedManager()->showFullScreenBanner();
//
// Its state lives in the standard user defaults ("networkNameKey", "click", "kCanShowAdsPopupKey",
// "popup_date_key", "kFullScreenDateShowKey"; each write is synchronized). An SDK that answers
// nothing (a refused identifier or size, no session) leaves the banner unset, and every later
// step on it does nothing. Main-thread object.
#pragma once

#include "app/AdPlacement.h"
#include "platform/foundation/Object.h"
#include "screens/iphone/DeviceFamily_iPhone.h"
#include "sdk/cadrelle/CadrelleAdDelegate.h"
#include "sdk/hvx/HVXAdSize.h"
#include "sdk/hvx/HVXBannerViewDelegate.h"
#include "sdk/tamblet/TambletAdsDelegate.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class AdsPopupVC;
class CadrelleAd;
class HVXBannerView;
class TambletBannerView;

namespace UIKit {
class View;
class ViewController;
} // namespace UIKit

// The view tag of the phone's banner container.
inline constexpr int kAdsBannerContainerTag = DeviceFamily_iPhone::BannerContainerTag;

class ADSManager : public Foundation::Named<ADSManager, "ADSManager">,
                   public AdPlacement,
                   public TambletAdsDelegate,
                   public HVXBannerViewDelegate,
                   public CadrelleAdDelegate {
public:
    static constexpr const char* NetworkNameKey = "networkNameKey";
    static constexpr const char* ClickDateKey = "click";
    static constexpr const char* CanShowAdsPopupKey = "kCanShowAdsPopupKey";
    static constexpr const char* PopupDateKey = "popup_date_key";
    static constexpr const char* FullScreenDateShowKey = "kFullScreenDateShowKey";
    // How long every ad pauses after a click in the promotion popup, and the popup's day.
    static constexpr double PauseSeconds = 172800;
    static constexpr double PopupIntervalSeconds = 86400;

    // Reads the network chosen last from "networkNameKey" (0 when absent).
    ADSManager();

    // Makes the one manager (once per process) and makes it the installed placement.
    static void install();
    // The installed placement when it is the manager; none otherwise (a test screen's own).
    static std::shared_ptr<ADSManager> sharedManager();

    // The network choice from the settings document's name, then the family's banner.
    void updateADSforName(const std::optional<std::string>& name) override;
    void updateAsdPopupShowPermissions(bool canShow) override;
    void presentAdsPopoverIfNeeded() override;
    void showFullScreenBanner() override;
    ADSNetwork currentNetworkName() const override { return m_currentNetwork; }
    bool adsTemporaryRemoved() override;
    void didClickedOnAds() override;

    void saveCurrentNetwork(ADSNetwork network);
    void setupADSforIPad();
    void setupADSforIPhone();
    // Takes every banner down and the phone's container away; the tablet's placeholder stays.
    void removeBanners();
    bool adsPromotionToShow();
    void showAdsPopup();

    const std::shared_ptr<TambletBannerView>& tambletBannerView() const { return m_tambletBannerView; }
    const std::shared_ptr<HVXBannerView>& pexoraBannerView() const { return m_pexoraBannerView; }
    const std::shared_ptr<CadrelleAd>& cadrelleBannerView() const { return m_cadrelleBannerView; }
    std::shared_ptr<AdsPopupVC> adsPopupVC() const { return m_adsPopupVC.lock(); }

    // The SDKs' callbacks: each one timed "ads" event, no change of state.
    void tambletAdDidReceive() override;
    void tambletAdDidFailWithError(const Foundation::ErrorPtr& error) override;
    void adViewDidReceiveAd(const std::shared_ptr<HVXBannerView>& view) override;
    void adViewDidFailToReceiveAdWithError(const std::shared_ptr<HVXBannerView>& view,
                                           const Foundation::ErrorPtr& error) override;
    void CdAdReceived() override;
    void CdAdFailed() override;
    void CdDefaultAdReceived() override;

private:
    // Puts a banner into the family's slot (nothing without a slot; a refused banner is nothing).
    using Place = std::function<void(const std::shared_ptr<UIKit::View>& banner)>;
    // A banner of the exchange of that size and unit, the manager its delegate, placed and
    // loaded; none for a refused size.
    void placePexoraBanner(HVXAdSize size, const std::optional<std::string>& unit,
                           const std::shared_ptr<UIKit::ViewController>& root, const Place& place);
    // The store-promotion session's banner, placed and loaded; its ad arrives in that frame.
    void placeTambletBanner(bool testingModeOff, CoreGraphics::Rect frame, const Place& place);

    ADSNetwork m_currentNetwork = ADSNetworkNone;
    std::shared_ptr<TambletBannerView> m_tambletBannerView;
    std::weak_ptr<AdsPopupVC> m_adsPopupVC;
    std::shared_ptr<CadrelleAd> m_cadrelleBannerView;
    std::shared_ptr<HVXBannerView> m_pexoraBannerView;
};
