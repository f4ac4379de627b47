// The public class. Its state lives for the process, as CTest gives each test (one process per
// test); run the program directly only with a filter that picks one test.
#include "sdk/bekloft/BKDeviceInfo.h"
#include "sdk/bekloft/BKLogFormat.h"
#include "sdk/bekloft/BKLogManager.h"
#include "sdk/bekloft/BKSessionManager.h"
#include "sdk/bekloft/Bekloft.h"
#include "sdk/bekloft/tests/BekloftTestSupport.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/uikit/Application.h"
#include "testing/TestBundle.h"

#include <gtest/gtest.h>

#include <string>

using BekloftTesting::drainSDKQueue;
using BekloftTesting::logged;
using BekloftTesting::loggedCount;
using BekloftTesting::Token;
using Foundation::Dictionary;
using Foundation::Value;

namespace {

const std::string TeamTokenWarning =
    std::string(
        "**BEKLOFT WARNING**:\nIt looks like you have used a Team Token. Bekloft SDK 1.2 and higher require "
        "an Application Token.\nYou can get your application token from ") +
    BKDashboardAddress + ".\nSelect this application and then select SDK.";

class BekloftTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Foundation::Clock::installManual(1765670400.0);
        System::SystemLog::clearEntries();
    }
    void TearDown() override
    {
        drainSDKQueue();
        Foundation::Clock::uninstallManual();
    }
    static std::shared_ptr<UIKit::Application> application()
    {
        return UIKit::Application::sharedApplication();
    }
};

} // namespace

TEST_F(BekloftTest, TeamTokensAreRefusedAndAnEmptyTokenIsAccepted)
{
    for (const std::optional<std::string>& token :
         {std::optional<std::string>(), std::optional<std::string>("abc_def")}) {
        Bekloft::takeOff(token);
        drainSDKQueue();
        EXPECT_FALSE(Bekloft::tookOff());
    }
    EXPECT_EQ(loggedCount(TeamTokenWarning), 2u);
    Bekloft::takeOff(std::string());
    drainSDKQueue();
    EXPECT_TRUE(Bekloft::tookOff());
    Bekloft::takeOff(Token);
    drainSDKQueue();
    EXPECT_TRUE(logged("**BEKLOFT WARNING**: You may not call takeOff: more than once"));
}

TEST_F(BekloftTest, SessionsFollowTheApplicationsActiveState)
{
    application()->launch();
    Bekloft::takeOff(Token);
    drainSDKQueue();
    EXPECT_TRUE(logged("Bekloft: Started Session"));
    EXPECT_TRUE(Bekloft::sessionRunning());
    auto sessionID = BKSessionManager::sharedSessionManager()->sessionID();

    application()->enterBackground();
    drainSDKQueue();
    EXPECT_TRUE(logged("Bekloft: Ending Session"));
    EXPECT_FALSE(Bekloft::sessionRunning());
    Foundation::Clock::advance(10);
    application()->enterForeground();
    drainSDKQueue();
    EXPECT_TRUE(logged("Bekloft: Continuing Session"));
    EXPECT_EQ(BKSessionManager::sharedSessionManager()->sessionID(), sessionID);
}

TEST_F(BekloftTest, TakingOffWhileInactiveOpensNoSessionUntilTheApplicationIsActive)
{
    Bekloft::takeOff(Token);
    drainSDKQueue();
    EXPECT_FALSE(Bekloft::sessionRunning());
    application()->launch();
    drainSDKQueue();
    EXPECT_TRUE(Bekloft::sessionRunning());
    EXPECT_TRUE(logged("Bekloft: Started Session"));
}

TEST_F(BekloftTest, OptionsAreWalkedOneByOne)
{
    struct Case {
        Value value;
        uint64_t stored;
        const char* line;
    };
    const Case cases[] = {
        {Value(10), 30, "Bekloft: Flush interval changed to 30"},
        {Value(45), 45, "Bekloft: Flush interval changed to 45"},
        {Value(0), 0, "Bekloft: Flush Timer turned off"},
        {Value(120), 120, "Bekloft: Flush interval changed to 120"},
        {Value("90"), 0, "Bekloft: Flush Timer turned off"},
    };
    for (const auto& c : cases) {
        System::SystemLog::clearEntries();
        Bekloft::setOptions({{"BKOptionFlushSecondsInterval", c.value}});
        EXPECT_EQ(Bekloft::flushInterval(), c.stored) << c.value.description();
        EXPECT_TRUE(logged(c.line)) << c.line;
    }

    Bekloft::setOptions({{"BKOptionNoSuchThing", Value(true)}, {"BKOptionManualSessions", Value(true)}});
    EXPECT_TRUE(logged("Bekloft: The key BKOptionNoSuchThing is not a valid option"));
    EXPECT_TRUE(Bekloft::manualSessions());
    Bekloft::setOptions(
        {{"sendLogOnlyOnCrash", Value(true)}, {"BKOptionSessionKeepAliveTimeout", Value("12.5")}});
    EXPECT_TRUE(BKSessionManager::sharedSessionManager()->sendLogOnlyOnCrash());
    EXPECT_EQ(BKSessionManager::sharedSessionManager()->sessionKeepAliveTimeout(), 12.5);
}

