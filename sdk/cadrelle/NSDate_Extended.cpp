#include "sdk/cadrelle/NSDate_Extended.h"

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/foundation/TimeZone.h"

namespace NSDate_Extended {

std::optional<Foundation::Date> parseRFC3339Date(std::string_view text)
{
    Foundation::checkMainThread();
    static Foundation::NoDestructor<Foundation::DateFormatter> s_formatter([] {
        Foundation::DateFormatter made("yyyy'-'MM'-'dd'T'HH':'mm':'ss'Z'");
        made.setLocale("en_US_POSIX");
        made.setTimeZone(Foundation::TimeZone::forSecondsFromGMT(0));
        return made;
    }());
    // The formatter lets a missing closing literal pass ("…:00:000" reads); the form ends in "Z".
    if (!text.ends_with('Z'))
        return std::nullopt;
    return s_formatter->dateFromString(text);
}

} // namespace NSDate_Extended
