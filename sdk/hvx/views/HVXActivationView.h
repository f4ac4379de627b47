// The activation overlay of a swipeable banner: a clear web view laid over the ad that shows
// the overlay page the slot fetched. The page says through one gmsg message
// ("setNativeActivationOverlay") whether the user activated or deactivated the ad and where the
// overlay should lie (HVXActivationViewDelegate acts on it). The overlay is also the delegate
// of the banner's opener, and tells its page "onleaveapp" when the user is sent out of the
// application and "onopeninapp" when a screen opens inside it.
//
//     HVXActivationView::attachToSlot(slot); // initSwipeableWithView
//
// Main-thread object.
#pragma once

#include "platform/webview/WebView.h"
#include "sdk/hvx/views/detail/HVXOpenerDelegate.h"

#include <memory>

class HVXSlot;

class HVXActivationView : public Foundation::Named<HVXActivationView, "HVXActivationView", UIKit::WebView>,
                          public HVXOpenerDelegate {
public:
    explicit HVXActivationView(const CoreGraphics::Rect& frame);

    // A swipeable slot's overlay: made over the slot's banner view with a delegate of its own
    // that knows the slot, kept by the slot in front of its ad, and the delegate of the opener
    // of the slot's ad web view.
    static std::shared_ptr<HVXActivationView> attachToSlot(const std::shared_ptr<HVXSlot>& slot);

    // The opener's reports (HVXOpenerDelegate).
    void didLeaveApplication() override;
    void didOpenInApplication() override;

protected:
    void didCreate() override;
};
