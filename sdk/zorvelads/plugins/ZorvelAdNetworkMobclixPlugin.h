// The plug-in of the "mobclix" network: a banner class chosen by the parent's own size
// ("MobclixAdViewiPad_728x90" ... "MobclixAdViewiPhone_320x50") inline and its full-screen
// controller ("MobclixFullScreenAdViewController") for a takeover, found by class name and
// made once per plug-in. The network is started once per process ("Mobclix"
// startWithApplicationId:, sent to an instance of the class) with tavrinMobclixApplicationID.
//
// Main thread only.
#pragma once

#include "platform/foundation/Dictionary.h"
#include "sdk/zorvelads/plugins/ZorvelAdNetworkBasePlugin.h"

namespace Runtime {
class Class;
}

class ZorvelAdNetworkMobclixPlugin
    : public Foundation::Named<ZorvelAdNetworkMobclixPlugin, "ZorvelAdNetworkMobclixPlugin",
                               ZorvelAdNetworkBasePlugin> {
public:
    // The banner class for the view's own frame size; nothing when no Mobclix size fits.
    static std::shared_ptr<const Runtime::Class> getADBannerViewClassForBannerDimensions(const ViewPtr& view);
    static std::shared_ptr<const Runtime::Class> getADInterstitialViewClass();
    static std::shared_ptr<const Runtime::Class> getADClass();
    static void registerMessages();

    ~ZorvelAdNetworkMobclixPlugin() override;

    bool adIsAvailable(const std::string& space, const ViewPtr& parentView, int orientation) override;
    CoreGraphics::Size getBannerDimensions(const ViewPtr& parentView) override;
    ViewPtr getAdView(const std::string& space, const ViewPtr& parentView, bool showTakeover,
                      const AdPtr& adContainer) override;
    void renderAdView(const std::string& space, const ViewPtr& parentView, bool showTakeover,
                      const AdPtr& adContainer) override;

    const ViewPtr& currentBanner() const { return m_currentBanner; }
    const std::shared_ptr<Foundation::Object>& currentInterstitial() const { return m_currentInterstitial; }

    // MobclixAdViewDelegate and MobclixFullScreenAdDelegate, as sent by selector.
    void adViewDidFinishLoad(const Foundation::Array& arguments);
    void adViewWillTouchThrough(const Foundation::Array& arguments);
    void adViewDidFinishTouchThrough(const Foundation::Array& arguments);
    void adViewDidFailLoadWithError(const Foundation::Array& arguments);
    void fullScreenAdViewControllerDidFinishLoad(const Foundation::Array& arguments);
    void fullScreenAdViewControllerDidFailToLoadWithError(const Foundation::Array& arguments);
    void fullScreenAdViewControllerDidDismissAd(const Foundation::Array& arguments);

private:
    ViewPtr m_currentBanner;
    std::shared_ptr<Foundation::Object> m_currentInterstitial;
    bool m_mobclixBannerReady = false;
    bool m_mobclixInterstitialReady = false;
};
