// One finger on the screen for the length of one gesture: where it is and was (in its window),
// its phase, how many taps it follows, when it last changed (clock time), and the view it
// first touched (found by hit testing when the window receives it in the began phase). The
// touch driver makes touches and moves them through their phases; views read them.
#pragma once

#include "platform/foundation/Object.h"
#include "platform/graphics/Geometry.h"

#include <memory>

namespace UIKit {

class View;
class Window;

enum class TouchPhase : int { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Cancelled = 4 };

// Ended or cancelled: the finger's gesture is over.
inline bool isOver(TouchPhase phase)
{
    return phase == TouchPhase::Ended || phase == TouchPhase::Cancelled;
}

class Touch : public Foundation::Named<Touch, "UITouch"> {
public:
    Touch(const std::shared_ptr<Window>& window, CoreGraphics::Point locationInWindow, int tapCount = 1);

    TouchPhase phase() const { return m_phase; }
    int tapCount() const { return m_tapCount; }
    // Monotonic clock seconds of the last change.
    double timestamp() const { return m_timestamp; }
    std::shared_ptr<View> view() const { return m_view; }
    std::shared_ptr<Window> window() const { return m_window.lock(); }

    // In the view's coordinates; a null view means the touch's window.
    CoreGraphics::Point locationInView(const std::shared_ptr<View>& view) const;
    CoreGraphics::Point previousLocationInView(const std::shared_ptr<View>& view) const;

    // Driving the touch (the touch driver and the window).
    void moveTo(CoreGraphics::Point locationInWindow);
    void setPhase(TouchPhase phase);
    void setView(std::shared_ptr<View> view) { m_view = std::move(view); }

private:
    CoreGraphics::Point inView(CoreGraphics::Point inWindow, const std::shared_ptr<View>& view) const;

    std::weak_ptr<Window> m_window;
    std::shared_ptr<View> m_view;
    CoreGraphics::Point m_location;
    CoreGraphics::Point m_previous;
    TouchPhase m_phase = TouchPhase::Began;
    int m_tapCount;
    double m_timestamp;
};

} // namespace UIKit
