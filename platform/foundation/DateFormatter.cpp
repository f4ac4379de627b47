#include "platform/foundation/DateFormatter.h"

#include "platform/foundation/Locale.h"
#include "platform/foundation/detail/ICUSupport.h"

#include <unicode/smpdtfmt.h>

namespace Foundation {

struct DateFormatter::Engine {
    std::unique_ptr<icu::SimpleDateFormat> format;
};

DateFormatter::DateFormatter() : DateFormatter(std::string()) {}

DateFormatter::DateFormatter(std::string dateFormat)
    : m_dateFormat(std::move(dateFormat)), m_locale(Locale::currentLocaleIdentifier()),
      m_timeZone(TimeZone::local())
{
}

DateFormatter::~DateFormatter() = default;
DateFormatter::DateFormatter(DateFormatter&&) noexcept = default;
DateFormatter& DateFormatter::operator=(DateFormatter&&) noexcept = default;

DateFormatter::DateFormatter(const DateFormatter& other)
    : m_dateFormat(other.m_dateFormat), m_locale(other.m_locale), m_timeZone(other.m_timeZone)
{
}

DateFormatter& DateFormatter::operator=(const DateFormatter& other)
{
    if (this != &other) {
        m_dateFormat = other.m_dateFormat;
        m_locale = other.m_locale;
        m_timeZone = other.m_timeZone;
        m_engine.reset();
    }
    return *this;
}

void DateFormatter::setDateFormat(std::string format)
{
    m_dateFormat = std::move(format);
    m_engine.reset();
}

void DateFormatter::setLocale(std::string identifier)
{
    m_locale = std::move(identifier);
    m_engine.reset();
}

void DateFormatter::setTimeZone(TimeZone zone)
{
    m_timeZone = std::move(zone);
    m_engine.reset();
}

DateFormatter::Engine& DateFormatter::engine()
{
    if (!m_engine) {
        m_engine = std::make_unique<Engine>();
        UErrorCode err = U_ZERO_ERROR;
        auto format =
            std::make_unique<icu::SimpleDateFormat>(ICU::toICU(m_dateFormat), ICU::locale(m_locale), err);
        if (U_SUCCESS(err)) {
            format->adoptTimeZone(TimeZoneICU::clone(m_timeZone).release());
            // The platform parses strictly: no guessing of misplaced fields or whitespace.
            format->setLenient(false);
            m_engine->format = std::move(format);
        }
    }
    return *m_engine;
}

std::string DateFormatter::stringFromDate(Date date)
{
    Engine& e = engine();
    if (!e.format)
        return {};
    icu::UnicodeString text;
    e.format->format(date.timeIntervalSince1970() * 1000.0, text);
    return ICU::fromICU(text);
}

std::optional<Date> DateFormatter::dateFromString(std::string_view text)
{
    Engine& e = engine();
    if (!e.format || m_dateFormat.empty())
        return std::nullopt;
    icu::UnicodeString input = ICU::toICU(text);
    icu::ParsePosition position(0);
    UDate ms = e.format->parse(input, position);
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length())
        return std::nullopt;
    return Date(ms / 1000.0);
}

} // namespace Foundation
