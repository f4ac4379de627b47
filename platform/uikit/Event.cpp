#include "platform/uikit/Event.h"

#include "platform/foundation/Clock.h"
#include "platform/uikit/Touch.h"

namespace UIKit {

Event::Event(TouchSet touches, EventType type)
    : m_touches(std::move(touches)), m_type(type), m_timestamp(Foundation::Clock::monotonic())
{
}

namespace {

template <class Predicate> TouchSet touchesOf(const TouchSet& all, const Predicate& belongs)
{
    TouchSet touches;
    for (const auto& touch : all)
        if (belongs(*touch))
            touches.push_back(touch);
    return touches;
}

} // namespace

TouchSet Event::touchesForView(const std::shared_ptr<View>& view) const
{
    return touchesOf(m_touches, [&](const Touch& touch) { return touch.view() == view; });
}

TouchSet Event::touchesForWindow(const std::shared_ptr<Window>& window) const
{
    return touchesOf(m_touches, [&](const Touch& touch) { return touch.window() == window; });
}

} // namespace UIKit
