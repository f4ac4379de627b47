#include "sdk/zorvel/ZorvelSession.h"

#include "demo/zorvel/EnvelopeReader.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/Locale.h"
#include "platform/system/DeviceProfile.h"
#include "sdk/zorvel/ZorvelAutoIncrement.h"
#include "sdk/zorvel/ZorvelUtil.h"
#include "sdk/zorvel/crash/ZorvelCrashReporter.h"
#include "testing/AnalyticsReports.h"
#include "testing/LogCapture.h"
#include "testing/ManualClock.h"
#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Foundation::Array;
using Foundation::Data;
using Foundation::Date;
using Foundation::Dictionary;
namespace Golden = Testing::AnalyticsReports;

constexpr double Noon = 1357041600.0; // 2013-01-01 12:00:00 UTC

// What the uploader was handed, read back with the demo collector's own reader.
struct Uploads {
    std::vector<Data> bodies;
    Demo::Analytics::Envelope envelope(size_t index) const
    {
        Demo::Analytics::ReadResult read = Demo::Analytics::readEnvelope(bodies.at(index).view());
        EXPECT_TRUE(read.envelope) << read.error;
        return read.envelope.value_or(Demo::Analytics::Envelope{});
    }
};

class ZorvelSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Foundation::Locale::setCurrentLocaleIdentifier("ru_RU");
        ZorvelAutoIncrement::instance().resetAll();
        ZorvelSession::setMaxSessions(ZorvelSession::DefaultMaxSessions);
    }

    std::shared_ptr<const ZorvelSession::Environment> environment(Dictionary launchOptions = {})
    {
        auto env = std::make_shared<ZorvelSession::Environment>();
        env->appVersion = "1.0";
        env->launchOptions = std::move(launchOptions);
        env->sendSessionsData = [this](Data body) { uploads.bodies.push_back(std::move(body)); };
        return env;
    }

    std::shared_ptr<ZorvelSession> start(const std::string& key = "KEY")
    {
        return ZorvelSession::sessionWithApiKey(key, Date::now(), environment());
    }

    static bool exists(const std::string& path)
    {
        return Foundation::FileManager::defaultManager().fileExistsAtPath(path);
    }

    Testing::ManualClock clock{Noon};
    Uploads uploads;
};

TEST_F(ZorvelSessionTest, RecordOfAnUnfinishedSessionWithKeptErrorsAndACrashReport)
{
    clock.advance(-1.5);
    auto session = ZorvelSession::sessionWithApiKey("KEY", Date(Noon), environment());
    session->recordEvent("ab", {});
    clock.advance(31.5); // 12:00:30
    ZorvelAutoIncrement::instance().nextCountFor(ZorvelAutoIncrement::ErrorKind);
    ZorvelAutoIncrement::instance().nextCountFor(ZorvelAutoIncrement::ErrorKind);
    session->recordError("e", "m", static_cast<const Foundation::Error*>(nullptr), std::nullopt);
    ZorvelAutoIncrement::instance().nextCountFor(ZorvelAutoIncrement::ErrorKind);
    session->recordError("f", std::nullopt, static_cast<const Foundation::Exception*>(nullptr), std::nullopt);
    session->setCrashReportData(Data::fromString("\xDE\xAD\xBE\xEF"));
    clock.advance(31.5); // 12:01:01.5
    std::optional<Data> record = session->data();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->toString(), Golden::bytes(Golden::CrashedSessionRecord));
}

TEST_F(ZorvelSessionTest, RecordOfAnEndedSessionWithOnlyACrashReport)
{
    auto session = start();
    session->setUserID("u");
    session->setGenderAsString("m");
    session->setAgeInYears(30);
    clock.advance(30);
    session->finishSession();
    session->setCrashReportData(Data::fromString("\x01"));
    clock.advance(31.5);
    std::optional<Data> record = session->data();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->toString(), Golden::bytes(Golden::CrashOnlySessionRecord));
}

