// The agent at its public entry points against the demo server's collector, whose own reader
// decodes every envelope: the start and pause reports of both device families, the life cycle on
// the manual clock, and a launch that is killed mid-session and carried by the next one.
#include "sdk/zorvel/Zorvel.h"
#include "sdk/zorvel/ZorvelImpl.h"
#include "sdk/zorvel/ZorvelNetworkUtil.h"
#include "sdk/zorvel/ZorvelSession.h"
#include "sdk/zorvel/crash/ZorvelCrashReporter.h"

#include "demo/DemoServer.h"
#include "demo/zorvel/Collector.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/Application.h"
#include "testing/ChildProcess.h"
#include "testing/LogCapture.h"
#include "testing/ManualClock.h"
#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <future>
#include <thread>
#include <unistd.h>

namespace {

using Demo::Analytics::Envelope;

constexpr const char* ApiKey = "ABCDEFGHIJ0123456789";
constexpr double StartNoon = 1357041600.0; // 2013-01-01 12:00:00 UTC
constexpr int64_t StartNoonMs = 1357041600000;

// The demo server, its analytics collector, and the agent pointed at it.
class DemoCollector {
public:
    DemoCollector()
    {
        Demo::DemoServer::Options options;
        options.shows = 2;
        options.dataDir = Testing::TestEnvironment::makeTempDir("demo");
        std::string error;
        m_addresses = m_server.start(options, &error);
        EXPECT_TRUE(m_addresses) << error;
        ZorvelNetworkUtil::setAdServerHost("127.0.0.1");
        Zorvel::setServerURL(url());
    }

    std::string url() const { return m_addresses ? m_addresses->baseURL + "/aas.do" : std::string(); }

