// The plug-in of the "pexora" network: the banner SDK's banner (HVXBannerView) inline and its
// interstitial (HVXInterstitial) as a takeover, found by class name with its request class
// (HVXRequest), so the vendor's SDK runs without them and refuses such frames. The banner is
// fitted to the first of 728 x 90, 468 x 60, 320 x 50 and 300 x 250 that the parent holds,
// centred in it, with the application's tavrinPexoraPublisherID as its unit.
//
// The outside objects are sent their messages by selector ("setAdUnitID:", "setDelegate:",
// "setRootViewController:", "loadRequest:", "presentFromRootViewController:") and call back
// the same way ("adViewDidReceiveAd:", "interstitialDidReceiveAd:", ...), which this class
// registers (registerMessages).
//
// Main thread only.
#pragma once

#include "platform/foundation/Dictionary.h"
#include "sdk/zorvelads/plugins/ZorvelAdNetworkBasePlugin.h"

#include <memory>

namespace Runtime {
class Class;
}

class ZorvelAdNetworkPexoraPlugin
    : public Foundation::Named<ZorvelAdNetworkPexoraPlugin, "ZorvelAdNetworkPexoraPlugin",
                               ZorvelAdNetworkBasePlugin> {
public:
    ~ZorvelAdNetworkPexoraPlugin() override;

    // The outside classes: the banner (or interstitial) class only while the request class is
    // there too; nothing (with a line) otherwise. A class found stays found.
    static std::shared_ptr<const Runtime::Class> getADBannerViewClass();
    static std::shared_ptr<const Runtime::Class> getADInterstitialViewClass();
    static bool pexoraEnabled();
    // Registers the callbacks the outside objects send by selector.
    static void registerMessages();

    bool adIsAvailable(const std::string& space, const ViewPtr& parentView, int orientation) override;
    CoreGraphics::Size getBannerDimensions(const ViewPtr& parentView) override;
    ViewPtr getAdView(const std::string& space, const ViewPtr& parentView, bool showTakeover,
                      const AdPtr& adContainer) override;
    void renderAdView(const std::string& space, const ViewPtr& parentView, bool showTakeover,
                      const AdPtr& adContainer) override;
    void cleanupAdView(const std::string& space) override;
    bool viewIsBanner(const ViewPtr& view, const std::string& space) override;

    bool internetAvailable() const { return m_internetAvailable; }
    const ViewPtr& currentBanner() const { return m_currentBanner; }
    const std::shared_ptr<Foundation::Object>& currentInterstitial() const { return m_currentInterstitial; }

    // HVXBannerViewDelegate and HVXInterstitialDelegate, as sent by selector.
    void adViewDidReceiveAd(const Foundation::Array& arguments);
    void adViewDidFailToReceiveAdWithError(const Foundation::Array& arguments);
    void adViewWillPresentScreen(const Foundation::Array& arguments);
    void adViewDidDismissScreen(const Foundation::Array& arguments);
    void adViewWillLeaveApplication(const Foundation::Array& arguments);
    void interstitialDidReceiveAd(const Foundation::Array& arguments);
    void interstitialDidFailToReceiveAdWithError(const Foundation::Array& arguments);
    void interstitialWillPresentScreen(const Foundation::Array& arguments);
    void interstitialWillDismissScreen(const Foundation::Array& arguments);
    void interstitialDidDismissScreen(const Foundation::Array& arguments);
    void interstitialWillLeaveApplication(const Foundation::Array& arguments);

private:
    bool m_internetAvailable = false;
    ViewPtr m_currentBanner;
    std::shared_ptr<Foundation::Object> m_currentInterstitial;
};
