// The recogniser a scroll view drags its content with: it follows the first finger that lands
// in the scroll view, begins when that finger has moved more than 10 points along a way the
// content can move (taking the touch from the views under it), moves the content with the
// finger while it changes, and ends with the finger, handing the scroll view the finger's
// last speed (none when it rested before lifting). A finger that lands on moving content
// stops it and is recognised at once, so the content never sees it. A finger that lifts
// without dragging fails, and the views keep their tap.
#pragma once

#include "platform/uikit/GestureRecognizer.h"

namespace UIKit {
class ScrollView;
}

namespace UIKit::detail {

class ScrollViewPanRecognizer
    : public Foundation::Named<ScrollViewPanRecognizer, "UIScrollViewPanGestureRecognizer",
                               GestureRecognizer> {
public:
    void reset() override;
    void touchesBegan(const TouchSet& touches, const Event* event) override;
    void touchesMoved(const TouchSet& touches, const Event* event) override;
    void touchesEnded(const TouchSet& touches, const Event* event) override;
    void touchesCancelled(const TouchSet& touches, const Event* event) override;

private:
    std::shared_ptr<ScrollView> scrollView() const;
    // The finger followed, when it is among the touches.
    std::shared_ptr<Touch> followed(const TouchSet& touches) const;
    // Where the finger is in the scroll view's superview, whose coordinates do not move with
    // the content.
    CoreGraphics::Point place(const Touch& touch) const;
    // The end of the finger's gesture, at the speed it lifted with.
    void finish(CoreGraphics::Point velocity, GestureRecognizerState state);

    std::weak_ptr<Touch> m_touch;
    CoreGraphics::Point m_start;
    CoreGraphics::Point m_last;
    double m_lastTime = 0;
    CoreGraphics::Point m_velocity;
};

} // namespace UIKit::detail
