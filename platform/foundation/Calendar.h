// The Gregorian calendar in a time zone: splits a date into its parts (year, month, day,
// hour, weekday, week of year, ...), builds a date from parts, adds parts to a date and
// measures the parts between two dates. current() is the calendar of the local zone and
// the current locale (the locale decides the first weekday, Monday for Russian).
// Building and adding are lenient as the platform's: a 13th month is January of the next
// year, day 0 the last day of the month before, and 31 January plus a month is the last
// day of February. A small value; every call works on its own copy of the rules.
#pragma once

#include "platform/foundation/Date.h"
#include "platform/foundation/DateComponents.h"
#include "platform/foundation/TimeZone.h"

#include <optional>
#include <string>

namespace Foundation {

class Calendar {
public:
    // Gregorian, the local time zone, the current locale.
    static Calendar current();
    Calendar();
    explicit Calendar(TimeZone zone);

    const TimeZone& timeZone() const { return m_timeZone; }
    void setTimeZone(TimeZone zone) { m_timeZone = std::move(zone); }
    const std::string& localeIdentifier() const { return m_locale; }
    void setLocale(std::string identifier);
    // 1 is Sunday; the locale's unless set.
    int firstWeekday() const;
    void setFirstWeekday(int weekday) { m_firstWeekday = weekday; }

    // The parts of `date` named in `units` (a mask of CalendarUnit).
    DateComponents components(unsigned units, Date date) const;
    // The span from `from` to `to` in the named units, largest first (negative when `to`
    // is earlier): whole years, then whole months of what remains, and so on.
    DateComponents components(unsigned units, Date from, Date to) const;
    // Parts not given are the start of their range: year 1, month 1, day 1, 00:00:00.
    std::optional<Date> dateFromComponents(const DateComponents& components) const;
    // Adds the given parts, largest first.
    std::optional<Date> dateByAddingComponents(const DateComponents& components, Date date) const;
    // Midnight (or the first moment) of the date's day.
    Date startOfDay(Date date) const;

private:
    TimeZone m_timeZone;
    std::string m_locale;
    std::optional<int> m_firstWeekday;
};

} // namespace Foundation
