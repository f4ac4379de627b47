#include "platform/foundation/Calendar.h"

#include "platform/foundation/Locale.h"
#include "platform/foundation/detail/ICUSupport.h"

#include <unicode/gregocal.h>

#include <cmath>
#include <memory>

namespace Foundation {

namespace {

// A date in ICU's milliseconds, split into whole milliseconds (what ICU calendars keep)
// and the fraction below, which is given back to the results.
struct Millis {
    double whole;
    double fraction;
};

Millis millis(Date date)
{
    double ms = date.timeIntervalSince1970() * 1000.0;
    double whole = std::floor(ms);
    return {whole, ms - whole};
}

Date fromMillis(double whole, double fraction)
{
    return Date((whole + fraction) / 1000.0);
}

} // namespace

Calendar Calendar::current()
{
    return Calendar();
}

Calendar::Calendar() : Calendar(TimeZone::local()) {}

Calendar::Calendar(TimeZone zone) : m_timeZone(std::move(zone)), m_locale(Locale::currentLocaleIdentifier())
{
}

void Calendar::setLocale(std::string identifier)
{
    m_locale = std::move(identifier);
}

namespace {

std::unique_ptr<icu::Calendar> makeCalendar(const TimeZone& zone, const std::string& locale,
                                            std::optional<int> firstWeekday)
{
    UErrorCode err = U_ZERO_ERROR;
    auto calendar = std::make_unique<icu::GregorianCalendar>(TimeZoneICU::clone(zone).release(),
                                                             ICU::locale(locale), err);
    if (firstWeekday)
        calendar->setFirstDayOfWeek(UCalendarDaysOfWeek(*firstWeekday));
    calendar->setLenient(true);
    return calendar;
}

int32_t fieldOf(const icu::Calendar& calendar, UCalendarDateFields field)
{
    UErrorCode err = U_ZERO_ERROR;
    return calendar.get(field, err);
}

int32_t narrow(long value)
{
    constexpr long limit = 0x7fffffffL;
    return int32_t(value > limit ? limit : value < -limit ? -limit : value);
}

} // namespace

int Calendar::firstWeekday() const
{
    UErrorCode err = U_ZERO_ERROR;
    return makeCalendar(m_timeZone, m_locale, m_firstWeekday)->getFirstDayOfWeek(err);
}

DateComponents Calendar::components(unsigned units, Date date) const
{
    auto calendar = makeCalendar(m_timeZone, m_locale, m_firstWeekday);
    Millis ms = millis(date);
    UErrorCode err = U_ZERO_ERROR;
    calendar->setTime(ms.whole, err);
    DateComponents parts;
    if (U_FAILURE(err))
        return parts;
    auto take = [&](CalendarUnit unit, std::optional<long>& part, UCalendarDateFields field, int offset = 0) {
        if (units & unit)
            part = long(fieldOf(*calendar, field)) + offset;
    };
    take(CalendarUnitEra, parts.era, UCAL_ERA);
    take(CalendarUnitYear, parts.year, UCAL_YEAR);
    take(CalendarUnitMonth, parts.month, UCAL_MONTH, 1);
    take(CalendarUnitDay, parts.day, UCAL_DATE);
    take(CalendarUnitHour, parts.hour, UCAL_HOUR_OF_DAY);
    take(CalendarUnitMinute, parts.minute, UCAL_MINUTE);
    take(CalendarUnitSecond, parts.second, UCAL_SECOND);
    take(CalendarUnitWeekday, parts.weekday, UCAL_DAY_OF_WEEK);
    take(CalendarUnitWeekdayOrdinal, parts.weekdayOrdinal, UCAL_DAY_OF_WEEK_IN_MONTH);
    take(CalendarUnitWeekOfMonth, parts.weekOfMonth, UCAL_WEEK_OF_MONTH);
    take(CalendarUnitWeekOfYear, parts.weekOfYear, UCAL_WEEK_OF_YEAR);
    take(CalendarUnitYearForWeekOfYear, parts.yearForWeekOfYear, UCAL_YEAR_WOY);
    if (units & CalendarUnitQuarter)
        parts.quarter = fieldOf(*calendar, UCAL_MONTH) / 3 + 1;
    if (units & CalendarUnitNanosecond)
        parts.nanosecond = std::lround((fieldOf(*calendar, UCAL_MILLISECOND) + ms.fraction) * 1e6);
    return parts;
}

DateComponents Calendar::components(unsigned units, Date from, Date to) const
{
    auto calendar = makeCalendar(m_timeZone, m_locale, m_firstWeekday);
    Millis start = millis(from), end = millis(to);
    UErrorCode err = U_ZERO_ERROR;
    calendar->setTime(start.whole, err);
    DateComponents parts;
    // fieldDifference moves the calendar on by the whole amount, so each smaller unit
    // measures what the larger ones left.
    auto measure = [&](CalendarUnit unit, std::optional<long>& part, UCalendarDateFields field) {
        if (units & unit)
            part = calendar->fieldDifference(end.whole, field, err);
    };
    measure(CalendarUnitEra, parts.era, UCAL_ERA);
    measure(CalendarUnitYear, parts.year, UCAL_YEAR);
    measure(CalendarUnitMonth, parts.month, UCAL_MONTH);
    measure(CalendarUnitWeekOfYear, parts.weekOfYear, UCAL_WEEK_OF_YEAR);
    measure(CalendarUnitWeekOfMonth, parts.weekOfMonth, UCAL_WEEK_OF_YEAR);
    measure(CalendarUnitDay, parts.day, UCAL_DATE);
    measure(CalendarUnitHour, parts.hour, UCAL_HOUR_OF_DAY);
    measure(CalendarUnitMinute, parts.minute, UCAL_MINUTE);
    measure(CalendarUnitSecond, parts.second, UCAL_SECOND);
    if (units & CalendarUnitNanosecond) {
        double rest = end.whole - calendar->getTime(err) + end.fraction - start.fraction;
        parts.nanosecond = std::lround(rest * 1e6);
    }
    return parts;
}

std::optional<Date> Calendar::dateFromComponents(const DateComponents& c) const
{
    auto calendar = makeCalendar(m_timeZone, m_locale, m_firstWeekday);
    calendar->clear();
    bool weekBased = c.weekOfYear || c.yearForWeekOfYear;
    bool dayByWeekday = c.weekday || c.weekdayOrdinal || c.weekOfMonth;
    if (c.era)
        calendar->set(UCAL_ERA, narrow(*c.era));
    if (c.yearForWeekOfYear)
        calendar->set(UCAL_YEAR_WOY, narrow(*c.yearForWeekOfYear));
    if (c.year || !c.yearForWeekOfYear)
        calendar->set(UCAL_YEAR, narrow(c.year.value_or(1)));
    if (c.month || !weekBased)
        calendar->set(UCAL_MONTH, narrow(c.month.value_or(1) - 1));
    if (c.weekOfYear)
        calendar->set(UCAL_WEEK_OF_YEAR, narrow(*c.weekOfYear));
    if (c.weekOfMonth)
        calendar->set(UCAL_WEEK_OF_MONTH, narrow(*c.weekOfMonth));
    if (c.weekdayOrdinal)
        calendar->set(UCAL_DAY_OF_WEEK_IN_MONTH, narrow(*c.weekdayOrdinal));
    if (c.weekday)
        calendar->set(UCAL_DAY_OF_WEEK, narrow(*c.weekday));
    if (c.day || (!weekBased && !dayByWeekday))
        calendar->set(UCAL_DATE, narrow(c.day.value_or(1)));
    calendar->set(UCAL_HOUR_OF_DAY, narrow(c.hour.value_or(0)));
    calendar->set(UCAL_MINUTE, narrow(c.minute.value_or(0)));
    calendar->set(UCAL_SECOND, narrow(c.second.value_or(0)));
    long nanos = c.nanosecond.value_or(0);
    calendar->set(UCAL_MILLISECOND, narrow(nanos / 1000000));
    UErrorCode err = U_ZERO_ERROR;
    double ms = calendar->getTime(err);
    if (U_FAILURE(err))
        return std::nullopt;
    return fromMillis(ms, double(nanos % 1000000) / 1e6);
}

std::optional<Date> Calendar::dateByAddingComponents(const DateComponents& c, Date date) const
{
    auto calendar = makeCalendar(m_timeZone, m_locale, m_firstWeekday);
    Millis ms = millis(date);
    UErrorCode err = U_ZERO_ERROR;
    calendar->setTime(ms.whole, err);
    auto add = [&](const std::optional<long>& part, UCalendarDateFields field, long factor = 1) {
        if (part && *part != 0)
            calendar->add(field, narrow(*part * factor), err);
    };
    add(c.era, UCAL_ERA);
    add(c.year, UCAL_YEAR);
    add(c.quarter, UCAL_MONTH, 3);
    add(c.month, UCAL_MONTH);
    add(c.weekOfYear, UCAL_WEEK_OF_YEAR);
    add(c.weekOfMonth, UCAL_WEEK_OF_YEAR);
    add(c.day, UCAL_DATE);
    add(c.weekday, UCAL_DATE);
    add(c.hour, UCAL_HOUR_OF_DAY);
    add(c.minute, UCAL_MINUTE);
    add(c.second, UCAL_SECOND);
    long nanos = c.nanosecond.value_or(0);
    add(nanos / 1000000, UCAL_MILLISECOND);
    double result = calendar->getTime(err);
    if (U_FAILURE(err))
        return std::nullopt;
    return fromMillis(result, ms.fraction + double(nanos % 1000000) / 1e6);
}

Date Calendar::startOfDay(Date date) const
{
    auto calendar = makeCalendar(m_timeZone, m_locale, m_firstWeekday);
    UErrorCode err = U_ZERO_ERROR;
    calendar->setTime(millis(date).whole, err);
    calendar->set(UCAL_HOUR_OF_DAY, 0);
    calendar->set(UCAL_MINUTE, 0);
    calendar->set(UCAL_SECOND, 0);
    calendar->set(UCAL_MILLISECOND, 0);
    double ms = calendar->getTime(err);
    return U_FAILURE(err) ? date : fromMillis(ms, 0);
}

} // namespace Foundation
