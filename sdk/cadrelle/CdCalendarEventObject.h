// A calendar event an ad page asks to add ("calendar" command): ten texts, of which the
// description, summary, start, end and location are used.
#pragma once

#include <string>

struct CdCalendarEventObject {
    std::string calid;
    std::string description;
    std::string location;
    std::string summary;
    std::string start;
    std::string end;
    std::string status;
    std::string transparency;
    std::string recurrence;
    std::string reminder;
};