TEST_F(BekloftTest, ManualSessionsOpenOnlyByHand)
{
    Bekloft::setOptions({{"BKOptionManualSessions", Value(true)}});
    application()->launch();
    Bekloft::takeOff(Token);
    drainSDKQueue();
    EXPECT_FALSE(Bekloft::sessionRunning()) << "an active application opens no manual session";
    Bekloft::manuallyStartSession();
    drainSDKQueue();
    EXPECT_TRUE(Bekloft::sessionRunning());
    application()->enterBackground();
    drainSDKQueue();
    EXPECT_TRUE(Bekloft::sessionRunning()) << "no observers in manual mode";
    Bekloft::manuallyEndSession();
    EXPECT_FALSE(Bekloft::sessionRunning());

    Bekloft::setOptions({{"BKOptionManualSessions", Value(false)}, {"BKOptionReportCrashes", Value(false)}});
    EXPECT_TRUE(logged("**BEKLOFT WARNING**: You must set the `BKOptionManualSessions` option before calling "
                       "`takeOff:`"));
    EXPECT_TRUE(logged("**BEKLOFT WARNING**: You must set the `BKOptionReportCrashes` option before calling "
                       "`takeOff:`"));
    EXPECT_TRUE(Bekloft::manualSessions());
    EXPECT_TRUE(Bekloft::reportCrashes());
}

TEST_F(BekloftTest, ManualCallsWithoutManualSessionsAreRefused)
{
    application()->launch();
    Bekloft::takeOff(Token);
    drainSDKQueue();
    ASSERT_TRUE(Bekloft::sessionRunning());
    Bekloft::manuallyEndSession();
    EXPECT_TRUE(Bekloft::sessionRunning());
    EXPECT_TRUE(
        logged("**BEKLOFT WARNING**: You cannot manually end a session without turning on manual sessions. "
               "Use option `BKOptionManualSessions`"));
    Bekloft::manuallyStartSession();
    drainSDKQueue();
    EXPECT_TRUE(logged("**BEKLOFT WARNING**: You cannot manually start a session without turning on manual "
                       "sessions. Use option `BKOptionManualSessions`"));
}

TEST_F(BekloftTest, BeforeTakeOffCheckpointsAreLoggedButNotRecorded)
{
    Bekloft::passCheckpoint("Opened the catalogue");
    Bekloft::submitFeedback("Nice");
    Bekloft::manuallyStartSession();
    drainSDKQueue();
    EXPECT_TRUE(logged("Bekloft: Checkpoint Passed - Opened the catalogue"));
    EXPECT_TRUE(logged("**BEKLOFT WARNING**: You cannot start a session without properly taking off"));
    EXPECT_FALSE(logged("Bekloft: Submitting custom feedback: Nice"));
    EXPECT_TRUE(BKSessionManager::sharedSessionManager()->eventsRecordedOutOfSession().empty());

    Bekloft::setOptions({{"BKOptionLogOnCheckpoint", Value(false)}});
    System::SystemLog::clearEntries();
    Bekloft::passCheckpoint("Quiet");
    EXPECT_FALSE(logged("Bekloft: Checkpoint Passed - Quiet"));
}

TEST_F(BekloftTest, TheDeviceIdentifierIsAcceptedOnlyBeforeTakeOff)
{
    // An ad hoc build may report the device identifier.
    Foundation::Bundle::setMainBundlePath(
        Testing::TestBundle::make("beta", Dictionary{{"CFBundleIdentifier", Value("ru.kelmora.beta")}},
                                  Testing::TestBundle::Profile::AdHoc));
    Bekloft::setDeviceIdentifier("before");
    drainSDKQueue();
    EXPECT_EQ(BKDeviceInfo::deviceInformation()["udid"], Value("before"));
    Bekloft::takeOff(Token);
    Bekloft::setDeviceIdentifier("after");
    drainSDKQueue();
    EXPECT_TRUE(logged("**BEKLOFT WARNING**: UDID must be set before `takeOff:` is called"));
    EXPECT_EQ(BKDeviceInfo::deviceInformation()["udid"], Value("before"));
}

// What goes to the system log passes one limiter: a storm of one line writes a few of it and
// counts the rest.
TEST_F(BekloftTest, AStormOfOneLineReachesTheSystemLogAFewTimes)
{
    auto manager = BKLogManager::sharedManager();
    size_t dropped = manager->droppedConsoleLines();
    for (int i = 0; i < 300; ++i)
        BKLogMessage("Bekloft: upload " + std::to_string(i) + " failed");
    drainSDKQueue();
    size_t written = 0;
    for (const std::string& line : BekloftTesting::loggedLines())
        written += line.starts_with("Bekloft: upload ");
    EXPECT_EQ(written, Foundation::RepeatedLineLimiter::LinesAlike);
    EXPECT_EQ(manager->droppedConsoleLines() - dropped, 300 - Foundation::RepeatedLineLimiter::LinesAlike);
}
