// An entry of the device's calendar (EKEvent), made for one event store and filled in by the
// application: title, notes, location, start and end, and the calendar it goes into. It only
// reaches the calendar when the store saves it (EventStore::saveEvent), which gives it an
// identifier. Code finds the class by name ("EKEvent") while the framework is installed
// (EventStore::registerClasses).
//
//     auto event = EventKit::Event::eventWithEventStore(store);
//     event->setTitle("Premiere");
//     event->setStartDate(start);
//
// Main-thread objects.
#pragma once

#include "platform/foundation/Date.h"
#include "platform/foundation/Object.h"
#include "platform/services/Calendar.h"

#include <memory>
#include <optional>
#include <string>

namespace EventKit {

class EventStore;

class Event : public Foundation::Named<Event, "EKEvent"> {
public:
    static std::shared_ptr<Event> eventWithEventStore(const std::shared_ptr<EventStore>& store);

    std::shared_ptr<EventStore> eventStore() const { return m_store.lock(); }

    const std::string& title() const { return m_title; }
    void setTitle(std::string title) { m_title = std::move(title); }
    const std::optional<std::string>& notes() const { return m_notes; }
    void setNotes(std::optional<std::string> notes) { m_notes = std::move(notes); }
    const std::optional<std::string>& location() const { return m_location; }
    void setLocation(std::optional<std::string> location) { m_location = std::move(location); }
    const std::optional<Foundation::Date>& startDate() const { return m_startDate; }
    void setStartDate(std::optional<Foundation::Date> date) { m_startDate = date; }
    const std::optional<Foundation::Date>& endDate() const { return m_endDate; }
    void setEndDate(std::optional<Foundation::Date> date) { m_endDate = date; }
    const std::shared_ptr<Calendar>& calendar() const { return m_calendar; }
    void setCalendar(std::shared_ptr<Calendar> calendar) { m_calendar = std::move(calendar); }
    // Empty until the event is saved.
    const std::string& eventIdentifier() const { return m_identifier; }

private:
    friend class EventStore;

    std::weak_ptr<EventStore> m_store;
    std::string m_title;
    std::optional<std::string> m_notes;
    std::optional<std::string> m_location;
    std::optional<Foundation::Date> m_startDate;
    std::optional<Foundation::Date> m_endDate;
    std::shared_ptr<Calendar> m_calendar;
    std::string m_identifier;
};

} // namespace EventKit
