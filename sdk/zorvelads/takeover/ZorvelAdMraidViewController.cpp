#include "sdk/zorvelads/takeover/ZorvelAdMraidViewController.h"

#include "platform/uikit/Screen.h"
#include "platform/uikit/View.h"

std::shared_ptr<ZorvelAdMraidViewController>
ZorvelAdMraidViewController::initWithAd(const std::shared_ptr<ZorvelAd>& ad)
{
    auto controller = Foundation::Object::create<ZorvelAdMraidViewController>();
    controller->setUp(ad);
    return controller;
}

bool ZorvelAdMraidViewController::shouldAutorotateToInterfaceOrientation(
    UIKit::InterfaceOrientation orientation) const
{
    return orientation == UIKit::InterfaceOrientationPortrait;
}

UIKit::InterfaceOrientationMask ZorvelAdMraidViewController::supportedInterfaceOrientations() const
{
    return UIKit::InterfaceOrientationMaskPortrait;
}

void ZorvelAdMraidViewController::didRotateFromInterfaceOrientation(
    UIKit::InterfaceOrientation fromInterfaceOrientation)
{
    Named::didRotateFromInterfaceOrientation(fromInterfaceOrientation);
    view()->setFrame(UIKit::Screen::mainScreen()->bounds());
}
