#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Locale.h"

#include <gtest/gtest.h>

using Foundation::Date;
using Foundation::DateFormatter;
using Foundation::TimeZone;

namespace {

// 2023-11-14 22:13:20 UTC, a Tuesday.
constexpr Date kFormattedMoment(1700000000);

DateFormatter httpDateFormatter(const char* pattern)
{
    DateFormatter formatter(pattern);
    formatter.setLocale("en_US_POSIX");
    formatter.setTimeZone(TimeZone::forSecondsFromGMT(0));
    return formatter;
}

TEST(DateFormatterTest, RFC1123DatesFormatAndParseBack)
{
    DateFormatter formatter = httpDateFormatter("EEE, dd MMM yyyy HH:mm:ss zzz");
    EXPECT_EQ(formatter.stringFromDate(kFormattedMoment), "Tue, 14 Nov 2023 22:13:20 GMT");
    EXPECT_EQ(formatter.dateFromString("Tue, 14 Nov 2023 22:13:20 GMT"), kFormattedMoment);
    // The zone named in the text wins over the formatter's.
    EXPECT_EQ(formatter.dateFromString("Tue, 14 Nov 2023 17:13:20 EST"), kFormattedMoment);
    EXPECT_EQ(formatter.dateFromString("Sun, 06 Nov 1994 08:49:37 GMT"), Date(784111777));

    DateFormatter withoutZone = httpDateFormatter("EEE, dd MMM yyyy HH:mm:ss");
    EXPECT_EQ(withoutZone.stringFromDate(kFormattedMoment), "Tue, 14 Nov 2023 22:13:20");
    EXPECT_EQ(withoutZone.dateFromString("Tue, 14 Nov 2023 22:13:20"), kFormattedMoment);
}

TEST(DateFormatterTest, TextThatDoesNotMatchTheWholePatternGivesNothing)
{
    DateFormatter formatter = httpDateFormatter("EEE, dd MMM yyyy HH:mm:ss zzz");
    const char* bad[] = {
        "",
        "Tue, 14 Nov 2023 22:13:20",
        "Tue, 14 Nov 2023 22:13:20 GMT trailing",
        "Tue, 14 Nov 2023 22:13:20 GMT ",
        "14 Nov 2023 22:13:20 GMT",
        "Tue, 14 Foo 2023 22:13:20 GMT",
        "2023-11-14 22:13:20",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(formatter.dateFromString(text));
    }

    DateFormatter rfc3339 = httpDateFormatter("yyyy'-'MM'-'dd'T'HH':'mm':'ss'Z'");
    EXPECT_EQ(rfc3339.dateFromString("2013-05-01T10:00:00Z"), Date(1367402400));
    EXPECT_FALSE(rfc3339.dateFromString("2013-05-01T10:00:00+02:00"));
    EXPECT_FALSE(rfc3339.dateFromString("2013-05-01T10:00:00.5Z"));
}

TEST(DateFormatterTest, NewFormatterUsesTheLocalZoneAndCurrentLocale)
{
    TimeZone::setDefault(*TimeZone::named("Europe/Moscow"));
    Foundation::Locale::setCurrentLocaleIdentifier("ru_RU");

    DateFormatter local("dd.MM.yyyy");
    EXPECT_EQ(local.timeZone().name(), "Europe/Moscow");
    EXPECT_EQ(local.dateFromString("01.05.2020"), Date(1588280400));
    EXPECT_EQ(local.stringFromDate(kFormattedMoment), "15.11.2023");

    DateFormatter iso("yyyy-MM-dd'T'HH:mm:ss'Z'");
    EXPECT_EQ(iso.dateFromString("2020-05-01T03:00:00Z"), Date(1588291200));

    DateFormatter year("yyyy");
    EXPECT_EQ(year.dateFromString("1980"), Date(315522000));

    DateFormatter words("d MMMM yyyy, HH:mm");
    EXPECT_EQ(words.stringFromDate(kFormattedMoment), "15 ноября 2023, 01:13");

    // Changing the zone afterwards takes effect on the next use.
    local.setTimeZone(TimeZone::gmt());
    EXPECT_EQ(local.stringFromDate(kFormattedMoment), "14.11.2023");
}

TEST(DateFormatterTest, OffsetAndMillisecondPatterns)
{
    DateFormatter formatter("yyyy-MM-dd'T'HH:mm:ssZ");
    formatter.setLocale("en_US_POSIX");
    formatter.setTimeZone(TimeZone::forSecondsFromGMT(3 * 3600));
    EXPECT_EQ(formatter.stringFromDate(kFormattedMoment), "2023-11-15T01:13:20+0300");
    EXPECT_EQ(formatter.dateFromString("2023-11-14T12:13:20-1000"), kFormattedMoment);

    DateFormatter log("yyyy-MM-dd HH:mm:ss:SSS");
    log.setTimeZone(TimeZone::gmt());
    EXPECT_EQ(log.stringFromDate(Date(1700000000.25)), "2023-11-14 22:13:20:250");
}

} // namespace
