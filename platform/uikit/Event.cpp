#include "platform/uikit/Event.h"

#include "platform/foundation/Clock.h"
#include "platform/uikit/Touch.h"

namespace UIKit {

Event::Event(TouchSet touches, EventType type)
    : m_touches(std::move(touches)), m_type(type), m_timestamp(Foundation::Clock::monotonic())
{
}

TouchSet Event::touchesForView(const std::shared_ptr<View>& view) const
{
    TouchSet touches;
    for (const auto& touch : m_touches)
        if (touch->view() == view)
            touches.push_back(touch);
    return touches;
}

TouchSet Event::touchesForWindow(const std::shared_ptr<Window>& window) const
{
    TouchSet touches;
    for (const auto& touch : m_touches)
        if (touch->window() == window)
            touches.push_back(touch);
    return touches;
}

} // namespace UIKit
