#include "platform/network/CacheControl.h"

#include <gtest/gtest.h>

using Foundation::CacheControl::maxAge;

TEST(CacheControlTest, MaxAgeIsReadFromItsOwnDirectiveOnly)
{
    struct Case {
        const char* field;
        std::optional<double> seconds;
    } cases[] = {
        {"max-age=60", 60},
        {"public, MAX-AGE=3600, must-revalidate", 3600},
        {"private,max-age = 5", 5},
        {"max-age=\"120\"", 120},
        {"max-age=0", 0},
        {"s-maxage=30", std::nullopt},
        {"no-cache, s-maxage=30, max-age=10", 10},
        {"max-age", std::nullopt},
        {"max-age=soon", std::nullopt},
        {"max-age=-5", std::nullopt},
        {"no-store", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(maxAge(c.field), c.seconds) << c.field;
}
