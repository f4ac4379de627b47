#include "platform/services/Event.h"

#include "platform/services/EventStore.h"

namespace EventKit {

std::shared_ptr<Event> Event::eventWithEventStore(const std::shared_ptr<EventStore>& store)
{
    auto event = Foundation::Object::create<Event>();
    event->m_store = store;
    return event;
}

} // namespace EventKit
