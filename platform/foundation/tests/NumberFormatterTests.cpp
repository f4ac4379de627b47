#include "platform/foundation/NumberFormatter.h"

#include <gtest/gtest.h>

using Foundation::NumberFormatter;
using Foundation::Value;

namespace {

NumberFormatter decimal(const char* locale, int maximumFractionDigits)
{
    NumberFormatter formatter;
    formatter.setNumberStyle(NumberFormatter::Style::Decimal);
    formatter.setLocale(locale);
    formatter.setMaximumFractionDigits(maximumFractionDigits);
    return formatter;
}

TEST(NumberFormatterTest, DecimalStyleUsesTheLocaleAndRoundsHalfToEven)
{
    NumberFormatter ru = decimal("ru_RU", 0);
    EXPECT_EQ(ru.stringFromNumber(1023.0), "1\u00A0023");
    EXPECT_EQ(ru.stringFromNumber(2.5), "2");
    EXPECT_EQ(ru.stringFromNumber(3.5), "4");
    EXPECT_EQ(ru.stringFromNumber(1.5 * 1024), "1\u00A0536");

    NumberFormatter ru2 = decimal("ru_RU", 2);
    EXPECT_EQ(ru2.stringFromNumber(1.5), "1,5");
    EXPECT_EQ(ru2.stringFromNumber(1.125), "1,12");
    EXPECT_EQ(ru2.stringFromNumber(Value(int64_t(1234567))), "1\u00A0234\u00A0567");

    EXPECT_EQ(decimal("en_US", 2).stringFromNumber(1234.5), "1,234.5");

    NumberFormatter plain;
    plain.setLocale("en_US");
    EXPECT_EQ(plain.stringFromNumber(1234.6), "1235");
}

TEST(NumberFormatterTest, ReadsOnlyWholeNumbers)
{
    NumberFormatter ru = decimal("ru_RU", 3);
    std::optional<Value> whole = ru.numberFromString("42");
    ASSERT_TRUE(whole);
    EXPECT_TRUE(whole->isInteger());
    EXPECT_EQ(whole->longLongValue(), 42);
    std::optional<Value> fraction = ru.numberFromString("-3,25");
    ASSERT_TRUE(fraction);
    EXPECT_TRUE(fraction->isReal());
    EXPECT_DOUBLE_EQ(fraction->doubleValue(), -3.25);
    EXPECT_FALSE(ru.numberFromString("3.25"));
    EXPECT_FALSE(ru.numberFromString("12abc"));
    EXPECT_FALSE(ru.numberFromString(""));
    EXPECT_EQ(decimal("en_US", 3).numberFromString("1,234.5")->doubleValue(), 1234.5);
}

} // namespace
