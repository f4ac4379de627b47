// A publisher banner with an activation overlay in front of its ad: the user swipes the
// overlay away to activate the ad, which the swipe delegate hears.
#pragma once

#include "sdk/hvx/XWJBannerView.h"

class HVXSwipeableBannerViewDelegate;

class XWJSwipeableBannerView
    : public Foundation::Named<XWJSwipeableBannerView, "XWJSwipeableBannerView", XWJBannerView> {
public:
    using Named::Named;

    std::shared_ptr<HVXSwipeableBannerViewDelegate> swipeDelegate() const;
    void setSwipeDelegate(std::weak_ptr<HVXSwipeableBannerViewDelegate> delegate);

protected:
    void commonInitializer() override;
};
