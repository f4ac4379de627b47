// The plug-in of the "jumptap" network: its ad widget ("JTAdWidget", found by class name) as a
// 300 x 250, 728 x 90 or 320 x 50 banner inline (the medium rectangle tried first) and as an
// interstitial for a takeover. The widget asks the plug-in back for the publisher, site and ad
// spot (by the last size fitted) and whether it is an interstitial; the last size and the
// interstitial mode are shared by every plug-in of the process, as the widget's questions come
// after the request.
//
// Main thread only.
#pragma once

#include "platform/foundation/Dictionary.h"
#include "sdk/zorvelads/plugins/ZorvelAdNetworkBasePlugin.h"

namespace Runtime {
class Class;
}

class ZorvelAdNetworkJumptapPlugin
    : public Foundation::Named<ZorvelAdNetworkJumptapPlugin, "ZorvelAdNetworkJumptapPlugin",
                               ZorvelAdNetworkBasePlugin> {
public:
    // The last size fitted: 0 none, 1 banner, 2 leaderboard, 3 medium rectangle.
    static int lastSizeKind();
    static std::shared_ptr<const Runtime::Class> getADBannerViewClass();
    static std::shared_ptr<const Runtime::Class> getADInterstitialViewClass()
    {
        return getADBannerViewClass();
    }
    static bool jumptapEnabled();
    static void registerMessages();

    ~ZorvelAdNetworkJumptapPlugin() override;

    bool adIsAvailable(const std::string& space, const ViewPtr& parentView, int orientation) override;
    CoreGraphics::Size getBannerDimensions(const ViewPtr& parentView) override;
    ViewPtr getAdView(const std::string& space, const ViewPtr& parentView, bool showTakeover,
                      const AdPtr& adContainer) override;
    void renderAdView(const std::string& space, const ViewPtr& parentView, bool showTakeover,
                      const AdPtr& adContainer) override;

    const ViewPtr& currentBanner() const { return m_currentBanner; }
    const ViewPtr& currentInterstitial() const { return m_currentInterstitial; }

    // JTAdWidgetDelegate, as sent by selector.
    Foundation::Value publisherId(const Foundation::Array& arguments);
    Foundation::Value site(const Foundation::Array& arguments);
    Foundation::Value adSpot(const Foundation::Array& arguments);
    Foundation::Value isInterstitial(const Foundation::Array& arguments);
    Foundation::Value shouldRenderAd(const Foundation::Array& arguments);
    void beginAdInteraction(const Foundation::Array& arguments);
    void endAdInteraction(const Foundation::Array& arguments);
    void adWidgetDidFailToShowAd(const Foundation::Array& arguments);
    void beginDisplayingInterstitial(const Foundation::Array& arguments);
    void endDisplayingInterstitial(const Foundation::Array& arguments);

private:
    bool m_internetAvailable = false;
    ViewPtr m_currentBanner;
    ViewPtr m_currentInterstitial;
};
