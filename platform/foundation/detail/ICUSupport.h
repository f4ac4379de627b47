// Internal to the foundation library (its sources only; ICU is a private dependency): the
// conversions between this layer's types and ICU's that the locale-aware classes share.
#pragma once

#include "platform/foundation/TimeZone.h"

#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <memory>
#include <string>
#include <string_view>

namespace Foundation {

namespace ICU {

icu::UnicodeString toICU(std::string_view utf8);
std::string fromICU(const icu::UnicodeString& text);
// "en_US_POSIX", "ru_RU", "ru": the platform's identifiers are ICU's.
icu::Locale locale(const std::string& identifier);

} // namespace ICU

// Reaches the ICU zone behind a TimeZone (a friend of it).
struct TimeZoneICU {
    static std::unique_ptr<icu::TimeZone> clone(const TimeZone& zone);
};

} // namespace Foundation
