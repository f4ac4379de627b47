#include "sdk/zorvelads/takeover/ZorvelAdViewController.h"

#include "platform/uikit/View.h"
#include "sdk/zorvelads/takeover/detail/TakeoverContent.h"

#include <cmath>
#include <numbers>

std::shared_ptr<ZorvelAdViewController>
ZorvelAdViewController::initWithAd(const std::shared_ptr<ZorvelAd>& ad)
{
    auto controller = Foundation::Object::create<ZorvelAdViewController>();
    controller->setUp(ad);
    return controller;
}

void ZorvelAdViewController::adjustViewForCurrentUserInterface()
{
    if (ZorvelTakeover::isVideo(adFrame()))
        adjustToOrientation(interfaceOrientation());
}

void ZorvelAdViewController::adjustToOrientation(UIKit::InterfaceOrientation orientation)
{
    std::shared_ptr<UIKit::View> shown = adView();
    if (!shown)
        return;
    using CoreGraphics::AffineTransform;
    shown->setTransform(AffineTransform::identity());
    const CoreGraphics::Rect bounds = view()->bounds();
    const double e = std::floor((bounds.height() - bounds.width()) * 0.5);
    if (orientation == UIKit::InterfaceOrientationPortrait)
        shown->setTransform(AffineTransform::rotation(-std::numbers::pi / 2).translated(-e, -e));
    else if (orientation == UIKit::InterfaceOrientationPortraitUpsideDown)
        shown->setTransform(AffineTransform::rotation(std::numbers::pi / 2).translated(e, e));
    shown->setFrame(bounds);
}

void ZorvelAdViewController::didRotateFromInterfaceOrientation(
    UIKit::InterfaceOrientation fromInterfaceOrientation)
{
    Named::didRotateFromInterfaceOrientation(fromInterfaceOrientation);
    adjustViewForCurrentUserInterface();
}
