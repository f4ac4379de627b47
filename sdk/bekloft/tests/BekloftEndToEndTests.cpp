// The SDK against the demo's beta-testing service over TLS, under the per-token host of its SDK
// host: take-off and the handshake, checkpoints and feedback, continuing a session, the session
// end with its log, the queue files as documents, and a killed launch reported by the next one.
// Each test runs in a process of its own (the SDK's state lives for the process).
#include "sdk/bekloft/BKApplicationInformation.h"
#include "sdk/bekloft/BKLogFormat.h"
#include "sdk/bekloft/BKSessionManager.h"
#include "sdk/bekloft/Bekloft.h"
#include "sdk/bekloft/tests/BekloftTestSupport.h"

#include "demo/DemoServer.h"
#include "demo/bekloft/Service.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/network/HostTable.h"
#include "platform/network/TrustSettings.h"
#include "platform/uikit/Application.h"
#include "testing/ChildProcess.h"
#include "testing/TestEnvironment.h"
#include "testing/demo/DemoPeer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using BekloftTesting::drainSDKQueue;
using BekloftTesting::logged;
using BekloftTesting::queueFiles;
using BekloftTesting::Token;
using Foundation::Array;
using Foundation::Dictionary;
using Foundation::Value;

namespace {

constexpr const char* KilledLaunchHome = "BEKLOFT_TEST_KILLED_LAUNCH_HOME";
constexpr auto ServiceWait = std::chrono::seconds(20);

bool waitForService(const std::function<bool()>& condition)
{
    return Foundation::RunLoop::main().runUntil(condition, ServiceWait);
}

// The events of every file the service kept, in the order they arrived.
Array receivedEvents(const Demo::Beta::Service& service)
{
    Array events;
    for (const auto& file : service.files())
        for (const auto& event : file.events)
            events.push_back(event);
    return events;
}

std::optional<Value> receivedEvent(const Demo::Beta::Service& service, const std::string& key,
                                   const Value& value)
{
    for (const auto& event : receivedEvents(service))
        if (event[key] == value)
            return event;
    return std::nullopt;
}

// A loopback port with nothing listening on it.
uint16_t closedPortForKilledLaunch()
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    uint16_t port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    if (fd >= 0)
        ::close(fd);
    return port;
}

class BekloftEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The killed launch runs without the service.
        if (std::getenv(KilledLaunchHome))
            return;
        ASSERT_TRUE(Testing::startDemoPeer(m_server, {.shows = 2}));
        ASSERT_EQ(bk_sdk_host(), std::string(Demo::Beta::DefaultSDKHost));
    }
    void TearDown() override
    {
        drainSDKQueue();
        if (m_server.isRunning())
            m_server.stop();
        CFNetwork::TrustSettings::setExtraTrustedCAFiles({});
    }

    Demo::Beta::Service& service() { return m_server.peer<Demo::Beta::Service>(); }
    static std::shared_ptr<UIKit::Application> application()
    {
        return UIKit::Application::sharedApplication();
    }

    // Flushes until the service has received a file that satisfies the condition.
    bool flushUntil(const std::function<bool()>& condition)
    {
        for (int round = 0; round < 20; ++round) {
            Bekloft::flush();
            if (Foundation::RunLoop::main().runUntil(condition, std::chrono::seconds(1)))
                return true;
        }
        return false;
    }

    Demo::DemoServer m_server;
};

} // namespace

TEST_F(BekloftEndToEnd, TakingOffWhileActiveStartsASessionShakesHandsAndUploadsCheckpointsAndFeedback)
{
    application()->launch();
    Bekloft::takeOff(Token);
    drainSDKQueue();
    EXPECT_TRUE(logged("Bekloft: Started Session"));

    ASSERT_TRUE(service().waitForHandshakes(1, ServiceWait));
    auto handshake = service().handshakes().front();
    EXPECT_EQ(handshake.host.substr(0, handshake.host.find(':')),
              BKCrypto::sha1(Token) + "." + bk_sdk_host());
    EXPECT_EQ(handshake.document.keys(),
              (std::vector<std::string>{"device_info", "bundle_info", "application_token"}));
    EXPECT_EQ(handshake.document["application_token"], Value(Token));
    EXPECT_TRUE(handshake.document["device_info"].isDictionary());
    EXPECT_TRUE(handshake.document["bundle_info"].isDictionary());
    ASSERT_TRUE(waitForService([] { return logged("Bekloft: App Token is recognized"); }));

    Bekloft::passCheckpoint("Opened the catalogue");
    Bekloft::submitFeedback("Subtitles lag behind");
    ASSERT_TRUE(flushUntil([&] {
        return receivedEvent(service(), "checkpoint_id", Value("Opened the catalogue")) &&
               receivedEvent(service(), "feedback_text", Value("Subtitles lag behind"));
    }));
    auto start = receivedEvent(service(), "type", Value("session_start"));
    ASSERT_TRUE(start);
    EXPECT_EQ((*start)["first_session"], Value(true));
    auto checkpoint = *receivedEvent(service(), "checkpoint_id", Value("Opened the catalogue"));
    EXPECT_EQ(checkpoint["type"], Value("checkpoint"));
    EXPECT_EQ(checkpoint["session_id"], (*start)["session_id"]);
    EXPECT_EQ(*receivedEvent(service(), "feedback_text", Value("Subtitles lag behind")),
              *receivedEvent(service(), "type", Value("feedback_custom")));

    // Every file is one map of four pairs whose array holds exactly its events.
    EXPECT_EQ(service().refusedCount(), 0u);
    for (const auto& file : service().files()) {
        EXPECT_EQ(file.bytes.substr(0, 5), std::string("\xdf\x00\x00\x00\x04", 5));
        EXPECT_EQ(file.document.size(), 4u);
        EXPECT_EQ(file.queueKey, "events");
        EXPECT_EQ(file.document["sdk_version"].string().rfind("__libBekloft_v2.0.2_", 0), 0u);
        EXPECT_EQ(file.document["events"].array().size(), file.events.size());
        EXPECT_FALSE(file.events.empty());
    }
}

