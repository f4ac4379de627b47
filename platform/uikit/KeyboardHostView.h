// The keyboard as the view tree holds it: the view at the top of the keyboard window that
// carries, from top to bottom, the first responder's input accessory view and either its input
// view or the keys. Code that looks for the keyboard walks each window's direct subviews for
// the platform's private class name "UIPeripheralHostView"; this view answers that name, our
// documented equivalent of the platform's keyboard host.
//
// Both views keep their own height and take the keyboard's width; without an input view the
// keys are as tall as the platform's (keysHeight). The keys are drawn, not separate views:
// our keyboard is typed into through the text inputs' entry points, never by tapping keys.
#pragma once

#include "platform/uikit/TextInputTraits.h"
#include "platform/uikit/View.h"

#include <memory>

namespace UIKit {

class KeyboardHostView : public Foundation::Named<KeyboardHostView, "UIPeripheralHostView", View> {
public:
    // The height of the keys for the device and the interface orientation: 216 points on the
    // phone in portrait and 162 in landscape, 264 and 352 on the tablet.
    static CoreGraphics::Float keysHeight();

    // What the keyboard shows next; views that are not given leave the host.
    void setContent(std::shared_ptr<View> inputView, std::shared_ptr<View> accessoryView,
                    const TextInputTraits& traits);
    const std::shared_ptr<View>& shownInputView() const { return m_inputView; }
    const std::shared_ptr<View>& shownAccessoryView() const { return m_accessoryView; }

    // The keyboard's size at `size.width`.
    Size sizeThatFits(Size size) const override;
    void layoutSubviews() override;
    void drawRect(CoreGraphics::Context& context, const Rect& rect) override;

protected:
    // The keys depend only on the traits and the bounds; an accessory view's height moves them
    // without marking the host, so a host with one draws every time.
    bool keepsDrawing() const override { return !m_accessoryView; }

private:
    CoreGraphics::Float contentHeight() const;

    std::shared_ptr<View> m_inputView;
    std::shared_ptr<View> m_accessoryView;
    TextInputTraits m_traits;
};

} // namespace UIKit
