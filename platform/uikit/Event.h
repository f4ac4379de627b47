// What the window delivers to views: a set of touches that changed together (the touches
// type), with the time it happened. Views ask it for all its touches or those of one view.
#pragma once

#include "platform/foundation/Object.h"
#include "platform/uikit/Responder.h"

#include <memory>

namespace UIKit {

enum class EventType : int { Touches = 0, Motion = 1, RemoteControl = 2 };

class Event : public Foundation::Named<Event, "UIEvent"> {
public:
    explicit Event(TouchSet touches, EventType type = EventType::Touches);

    EventType type() const { return m_type; }
    double timestamp() const { return m_timestamp; }
    const TouchSet& allTouches() const { return m_touches; }
    TouchSet touchesForView(const std::shared_ptr<View>& view) const;
    TouchSet touchesForWindow(const std::shared_ptr<Window>& window) const;

private:
    TouchSet m_touches;
    EventType m_type;
    double m_timestamp;
};

} // namespace UIKit
