#include "platform/foundation/TimeZone.h"

#include "platform/foundation/Exception.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/detail/ICUSupport.h"

#include <unicode/simpletz.h>

#include <cstdlib>
#include <mutex>

namespace Foundation {

struct TimeZone::Rules {
    std::string name;
    std::unique_ptr<icu::TimeZone> zone;
};

namespace {

std::mutex s_zoneMutex;
std::optional<TimeZone> s_default;
std::optional<TimeZone> s_system;

double toUDate(Date date)
{
    return date.timeIntervalSince1970() * 1000.0;
}

} // namespace

std::unique_ptr<icu::TimeZone> TimeZoneICU::clone(const TimeZone& zone)
{
    return std::unique_ptr<icu::TimeZone>(zone.m_rules->zone->clone());
}

namespace ICU {

icu::UnicodeString toICU(std::string_view utf8)
{
    return icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), int32_t(utf8.size())));
}

std::string fromICU(const icu::UnicodeString& text)
{
    std::string out;
    text.toUTF8String(out);
    return out;
}

icu::Locale locale(const std::string& identifier)
{
    return icu::Locale(identifier.c_str());
}

} // namespace ICU

TimeZone TimeZone::system()
{
    std::lock_guard lock(s_zoneMutex);
    if (!s_system) {
        std::unique_ptr<icu::TimeZone> host(icu::TimeZone::detectHostTimeZone());
        icu::UnicodeString id;
        host->getID(id);
        auto rules = std::make_shared<Rules>();
        rules->name = ICU::fromICU(id);
        rules->zone = std::move(host);
        s_system = TimeZone(std::move(rules));
    }
    return *s_system;
}

TimeZone TimeZone::local()
{
    {
        std::lock_guard lock(s_zoneMutex);
        if (s_default)
            return *s_default;
    }
    return system();
}

void TimeZone::setDefault(const TimeZone& zone)
{
    std::lock_guard lock(s_zoneMutex);
    s_default = zone;
}

void TimeZone::resetDefault()
{
    std::lock_guard lock(s_zoneMutex);
    s_default.reset();
}

TimeZone TimeZone::gmt()
{
    static const TimeZone zone = *named("GMT");
    return zone;
}

TimeZone TimeZone::forSecondsFromGMT(int seconds)
{
    if (seconds < -18 * 3600 || seconds > 18 * 3600)
        Exception::raise(InvalidArgumentException, format("Seconds from GMT out of range: %d", seconds));
    if (seconds == 0)
        return gmt();
    int magnitude = seconds < 0 ? -seconds : seconds;
    auto rules = std::make_shared<Rules>();
    rules->name = format("GMT%c%02d%02d", seconds < 0 ? '-' : '+', magnitude / 3600, magnitude / 60 % 60);
    rules->zone = std::make_unique<icu::SimpleTimeZone>(seconds * 1000, ICU::toICU(rules->name));
    return TimeZone(std::move(rules));
}

std::optional<TimeZone> TimeZone::named(std::string_view name)
{
    if (name.empty())
        return std::nullopt;
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(ICU::toICU(name)));
    if (!zone || *zone == icu::TimeZone::getUnknown())
        return std::nullopt;
    auto rules = std::make_shared<Rules>();
    rules->name = std::string(name);
    rules->zone = std::move(zone);
    return TimeZone(std::move(rules));
}

std::optional<TimeZone> TimeZone::withAbbreviation(std::string_view abbreviation)
{
    static constexpr std::pair<std::string_view, std::string_view> table[] = {
        {"GMT", "GMT"},
        {"UTC", "UTC"},
        {"MSK", "Europe/Moscow"},
        {"EET", "Europe/Istanbul"},
        {"CET", "Europe/Paris"},
        {"CEST", "Europe/Paris"},
        {"BST", "Europe/London"},
        {"WET", "Europe/Lisbon"},
        {"EST", "America/New_York"},
        {"EDT", "America/New_York"},
        {"CST", "America/Chicago"},
        {"CDT", "America/Chicago"},
        {"MST", "America/Denver"},
        {"MDT", "America/Denver"},
        {"PST", "America/Los_Angeles"},
        {"PDT", "America/Los_Angeles"},
        {"JST", "Asia/Tokyo"},
    };
    for (const auto& [abbr, zoneName] : table) {
        if (abbr == abbreviation)
            return named(zoneName);
    }
    return std::nullopt;
}

const std::string& TimeZone::name() const
{
    return m_rules->name;
}

int TimeZone::secondsFromGMT(Date date) const
{
    int32_t raw = 0, dst = 0;
    UErrorCode err = U_ZERO_ERROR;
    m_rules->zone->getOffset(toUDate(date), false, raw, dst, err);
    return U_SUCCESS(err) ? (raw + dst) / 1000 : 0;
}

bool TimeZone::isDaylightSavingTime(Date date) const
{
    int32_t raw = 0, dst = 0;
    UErrorCode err = U_ZERO_ERROR;
    m_rules->zone->getOffset(toUDate(date), false, raw, dst, err);
    return U_SUCCESS(err) && dst != 0;
}

std::string TimeZone::abbreviation(Date date) const
{
    icu::UnicodeString text;
    m_rules->zone->getDisplayName(isDaylightSavingTime(date), icu::TimeZone::SHORT, icu::Locale("en_US"),
                                  text);
    return ICU::fromICU(text);
}

std::string TimeZone::localizedName(NameStyle style, const std::string& localeIdentifier) const
{
    bool daylight = style == NameStyle::DaylightSaving || style == NameStyle::ShortDaylightSaving;
    icu::TimeZone::EDisplayType type = icu::TimeZone::LONG;
    switch (style) {
    case NameStyle::Standard:
    case NameStyle::DaylightSaving:
        type = icu::TimeZone::LONG;
        break;
    case NameStyle::ShortStandard:
    case NameStyle::ShortDaylightSaving:
        type = icu::TimeZone::SHORT;
        break;
    case NameStyle::Generic:
        type = icu::TimeZone::LONG_GENERIC;
        break;
    case NameStyle::ShortGeneric:
        type = icu::TimeZone::SHORT_GENERIC;
        break;
    }
    icu::UnicodeString text;
    m_rules->zone->getDisplayName(daylight, type, ICU::locale(localeIdentifier), text);
    return ICU::fromICU(text);
}

} // namespace Foundation
