// What an application (or the SDK's own application-open controller) hears from an
// interstitial. Every method is optional; all calls arrive on the main thread; the error is
// always an HVXRequestError.
#pragma once

#include "platform/foundation/Error.h"

#include <memory>

class HVXInterstitial;

class HVXInterstitialDelegate {
public:
    virtual ~HVXInterstitialDelegate() = default;
    virtual void interstitialDidReceiveAd(const std::shared_ptr<HVXInterstitial>& ad) {}
    virtual void interstitialDidFailToReceiveAdWithError(const std::shared_ptr<HVXInterstitial>& ad,
                                                         const Foundation::ErrorPtr& error)
    {
    }
    virtual void interstitialWillPresentScreen(const std::shared_ptr<HVXInterstitial>& ad) {}
    virtual void interstitialWillDismissScreen(const std::shared_ptr<HVXInterstitial>& ad) {}
    virtual void interstitialDidDismissScreen(const std::shared_ptr<HVXInterstitial>& ad) {}
    virtual void interstitialWillLeaveApplication(const std::shared_ptr<HVXInterstitial>& ad) {}
};
