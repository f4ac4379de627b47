#include "platform/uikit/Touch.h"

#include "platform/foundation/Clock.h"
#include "platform/uikit/Window.h"

namespace UIKit {

Touch::Touch(const std::shared_ptr<Window>& window, CoreGraphics::Point locationInWindow, int tapCount)
    : m_window(window), m_location(locationInWindow), m_previous(locationInWindow), m_tapCount(tapCount),
      m_timestamp(Foundation::Clock::monotonic())
{
}

CoreGraphics::Point Touch::inView(CoreGraphics::Point inWindow, const std::shared_ptr<View>& view) const
{
    auto window = m_window.lock();
    if (!view || view == window || !window)
        return inWindow;
    return view->convertPointFromView(inWindow, window);
}

CoreGraphics::Point Touch::locationInView(const std::shared_ptr<View>& view) const
{
    return inView(m_location, view);
}

CoreGraphics::Point Touch::previousLocationInView(const std::shared_ptr<View>& view) const
{
    return inView(m_previous, view);
}

void Touch::moveTo(CoreGraphics::Point locationInWindow)
{
    m_previous = m_location;
    m_location = locationInWindow;
    m_phase = TouchPhase::Moved;
    m_timestamp = Foundation::Clock::monotonic();
}

void Touch::setPhase(TouchPhase phase)
{
    m_phase = phase;
    m_timestamp = Foundation::Clock::monotonic();
}

} // namespace UIKit
