// A crash and the next launch against the demo's beta-testing service: a child process takes off,
// starts its session and crashes; its crash file stays unsent (the crash-time upload is off by
// default), and the next take-off (this process) uploads it over https, where the service
// decodes it, and deletes it; a crash file marked sent is only deleted.
#include "sdk/bekloft/BKApplicationInformation.h"
#include "sdk/bekloft/BKCrashUpload.h"
#include "sdk/bekloft/BKNetworkManager.h"
#include "sdk/bekloft/BKRemoteLog.h"
#include "sdk/bekloft/Bekloft.h"
#include "sdk/bekloft/tests/BekloftTestSupport.h"

#include "demo/DemoServer.h"
#include "demo/bekloft/Service.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/network/HostTable.h"
#include "platform/network/TrustSettings.h"
#include "platform/uikit/Application.h"
#include "testing/ChildProcess.h"
#include "testing/TestEnvironment.h"
#include "testing/demo/DemoPeer.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace BKCrashDeliveryTesting {

const std::string DeliveryToken = "fedcba9876543210fedcba9876543210";

extern "C" __attribute__((noinline)) void delivery_child_crash()
{
    asm volatile("movl $1, 0" ::: "memory");
}

constexpr const char* ChildHome = "BK_CRASH_DELIVERY_CHILD_HOME";
constexpr const char* ChildPorts = "BK_CRASH_DELIVERY_CHILD_PORTS";
constexpr const char* ChildCA = "BK_CRASH_DELIVERY_CHILD_CA";
constexpr const char* ChildUploads = "BK_CRASH_DELIVERY_CHILD_UPLOADS";

// The crashing launch: this test's program run again on this test alone (a fresh process, so no
// lock of this one's threads is inherited), on our home and against our demo service. It takes
// off, waits until its session's files are on disk (and the crash-time upload is prepared when
// it is switched on), then crashes.
[[noreturn]] void runCrashingLaunch()
{
    rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
    ::signal(SIGSEGV, SIG_DFL);
    Foundation::Sandbox::setHomeDirectory(std::getenv(ChildHome));
    unsigned plainPort = 0, tlsPort = 0;
    std::sscanf(std::getenv(ChildPorts), "%u %u", &plainPort, &tlsPort);
    CFNetwork::HostTable::add("*." + bk_sdk_host(), 80, {"127.0.0.1", uint16_t(plainPort)});
    CFNetwork::HostTable::add("*." + bk_sdk_host(), 443, {"127.0.0.1", uint16_t(tlsPort)});
    CFNetwork::TrustSettings::setExtraTrustedCAFiles({std::getenv(ChildCA)});
    bool uploadAtCrashTime = std::string(std::getenv(ChildUploads)) == "1";
    bk_set_crash_upload_over_http(uploadAtCrashTime);
    const std::string cache = bk_cache_directory();
    UIKit::Application::sharedApplication()->launch();
    Bekloft::takeOff(DeliveryToken);
    auto& files = Foundation::FileManager::defaultManager();
    for (int i = 0; i < 400; ++i) {
        BekloftTesting::drainSDKQueue();
        if (files.fileExistsAtPath(cache + "/BKEventManager/start network data.msgpack") &&
            files.fileExistsAtPath(cache + "/session_info/last_session_id.mpack") &&
            (!uploadAtCrashTime || bk_crash_upload_ready()))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    delivery_child_crash();
    ::_exit(0);
}

// Runs the crashing launch against the server; the signal it died by (0: it did not).
int crashInChild(const Demo::DemoServer::Addresses& addresses, bool uploadAtCrashTime)
{
    auto port = [](uint16_t wanted) {
        auto endpoint = CFNetwork::HostTable::lookup("a." + bk_sdk_host(), wanted);
        return endpoint ? std::to_string(endpoint->port) : std::string("0");
    };
    return Testing::rerunThisTest(
               {std::string(ChildHome).append("=").append(Testing::TestEnvironment::home()),
                std::string(ChildPorts).append("=").append(port(80) + " " + port(443)),
                std::string(ChildCA).append("=").append(addresses.caFile),
                std::string(ChildUploads).append(uploadAtCrashTime ? "=1" : "=0")})
        .signal;
}

// Each test runs again as the crashing launch (crashInChild), which ends in the set-up; the test
// itself has the service.
class BKCrashDeliveryEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::getenv(ChildHome))
            runCrashingLaunch();
        addresses = Testing::startDemoPeer(server, {.shows = 2});
        ASSERT_TRUE(addresses);
    }
    void TearDown() override
    {
        server.stop();
        CFNetwork::TrustSettings::setExtraTrustedCAFiles({});
    }

    Demo::DemoServer server;
    std::optional<Demo::DemoServer::Addresses> addresses;
};

