// Told when the user activates a swipeable banner's ad (the activation overlay gives way) and
// when the ad returns to its resting state.
#pragma once

#include <memory>

class HVXBannerView;

class HVXSwipeableBannerViewDelegate {
public:
    virtual ~HVXSwipeableBannerViewDelegate() = default;
    virtual void adViewDidActivateAd(const std::shared_ptr<HVXBannerView>& view) {}
    virtual void adViewDidDeactivateAd(const std::shared_ptr<HVXBannerView>& view) {}
};
