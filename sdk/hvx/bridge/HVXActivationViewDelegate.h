// The navigation policy of the activation overlay's page. Ordinary URLs (links included) load
// inside the overlay: they are neither clicks nor handed to the opener. Every gmsg URL is
// refused; only "setNativeActivationOverlay" sent to an HVXActivationView by the overlay's own
// main page (the SDK's gmsg bridge, UIKit::WebViewBridge: not a child frame's page, not a page
// the overlay went to since) acts; from any other sender it is dropped, logged once per page:
//   "a" = "1": the slot's delegate manager reports the ad activated, on a touch of the overlay,
//   which it uses up (the overlay's transient activation: a page cannot activate the ad by
//   itself); "0": deactivated;
//   "w", "h", "x", "y": the overlay's current frame with those present replaced (values that
//   are no numbers count as 0); none of them: the bounds of the overlay's superview.
// The new frame is set on the slot's overlay on the next turn of the main queue, not during
// the navigation callback.
//
// Main-thread object.
#pragma once

#include "platform/foundation/Object.h"
#include "platform/graphics/Geometry.h"
#include "platform/webview/WebViewBridge.h"
#include "platform/webview/WebViewDelegate.h"

#include <memory>

class HVXSlot;

class HVXActivationViewDelegate
    : public Foundation::Named<HVXActivationViewDelegate, "HVXActivationViewDelegate">,
      public UIKit::WebViewDelegate {
public:
    static constexpr const char* MessageName = "setNativeActivationOverlay";

    HVXActivationViewDelegate();

    std::shared_ptr<HVXSlot> slot() const { return m_slot.lock(); }
    void setSlot(std::weak_ptr<HVXSlot> slot) { m_slot = std::move(slot); }

    bool webViewShouldStartLoadWithRequest(UIKit::WebView& webView, const Foundation::URLRequestPtr& request,
                                           UIKit::WebViewNavigationType navigationType) override;

    // Queues the frame for the slot's overlay on the main queue; the queued work keeps this
    // delegate alive until it runs.
    void setActivationOverlayFrameOnNextRunLoop(const CoreGraphics::Rect& frame);

private:
    std::weak_ptr<HVXSlot> m_slot;
    UIKit::WebViewBridge m_bridge;
};