TEST_F(ZorvelSessionTest, EventsBeyondTheLimitsAreDroppedAndMarkTheLogIncomplete)
{
    auto parameters = [](int count) {
        Dictionary map;
        for (int i = 0; i < count; ++i)
            map.set("k" + std::to_string(i), "v");
        return map;
    };
    struct Case {
        const char* name;
        std::function<void(ZorvelSession&)> record;
        int counted;   // the count of the name "x"
        size_t logged; // events in the log
        bool complete;
    } cases[] = {
        {"10 parameters", [&](ZorvelSession& s) { s.recordEvent("x", parameters(10)); }, 1, 1, true},
        {"11 parameters", [&](ZorvelSession& s) { s.recordEvent("x", parameters(11)); }, 0, 0, false},
        {"no name", [](ZorvelSession& s) { s.recordEvent("", {}); }, 0, 0, false},
        {"a 101st name",
         [](ZorvelSession& s) {
             for (int i = 0; i < 100; ++i)
                 s.recordEvent("n" + std::to_string(i), {});
             s.recordEvent("x", {});
             s.recordEvent("n0", {});
         },
         0, 101, false},
        {"the 1001st event",
         [](ZorvelSession& s) {
             for (int i = 0; i < 1001; ++i)
                 s.recordEvent("x", {});
         },
         1001, 1000, false},
        {"logging off",
         [](ZorvelSession& s) {
             s.setEventLoggingEnabled(false);
             s.recordEvent("x", {});
         },
         1, 0, false},
    };
    for (const Case& c : cases) {
        auto session = start();
        c.record(*session);
        EXPECT_EQ(session->eventCounts()["x"].intValue(), c.counted) << c.name;
        EXPECT_EQ(session->eventLog().size(), c.logged) << c.name;
        EXPECT_EQ(session->eventLogComplete(), c.complete) << c.name;
    }
}

TEST_F(ZorvelSessionTest, ElevenErrorsAreCountedAndTenKept)
{
    auto session = start();
    for (int i = 0; i < 11; ++i)
        session->recordError("id", "m", static_cast<const Foundation::Exception*>(nullptr),
                             Data::fromString("r"));
    EXPECT_EQ(session->totalErrorCount(), 11);
    ASSERT_EQ(session->errors().size(), 10u);
    EXPECT_EQ(session->errors()[0].array()[6].data().length(), 0u)
        << "live reports only with crash reporting";
}

TEST_F(ZorvelSessionTest, TimedEventsEndTogetherAndPausesMoveAutomaticEnds)
{
    auto session = start();
    session->recordEvent("t", {}, true);
    session->recordEvent("t", {}, true);
    session->recordEvent("open", {}, true);
    clock.advance(2);
    session->endTimedEvent("t", {{"k", "v"}});
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(session->eventLog()[i]->duration(), 2000);
        EXPECT_EQ(session->eventLog()[i]->parameters()["k"].string(), "v");
    }
    clock.advance(1);
    session->pauseSession();
    const ZorvelEvent& open = *session->eventLog()[2];
    EXPECT_TRUE(open.automaticallyEnded());
    EXPECT_EQ(open.duration(), 3000);
    session->resumeSession();
    clock.advance(4);
    session->endTimedEvent("open", {});
    EXPECT_EQ(open.duration(), 3000) << "an automatically ended event is not the caller's any more";
    session->pauseSession();
    EXPECT_EQ(open.duration(), 7000) << "it follows the next pause";
    EXPECT_EQ(session->eventLog()[0]->duration(), 2000);
}

TEST_F(ZorvelSessionTest, UserFactsAndLocationFollowTheirRules)
{
    auto session = start();
    for (int ignored : {0, 151, -3}) {
        session->setAgeInYears(ignored);
        EXPECT_FALSE(session->age()) << ignored;
    }
    session->setAgeInYears(150);
    EXPECT_EQ(session->age(), Date(-3376598400.0)) << "1863-01-01";
    session->setAgeInYears(30);
    EXPECT_EQ(session->age(), Date(410227200.0)) << "1983-01-01";

    struct Gender {
        std::optional<std::string> text;
        int32_t value;
    } genders[] = {{"m", 1}, {"f", 0}, {"M", -1}, {std::nullopt, -1}};
    for (const Gender& g : genders) {
        session->setGenderAsString(g.text);
        EXPECT_EQ(session->gender(), g.value) << g.text.value_or("nil");
    }

    session->setLatitude(55.75589, 37.61729, 10, -20);
    EXPECT_DOUBLE_EQ(session->latitude(), 55.755);
    EXPECT_DOUBLE_EQ(session->longitude(), 37.617);
    EXPECT_FLOAT_EQ(session->accuracy(), 15);
    EXPECT_DOUBLE_EQ(ZorvelSession::reduceLocationPrecision(-37.12399), -37.123);
}

TEST_F(ZorvelSessionTest, PageViewsCountOnlyMoreThanThreeTenthsOfASecondApart)
{
    auto session = start();
    session->maybeIncrementPageView();
    clock.advance(0.3);
    session->maybeIncrementPageView();
    clock.advance(0.001);
    session->maybeIncrementPageView();
    EXPECT_EQ(session->pageViewCount(), 2);
}

TEST_F(ZorvelSessionTest, SavedRecordsAreTrimmedOldestFirst)
{
    auto session = start();
    Array fifty;
    for (int i = 0; i < 50; ++i)
        fifty.push_back(Data::fromString("record " + std::to_string(i)));
    ASSERT_TRUE(ZorvelSession::setSavedSessions("KEY", fifty));
    EXPECT_TRUE(ZorvelSession::addToSavedSessions(*session));
    Array saved = ZorvelSession::savedSessions("KEY");
    ASSERT_EQ(saved.size(), 50u);
    EXPECT_EQ(saved.front().data().toString(), "record 1");
    EXPECT_EQ(saved.back().data(), *session->data());

    ZorvelSession::setMaxSessions(0);
    EXPECT_FALSE(ZorvelSession::addToSavedSessions(*session));
    EXPECT_TRUE(ZorvelSession::savedSessions("KEY").empty());
}

