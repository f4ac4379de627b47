#include "platform/foundation/Date.h"

#include "platform/foundation/Clock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace Foundation {

Date Date::now()
{
    return Date(Clock::now());
}

double Date::timeIntervalSinceNow() const
{
    return m_seconds - Clock::now();
}

std::string Date::description() const
{
    // A calendar reaches some 300 million years either way: a date beyond (from outside
    // data, say) is shown at that end, and one that is no number at all at 1970.
    constexpr double limit = 1e16;
    double seconds = std::isnan(m_seconds) ? 0.0 : std::clamp(std::floor(m_seconds), -limit, limit);
    time_t t = static_cast<time_t>(seconds);
    struct tm tm {};
    gmtime_r(&t, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d +0000", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

} // namespace Foundation
