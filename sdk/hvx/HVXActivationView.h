// The activation overlay of a swipeable banner: a clear web view laid over the ad that shows
// the overlay page the slot fetched. The page says through one gmsg message
// ("setNativeActivationOverlay") whether the user activated or deactivated the ad and where the
// overlay should lie (HVXActivationViewDelegate acts on it). The overlay is also the delegate
// of the banner's opener, and tells its page "onleaveapp" when the user is sent out of the
// application and "onopeninapp" when a screen opens inside it.
//
//     auto overlay = Foundation::Object::create<HVXActivationView>(bannerView->bounds());
//     overlay->setDelegate(overlayDelegate);
//     bannerView->addSubview(overlay);
//
// Main-thread object.
#pragma once

#include "platform/webview/WebView.h"

class HVXActivationView : public Foundation::Named<HVXActivationView, "HVXActivationView", UIKit::WebView> {
public:
    explicit HVXActivationView(const CoreGraphics::Rect& frame);

    // The opener's reports (HVXOpenerDelegate).
    void didLeaveApplication();
    void didOpenInApplication();

protected:
    void didCreate() override;
};