TEST_F(ZorvelSessionTest, FilesAreNamedAfterTheOneStableHashOfTheKey)
{
    // FNV-1a of "KEY" is 2898977996, printed as a signed 32-bit number.
    const std::string folder = ZorvelUtil::filePathDirectory();
    EXPECT_EQ(ZorvelSession::currentSessionFilePath("KEY"),
              folder + "/.zorvelCurrent-1395989300_115.archive");
    EXPECT_EQ(ZorvelSession::sessionsFilePath("KEY"), folder + "/.zorvelStored-1395989300_115.archive");
    EXPECT_EQ(ZorvelSession::initialTimestampFilePath("KEY"),
              folder + "/.initialTimestamp-1395989300.archive");
    start();
    EXPECT_TRUE(exists(ZorvelSession::currentSessionFilePath("KEY")));
    EXPECT_TRUE(Foundation::FileManager::defaultManager().isExcludedFromBackup(
        ZorvelSession::currentSessionFilePath("KEY")));
}

TEST_F(ZorvelSessionTest, AKilledSessionIsCarriedByTheNextStartsReport)
{
    auto killed = start();
    killed->sendSessionsToServerForCreateSession();
    killed->recordError("e", "m", static_cast<const Foundation::Error*>(nullptr), std::nullopt);
    killed->recordEvent("ios_version", {{"version", "6.1"}}, true);
    killed.reset(); // the process dies: the current-session file stays

    clock.advance(60);
    auto next = start();
    next->sendSessionsToServerForCreateSession();
    ASSERT_EQ(uploads.bodies.size(), 2u);
    EXPECT_TRUE(uploads.envelope(0).sessions.empty()) << "nothing saved before the first start";
    Demo::Analytics::Envelope envelope = uploads.envelope(1);
    EXPECT_EQ(envelope.sessionStart, int64_t((Noon + 60) * 1000));
    EXPECT_EQ(envelope.firstUse, int64_t(Noon * 1000));
    ASSERT_EQ(envelope.sessions.size(), 1u);
    EXPECT_EQ(envelope.sessions[0].start, int64_t(Noon * 1000));
    EXPECT_EQ(envelope.sessions[0].errors.size(), 1u) << "errors save the session";
    EXPECT_TRUE(envelope.sessions[0].events.empty()) << "an event after the last save is lost";
    EXPECT_TRUE(ZorvelSession::savedSessions("KEY").empty()) << "sent, so no longer saved";
}

TEST_F(ZorvelSessionTest, APendingCrashReportIsAttachedOnceThenPurged)
{
    auto reporter = ZorvelCrashReporter::sharedReporter();
    ASSERT_TRUE(reporter->populateCrashReportDirectoryAndReturnError());
    const std::string report("zvcrash\x01\x00\x01\xFF", 11);
    ASSERT_TRUE(Data::fromString(report).writeToFile(reporter->crashReportPath(), true));

    auto crashed = start();
    ZorvelAutoIncrement::instance().nextCountFor(ZorvelAutoIncrement::ErrorKind);
    crashed->recordError("e", "m", static_cast<const Foundation::Error*>(nullptr), std::nullopt); // number 2
    crashed.reset();
    auto next = start();
    EXPECT_FALSE(reporter->hasPendingCrashReport()) << "stored with the record, so purged";
    next.reset(); // killed again, without a crash this time
    start()->sendSessionsToServerForCreateSession();

    Demo::Analytics::Envelope envelope = uploads.envelope(0);
    ASSERT_EQ(envelope.sessions.size(), 2u);
    const Demo::Analytics::SessionRecord& first = envelope.sessions[0];
    ASSERT_EQ(first.errors.size(), 2u);
    EXPECT_EQ(first.errorTotal, 2);
    EXPECT_EQ(first.errors[1].number, 3);
    EXPECT_EQ(first.errors[1].type, 3);
    EXPECT_EQ(first.errors[1].report, report);
    EXPECT_TRUE(envelope.sessions[1].errors.empty()) << "a later kill carries no old report";
}

TEST_F(ZorvelSessionTest, ACrashReportIsKeptWhenNoStoredRecordCarriesIt)
{
    auto reporter = ZorvelCrashReporter::sharedReporter();
    ASSERT_TRUE(reporter->populateCrashReportDirectoryAndReturnError());
    ASSERT_TRUE(Data::fromString("zvcrash").writeToFile(reporter->crashReportPath(), true));
    start().reset();
    ZorvelSession::setMaxSessions(0);
    start();
    EXPECT_TRUE(reporter->hasPendingCrashReport());
}

