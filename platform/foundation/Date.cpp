#include "platform/foundation/Date.h"

#include "platform/foundation/Clock.h"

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
    time_t t = static_cast<time_t>(std::floor(m_seconds));
    struct tm tm {};
    gmtime_r(&t, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d +0000", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

} // namespace Foundation
