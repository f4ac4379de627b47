#include "sdk/drovane/tests/DrovaneTestSupport.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/RepeatedLineLimiter.h"
#include "platform/foundation/Sandbox.h"
#include "platform/network/NetworkReachability.h"
#include "platform/runtime/Class.h"
#include "platform/services/TelephonyNetworkInfo.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/Pasteboard.h"
#include "sdk/drovane/DVDomainUDID.h"
#include "sdk/drovane/DVJSON.h"
#include "sdk/drovane/DVLogger.h"
#include "sdk/drovane/DVNonARCMethods.h"
#include "sdk/drovane/DVStatsEngine.h"
#include "testing/LogCapture.h"
#include "testing/ManualClock.h"

#include <fstream>
#include <sstream>

using namespace DrovaneTesting;
using Foundation::Value;
using SystemConfiguration::NetworkReachability;

namespace {

TEST(DrovaneTimerTest, ConvertsMachineTimeAsTheTimeBaseSays)
{
    Testing::ManualClock clock;
    DVTimer timer;
    clock.advance(0.0015);
    timer.stopTimer();
    EXPECT_FLOAT_EQ(timer.timeElapsedInSeconds(), 0.0015f);
    EXPECT_NEAR(timer.timeElapsedInMilliSeconds(), 1.5, 1e-4);
    clock.advance(0.001);
    timer.stopTimer();
    EXPECT_NEAR(timer.timeElapsedInMilliSeconds(), 2.5, 1e-4) << "a second stop moves the end";
    EXPECT_EQ(DV_timeInMillis(2900000), 2.0) << "whole milliseconds";
    DV_setTimebase(125, 3);
    EXPECT_EQ(DV_machTimeToNanoseconds(3), 125u);
    DV_setTimebase(1, 1);
}

TEST(DrovaneTimerDeathTest, ElapsedTimeOfAStartAfterItsEndStopsTheProcess)
{
    EXPECT_DEATH(DV_timeElapsedInSeconds(5, 4), "t_start <= t_end");
    EXPECT_DEATH(DV_timeInMillis(0), "time != 0");
}

TEST(DrovaneFactsTest, VersionsAndNormalisedURLs)
{
    EXPECT_EQ(DrovaneInternalUtils::agentVersion(), "1.376");
    EXPECT_EQ(DrovaneInternalUtils::versionFromMarker("@(#)PROGRAM:DrovaneAgent  PROJECT:DrovaneAgent-\n"),
              "0");
    EXPECT_EQ(DVNonARCMethods::majorVersionOf("6.1.3"), 6);
    EXPECT_EQ(DVNonARCMethods::minorVersionOf("6.1.3"), 1);
    EXPECT_EQ(DVNonARCMethods::majorVersionOf("7"), 0);
    const std::pair<const char*, const char*> urls[] = {
        {"https://h/a;jsessionid=1?x=2", "https://h/a"},
        {"http:/h/p", "http://h/p"},
        {"http://h/p:/q", "http://h/p:/q"},
        {"http:/host/list.json?page=2", "http://host/list.json"},
        // No credentials are kept, even where the password holds what ends the address.
        {"http://alice:s3cretPW@h/p?x=1", "http://h/p"},
        {"https://alice:s3c;ret@h:8443/a", "https://h:8443/a"},
    };
    for (auto [in, out] : urls)
        EXPECT_EQ(DrovaneInternalUtils::normalizedStringFromString(std::string(in)),
                  std::optional<std::string>(out));
    EXPECT_FALSE(DrovaneInternalUtils::normalizedStringFromString(std::nullopt));
}

TEST(DrovaneFactsTest, TheCarrierIsTheCellularProvidersNameOnlyOnCellular)
{
    DrovaneInternalUtils::setCarrierCheckHost("127.0.0.1");
    using Flags = NetworkReachability::Flags;
    struct Row {
        std::optional<Flags> flags;
        std::optional<std::string> carrier;
        std::string expected;
    } rows[] = {
        {NetworkReachability::FlagsReachable | NetworkReachability::FlagsIsWWAN, "Билайн", "Билайн"},
        {NetworkReachability::FlagsReachable | NetworkReachability::FlagsIsWWAN, "Carrier", "Other"},
        {NetworkReachability::FlagsReachable | NetworkReachability::FlagsIsWWAN, std::nullopt, "Other"},
        {NetworkReachability::FlagsReachable, "Билайн", "wifi"},
        {Flags(0), "Билайн", "wifi"},
    };
    for (const Row& row : rows) {
        NetworkReachability::setOverride(row.flags);
        CoreTelephony::TelephonyNetworkInfo::setCarrierNameOverride(row.carrier);
        EXPECT_EQ(DrovaneInternalUtils::carrierName(), row.expected);
    }
    NetworkReachability::setOverride(std::nullopt);
    CoreTelephony::TelephonyNetworkInfo::setCarrierNameOverride(std::nullopt);
}

class DrovaneIdentifierTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < DVDomainUDID::SlotCount; ++i)
            UIKit::Pasteboard::removePasteboardWithName(DVDomainUDID::slotName(i));
    }
    void TearDown() override { SetUp(); }
    static void setMachine(const std::string& machine)
    {
        auto profile = System::DeviceProfile::current();
        profile.machine = machine;
        System::DeviceProfile::setCurrent(profile);
    }
};

