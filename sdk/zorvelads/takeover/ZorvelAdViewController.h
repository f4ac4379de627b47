// The full-screen controller of a takeover presented modally from the ad's parent view
// controller when the page has no MRAID script of its own (ZorvelAd::showTakeover). A video
// frame is shown in landscape whatever the interface's orientation: in portrait the ad's view
// is turned a quarter to the left, upside down a quarter to the right, each shifted by half the
// difference between the view's height and width.
//
// Main-thread object.
#pragma once

#include "sdk/zorvelads/takeover/detail/ZorvelAdModalController.h"

class ZorvelAdViewController
    : public Foundation::Named<ZorvelAdViewController, "ZorvelAdViewController", ZorvelAdModalController> {
public:
    static std::shared_ptr<ZorvelAdViewController> initWithAd(const std::shared_ptr<ZorvelAd>& ad);

    // Turns a video frame's view for the interface's orientation; other frames stay as they are.
    void adjustViewForCurrentUserInterface();
    void adjustToOrientation(UIKit::InterfaceOrientation orientation);
    void didRotateFromInterfaceOrientation(UIKit::InterfaceOrientation fromInterfaceOrientation) override;

protected:
    void adViewTaken() override { adjustViewForCurrentUserInterface(); }
};
