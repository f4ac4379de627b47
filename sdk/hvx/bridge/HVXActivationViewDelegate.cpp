#include "sdk/hvx/bridge/HVXActivationViewDelegate.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/String.h"
#include "sdk/hvx/bridge/HVXNotification.h"
#include "sdk/hvx/requests/HVXSlot.h"
#include "sdk/hvx/support/HVXDelegateManager.h"
#include "sdk/hvx/views/HVXActivationView.h"

#include <array>

bool HVXActivationViewDelegate::webViewShouldStartLoadWithRequest(UIKit::WebView& webView,
                                                                  const Foundation::URLRequestPtr& request,
                                                                  UIKit::WebViewNavigationType)
{
    std::optional<Foundation::URL> url;
    if (request)
        url = request->url();
    if (!HVXNotification::isNotificationURL(url))
        return true;
    auto message = HVXNotification::notificationFromURL(url);
    auto* overlay = dynamic_cast<HVXActivationView*>(&webView);
    if (!message || !overlay || message->name() != MessageName)
        return false;
    if (!webView.isStartedByOwnMainPage(request)) {
        webView.logOncePerPage(
            "foreign overlay message",
            "HVXActivationViewDelegate: dropped \"setNativeActivationOverlay\" from a page "
            "other than the overlay's own (further ones on this page are not logged)");
        return false;
    }
    const auto& parameters = message->parameters();
    auto text = [&](std::string_view key) -> std::optional<std::string> {
        const auto* value = parameters.find(key);
        if (!value)
            return std::nullopt;
        return value->stringValue();
    };

    auto slot = m_slot.lock();
    auto manager = slot ? slot->delegateManager() : nullptr;
    if (auto activated = text("a"); activated && manager) {
        if (*activated == "1" && webView.consumeTransientActivation("activating the ad"))
            manager->didActivateAd();
        else if (*activated == "0")
            manager->didDeactivatedAd();
    }

    const std::array<std::string_view, 4> keys = {"w", "h", "x", "y"};
    bool anyFrameKey = false;
    for (auto key : keys)
        anyFrameKey = anyFrameKey || parameters.contains(key);
    CoreGraphics::Rect frame;
    if (anyFrameKey) {
        frame = overlay->frame();
        if (auto w = text("w"))
            frame.size.width = CoreGraphics::Float(Foundation::intValue(*w));
        if (auto h = text("h"))
            frame.size.height = CoreGraphics::Float(Foundation::intValue(*h));
        if (auto x = text("x"))
            frame.origin.x = CoreGraphics::Float(Foundation::intValue(*x));
        if (auto y = text("y"))
            frame.origin.y = CoreGraphics::Float(Foundation::intValue(*y));
    } else if (auto superview = overlay->superview()) {
        frame = superview->bounds();
    }
    setActivationOverlayFrameOnNextRunLoop(frame);
    return false;
}

void HVXActivationViewDelegate::setActivationOverlayFrameOnNextRunLoop(const CoreGraphics::Rect& frame)
{
    auto self = this->self<HVXActivationViewDelegate>();
    Dispatch::Queue::main().async([self, frame] {
        if (auto slot = self->slot(); slot && slot->activationView())
            slot->activationView()->setFrame(frame);
    });
}
