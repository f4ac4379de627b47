// Readable sizes round half to even in the current locale, at whole numbers below the
// gigabyte prefix and at two fraction digits from it on.
#include "app/HumanReadableDataSizeHelper.h"

#include "platform/foundation/Locale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

TEST(HumanReadableSize, RoundsHalfToEvenInTheCurrentLocale)
{
    const double kilo = 1024, giga = std::pow(1024.0, 3);
    struct Case {
        double bytes;
        const char* en;
        const char* ru;
    };
    const Case cases[] = {
        {1.5 * kilo, "2 кб", "2 кб"},         {2.5 * kilo, "2 кб", "2 кб"},
        {3.5 * kilo, "4 кб", "4 кб"},         {2.5 * kilo * kilo, "2 мб", "2 мб"},
        {1.125 * giga, "1.12 гб", "1,12 гб"}, {1.375 * giga, "1.38 гб", "1,38 гб"},
    };
    for (const char* locale : {"en_US", "ru_RU"}) {
        Foundation::Locale::setCurrentLocaleIdentifier(locale);
        for (const Case& c : cases)
            EXPECT_EQ(HumanReadableDataSizeHelper::humanReadableSizeFromBytes(Foundation::Value(c.bytes),
                                                                              true, false),
                      std::string(locale) == "en_US" ? c.en : c.ru)
                << locale << " " << c.bytes;
    }
}

} // namespace