TEST_F(ZorvelSessionTest, PausesSendWhenAskedAndEndingSendsAndSaves)
{
    auto session = start();
    session->pauseSession();
    EXPECT_TRUE(uploads.bodies.empty()) << "reports on pause are off by default";
    session->setSessionReportsOnPauseEnabled(true);
    session->resumeSession();
    clock.advance(5);
    session->pauseSession();
    ASSERT_EQ(uploads.bodies.size(), 1u);
    EXPECT_EQ(uploads.envelope(0).sessions.size(), 1u);
    EXPECT_EQ(uploads.envelope(0).sessions[0].length, 5000);
    session->archiveSession();
    EXPECT_TRUE(ZorvelSession::savedSessions("KEY").empty()) << "already sent with its last pause";
    EXPECT_FALSE(exists(ZorvelSession::currentSessionFilePath("KEY")));

    auto ending = start();
    ending->endSession();
    ASSERT_EQ(uploads.bodies.size(), 2u);
    EXPECT_EQ(uploads.envelope(1).sessions.size(), 1u);
    EXPECT_EQ(ZorvelSession::savedSessions("KEY").size(), 1u) << "and again in the next start's report";
    EXPECT_FALSE(exists(ZorvelSession::currentSessionFilePath("KEY")));
}

TEST_F(ZorvelSessionTest, WithoutAnUploadTheSavedRecordsStay)
{
    auto savedResponse = std::make_shared<ZorvelSession::Environment>(*environment());
    savedResponse->savedResponseURL = Testing::TestEnvironment::root() + "/no-such-response";
    auto nowhere = std::make_shared<ZorvelSession::Environment>();
    for (const auto& env : {std::shared_ptr<const ZorvelSession::Environment>(savedResponse),
                            std::shared_ptr<const ZorvelSession::Environment>(nowhere)}) {
        auto session = ZorvelSession::sessionWithApiKey("KEY", Date::now(), env);
        ZorvelSession::setSavedSessions("KEY", {Data::fromString("record")});
        session->sendSessionsToServerIncludingCurrentSession(true);
        EXPECT_TRUE(uploads.bodies.empty());
        EXPECT_EQ(ZorvelSession::savedSessions("KEY").size(), 1u);
    }
}

// A session archived by a later agent version (serialization version 2).
class FutureSession : public Foundation::Named<FutureSession, "ZorvelSession">, public Foundation::Coding {
public:
    void encodeWithCoder(Foundation::KeyedArchiver& coder) const override
    {
        coder.encodeInt32(2, "serializationVersion");
        coder.encodeObject(Date(Noon), "startTime");
    }
};

TEST_F(ZorvelSessionTest, ASessionFileOfALaterVersionIsNotRead)
{
    ASSERT_TRUE(Foundation::KeyedArchiver::archiveRootObject(
        Foundation::Value(std::make_shared<FutureSession>()), ZorvelSession::currentSessionFilePath("KEY")));
    start();
    EXPECT_TRUE(ZorvelSession::savedSessions("KEY").empty());
}

TEST_F(ZorvelSessionTest, EnvelopeSkipsWhatGivesNoRecordAndCarriesTheLaunchOptions)
{
    System::DeviceProfile::setCurrent(System::DeviceProfile::phone());
    auto session = ZorvelSession::sessionWithApiKey(
        "KEY", Date::now(), environment({{"UIApplicationLaunchOptionsURLKey", Array{"k://open?1"}}}));
    auto other = start("other");
    Data body = session->dataForSessions({Data::fromString(Golden::bytes(Golden::CrashOnlySessionRecord)),
                                          Foundation::Value("not a record"), Foundation::Value(other)});
    Demo::Analytics::ReadResult read = Demo::Analytics::readEnvelope(body.view());
    ASSERT_TRUE(read.envelope) << read.error;
    EXPECT_EQ(read.envelope->deviceFamily, 2);
    EXPECT_EQ(read.envelope->sessions.size(), 2u);
    ASSERT_EQ(read.envelope->launchOptions.size(), 1u);
    EXPECT_EQ(read.envelope->launchOptions[0].second, std::vector<std::string>{"k://open?1"});
}

TEST_F(ZorvelSessionTest, DebugLinesNeverShowTheApiKey)
{
    ZorvelUtil::setDebugLogEnabled(true);
    Testing::LogCapture log;
    start("0123456789abcdef0123");
    ZorvelUtil::setDebugLogEnabled(false);
    EXPECT_TRUE(log.contains("ZorvelSession: Created active session with API[0123****]"));
    for (const std::string& line : log.lines())
        EXPECT_EQ(line.find("0123456789abcdef"), std::string::npos) << line;
}

} // namespace
