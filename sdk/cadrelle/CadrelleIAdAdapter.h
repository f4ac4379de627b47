// The fallback network's one adapter: shows the platform's iAd ads inside the CadrelleAd in
// place of the web ad: a standard banner (phones and tablets), a medium rectangle (tablets from
// system 6 on) and a tablet's full-screen interstitial with the kit's close button (tag 10001).
// Its manager (CdAdapterManager) makes it by name, so an application that links it registers
// it once at start-up (registerClasses); without that the kit has no adapter and the handshake
// names none.
//
// A loaded ad hides the web ad and reports its impression ("2936", "18459"); a tap reports the
// click, the end of its action the resume; a failure shows the web ad again and reports it, but
// is ignored while the banner's action is open. The iAd classes are looked up by name: without
// them every request fails. Main-thread object.
#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"
#include "platform/services/BannerView.h"
#include "platform/services/InterstitialAd.h"
#include "platform/uikit/View.h"

#include <memory>

class CdAdapterManager;

class CadrelleIAdAdapter : public Foundation::Named<CadrelleIAdAdapter, "CadrelleIAdAdapter">,
                           public iAd::BannerViewDelegate,
                           public iAd::InterstitialAdDelegate {
public:
    // The report values every iAd impression and click carries (the second as the engine).
    static constexpr const char* ReportValue = "2936";
    static constexpr const char* ReportEngine = "18459";
    static constexpr int CloseButtonTag = 10001;

    // Makes the class known by name (once); unregisterClasses takes it away again.
    static void registerClasses();
    static void unregisterClasses();

    CadrelleIAdAdapter();
    ~CadrelleIAdAdapter() override;

    void setAlignment(int alignment) { m_align = alignment; }
    void setCdManager(std::weak_ptr<CdAdapterManager> manager) { m_cdManager = std::move(manager); }
    // The rectangle of an ad of `size` inside `container` by the alignment (1 top left ... 9
    // middle right), keeping the size.
    CoreGraphics::Rect setupAlignment(const CoreGraphics::Rect& container, CoreGraphics::Size size) const;

    void requestTextAd(const std::shared_ptr<UIKit::View>& rootView);
    void requestBannerAd(const std::shared_ptr<UIKit::View>& rootView);
    void requestRectangleAd(const std::shared_ptr<UIKit::View>& rootView);
    void requestInterstitialAd(const std::shared_ptr<UIKit::View>& rootView);
    void closeInterstitialAd();
    void didRotate();

    const std::shared_ptr<iAd::BannerView>& adView() const { return m_adView; }
    const std::shared_ptr<iAd::InterstitialAd>& interstitial() const { return m_interstitial; }
    bool stopRefreshBanner() const { return m_stopRefreshBanner; }

    void bannerViewDidLoadAd(const std::shared_ptr<iAd::BannerView>& banner) override;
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

protected:
    void didCreate() override;

private:
    // Shows an existing banner view again, or makes one of `type` in `frame` (hiding the root
    // view for a standard banner until it loads).
    void requestBanner(const std::shared_ptr<UIKit::View>& rootView, iAd::AdType type);
    // The banner's place in the root view as it loads and after rotations.
    void placeBanner();
    // The root view over the tablet's screen in the orientation, the interstitial in it.
    void presentInterstitial(bool landscape);
    void dropInterstitial();

    std::weak_ptr<CdAdapterManager> m_cdManager;
    std::weak_ptr<UIKit::View> m_rootView;
    std::shared_ptr<iAd::InterstitialAd> m_interstitial;
    std::shared_ptr<iAd::BannerView> m_adView;
    int m_align = 8;
    bool m_stopRefreshBanner = false;
    Foundation::NotificationCenter::Observer m_rotationObserver;
};
