// A time zone: the rules that turn a moment into local wall-clock time. A small value
// (copies share the immutable rules). The local zone is the default set by setDefault, or
// else the system's (TZ, else /etc/localtime); calendars and date formatters take it when
// made. Fixed offsets ("GMT+0100") come from forSecondsFromGMT; named zones ("UTC",
// "Europe/Moscow") from named. Rules come from ICU's zone data.
#pragma once

#include "platform/foundation/Date.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Foundation {

class TimeZone {
public:
    // The default zone: what setDefault set, else the system's.
    static TimeZone local();
    static TimeZone system();
    static void setDefault(const TimeZone& zone);
    // Back to the system's zone.
    static void resetDefault();

    // The zone named "GMT".
    static TimeZone gmt();
    // A fixed offset, named "GMT" for 0 and "GMT+HHMM" / "GMT-HHMM" otherwise. Offsets beyond
    // 18 hours raise (a programming error).
    static TimeZone forSecondsFromGMT(int seconds);
    // An Olson name ("Europe/Moscow") or "GMT", "UTC"; nothing for an unknown name.
    static std::optional<TimeZone> named(std::string_view name);
    // "GMT", "UTC", "MSK", "EST", ...: the common abbreviations the platform knows.
    static std::optional<TimeZone> withAbbreviation(std::string_view abbreviation);

    const std::string& name() const;
    int secondsFromGMT(Date date = Date::now()) const;
    bool isDaylightSavingTime(Date date = Date::now()) const;
    // "GMT", "EST", "GMT+3": the short name in English at that moment.
    std::string abbreviation(Date date = Date::now()) const;

    enum class NameStyle {
        Standard,
        ShortStandard,
        DaylightSaving,
        ShortDaylightSaving,
        Generic,
        ShortGeneric
    };
    // The zone's name for people in the given locale ("Москва, стандартное время").
    std::string localizedName(NameStyle style, const std::string& localeIdentifier) const;

    // Zones are equal when their names are.
    bool operator==(const TimeZone& other) const { return name() == other.name(); }

private:
    struct Rules;
    explicit TimeZone(std::shared_ptr<const Rules> rules) : m_rules(std::move(rules)) {}
    friend struct TimeZoneICU;

    std::shared_ptr<const Rules> m_rules;
};

} // namespace Foundation
