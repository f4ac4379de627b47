// What an application hears from a banner view. Every method is optional: the defaults do
// nothing, as a delegate that does not answer the selector. All calls arrive on the main
// thread; the error is always an HVXRequestError.
#pragma once

#include "platform/foundation/Error.h"

#include <memory>

class HVXBannerView;

class HVXBannerViewDelegate {
public:
    virtual ~HVXBannerViewDelegate() = default;
    virtual void adViewDidReceiveAd(const std::shared_ptr<HVXBannerView>& view) {}
    virtual void adViewDidFailToReceiveAdWithError(const std::shared_ptr<HVXBannerView>& view,
                                                   const Foundation::ErrorPtr& error)
    {
    }
    virtual void adViewWillPresentScreen(const std::shared_ptr<HVXBannerView>& view) {}
    virtual void adViewWillDismissScreen(const std::shared_ptr<HVXBannerView>& view) {}
    virtual void adViewDidDismissScreen(const std::shared_ptr<HVXBannerView>& view) {}
    virtual void adViewWillLeaveApplication(const std::shared_ptr<HVXBannerView>& view) {}
};
