// The plug-in of the "greystripe" network: a banner class chosen by the parent's size
// ("GSLeaderboardAdView" on the pad, "GSMediumRectangleAdView", "GSMobileBannerAdView") that
// fills the parent, and the full-screen ad ("GSFullscreenAd") for a takeover, found by class
// name and made once per plug-in, with the application's tavrinGreystripeApplicationID. Its
// lines are written whatever the debug switch.
//
// Main thread only.
#pragma once

#include "platform/foundation/Dictionary.h"
#include "sdk/zorvelads/plugins/ZorvelAdNetworkBasePlugin.h"

namespace Runtime {
class Class;
}

class ZorvelAdNetworkGreystripePlugin
    : public Foundation::Named<ZorvelAdNetworkGreystripePlugin, "ZorvelAdNetworkGreystripePlugin",
                               ZorvelAdNetworkBasePlugin> {
public:
    static std::shared_ptr<const Runtime::Class> getADInterstitialViewClass();
    // The text of a fetch failure's code.
    static std::string errorText(int64_t code);
    static void registerMessages();

    ~ZorvelAdNetworkGreystripePlugin() override;

    // The banner class for the parent's size; nothing when none fits (or no height).
    std::shared_ptr<const Runtime::Class> getADBannerViewClassWithView(const ViewPtr& parentView);
    bool adIsAvailable(const std::string& space, const ViewPtr& parentView, int orientation) override;
    ViewPtr getAdView(const std::string& space, const ViewPtr& parentView, bool showTakeover,
                      const AdPtr& adContainer) override;
    void renderAdView(const std::string& space, const ViewPtr& parentView, bool showTakeover,
                      const AdPtr& adContainer) override;
    void cleanupAdView(const std::string& space) override;

    const ViewPtr& currentBanner() const { return m_currentBanner; }
    const std::shared_ptr<Foundation::Object>& currentInterstitial() const { return m_currentInterstitial; }

    // GSAdDelegate, as sent by selector.
    Foundation::Value greystripeGUID(const Foundation::Array& arguments);
    Foundation::Value greystripeBannerAutoload(const Foundation::Array& arguments);
    Foundation::Value greystripeBannerDisplayViewController(const Foundation::Array& arguments);
    void greystripeAdFetchSucceeded(const Foundation::Array& arguments);
    void greystripeAdFetchFailed(const Foundation::Array& arguments);
    void greystripeAdClickedThrough(const Foundation::Array& arguments);
    void greystripeWillPresentModalViewController(const Foundation::Array& arguments);
    void greystripeWillDismissModalViewController(const Foundation::Array& arguments);
    void greystripeDidDismissModalViewController(const Foundation::Array& arguments);

private:
    // The container of the ad the message is about: the takeover one for the interstitial,
    // the inline one for the banner, none otherwise.
    AdPtr containerOfAd(const Foundation::Array& arguments) const;

    ViewPtr m_currentBanner;
    std::shared_ptr<Foundation::Object> m_currentInterstitial;
};
