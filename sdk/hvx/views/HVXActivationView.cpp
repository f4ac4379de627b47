#include "sdk/hvx/views/HVXActivationView.h"

#include "platform/uikit/Color.h"
#include "platform/uikit/ScrollView.h"
#include "sdk/hvx/HVXBannerView.h"
#include "sdk/hvx/bridge/HVXActivationViewDelegate.h"
#include "sdk/hvx/bridge/HVXNotificationCenter.h"
#include "sdk/hvx/bridge/HVXWebViewDelegate.h"
#include "sdk/hvx/requests/HVXSlot.h"
#include "sdk/hvx/views/HVXOpener.h"

HVXActivationView::HVXActivationView(const CoreGraphics::Rect& frame) : Named(frame) {}

void HVXActivationView::didCreate()
{
    Named::didCreate();
    setBackgroundColor(UIKit::Color::clearColor());
    setOpaque(false);
    if (scrollView()) {
        scrollView()->setScrollEnabled(false);
        scrollView()->setScrollsToTop(false);
    }
    setClipsToBounds(true);
    setScalesPageToFit(false);
    setAutoresizingMask(UIKit::ViewAutoresizingFlexibleWidth | UIKit::ViewAutoresizingFlexibleHeight);
}

std::shared_ptr<HVXActivationView> HVXActivationView::attachToSlot(const std::shared_ptr<HVXSlot>& slot)
{
    if (!slot)
        return nullptr;
    auto banner = slot->adView();
    auto overlay =
        Foundation::Object::create<HVXActivationView>(banner ? banner->bounds() : CoreGraphics::Rect{});
    auto delegate = std::make_shared<HVXActivationViewDelegate>();
    delegate->setSlot(slot);
    overlay->setDelegate(delegate);
    slot->setActivationView(overlay, delegate);
    if (const auto& webViewDelegate = slot->webViewDelegate())
        if (auto opener = std::dynamic_pointer_cast<HVXOpener>(webViewDelegate->opener()))
            opener->setDelegate(overlay);
    return overlay;
}

void HVXActivationView::didLeaveApplication()
{
    HVXNotificationCenter::postJSNotification("onleaveapp", std::nullopt, *this);
}

void HVXActivationView::didOpenInApplication()
{
    HVXNotificationCenter::postJSNotification("onopeninapp", std::nullopt, *this);
}
