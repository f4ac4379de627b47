// The full-screen controller of a takeover whose page carries its own MRAID script, presented
// modally from the ad's parent view controller (ZorvelAd::showTakeover). It stays in portrait
// whatever the device does, its view filling the main screen.
//
//     auto controller = ZorvelAdMraidViewController::initWithAd(ad);
//     parent->presentViewController(controller, false);
//     ...
//     controller->removeWindow();
//
// Main-thread object.
#pragma once

#include "sdk/zorvelads/takeover/detail/ZorvelAdModalController.h"

class ZorvelAdMraidViewController
    : public Foundation::Named<ZorvelAdMraidViewController, "ZorvelAdMraidViewController",
                               ZorvelAdModalController> {
public:
    static std::shared_ptr<ZorvelAdMraidViewController> initWithAd(const std::shared_ptr<ZorvelAd>& ad);

    bool shouldAutorotateToInterfaceOrientation(UIKit::InterfaceOrientation orientation) const override;
    UIKit::InterfaceOrientationMask supportedInterfaceOrientations() const override;
    bool shouldAutorotate() const override { return false; }
    void didRotateFromInterfaceOrientation(UIKit::InterfaceOrientation fromInterfaceOrientation) override;
};
