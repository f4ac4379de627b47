#include "sdk/hvx/XWJSwipeableBannerView.h"

#include "sdk/hvx/requests/HVXSlot.h"
#include "sdk/hvx/support/HVXDelegateManager.h"

void XWJSwipeableBannerView::commonInitializer()
{
    setSlot(HVXSlot::initSwipeableWithView(self<HVXBannerView>()));
}

std::shared_ptr<HVXSwipeableBannerViewDelegate> XWJSwipeableBannerView::swipeDelegate() const
{
    auto own = slot();
    return own ? own->delegateManager()->swipeDelegate() : nullptr;
}

void XWJSwipeableBannerView::setSwipeDelegate(std::weak_ptr<HVXSwipeableBannerViewDelegate> delegate)
{
    if (auto own = slot()) {
        own->delegateManager()->setSwipeDelegate(std::move(delegate));
        own->delegateManager()->setAdView(weakSelf<HVXBannerView>());
    }
}