TEST_F(DrovaneIdentifierTest, AFirstCallWritesSlotZeroAndTheSameIdentifierComesBack)
{
    std::string first = DVDomainUDID::UDIDForDomain("com.drovane.app.Kelmora", "ZephomarLutinQes");
    EXPECT_EQ(first.size(), 36u);
    EXPECT_NE(first, DVDomainUDID::DefaultIdentifier);
    EXPECT_TRUE(DVDomainUDID::readSlot(0));
    EXPECT_FALSE(DVDomainUDID::readSlot(1));
    EXPECT_EQ(DVDomainUDID::UDIDForDomain("com.drovane.app.Kelmora", "ZephomarLutinQes"), first);
    // The key is a setting: another key cannot read this owner's identifier.
    EXPECT_NE(DVDomainUDID::UDIDForDomain("com.drovane.app.Kelmora", "AnotherKeyOfSixt"), first);
}

TEST_F(DrovaneIdentifierTest, TheIdentifierKeyIsASettingWithTheBuiltInDefault)
{
    EXPECT_EQ(DrovaneInternalUtils::identifierKey(), "ZephomarLutinQes");
    DrovaneInternalUtils::setIdentifierKey("OtherKeyOfSixtee");
    EXPECT_EQ(DrovaneInternalUtils::identifierKey(), "OtherKeyOfSixtee");
    DrovaneInternalUtils::setIdentifierKey(DrovaneInternalUtils::DefaultIdentifierKey);
}

TEST_F(DrovaneIdentifierTest, AModelChangeGivesANewIdentifierButKeepsAnOptOut)
{
    setMachine("iPad2,1");
    std::string first = DVDomainUDID::UDIDForDomain("d", "k");
    setMachine("iPad3,4");
    std::string second = DVDomainUDID::UDIDForDomain("d", "k");
    EXPECT_NE(second, first);
    EXPECT_NE(second, DVDomainUDID::DefaultIdentifier);

    // The user opts out (another application wrote the switch into the newest slot).
    auto slot = *DVDomainUDID::readSlot(0);
    slot.set("SUUIDOptOutKey", true);
    slot.set("SUUIDTimeStampKey", Foundation::Date::now().dateByAddingTimeInterval(10));
    DVDomainUDID::writeSlot(0, slot);
    ASSERT_TRUE(DVDomainUDID::isOptedOut());
    setMachine("iPhone5,2");
    EXPECT_EQ(DVDomainUDID::UDIDForDomain("d", "k"), DVDomainUDID::DefaultIdentifier);
    EXPECT_EQ(DVDomainUDID::UDIDForDomain("other", "k"), DVDomainUDID::DefaultIdentifier);
}

TEST_F(DrovaneIdentifierTest, WithEverySlotTakenANewOwnerTakesTheEarliestOne)
{
    for (int i = 0; i < DVDomainUDID::SlotCount; ++i) {
        Foundation::Dictionary slot{
            {"SUUIDTimeStampKey", Foundation::Date(1600000000.0 + (i == 17 ? 0 : 100 + i))},
            {"SUUIDOwnerKey", Foundation::Data::fromString("owner" + std::to_string(i))},
            {"SUUIDSchemaVersionKey", 1}};
        DVDomainUDID::writeSlot(i, slot);
        ASSERT_TRUE(DVDomainUDID::readSlot(i));
    }
    std::string identifier = DVDomainUDID::UDIDForDomain("new.domain", "k");
    EXPECT_NE(identifier, DVDomainUDID::DefaultIdentifier);
    auto taken = DVDomainUDID::readSlot(17);
    ASSERT_TRUE(taken);
    EXPECT_GT((*taken)["SUUIDTimeStampKey"].date(), Foundation::Date(1600000000.0 + 200));
}

