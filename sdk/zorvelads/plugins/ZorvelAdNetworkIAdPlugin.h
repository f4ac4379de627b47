// The plug-in of the "iad" network: the shared iAd banner (inline) and interstitial (takeover,
// pad only) of IAdLink. iAd objects load by themselves, so a request answers only once the
// shared object reports loaded; the first request of a space usually answers nil and a later
// one finds the ad. A plug-in attaches itself to the link when made and when its ad is shown,
// and detaches when its space is cleaned up or it goes.
//
// Main thread only.
#pragma once

#include "platform/services/BannerView.h"
#include "platform/services/InterstitialAd.h"
#include "sdk/zorvelads/plugins/ZorvelAdNetworkBasePlugin.h"

class ZorvelAdNetworkIAdPlugin
    : public Foundation::Named<ZorvelAdNetworkIAdPlugin, "ZorvelAdNetworkIAdPlugin",
                               ZorvelAdNetworkBasePlugin>,
      public iAd::BannerViewDelegate,
      public iAd::InterstitialAdDelegate {
public:
    ~ZorvelAdNetworkIAdPlugin() override;

    bool adIsAvailable(const std::string& space, const ViewPtr& parentView, int orientation) override;
    CoreGraphics::Size getBannerDimensions(const ViewPtr& parentView) override;
    ViewPtr getAdView(const std::string& space, const ViewPtr& parentView, bool showTakeover,
                      const AdPtr& adContainer) override;
    void renderAdView(const std::string& space, const ViewPtr& parentView, bool showTakeover,
                      const AdPtr& adContainer) override;
    void cleanupAdView(const std::string& space) override;
    bool viewIsBanner(const ViewPtr& view, const std::string& space) override;

    // What the link hands on.
    bool bannerViewActionShouldBegin(const std::shared_ptr<iAd::BannerView>& banner,
                                     bool willLeaveApplication) override;
    void bannerViewActionDidFinish(const std::shared_ptr<iAd::BannerView>& banner) override;
    void bannerViewDidFailToReceiveAdWithError(const std::shared_ptr<iAd::BannerView>& banner,
                                               const Foundation::ErrorPtr& error) override;
    void interstitialAdDidUnload(const std::shared_ptr<iAd::InterstitialAd>& ad) override;
    void interstitialAdDidLoad(const std::shared_ptr<iAd::InterstitialAd>& ad) override;
    void interstitialAdDidFailWithError(const std::shared_ptr<iAd::InterstitialAd>& ad,
                                        const Foundation::ErrorPtr& error) override;
    bool interstitialAdActionShouldBegin(const std::shared_ptr<iAd::InterstitialAd>& ad,
                                         bool willLeaveApplication) override;
    void interstitialAdActionDidFinish(const std::shared_ptr<iAd::InterstitialAd>& ad) override;

protected:
    void didCreate() override;

private:
};
