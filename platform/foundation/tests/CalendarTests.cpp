#include "platform/foundation/Calendar.h"
#include "platform/foundation/TimeZone.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Foundation;

namespace {

// 2023-11-14 22:13:20 UTC: Wednesday 15 November, 01:13:20 in Moscow (UTC+3).
constexpr Date kMoment(1700000000);

Calendar moscow()
{
    Calendar calendar(*TimeZone::named("Europe/Moscow"));
    calendar.setLocale("ru_RU");
    return calendar;
}

TEST(CalendarTest, ComponentsInTheCalendarsZone)
{
    unsigned units = CalendarUnitEra | CalendarUnitYear | CalendarUnitMonth | CalendarUnitDay |
                     CalendarUnitHour | CalendarUnitMinute | CalendarUnitSecond | CalendarUnitWeekday |
                     CalendarUnitWeekOfYear | CalendarUnitYearForWeekOfYear | CalendarUnitQuarter;
    DateComponents parts = moscow().components(units, kMoment);
    EXPECT_EQ(parts.era, 1);
    EXPECT_EQ(parts.year, 2023);
    EXPECT_EQ(parts.month, 11);
    EXPECT_EQ(parts.day, 15);
    EXPECT_EQ(parts.hour, 1);
    EXPECT_EQ(parts.minute, 13);
    EXPECT_EQ(parts.second, 20);
    EXPECT_EQ(parts.weekday, 4);
    EXPECT_EQ(parts.weekOfYear, 46);
    EXPECT_EQ(parts.yearForWeekOfYear, 2023);
    EXPECT_EQ(parts.quarter, 4);
    EXPECT_FALSE(parts.nanosecond);

    DateComponents utc = Calendar(TimeZone::gmt()).components(CalendarUnitDay | CalendarUnitHour, kMoment);
    EXPECT_EQ(utc.day, 14);
    EXPECT_EQ(utc.hour, 22);
    EXPECT_FALSE(utc.year);
}

TEST(CalendarTest, DateFromComponentsIsLenientAndDefaultsToTheStartOfEachPart)
{
    Calendar calendar = moscow();
    DateComponents jan1980;
    jan1980.year = 1980;
    EXPECT_EQ(calendar.dateFromComponents(jan1980), Date(315522000));

    DateComponents overflow;
    overflow.year = 2023;
    overflow.month = 13;
    overflow.day = 1;
    EXPECT_EQ(calendar.dateFromComponents(overflow), Date(1704056400));

    DateComponents full{.year = 2023, .month = 11, .day = 15, .hour = 1, .minute = 13, .second = 20};
    EXPECT_EQ(calendar.dateFromComponents(full), kMoment);
    EXPECT_EQ(calendar.dateFromComponents(calendar.components(
                  CalendarUnitYear | CalendarUnitMonth | CalendarUnitDay | CalendarUnitHour |
                      CalendarUnitMinute | CalendarUnitSecond | CalendarUnitNanosecond,
                  Date(1700000000.5))),
              Date(1700000000.5));
}

TEST(CalendarTest, AddingAndMeasuring)
{
    Calendar calendar(TimeZone::gmt());
    Date jan31 = *calendar.dateFromComponents({.year = 2024, .month = 1, .day = 31, .hour = 10});
    DateComponents oneMonth{.month = 1};
    Date feb = *calendar.dateByAddingComponents(oneMonth, jan31);
    DateComponents febParts =
        calendar.components(CalendarUnitMonth | CalendarUnitDay | CalendarUnitHour, feb);
    EXPECT_EQ(febParts.month, 2);
    EXPECT_EQ(febParts.day, 29);
    EXPECT_EQ(febParts.hour, 10);

    Date birthday = *calendar.dateFromComponents({.year = 2000, .month = 6, .day = 15});
    Date dayBefore13 = *calendar.dateFromComponents({.year = 2013, .month = 6, .day = 14});
    Date on13 = *calendar.dateFromComponents({.year = 2013, .month = 6, .day = 15});
    EXPECT_EQ(calendar.components(CalendarUnitYear, birthday, dayBefore13).year, 12);
    EXPECT_EQ(calendar.components(CalendarUnitYear, birthday, on13).year, 13);
    EXPECT_EQ(calendar.components(CalendarUnitYear, on13, birthday).year, -13);

    DateComponents span = calendar.components(CalendarUnitDay | CalendarUnitHour, jan31, feb);
    EXPECT_EQ(span.day, 29);
    EXPECT_EQ(span.hour, 0);
}

TEST(CalendarTest, StartOfDayOnADaylightSavingChange)
{
    Calendar newYork(*TimeZone::named("America/New_York"));
    // Noon EDT on 12 March 2023, the day clocks went forward at 02:00.
    EXPECT_EQ(newYork.startOfDay(Date(1678636800)), Date(1678597200));
    DateComponents day{.day = 1};
    // A calendar day that day is 23 hours long.
    EXPECT_EQ(newYork.dateByAddingComponents(day, Date(1678597200)), Date(1678597200 + 23 * 3600));
}

TEST(CalendarTest, FirstWeekdayComesFromTheLocale)
{
    Calendar calendar(TimeZone::gmt());
    calendar.setLocale("ru_RU");
    EXPECT_EQ(calendar.firstWeekday(), 2);
    calendar.setLocale("en_US");
    EXPECT_EQ(calendar.firstWeekday(), 1);
}

TEST(TimeZoneTest, FixedOffsetsAndNamedZones)
{
    EXPECT_EQ(TimeZone::forSecondsFromGMT(0).name(), "GMT");
    EXPECT_EQ(TimeZone::forSecondsFromGMT(3600).name(), "GMT+0100");
    TimeZone india = TimeZone::forSecondsFromGMT(-(5 * 3600 + 30 * 60));
    EXPECT_EQ(india.name(), "GMT-0530");
    EXPECT_EQ(india.secondsFromGMT(kMoment), -19800);
    EXPECT_THROW(TimeZone::forSecondsFromGMT(19 * 3600), std::exception);

    EXPECT_FALSE(TimeZone::named("Mars/Olympus"));
    EXPECT_FALSE(TimeZone::named(""));
    TimeZone newYork = *TimeZone::named("America/New_York");
    EXPECT_EQ(newYork.secondsFromGMT(Date(1688400000)), -4 * 3600); // July
    EXPECT_TRUE(newYork.isDaylightSavingTime(Date(1688400000)));
    EXPECT_EQ(newYork.abbreviation(Date(1688400000)), "EDT");
    EXPECT_EQ(newYork.secondsFromGMT(kMoment), -5 * 3600);
    EXPECT_EQ(newYork.abbreviation(kMoment), "EST");
    EXPECT_EQ(TimeZone::named("UTC")->secondsFromGMT(kMoment), 0);
    EXPECT_EQ(TimeZone::withAbbreviation("MSK")->name(), "Europe/Moscow");
    EXPECT_EQ(TimeZone::named("Europe/Moscow")->localizedName(TimeZone::NameStyle::Standard, "ru_RU"),
              "Москва, стандартное время");
}

TEST(TimeZoneTest, LocalIsTheDefaultElseTheSystemZone)
{
    EXPECT_EQ(TimeZone::local().secondsFromGMT(kMoment), 0); // the tests run with TZ=UTC
    TimeZone::setDefault(*TimeZone::named("Asia/Tokyo"));
    EXPECT_EQ(TimeZone::local().name(), "Asia/Tokyo");
    EXPECT_EQ(Calendar::current().components(CalendarUnitHour, kMoment).hour, 7);
    TimeZone::resetDefault();
    EXPECT_EQ(TimeZone::local(), TimeZone::system());
}

} // namespace
