#include "sdk/hvx/XWJBannerView.h"

#include "sdk/hvx/requests/HVXSlot.h"
#include "sdk/hvx/statistics/HVXClickTrackerCollection.h"
#include "sdk/hvx/support/HVXDelegateManager.h"

XWJBannerView::~XWJBannerView()
{
    if (auto own = slot()) {
        own->setAdSizeDelegate({});
        own->delegateManager()->setAppEventDelegate({});
    }
}

std::shared_ptr<HVXAdSizeDelegate> XWJBannerView::adSizeDelegate() const
{
    auto own = slot();
    return own ? own->adSizeDelegate() : nullptr;
}

void XWJBannerView::setAdSizeDelegate(std::weak_ptr<HVXAdSizeDelegate> delegate)
{
    if (auto own = slot())
        own->setAdSizeDelegate(std::move(delegate));
}

std::shared_ptr<HVXAppEventDelegate> XWJBannerView::appEventDelegate() const
{
    auto own = slot();
    return own ? own->delegateManager()->appEventDelegate() : nullptr;
}

void XWJBannerView::setAppEventDelegate(std::weak_ptr<HVXAppEventDelegate> delegate)
{
    if (auto own = slot())
        own->delegateManager()->setAppEventDelegate(std::move(delegate));
}

bool XWJBannerView::enableManualImpressions() const
{
    auto own = slot();
    return own && own->manualImpressionsEnabled();
}

void XWJBannerView::setEnableManualImpressions(bool enable)
{
    if (auto own = slot())
        own->setManualImpressionsEnabled(enable);
}

void XWJBannerView::resize(HVXAdSize size)
{
    HVXBannerView::setAdSize(size, false);
}

void XWJBannerView::recordImpression()
{
    if (auto own = slot())
        HVXClickTrackerCollection::sharedInstance()->trackURLs(own->pendingManualTrackingURLs());
}
