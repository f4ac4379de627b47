// The view controller the login sheet stands on (and the invisible controller that presents
// it): it allows every interface orientation, so the sheet turns with the device whatever
// the screens under it allow.
#pragma once

#include "platform/uikit/ViewController.h"

class HttpAutorotatingViewController
    : public Foundation::Named<HttpAutorotatingViewController, "HttpAutorotatingViewController",
                               UIKit::ViewController> {
public:
    bool shouldAutorotateToInterfaceOrientation(UIKit::InterfaceOrientation) const override { return true; }
    UIKit::InterfaceOrientationMask supportedInterfaceOrientations() const override
    {
        return UIKit::InterfaceOrientationMaskAll;
    }
};