TEST(DrovaneLoggerTest, LevelMasksDecideWhatIsWritten)
{
    Testing::LogCapture log;
    // One word a level, so that no line is held back as one repeated too often (the console's
    // limiter writes five lines alike in a while).
    auto written = [&](uint32_t level) {
        log.clear();
        const char* word = level == 1 ? "one" : level == 2 ? "two" : level == 4 ? "four" : "eight";
        DVLogger::log(level, "Unit", 7, "-[Unit method]", std::string("message ") + word);
        return log.lines().size() == 1;
    };
    EXPECT_FALSE(written(4));
    EXPECT_FALSE(written(8));
    EXPECT_TRUE(written(1));
    EXPECT_TRUE(written(2));
    EXPECT_EQ(log.lines()[0], "DrovaneAgent(1.376," +
                                  log.lines()[0].substr(19, log.lines()[0].find(')') - 19) +
                                  "):\tUnit:7\t-[Unit method]\n\tmessage two");
    DVLogger::setLogLevels(4);
    EXPECT_TRUE(written(1) && written(2) && written(4));
    EXPECT_FALSE(written(8));
    DVLogger::setLogLevels(6);
    EXPECT_FALSE(written(1));
    EXPECT_TRUE(written(2) && written(4));
}

TEST(DrovaneLoggerTest, EverySecretIsMaskedWhereverItStandsInTheLine)
{
    DVLogger::addSecret("first-secret");
    DVLogger::addSecret("2nd-secret-text");
    DVLogger::addSecret("short"); // too short to be a secret: left as it is
    EXPECT_EQ(DVLogger::redact("nothing to hide, short"), "nothing to hide, short");
    EXPECT_EQ(DVLogger::redact("first-secretfirst-secret and 2nd-secret-text."),
              "[redacted][redacted] and [redacted].");
    Testing::LogCapture log;
    DVLogger::log(1, "Unit", 9, "-[Unit first-secret]", "a 2nd-secret-text b first-secret");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("\t-[Unit [redacted]]\n\ta [redacted] b [redacted]"), std::string::npos)
        << log.lines()[0];
}

TEST(DrovaneLoggerTest, TheLogFileHoldsRecordsSeparatedByCommas)
{
    Runtime::registerFoundationClasses();
    DVLogger::clearLog(); // no file open: nothing happens
    EXPECT_FALSE(Foundation::FileManager::defaultManager().fileExistsAtPath(*DVLogger::logFilePath()));
    DVLogger::setLogTargets(DVLogger::TargetFile);
    DVLogger::setLogTargets(DVLogger::TargetFile); // opened once
    auto read = [] {
        std::ifstream file(*DVLogger::logFilePath());
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    };
    DVLogger::log(1, "Unit", 1, "m", "first");
    EXPECT_EQ(read().front(), '{');
    DVLogger::log(2, "Unit", 2, "m", "second");
    std::string both = read();
    auto parsed = Foundation::JSONSerialization::JSONObjectWithData(
        Foundation::Data::fromString("[" + both + "]"), 0, nullptr);
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->count(), 2u);
    EXPECT_EQ((*parsed).at(1)["message"].string(), "second");
    EXPECT_EQ((*parsed).at(1)["lineNumber"].intValue(), 2);
    EXPECT_NE(both.back(), ',');
    DVLogger::clearLog();
    DVLogger::log(1, "Unit", 3, "m", "third");
    EXPECT_EQ(read().front(), '{');
    EXPECT_EQ(read().find("second"), std::string::npos);
    DVLogger::setLogTargets(DVLogger::TargetConsole);
}

TEST(DrovaneJSONTest, WithoutTheSerialisationTheAgentGetsItsOwnError)
{
    Runtime::registerFoundationClasses();
    EXPECT_TRUE(DVJSON::dataWithJSONObject(Foundation::Array{1}, 0, nullptr));
    Runtime::unregisterClass("NSJSONSerialization");
    Foundation::ErrorPtr error;
    EXPECT_FALSE(DVJSON::dataWithJSONObject(Foundation::Array{1}, 0, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), "json.not.available");
    EXPECT_EQ(error->code(), -1);
    EXPECT_TRUE(error->userInfo().empty());
    EXPECT_FALSE(DVJSON::JSONObjectWithData(Foundation::Data::fromString("[1]"), 0, nullptr));
}