TEST_F(BekloftEndToEnd, TheSessionEndCarriesItsLogAndAQuickReturnContinuesTheSession)
{
    Foundation::Clock::installManual(1765670400.0);
    application()->launch();
    Bekloft::takeOff(Token);
    ASSERT_TRUE(service().waitForHandshakes(1, ServiceWait));
    BKLogFormat("Loaded %d shows from %@", 2, "the catalogue");

    application()->enterBackground();
    drainSDKQueue();
    EXPECT_TRUE(logged("Bekloft: Ending Session"));
    ASSERT_TRUE(
        waitForService([&] { return receivedEvent(service(), "type", Value("session_end")).has_value(); }));
    const Demo::Beta::QueueFile* endFile = nullptr;
    auto files = service().files();
    for (const auto& file : files)
        if (file.events.size() == 1 && file.events[0]["type"] == Value("session_end"))
            endFile = &file;
    ASSERT_TRUE(endFile) << "the session end is a file of its own";
    EXPECT_EQ(endFile->bytes.substr(0, 5), std::string("\xdf\x00\x00\x00\x04", 5));
    ASSERT_EQ(endFile->logs.size(), 1u);
    std::vector<std::string> messages;
    for (const auto& entry : endFile->logs[0])
        messages.push_back(entry.description());
    bool found = false;
    for (const auto& message : messages)
        found = found || message.find("Loaded 2 shows from the catalogue") != std::string::npos;
    EXPECT_TRUE(found) << "the log's entries come back from the upload form";
    std::string sessionID = endFile->events[0]["session_id"].string();

    Foundation::Clock::advance(10);
    application()->enterForeground();
    drainSDKQueue();
    EXPECT_TRUE(logged("Bekloft: Continuing Session"));
    Bekloft::passCheckpoint("Back again");
    ASSERT_TRUE(flushUntil(
        [&] { return receivedEvent(service(), "checkpoint_id", Value("Back again")).has_value(); }));
    auto back = *receivedEvent(service(), "checkpoint_id", Value("Back again"));
    EXPECT_EQ(back["session_id"], Value(sessionID));
    EXPECT_EQ(back["fragment_start_time"], Value(1765670410.0));
    EXPECT_TRUE(back.dictionary().contains("fragment_duration"));
    EXPECT_EQ(service().refusedCount(), 0u);
    Foundation::Clock::uninstallManual();
}

