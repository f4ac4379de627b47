#include "sdk/zorvel/ZorvelAutoIncrement.h"
#include "sdk/zorvel/ZorvelEnvelope.h"
#include "sdk/zorvel/ZorvelEvent.h"
#include "sdk/zorvel/ZorvelProtocolData.h"

#include "testing/AnalyticsReports.h"
#include "testing/ManualClock.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Foundation::Data;
using Foundation::Date;
using P = ZorvelProtocolData;
namespace Golden = Testing::AnalyticsReports;

std::string written(const std::function<void(Data&)>& write)
{
    Data data;
    write(data);
    return data.toString();
}

std::string repeat(std::string_view piece, size_t times)
{
    std::string out;
    for (size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

TEST(ZorvelProtocolDataTest, FieldKindsAreBigEndian)
{
    struct Case {
        const char* name;
        std::function<void(Data&)> write;
        const char* bytes;
    } cases[] = {
        {"boolean", [](Data& d) { P::appendBoolean(true, d); }, "01"},
        {"byte -1", [](Data& d) { P::appendByte(-1, d); }, "FF"},
        {"ushort", [](Data& d) { P::appendUshort(0x1234, d); }, "12 34"},
        {"int -2", [](Data& d) { P::appendInt(-2, d); }, "FF FF FF FE"},
        {"long", [](Data& d) { P::appendLong(0x0102030405060708, d); }, "01 02 03 04 05 06 07 08"},
        {"float 1.5", [](Data& d) { P::appendFloat(1.5f, d); }, "3F C0 00 00"},
        {"double -2", [](Data& d) { P::appendDouble(-2.0, d); }, "C0 00 00 00 00 00 00 00"},
        {"timestamp truncates", [](Data& d) { P::appendTimestamp(Date(1.9999), d); },
         "00 00 00 00 00 00 07 CF"},
        {"timestamp toward zero", [](Data& d) { P::appendTimestamp(Date(-1.5009), d); },
         "FF FF FF FF FF FF FA 24"},
        {"no timestamp", [](Data& d) { P::appendTimestamp(std::nullopt, d); }, "00 00 00 00 00 00 00 00"},
        {"short data", [](Data& d) { P::appendShortData(Data::fromString("\x01\x02"), d); }, "00 02 01 02"},
        {"large data", [](Data& d) { P::appendLargeData(Data::fromString("\xAB"), d); }, "00 00 00 01 AB"},
        {"tiny data", [](Data& d) { P::appendTinyData(Data::fromString("\xAB\xCD"), d); }, "02 AB CD"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(written(c.write), Golden::bytes(c.bytes)) << c.name;
}

TEST(ZorvelProtocolDataTest, TextsAreCutAt255Utf16UnitsAndPrefixedWithTheirUtf8Length)
{
    const std::string cyrillic255 = repeat("ж", 255);
    const std::string emoji = "\xF0\x9F\x98\x80"; // U+1F600, a surrogate pair in UTF-16
    struct Case {
        const char* name;
        std::string text;
        std::string bytes;
    } cases[] = {
        {"abc", "abc", Golden::bytes("00 03 61 62 63")},
        {"missing", "", Golden::bytes("00 00")},
        {"255 Cyrillic letters", cyrillic255, Golden::bytes("01 FE") + cyrillic255},
        {"300 Cyrillic letters", repeat("ж", 300), Golden::bytes("01 FE") + cyrillic255},
        {"300 ASCII letters", repeat("a", 300), Golden::bytes("00 FF") + repeat("a", 255)},
        {"a pair ending at unit 255", repeat("a", 253) + emoji,
         Golden::bytes("01 01") + repeat("a", 253) + emoji},
        {"a pair split by the cut", repeat("a", 254) + emoji + "b",
         Golden::bytes("00 FE") + repeat("a", 254)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(written([&](Data& d) { P::appendString(c.text, d); }), c.bytes) << c.name;
}

TEST(ZorvelProtocolDataTest, TimeIntervalsAreTruncatedMillisecondsAndZeroWithoutADate)
{
    struct Case {
        std::optional<Date> from, to;
        int64_t millis;
    } cases[] = {
        {Date(1.0), Date(2.5), 1500}, {Date(2.5), Date(1.0), -1500}, {Date(1.0), Date(1.0009), 0},
        {std::nullopt, Date(5.0), 0}, {Date(5.0), std::nullopt, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(P::timeIntervalFrom(c.from, c.to), c.millis);
}

TEST(ZorvelEventTest, RecordCarriesLow16BitsOfItsNumberAndSignExtended32BitTimes)
{
    Testing::ManualClock clock(1357041600.0);
    ZorvelAutoIncrement::instance().resetAll();
    for (int i = 0; i < 65536; ++i)
        ZorvelAutoIncrement::instance().nextCountFor(ZorvelAutoIncrement::EventKind);
    const Date sessionStart(1357041600.0);

    clock.advance(2147483.653); // 2^31 + 5 ms after the start: wraps to a negative 32-bit offset
    ZorvelEvent timed("t", true, Foundation::Dictionary{{"k", "v"}});
    clock.advance(1.5);
    timed.setEnded(Date::now());
    EXPECT_EQ(timed.dataRelativeToSessionStart(sessionStart).toString(), Golden::bytes(R"(
        00 01                       | event number 65537, low 16 bits
        00 01 74                    | name "t"
        00 01  00 01 6B  00 01 76   | one parameter: "k", "v"
        FF FF FF FF 80 00 00 05     | start offset 2^31 + 5 ms as 32 bits, sign-extended
        00 00 00 00 00 00 05 DC     | duration 1500
    )"));

    ZorvelEvent early("u", false, {});
    EXPECT_EQ(
        early.dataRelativeToSessionStart(Date(1357041600.0 + 2147483.653 + 1.5 + 1.5)).toString().substr(7),
        Golden::bytes("FF FF FF FF FF FF FA 24  00 00 00 00 00 00 00 00"))
        << "offset -1500, untimed";
    ZorvelEvent open("o", true, {});
    EXPECT_EQ(open.duration(), 0) << "a timed event still open";
}

TEST(ZorvelEventTest, ParametersMergeUnlessTheResultExceedsTen)
{
    Foundation::Dictionary nine;
    for (int i = 0; i < 9; ++i)
        nine.set("k" + std::to_string(i), "v");
    ZorvelEvent event("e", true, nine);
    event.updateParameters({{"k0", "new"}, {"k9", "v"}});
    EXPECT_EQ(event.parameters().size(), 10u);
    EXPECT_EQ(event.parameters()["k0"].string(), "new");
    event.updateParameters({{"k10", "v"}});
    EXPECT_EQ(event.parameters().size(), 10u);
    EXPECT_FALSE(event.parameters().contains("k10"));
}

ZorvelEnvelopeFacts goldenFacts()
{
    ZorvelEnvelopeFacts facts;
    facts.sentAt = Date(1357041661.5);
    facts.apiKey = "KEY";
    facts.appVersion = "1.0";
    facts.firstUse = Date(1357041600.0);
    facts.sessionStart = Date(1357041600.0);
    return facts;
}

TEST(ZorvelEnvelopeTest, EmptyListEnvelopeCarriesEveryDeviceFieldNoRecordAndTheChecksum)
{
    ZorvelEnvelopeFacts facts = goldenFacts();
    facts.tablet = true;
    facts.deviceProperties = {{"device.model.1", "iPad3,1"},
                              {"device.os.version", "6.1"},
                              {"scr.width", "768"},
                              {"scr.height", "1024"}};
    EXPECT_EQ(ZorvelEnvelope::build(facts, {}).toString(), Golden::bytes(Golden::EmptyEnvelope));
}

TEST(ZorvelEnvelopeTest, RecordsFollowBackToBackWithIdentifiersPushTokenAndLaunchOptions)
{
    ZorvelEnvelopeFacts facts = goldenFacts();
    facts.advertisingIdentifier = "AD1";
    facts.vendorIdentifier = "VN1";
    facts.pushToken = "tk";
    facts.launchOptions.set("UIApplicationLaunchOptionsURLKey", Foundation::Array{"k://open?1"});
    std::vector<Data> records = {Data::fromString(Golden::bytes(Golden::CrashedSessionRecord)),
                                 Data::fromString(Golden::bytes(Golden::CrashOnlySessionRecord))};
    EXPECT_EQ(ZorvelEnvelope::build(facts, records).toString(), Golden::twoRecordEnvelope());
}

} // namespace