    // Runs the main loop, where uploads run, until `count` envelopes were read.
    bool waitForEnvelopes(size_t count)
    {
        return Foundation::RunLoop::main().runUntil([&] { return envelopes().size() >= count; },
                                                    std::chrono::seconds(20));
    }
    std::vector<Envelope> envelopes() const
    {
        return m_server.peer<Demo::Analytics::Collector>().envelopes();
    }
    size_t refused() const { return m_server.peer<Demo::Analytics::Collector>().refusedCount(); }

private:
    mutable Demo::DemoServer m_server;
    std::optional<Demo::DemoServer::Addresses> m_addresses;
};

void postNotification(const char* notification)
{
    Foundation::NotificationCenter::defaultCenter().post(notification);
}

// Waits until everything queued on the session queue so far has run.
void drainSessionQueue()
{
    ZorvelImpl::instance()->queue()->sync([] {});
}

std::vector<std::string> eventNames(const Demo::Analytics::SessionRecord& record)
{
    std::vector<std::string> names;
    for (const auto& event : record.events)
        names.push_back(event.name + "#" + std::to_string(event.number));
    return names;
}

struct Family {
    const char* name;
    System::DeviceProfile (*profile)();
    uint16_t code;
};

class ZorvelEndToEndTest : public ::testing::TestWithParam<Family> {};

TEST_P(ZorvelEndToEndTest, StartSendsTheEnvelopeAndAPauseSendsTheSessionWithItsEventEndedThere)
{
    System::DeviceProfile::setCurrent(GetParam().profile());
    Testing::ManualClock clock(StartNoon);
    DemoCollector demo;
    Testing::LogCapture log;

    Zorvel::setAppVersion("1.0");
    Zorvel::startSession(ApiKey);
    clock.advance(1);
    Zorvel::logEvent("ios_version", Foundation::Dictionary{{"version", "6.1"}}, true);
    drainSessionQueue(); // the event takes its time when the queue records it
    ASSERT_TRUE(demo.waitForEnvelopes(1));
    Envelope start = demo.envelopes()[0];
    EXPECT_EQ(start.formatVersion, 26);
    EXPECT_EQ(start.agentVersion, 115);
    EXPECT_EQ(start.deviceFamily, GetParam().code);
    EXPECT_EQ(start.apiKey, ApiKey);
    EXPECT_EQ(start.appVersion, "1.0");
    EXPECT_EQ(start.sessionStart, StartNoonMs);
    EXPECT_TRUE(start.sessions.empty()) << "nothing was saved before the first start";

    clock.advance(3);
    postNotification(UIKit::ApplicationWillResignActiveNotification);
    ASSERT_TRUE(demo.waitForEnvelopes(2));
    Envelope paused = demo.envelopes()[1];
    EXPECT_EQ(paused.deviceFamily, GetParam().code);
    ASSERT_EQ(paused.sessions.size(), 1u);
    const Demo::Analytics::SessionRecord& record = paused.sessions[0];
    EXPECT_EQ(record.start, StartNoonMs);
    EXPECT_EQ(record.length, 4000);
    ASSERT_EQ(record.events.size(), 1u);
    const Demo::Analytics::Event& event = record.events[0];
    EXPECT_EQ(event.name, "ios_version");
    EXPECT_EQ(event.parameters, (std::vector<std::pair<std::string, std::string>>{{"version", "6.1"}}));
    EXPECT_EQ(event.number, 1);
    EXPECT_EQ(event.startOffset, 1000);
    EXPECT_EQ(event.duration, 3000) << "the timed event ends automatically at the pause";

    EXPECT_EQ(demo.refused(), 0u) << "every checksum was good";
    EXPECT_EQ(log.count("checksum good"), 2u);
    EXPECT_TRUE(log.contains("format 26, agent 115, device family " + std::to_string(GetParam().code)));
}

INSTANTIATE_TEST_SUITE_P(Families, ZorvelEndToEndTest,
                         ::testing::Values(Family{"Tablet", &System::DeviceProfile::tablet, 8},
                                           Family{"Phone", &System::DeviceProfile::phone, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ZorvelLifeCycleTest, AReturnWithinTenSecondsKeepsTheSessionAndALaterOneStartsANewOne)
{
    Testing::ManualClock clock(StartNoon);
    DemoCollector demo;
    Zorvel::startSession(ApiKey);
    Zorvel::logEvent("a");
    ASSERT_TRUE(demo.waitForEnvelopes(1));

    postNotification(UIKit::ApplicationWillResignActiveNotification);
    ASSERT_TRUE(demo.waitForEnvelopes(2));
    clock.advance(10.0); // 10,000 ms: the same session goes on
    postNotification(UIKit::ApplicationDidBecomeActiveNotification);
    Zorvel::logEvent("b");
    postNotification(UIKit::ApplicationWillResignActiveNotification);
    ASSERT_TRUE(demo.waitForEnvelopes(3));
    ASSERT_EQ(demo.envelopes()[2].sessions.size(), 1u);
    Demo::Analytics::SessionRecord kept = demo.envelopes()[2].sessions[0];
    EXPECT_EQ(kept.start, StartNoonMs);
    EXPECT_EQ(kept.pauseTotal, 10000);
    EXPECT_EQ(eventNames(kept), (std::vector<std::string>{"a#1", "b#2"}));

    // 10,001 ms. (The span is the difference of two binary second counts, truncated: an advance
    // of exactly 10.001 s reads back as 10,000 ms, so the return comes a tenth of a millisecond
    // later.)
    clock.advance(10.0011);
    postNotification(UIKit::ApplicationDidBecomeActiveNotification);
    ASSERT_TRUE(demo.waitForEnvelopes(4));
    Envelope next = demo.envelopes()[3];
    EXPECT_EQ(next.sessionStart, StartNoonMs + 20001) << "a new session's start report";
    EXPECT_TRUE(next.sessions.empty()) << "the old session was sent with its last pause";
    Zorvel::logEvent("c");
    postNotification(UIKit::ApplicationWillResignActiveNotification);
    ASSERT_TRUE(demo.waitForEnvelopes(5));
    ASSERT_EQ(demo.envelopes()[4].sessions.size(), 1u);
    EXPECT_EQ(demo.envelopes()[4].sessions[0].start, StartNoonMs + 20001);
    EXPECT_EQ(eventNames(demo.envelopes()[4].sessions[0]), (std::vector<std::string>{"c#1"}));
}

TEST(ZorvelLifeCycleTest, TerminationWaitsForTheQueueToSaveTheEndedSession)
{
    DemoCollector demo;
    Zorvel::startSession(ApiKey);
    Zorvel::logEvent("a");
    // The queue is still busy when the application terminates; the process ends right after
    // the notification, so the session must be saved by the time it returns.
    ZorvelImpl::instance()->enqueue([] { std::this_thread::sleep_for(std::chrono::milliseconds(300)); });
    postNotification(UIKit::ApplicationWillTerminateNotification);
    EXPECT_FALSE(Foundation::FileManager::defaultManager().fileExistsAtPath(
        ZorvelSession::currentSessionFilePath(ApiKey)));
    EXPECT_EQ(ZorvelSession::savedSessions(ApiKey).size(), 1u);
}

// Holds the session queue until opened (or destroyed), so a test can line work up behind it.
class QueueGate {
public:
    QueueGate()
    {
        ZorvelImpl::instance()->enqueue([opened = m_opened.get_future().share()] { opened.wait(); });
    }
    ~QueueGate() { open(); }
    void open()
    {
        if (!m_done) {
            m_done = true;
            m_opened.set_value();
        }
    }

private:
    std::promise<void> m_opened;
    bool m_done = false;
};

TEST(ZorvelLifeCycleTest, NumberingRestartsForTheNewSessionEvenWhileTheQueueIsBehind)
{
    Testing::ManualClock clock(StartNoon);
    DemoCollector demo;
    Zorvel::startSession(ApiKey);
    Zorvel::logEvent("a");
    postNotification(UIKit::ApplicationWillResignActiveNotification);
    clock.advance(60);

    // The queue is still busy when the user comes back: the events logged before the return
    // still belong to the old session and take its next numbers, and only then does numbering
    // start again for the new one.
    QueueGate gate;
    Zorvel::logEvent("late");
    Zorvel::logEvent("later");
    postNotification(UIKit::ApplicationDidBecomeActiveNotification);
    Zorvel::logEvent("first");
    Zorvel::logEvent("second");
    gate.open();

    std::vector<std::pair<std::string, int64_t>> numbered;
    ZorvelImpl::instance()->queue()->sync([&] {
        auto session = ZorvelImpl::instance()->session();
        ASSERT_TRUE(session);
        for (const auto& event : session->eventLog())
            numbered.emplace_back(event->name(), event->eventLogId());
    });
    EXPECT_EQ(numbered, (std::vector<std::pair<std::string, int64_t>>{{"first", 1}, {"second", 2}}));
}

// The environment variable that makes the restart test's child run the killed first launch.
constexpr const char* KilledLaunchHome = "ZORVEL_TEST_KILLED_LAUNCH_HOME";
constexpr const char* KilledLaunchServer = "ZORVEL_TEST_KILLED_LAUNCH_SERVER";

// The first launch, in a child process on the parent's app home: it starts, logs a timed event
// and two errors (an error saves the session), and is killed before anything ends the session.
[[noreturn]] void runKilledLaunch(const std::string& home, const std::string& serverURL)
{
    Foundation::Sandbox::setHomeDirectory(home);
    ZorvelNetworkUtil::setAdServerHost("127.0.0.1");
    Zorvel::setServerURL(serverURL);
    Zorvel::setAppVersion("1.0");
    Zorvel::startSession(ApiKey);
    Zorvel::logEvent("ios_version", Foundation::Dictionary{{"version", "6.1"}}, true);
    Zorvel::logError("e1", "first", Foundation::Error::withDescription("Test", 1, "one"));
    Zorvel::logError("e2", "second", Foundation::Error::withDescription("Test", 2, "two"));
    drainSessionQueue();
    ::raise(SIGKILL);
    std::abort();
}

// Runs this test's binary again, on this test alone, as the killed launch; answers the signal
// that ended it (0 when it was not a signal).
int runKilledLaunchInChild(const std::string& serverURL)
{
    return Testing::rerunThisTest({std::string(KilledLaunchHome) + "=" + Testing::TestEnvironment::home(),
                                   std::string(KilledLaunchServer) + "=" + serverURL})
        .signal;
}

TEST(ZorvelRestartTest, AKilledLaunchIsCarriedByTheNextStartWithThePendingCrashReport)
{
    if (const char* home = std::getenv(KilledLaunchHome))
        runKilledLaunch(home, std::getenv(KilledLaunchServer));

    DemoCollector demo;
    ASSERT_EQ(runKilledLaunchInChild(demo.url()), SIGKILL);
    ASSERT_TRUE(Foundation::FileManager::defaultManager().fileExistsAtPath(
        ZorvelSession::currentSessionFilePath(ApiKey)))
        << "the killed launch left its live session";

    // A crash report waits from the killed run.
    auto reporter = ZorvelCrashReporter::sharedReporter();
    ASSERT_TRUE(reporter->populateCrashReportDirectoryAndReturnError());
    const std::string report("zvcrash\x01\x00\x01\xFF\x00\x7F", 13);
    ASSERT_TRUE(Foundation::Data::fromString(report).writeToFile(reporter->crashReportPath(), true));

    Zorvel::setAppVersion("1.0");
    Zorvel::startSession(ApiKey);
    // The killed launch's own start report may come too (resent from its stored block).
    std::optional<Envelope> carrying;
    ASSERT_TRUE(Foundation::RunLoop::main().runUntil(
        [&] {
            for (const Envelope& envelope : demo.envelopes())
                if (!envelope.sessions.empty())
                    carrying = envelope;
            return carrying.has_value();
        },
        std::chrono::seconds(20)));
    ASSERT_EQ(carrying->sessions.size(), 1u);
    const Demo::Analytics::SessionRecord& killed = carrying->sessions[0];
    EXPECT_EQ(killed.length, -1) << "it never paused or ended";
    EXPECT_EQ(eventNames(killed), (std::vector<std::string>{"ios_version#1"}));
    ASSERT_EQ(killed.errors.size(), 3u);
    EXPECT_EQ(killed.errors[0].errorId, "e1");
    EXPECT_EQ(killed.errors[1].errorId, "e2");
    const Demo::Analytics::ErrorEntry& crash = killed.errors[2];
    EXPECT_EQ(crash.type, 3);
    EXPECT_EQ(crash.number, killed.errors[1].number + 1);
    EXPECT_EQ(crash.report, report) << "attached byte for byte";
    EXPECT_EQ(killed.errorTotal, 3);

    drainSessionQueue();
    EXPECT_FALSE(reporter->hasPendingCrashReport()) << "the stored record carries it, so it is purged";
    EXPECT_FALSE(Foundation::FileManager::defaultManager().fileExistsAtPath(reporter->crashReportPath()));
}

} // namespace