// What an earlier launch may leave that the service cannot read: random bytes among the queue
// files, a crash file cut short, and a session whose log is damaged. The first two are refused
// once and set aside; the session ends with an empty log, which the service takes.
TEST_F(BekloftEndToEnd, FilesTheServiceRefusesAreSetAsideOnceAndADamagedLogIsLeftOut)
{
    const std::string cache = bk_cache_directory();
    std::filesystem::create_directories(cache + "/BKEventManager/events");
    std::filesystem::create_directories(cache + "/session_info");
    std::filesystem::create_directories(cache + "/logs");
    auto write = [](const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    };
    // An earlier launch of this SDK: its folder is not started afresh.
    write(cache + "/latest_upgrade_version.msgpack", std::string("\x81\xa7version\xd2\x00\x00\x00\x0d", 14));
    write(cache + "/BKEventManager/events/JUNK.msgpack", "\x93 random bytes, no queue file");
    write(cache + "/backtrace.mpack", std::string("\xdf\x00\x00\x00\x04\xab", 6) + "bundle_info\x81");
    write(cache + "/session_info/OLD-SESSION.session.mpack",
          std::string("\x81\xaasession_id\xabOLD-SESSION", 24));
    write(cache + "/logs/OLD-SESSION.ulog", std::string("\xdd\x00\x00\x00\x03\x90", 6));

    application()->launch();
    Bekloft::takeOff(Token);
    ASSERT_TRUE(flushUntil([&] {
        return service().refusedCount() >= 2 && receivedEvent(service(), "session_id", Value("OLD-SESSION"));
    }));
    const std::string refused = cache + "/refused";
    auto setAside = [&refused] {
        std::error_code error;
        return std::distance(std::filesystem::directory_iterator(refused, error), {});
    };
    ASSERT_TRUE(waitForService([&] { return setAside() == 2; }));
    EXPECT_EQ(service().refusedCount(), 2u) << "the session's end went out without its log";
    EXPECT_EQ((*receivedEvent(service(), "session_id", Value("OLD-SESSION")))["log"], Value(Array{}));
    EXPECT_TRUE(std::filesystem::exists(refused + "/JUNK.msgpack"));
    EXPECT_FALSE(std::filesystem::exists(cache + "/BKEventManager/events/JUNK.msgpack"));
    EXPECT_TRUE(std::filesystem::is_empty(cache + "/old_crashes"));
    BKLogFormat("the log queue has written what it was given");
    EXPECT_TRUE(logged("Bekloft: The service refused JUNK.msgpack (HTTP 400); it is kept in " + refused +
                       " and will not be sent again."));
    EXPECT_TRUE(
        logged("Bekloft: The log of session OLD-SESSION cannot be read; the session ends without it."));
}

// The killed launch: this test's program run again on this test alone, on our home, with the
// service's hosts sent to a closed port so that nothing it writes leaves the disk.
[[noreturn]] void runKilledLaunch(const std::string& home)
{
    Foundation::Sandbox::setHomeDirectory(home);
    CFNetwork::HostTable::add("*." + bk_sdk_host(), {"127.0.0.1", closedPortForKilledLaunch()});
    UIKit::Application::sharedApplication()->launch();
    Bekloft::takeOff(Token);
    Bekloft::passCheckpoint("Before the kill");
    drainSDKQueue();
    bk_sync_on_sdk_queue(
        [] { BKSessionManager::sharedSessionManager()->eventManager()->_endCurrentEventQueue(); });
    ::raise(SIGKILL);
    std::abort();
}

int runKilledLaunchInChild()
{
    return Testing::rerunThisTest({std::string(KilledLaunchHome) + "=" + Testing::TestEnvironment::home()})
        .signal;
}

TEST_F(BekloftEndToEnd, AKilledLaunchIsReportedFromDiskAndItsFilesGoOutAfterThisLaunchs)
{
    if (const char* home = std::getenv(KilledLaunchHome))
        runKilledLaunch(home);

    ASSERT_EQ(runKilledLaunchInChild(), SIGKILL);
    std::string queueFolder = bk_cache_directory() + "/BKEventManager/events";
    ASSERT_FALSE(queueFiles(queueFolder).empty()) << "the killed launch left its queue files";

    application()->launch();
    Bekloft::takeOff(Token);
    // The old session is queued from a global queue after take-off; then one flush sends it all.
    ASSERT_TRUE(waitForService([] {
        bool queued = false;
        bk_sync_on_sdk_queue([&] {
            auto events = BKSessionManager::sharedSessionManager()->eventManager();
            queued = events->queuePaths().size() >= 2;
        });
        return queued;
    }));
    Bekloft::flush();
    ASSERT_TRUE(waitForService([&] {
        return receivedEvent(service(), "sesinfo source", Value("disk")) &&
               receivedEvent(service(), "checkpoint_id", Value("Before the kill"));
    }));
    auto oldEnd = *receivedEvent(service(), "sesinfo source", Value("disk"));
    auto oldCheckpoint = *receivedEvent(service(), "checkpoint_id", Value("Before the kill"));
    EXPECT_EQ(oldEnd["type"], Value("session_end"));
    EXPECT_EQ(oldEnd["session_id"], oldCheckpoint["session_id"]);
    EXPECT_NE(Value(BKSessionManager::sharedSessionManager()->sessionID().value_or("")),
              oldEnd["session_id"]);
    EXPECT_TRUE(oldEnd["sequence_number"].isNumber());

    // Files of the earlier launch go at low priority: after this launch's.
    auto files = service().files();
    size_t endAt = files.size(), killedAt = files.size();
    for (size_t i = 0; i < files.size(); ++i)
        for (const auto& event : files[i].events) {
            if (event["sesinfo source"] == Value("disk"))
                endAt = i;
            if (event["checkpoint_id"] == Value("Before the kill"))
                killedAt = i;
        }
    EXPECT_LT(endAt, killedAt);
    EXPECT_EQ(service().refusedCount(), 0u);
}
