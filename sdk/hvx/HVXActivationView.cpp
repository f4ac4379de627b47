#include "sdk/hvx/HVXActivationView.h"

#include "platform/uikit/Color.h"
#include "platform/uikit/ScrollView.h"
#include "sdk/hvx/HVXNotificationCenter.h"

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

void HVXActivationView::didLeaveApplication()
{
    HVXNotificationCenter::postJSNotification("onleaveapp", std::nullopt, *this);
}

void HVXActivationView::didOpenInApplication()
{
    HVXNotificationCenter::postJSNotification("onopeninapp", std::nullopt, *this);
}
