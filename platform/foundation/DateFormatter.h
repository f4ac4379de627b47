// Turns dates into text and back with a Unicode date pattern ("EEE, dd MMM yyyy HH:mm:ss z",
// "yyyy-MM-dd'T'HH:mm:ssZ", "dd.MM.yyyy"), a locale ("en_US_POSIX" for fixed machine formats)
// and a time zone. A new formatter takes the current locale and the local time zone, as the
// platform's does; the calendar is the locale's (Gregorian for every locale the system uses).
//
// Parsing is strict: the whole text must match the pattern (trailing text fails); parts
// the pattern lacks take the start of their range (a "yyyy" text is 1 January, 00:00).
// A formatter keeps its ICU formatter between calls, so it is cheap to reuse; like the
// platform's, it is not safe to share between threads without a lock.
#pragma once

#include "platform/foundation/Date.h"
#include "platform/foundation/TimeZone.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Foundation {

class DateFormatter {
public:
    DateFormatter();
    explicit DateFormatter(std::string dateFormat);
    ~DateFormatter();
    DateFormatter(DateFormatter&&) noexcept;
    DateFormatter& operator=(DateFormatter&&) noexcept;
    DateFormatter(const DateFormatter& other);
    DateFormatter& operator=(const DateFormatter& other);

    const std::string& dateFormat() const { return m_dateFormat; }
    void setDateFormat(std::string format);
    const std::string& localeIdentifier() const { return m_locale; }
    void setLocale(std::string identifier);
    const TimeZone& timeZone() const { return m_timeZone; }
    void setTimeZone(TimeZone zone);

    std::string stringFromDate(Date date);
    // Nothing when the text does not match the whole pattern (or the pattern is empty).
    std::optional<Date> dateFromString(std::string_view text);

private:
    struct Engine;
    Engine& engine();

    std::string m_dateFormat;
    std::string m_locale;
    TimeZone m_timeZone;
    // Made on first use after a change, so setters stay cheap.
    std::unique_ptr<Engine> m_engine;
};

} // namespace Foundation