TEST_F(BKCrashDeliveryEndToEnd, TheNextLaunchUploadsAnUnsentCrashFileAndDeletesItAndDeletesASentOne)
{
    const std::string cache = bk_cache_directory();
    auto& files = Foundation::FileManager::defaultManager();

    ASSERT_EQ(crashInChild(*addresses, false), SIGSEGV);
    std::string crashFile = cache + "/backtrace.mpack";
    std::string crashBytes = BekloftTesting::fileBytes(crashFile);
    ASSERT_FALSE(crashBytes.empty());
    ASSERT_TRUE(bk_file_is_unsent(crashFile.c_str()));

    // A file an earlier crash-time send delivered.
    std::string sentFile = cache + "/old_crashes/00000000-0000-4000-8000-000000000001.crash.mpack";
    files.createDirectoryAtPath(cache + "/old_crashes", true);
    ASSERT_TRUE(files.copyItemAtPath(crashFile, sentFile));
    bk_mark_file_sent(sentFile.c_str());

    UIKit::Application::sharedApplication()->launch();
    Bekloft::takeOff(DeliveryToken);

    auto crashUpload = [&]() -> std::optional<Demo::Beta::QueueFile> {
        for (const auto& file : server.peer<Demo::Beta::Service>().files())
            if (!file.events.empty() && file.events[0]["type"] == Foundation::Value("crash"))
                return file;
        return std::nullopt;
    };
    ASSERT_TRUE(Foundation::RunLoop::main().runUntil([&] { return crashUpload().has_value(); },
                                                     std::chrono::seconds(20)));
    auto upload = *crashUpload();
    EXPECT_EQ(upload.bytes, crashBytes) << "the file goes out as the crash wrote it";
    EXPECT_EQ(upload.document.size(), 4u);
    ASSERT_EQ(upload.events.size(), 2u);
    EXPECT_EQ(upload.events[0]["crashtype"], Foundation::Value("signal"));
    EXPECT_EQ(upload.events[0]["signal"], Foundation::Value("SIGSEGV"));
    EXPECT_EQ(upload.events[1]["type"], Foundation::Value("session_end"));
    EXPECT_EQ(upload.events[1]["sequence_number"].intValue(),
              upload.events[0]["sequence_number"].intValue() + 1);

    ASSERT_TRUE(Foundation::RunLoop::main().runUntil(
        [&] {
            return files.contentsOfDirectoryAtPath(cache + "/old_crashes")
                .value_or(std::vector<std::string>{"?"})
                .empty();
        },
        std::chrono::seconds(20)))
        << "the delivered file and the sent one are deleted";
    EXPECT_FALSE(files.fileExistsAtPath(crashFile));
    size_t crashUploads = 0;
    for (const auto& file : server.peer<Demo::Beta::Service>().files())
        crashUploads += !file.events.empty() && file.events[0]["type"] == Foundation::Value("crash");
    EXPECT_EQ(crashUploads, 1u) << "the sent file is not uploaded again";

    BekloftTesting::drainSDKQueue();
}

TEST_F(BKCrashDeliveryEndToEnd, ACrashTimeUploadReachesTheServiceOverPlainHTTPAndTheMarkedFileIsOnlyDeleted)
{
    const std::string cache = bk_cache_directory();
    auto& files = Foundation::FileManager::defaultManager();

    ASSERT_EQ(crashInChild(*addresses, true), SIGSEGV);

    std::string crashFile = cache + "/backtrace.mpack";
    std::string crashBytes = BekloftTesting::fileBytes(crashFile);
    ASSERT_GT(crashBytes.size(), 5u);
    EXPECT_FALSE(bk_file_is_unsent(crashFile.c_str())) << "the service's 200 OK marks the file";
    std::optional<Demo::Beta::QueueFile> received;
    for (const auto& file : server.peer<Demo::Beta::Service>().files())
        if (!file.events.empty() && file.events[0]["type"] == Foundation::Value("crash"))
            received = file;
    ASSERT_TRUE(received) << "the crash went out before the process died";
    EXPECT_EQ(received->host, BKCrypto::sha1(DeliveryToken) + "." + bk_sdk_host());
    EXPECT_EQ(received->bytes.substr(5), crashBytes.substr(5));
    EXPECT_EQ(received->events.size(), 2u);

    UIKit::Application::sharedApplication()->launch();
    Bekloft::takeOff(DeliveryToken);
    ASSERT_TRUE(Foundation::RunLoop::main().runUntil(
        [&] {
            return !files.fileExistsAtPath(crashFile) &&
                   files.contentsOfDirectoryAtPath(cache + "/old_crashes")
                       .value_or(std::vector<std::string>{"?"})
                       .empty();
        },
        std::chrono::seconds(20)));
    BekloftTesting::drainSDKQueue();
    // What the launch sends besides ends before the test does: a request still opening its
    // connection while the process exits races the TLS library's teardown.
    ASSERT_TRUE(Foundation::RunLoop::main().runUntil(
        [] { return BKNetworkManager::sharedManager()->networkQueue()->operationCount() == 0; },
        std::chrono::seconds(20)));
    size_t crashUploads = 0;
    for (const auto& file : server.peer<Demo::Beta::Service>().files())
        crashUploads += !file.events.empty() && file.events[0]["type"] == Foundation::Value("crash");
    EXPECT_EQ(crashUploads, 1u) << "the marked file is deleted, not sent again";
}

} // namespace BKCrashDeliveryTesting
