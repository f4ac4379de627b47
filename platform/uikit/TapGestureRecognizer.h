// UITapGestureRecognizer: recognises a tap, the required number of fingers touching down and
// lifting without moving more than 10 points, the last of them ending a touch of at least the
// required tap count. Anything else fails it. As the platform does since its sixth version, a
// single-finger single-tap recogniser on an ancestor leaves a tap on a button or a segmented
// control to that control.
//
//     auto tap = std::make_shared<UIKit::TapGestureRecognizer>(self, "adClicked:");
//     bannerView->addGestureRecognizer(tap);
#pragma once

#include "platform/uikit/GestureRecognizer.h"

#include <utility>
#include <vector>

namespace UIKit {

class TapGestureRecognizer
    : public Foundation::Named<TapGestureRecognizer, "UITapGestureRecognizer", GestureRecognizer> {
public:
    // How far a finger may move before the tap fails.
    static constexpr CoreGraphics::Float allowableMovement = 10;

    using Named::Named;

    int numberOfTapsRequired() const { return m_numberOfTapsRequired; }
    void setNumberOfTapsRequired(int taps) { m_numberOfTapsRequired = taps; }
    int numberOfTouchesRequired() const { return m_numberOfTouchesRequired; }
    void setNumberOfTouchesRequired(int touches) { m_numberOfTouchesRequired = touches; }

    void reset() override;
    void touchesBegan(const TouchSet& touches, const Event* event) override;
    void touchesMoved(const TouchSet& touches, const Event* event) override;
    void touchesEnded(const TouchSet& touches, const Event* event) override;
    void touchesCancelled(const TouchSet& touches, const Event* event) override;

private:
    // Each finger and where it touched down, in the window.
    std::vector<std::pair<std::weak_ptr<Touch>, CoreGraphics::Point>> m_starts;
    int m_numberOfTapsRequired = 1;
    int m_numberOfTouchesRequired = 1;
};

} // namespace UIKit
