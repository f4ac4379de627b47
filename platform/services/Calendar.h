// A calendar of the device's calendar database (EKCalendar): the one the event store answers
// as the default for new events. Events saved into it are kept by the event store.
#pragma once

#include "platform/foundation/Object.h"

#include <string>

namespace EventKit {

class Calendar : public Foundation::Named<Calendar, "EKCalendar"> {
public:
    Calendar(std::string title, std::string identifier)
        : m_title(std::move(title)), m_identifier(std::move(identifier))
    {
    }

    const std::string& title() const { return m_title; }
    const std::string& calendarIdentifier() const { return m_identifier; }

private:
    std::string m_title;
    std::string m_identifier;
};

} // namespace EventKit
