// The plug-in of the "millennial media" network: its ad view ("MMAdView", found by class name)
// as a 320 x 53 banner or a 300 x 250 rectangle inline, and as a cached full-screen ad for a
// takeover, with the application's tavrinMillennialAppKey (and interstitial key). The
// network's class factories (adWithFrame:..., interstitialWithType:...) are sent to a fresh
// instance of the class; its callbacks come back by selector (registerMessages).
//
// Main thread only.
#pragma once

#include "platform/foundation/Dictionary.h"
#include "sdk/zorvelads/plugins/ZorvelAdNetworkBasePlugin.h"

namespace Runtime {
class Class;
}

class ZorvelAdNetworkMillennialPlugin
    : public Foundation::Named<ZorvelAdNetworkMillennialPlugin, "ZorvelAdNetworkMillennialPlugin",
                               ZorvelAdNetworkBasePlugin> {
public:
    ~ZorvelAdNetworkMillennialPlugin() override;

    static std::shared_ptr<const Runtime::Class> getADBannerViewClass();
    static std::shared_ptr<const Runtime::Class> getADInterstitialViewClass()
    {
        return getADBannerViewClass();
    }
    static bool millenialAdEnabled();
    static void registerMessages();

    bool adIsAvailable(const std::string& space, const ViewPtr& parentView, int orientation) override;
    CoreGraphics::Size getBannerDimensions(const ViewPtr& parentView) override;
    // 3 for a 300 x 250 rectangle, else 1 (banner).
    int getMMAdTypeForView(const ViewPtr& parentView);
    ViewPtr getAdView(const std::string& space, const ViewPtr& parentView, bool showTakeover,
                      const AdPtr& adContainer) override;
    void renderAdView(const std::string& space, const ViewPtr& parentView, bool showTakeover,
                      const AdPtr& adContainer) override;

    const ViewPtr& currentBanner() const { return m_currentBanner; }
    const ViewPtr& currentInterstitial() const { return m_currentInterstitial; }

    // MMAdDelegate, as sent by selector.
    Foundation::Value requestData(const Foundation::Array& arguments);
    Foundation::Value accelerometerEnabled(const Foundation::Array& arguments);
    void adRequestSucceeded(const Foundation::Array& arguments);
    void adRequestFailed(const Foundation::Array& arguments);
    void adWasTapped(const Foundation::Array& arguments);
    void adModalWillAppear(const Foundation::Array& arguments);
    void adModalDidAppear(const Foundation::Array& arguments);
    void adModalWasDismissed(const Foundation::Array& arguments);
    void applicationWillTerminateFromAd(const Foundation::Array& arguments);
    void adRequestIsCaching(const Foundation::Array& arguments);
    void adRequestFinishedCaching(const Foundation::Array& arguments);

private:
    bool m_internetAvailable = false;
    ViewPtr m_currentBanner;
    ViewPtr m_currentInterstitial;
};
