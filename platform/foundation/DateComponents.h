// The parts of a date in a calendar (year, month, day, hour, ...), or a span made of such
// parts when adding to a date or measuring between two. A part that was not asked for or
// not given is nothing. Months and days count from 1; weekdays from 1 (Sunday) to 7.
#pragma once

#include <optional>

namespace Foundation {

// Which parts a calendar computes; the platform's values, so stored masks keep meaning.
enum CalendarUnit : unsigned {
    CalendarUnitEra = 1u << 1,
    CalendarUnitYear = 1u << 2,
    CalendarUnitMonth = 1u << 3,
    CalendarUnitDay = 1u << 4,
    CalendarUnitHour = 1u << 5,
    CalendarUnitMinute = 1u << 6,
    CalendarUnitSecond = 1u << 7,
    CalendarUnitWeekday = 1u << 9,
    CalendarUnitWeekdayOrdinal = 1u << 10,
    CalendarUnitQuarter = 1u << 11,
    CalendarUnitWeekOfMonth = 1u << 12,
    CalendarUnitWeekOfYear = 1u << 13,
    CalendarUnitYearForWeekOfYear = 1u << 14,
    CalendarUnitNanosecond = 1u << 15,
};

// Members have initializers so that designated initializers can name only some parts:
// DateComponents{.year = 1980, .month = 1}.
struct DateComponents {
    std::optional<long> era{};
    std::optional<long> year{};
    std::optional<long> month{};
    std::optional<long> day{};
    std::optional<long> hour{};
    std::optional<long> minute{};
    std::optional<long> second{};
    std::optional<long> nanosecond{};
    std::optional<long> weekday{};
    std::optional<long> weekdayOrdinal{};
    std::optional<long> quarter{};
    std::optional<long> weekOfMonth{};
    std::optional<long> weekOfYear{};
    std::optional<long> yearForWeekOfYear{};

    bool operator==(const DateComponents&) const = default;
};

} // namespace Foundation
