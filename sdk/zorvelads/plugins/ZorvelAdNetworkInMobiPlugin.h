// The plug-in of the "inmobi" network: its banner ("IMAdView") inline and its interstitial
// ("IMAdInterstitial") as a takeover, with requests ("IMAdRequest"), all found by class name
// (the network's SDK is not part of the vendor's). The banner takes the first of 728 x 90,
// 468 x 60, 320 x 50, 300 x 250 and 120 x 600 its parent holds, centred, with the application's
// tavrinInMobiAppKey. A network object is made for every request; one that reported an ad not
// yet shown is ready, and the next request reports readiness at once.
//
// Messages go to the network's objects by selector and its callbacks come back the same way
// ("adViewDidFinishRequest:", "interstitialDidFinishRequest:", ...; registerMessages).
//
// Main thread only.
#pragma once

#include "platform/foundation/Dictionary.h"
#include "sdk/zorvelads/plugins/ZorvelAdNetworkBasePlugin.h"

namespace Runtime {
class Class;
}

class ZorvelAdNetworkInMobiPlugin
    : public Foundation::Named<ZorvelAdNetworkInMobiPlugin, "ZorvelAdNetworkInMobiPlugin",
                               ZorvelAdNetworkBasePlugin> {
public:
    ~ZorvelAdNetworkInMobiPlugin() override;

    static std::shared_ptr<const Runtime::Class> getADBannerViewClass();
    static std::shared_ptr<const Runtime::Class> getADInterstitialViewClass();
    static bool inMobiEnabled();
    static void registerMessages();

    bool adIsAvailable(const std::string& space, const ViewPtr& parentView, int orientation) override;
    CoreGraphics::Size getBannerDimensions(const ViewPtr& parentView) override;
    // The network's code of the banner size (15 when nothing fits).
    int getBannerSizeId(const ViewPtr& parentView);
    ViewPtr getAdView(const std::string& space, const ViewPtr& parentView, bool showTakeover,
                      const AdPtr& adContainer) override;
    void renderAdView(const std::string& space, const ViewPtr& parentView, bool showTakeover,
                      const AdPtr& adContainer) override;
    void cleanupAdView(const std::string& space) override;

    bool internetAvailable() const { return m_internetAvailable; }
    const ViewPtr& currentBanner() const { return m_currentBanner; }
    const std::shared_ptr<Foundation::Object>& currentInterstitial() const { return m_currentInterstitial; }
    bool bannerReady() const { return m_bannerReady; }
    bool interstitialReady() const { return m_interstitialReady; }

    // IMAdDelegate and IMAdInterstitialDelegate, as sent by selector.
    void adViewDidFinishRequest(const Foundation::Array& arguments);
    void adViewDidFailRequestWithError(const Foundation::Array& arguments);
    void adViewWillPresentScreen(const Foundation::Array& arguments);
    void adViewWillDismissScreen(const Foundation::Array& arguments);
    void adViewDidDismissScreen(const Foundation::Array& arguments);
    void interstitialDidFinishRequest(const Foundation::Array& arguments);
    void interstitialDidFailToReceiveAdWithError(const Foundation::Array& arguments);
    void interstitialWillPresentScreen(const Foundation::Array& arguments);
    void interstitialDidFailToPresentScreenWithError(const Foundation::Array& arguments);
    void interstitialWillDismissScreen(const Foundation::Array& arguments);
    void interstitialDidDismissScreen(const Foundation::Array& arguments);
    void interstitialWillLeaveApplication(const Foundation::Array& arguments);

private:
    bool m_internetAvailable = false;
    ViewPtr m_currentBanner;
    std::shared_ptr<Foundation::Object> m_currentInterstitial;
    bool m_bannerReady = false;
    bool m_interstitialReady = false;
};
