// Calendar texts the demo server writes, computed from seconds since 1970 in UTC without the
// C library's locale: the HTTP date of "Last-Modified" and the plain day of the news feed.
#pragma once

#include <cstdint>
#include <string>

namespace Demo {

class Dates {
public:
    // 1 September 2013, 00:00 UTC: the day the sample data is dated from.
    static constexpr int64_t CatalogueEpoch = 1377993600;

    // "Sun, 01 Sep 2013 10:00:00 GMT" (RFC 1123).
    static std::string httpDate(int64_t secondsSince1970);
    // "2013-09-01".
    static std::string day(int64_t secondsSince1970);
};

} // namespace Demo
