#include "sdk/hvx/bridge/HVXActivationViewDelegate.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/String.h"
#include "sdk/hvx/bridge/HVXNotification.h"
#include "sdk/hvx/requests/HVXSlot.h"
#include "sdk/hvx/support/HVXDelegateManager.h"
#include "sdk/hvx/views/HVXActivationView.h"

#include <array>

HVXActivationViewDelegate::HVXActivationViewDelegate()
    : m_bridge("HVXActivationViewDelegate", HVXNotification::bridgeForm())
{
    m_bridge.setForeignSenderLine(
        "HVXActivationViewDelegate: dropped \"%@\" from a page other than the overlay's own");
}

bool HVXActivationViewDelegate::webViewShouldStartLoadWithRequest(UIKit::WebView& webView,
                                                                  const Foundation::URLRequestPtr& request,
                                                                  UIKit::WebViewNavigationType)
{
    UIKit::WebViewBridge::Received received = m_bridge.receive(webView, request);
    if (received.verdict == UIKit::WebViewBridge::Verdict::NotACommand)
        return true;
    auto* overlay = dynamic_cast<HVXActivationView*>(&webView);
    if (!received.command || !overlay || received.command->name != MessageName)
        return false;
    const auto& parameters = received.command->parameters;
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
