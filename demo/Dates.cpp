#include "demo/Dates.h"

#include <cstdio>

namespace Demo {

namespace {

struct Civil {
    int64_t year;
    unsigned month;   // 1-12
    unsigned day;     // 1-31
    unsigned weekday; // 0 = Sunday
    unsigned hour, minute, second;
};

int64_t floorDiv(int64_t a, int64_t b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Days since 1970 to the proleptic Gregorian date (the well-known era-based conversion).
Civil civil(int64_t seconds)
{
    int64_t days = floorDiv(seconds, 86400);
    int64_t rest = seconds - days * 86400;
    Civil c{};
    c.hour = unsigned(rest / 3600);
    c.minute = unsigned(rest / 60 % 60);
    c.second = unsigned(rest % 60);
    c.weekday = unsigned(((days % 7) + 11) % 7); // 1970-01-01 was a Thursday
    int64_t z = days + 719468;
    int64_t era = floorDiv(z, 146097);
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    c.day = unsigned(doy - (153 * mp + 2) / 5 + 1);
    c.month = unsigned(mp < 10 ? mp + 3 : mp - 9);
    c.year = yoe + era * 400 + (c.month <= 2 ? 1 : 0);
    return c;
}

} // namespace

std::string Dates::httpDate(int64_t secondsSince1970)
{
    static const char* const weekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    Civil c = civil(secondsSince1970);
    char text[40];
    std::snprintf(text, sizeof text, "%s, %02u %s %04lld %02u:%02u:%02u GMT", weekdays[c.weekday], c.day,
                  months[c.month - 1], static_cast<long long>(c.year), c.hour, c.minute, c.second);
    return text;
}

std::string Dates::day(int64_t secondsSince1970)
{
    Civil c = civil(secondsSince1970);
    char text[24];
    std::snprintf(text, sizeof text, "%04lld-%02u-%02u", static_cast<long long>(c.year), c.month, c.day);
    return text;
}

} // namespace Demo
