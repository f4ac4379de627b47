// A calendar event an ad page asks to add (the "calendar" command's JSON event data): ten texts,
// each there only when the page gave it as a text; the description (the title), the summary (the
// notes), the start, the end and the location are used.
#pragma once

#include <optional>
#include <string>

struct CdCalendarEventObject {
    std::optional<std::string> calid;
    std::optional<std::string> description;
    std::optional<std::string> location;
    std::optional<std::string> summary;
    std::optional<std::string> start;
    std::optional<std::string> end;
    std::optional<std::string> status;
    std::optional<std::string> transparency;
    std::optional<std::string> recurrence;
    std::optional<std::string> reminder;
};