TEST(DrovaneRecordsTest, StatisticsExportAsCountsOrTimings)
{
    DVStats timed = DVStats::statsWithCallTime(12.5f);
    EXPECT_EQ(timed.asObject(),
              Value(Foundation::Dictionary{{"count", 1}, {"total", 12.5}, {"min", 12.5}, {"max", 12.5}}));
    EXPECT_EQ(DVStats::statsWithCount(3).asObject(), Value(3));
    DVStats five = DVStats::statsWithCallTime(5), twenty = DVStats::statsWithCallTime(20);
    five.aggregate(&twenty);
    EXPECT_EQ(five.callCount(), 2u);
    EXPECT_EQ(five.totalCallTime(), 25.0f);
    EXPECT_EQ(five.minCallTime(), 5.0f);
    EXPECT_EQ(five.maxCallTime(), 20.0f);
    DVSupportability support;
    support.addHarvestWithCallTime(3, 200u);
    support.addConnectWithCallTime(4, 200u);
    support.addHarvestWithCallTime(-1, 500u);
    EXPECT_EQ(support.asDictionary()["Supportability/MobileAgent/Collector/ResponseStatusCodes/200"],
              Value(2));
    EXPECT_FALSE(
        support.asDictionary().contains("Supportability/MobileAgent/Collector/ResponseStatusCodes/500"));
}

TEST(DrovaneRecordsTest, ByteCountsPastFourGibibytesSurviveIntoTheDocument)
{
    Runtime::registerFoundationClasses();
    auto url = *Foundation::URL::fromString("http://h.example/big.mp4");
    auto record =
        DVTransactionData::create(&url, "wifi", 1.5f, 200, 0, 5000000000ull, 4294967296ull + 7, std::nullopt);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->objectAtIndex(5).unsignedLongLongValue(), 5000000000ull);
    auto json = DVJSON::dataWithJSONObject(Foundation::Array{record->asValue()}, 0, nullptr);
    ASSERT_TRUE(json);
    EXPECT_EQ(json->toString(),
              "[[\"http://h.example/big.mp4\",\"wifi\",1.5,200,0,5000000000,4294967303,null]]");
}

TEST(DrovaneRecordsTest, ErrorDigestsFollowURLStatusAndTraceOnly)
{
    Runtime::registerFoundationClasses();
    auto url = *Foundation::URL::fromString("http://h.example/e");
    auto other = *Foundation::URL::fromString("http://h.example/f");
    auto base = DVErrorData::create(&url, 404, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    ASSERT_TRUE(base);
    auto json = DVJSON::dataWithJSONObject(Foundation::Array{base->asValue()}, 0, nullptr);
    EXPECT_EQ(json->toString(), "[[\"http://h.example/e\",404,1,\"\",\"\",{},\"\"]]");
    struct Row {
        std::shared_ptr<DVErrorData> record;
        bool same;
    } rows[] = {
        {DVErrorData::create(&url, 404, Foundation::Data::fromString("body"), std::string(),
                             Foundation::Dictionary{{"a", 1}}, std::string("app")),
         true},
        {DVErrorData::create(&url, 500, std::nullopt, std::nullopt, std::nullopt, std::nullopt), false},
        {DVErrorData::create(&url, 404, std::nullopt, std::string("frame"), std::nullopt, std::nullopt),
         false},
        {DVErrorData::create(&other, 404, std::nullopt, std::nullopt, std::nullopt, std::nullopt), false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.record->hash() == base->hash(), row.same);
    EXPECT_EQ(rows[0].record->objectAtIndex(3).string(), "Ym9keQ==");
    EXPECT_FALSE(DVErrorData::create(nullptr, 404, std::nullopt, std::nullopt, std::nullopt, std::nullopt));
}

} // namespace

// A storm of one line writes a few of it and counts the rest, so a request failing in a loop
// cannot flood the console; the file keeps every record.
TEST(DrovaneLoggerTest, TheConsoleWritesAFewLinesAlikeAndCountsTheRest)
{
    Testing::LogCapture log;
    size_t dropped = DVLogger::droppedConsoleLines();
    for (int i = 0; i < 300; ++i)
        DVLogger::log(1, "Unit", 11, "-[Unit storm]", "request " + std::to_string(i) + " failed");
    EXPECT_EQ(log.count("failed"), Foundation::RepeatedLineLimiter::LinesAlike);
    EXPECT_EQ(DVLogger::droppedConsoleLines() - dropped, 300 - Foundation::RepeatedLineLimiter::LinesAlike);
}
