// The upload layer against scripted loopback servers: what each answer does with the uploaded
// file, the counted pauses (retry and reachability), the 61-second time-out on the manual clock,
// and the reachability and timer helpers.
#include "sdk/bekloft/BKApplicationInformation.h"
#include "sdk/bekloft/BKNetworkManager.h"
#include "sdk/bekloft/BKReachability.h"
#include "sdk/bekloft/BKSDK.h"
#include "sdk/bekloft/BKTimer.h"
#include "sdk/bekloft/BKURLConnectionOperation.h"
#include "sdk/bekloft/tests/BekloftTestSupport.h"

#include "demo/DemoServer.h"
#include "demo/bekloft/Service.h"
#include "platform/foundation/Clock.h"
#include "platform/network/HTTPURLResponse.h"
#include "platform/network/HostTable.h"
#include "platform/network/MutableURLRequest.h"
#include "platform/network/NetworkReachability.h"
#include "platform/network/TrustSettings.h"
#include "platform/network/URLError.h"
#include "testing/HostileAnswers.h"
#include "testing/HttpServer.h"
#include "testing/TestEnvironment.h"
#include "testing/demo/DemoPeer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace Foundation;
using SystemConfiguration::NetworkReachability;

namespace NetworkManagerTests {

// Waits in real time for a condition another thread makes true.
bool eventually(const std::function<bool()>& condition,
                std::chrono::milliseconds timeout = std::chrono::seconds(5))
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return condition();
}

// Runs on the SDK queue and waits; also lets earlier blocks of the queue finish.
template <class F> auto onSDKQueue(F&& f)
{
    decltype(f()) result{};
    bk_sync_on_sdk_queue([&] { result = f(); });
    return result;
}

class BKNetworkManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Clock::installManual();
        // The manager watches the service's host: a table name, so nothing asks DNS.
        bk_set_sdk_host("bekloft.invalid");
        CFNetwork::HostTable::add("bekloft.invalid", {"127.0.0.1", 0});
        server.onPrefix("POST", "/quillmark/", [this](const Testing::HttpRequest&, Testing::HttpResponse& w) {
            if (onRequest)
                onRequest();
            int status = nextStatus.load();
            if (status == 0) {
                w.stall();
                return;
            }
            w.status = status;
        });
        ASSERT_TRUE(server.start());
        folder = Testing::TestEnvironment::makeTempDir("uploads");
        manager = BKNetworkManager::create();
    }
    void TearDown() override
    {
        server.stop();
        CFNetwork::HostTable::removeAll();
        NetworkReachability::setOverride(std::nullopt);
        Clock::uninstallManual();
    }

    std::string makeFile(const std::string& name, const std::string& body = "\x91\xa1x")
    {
        std::string path = folder + "/" + name;
        std::ofstream(path, std::ios::binary) << body;
        return path;
    }
    URL uploadURL() const { return *URL::fromString(server.url("/quillmark/1.0/sessions.mpack")); }
    void send(const std::string& path)
    {
        bk_sync_on_sdk_queue([&] { manager->sendFile(path, uploadURL()); });
    }
    static void advance(double seconds)
    {
        Clock::advance(seconds);
        bk_sync_on_sdk_queue([] {}); // blocks due on the SDK queue have run
    }

    Testing::HttpServer server;
    std::atomic<int> nextStatus{200};
    // Runs in the server before it answers; set only while no upload is out.
    std::function<void()> onRequest;
    std::string folder;
    std::shared_ptr<BKNetworkManager> manager;
};

TEST_F(BKNetworkManagerTest, AnAcceptedUploadDeletesItsFileAndARefusedOneKeepsIt)
{
    struct Case {
        int status;
        bool deleted;
    };
    for (const Case& c : {Case{200, true}, Case{204, true}, Case{404, false}, Case{302, false}}) {
        server.clearRequests();
        nextStatus = c.status;
        std::string path = makeFile("file" + std::to_string(c.status));
        send(path);
        ASSERT_TRUE(server.waitForRequests(1, std::chrono::seconds(5))) << c.status;
        EXPECT_TRUE(eventually([&] { return manager->networkQueue()->operationCount() == 0; })) << c.status;
        bk_sync_on_sdk_queue([] {});
        EXPECT_EQ(std::filesystem::exists(path), !c.deleted) << c.status;
        EXPECT_FALSE(onSDKQueue([&] { return manager->isPaused(); })) << c.status << " never pauses";
        auto request = server.requests().at(0);
        EXPECT_EQ(request.body, "\x91\xa1x");
        EXPECT_EQ(request.header("Content-Length"), "3");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(server.requests().size(), 1u) << "a 302 is given up, not retried";
}

TEST_F(BKNetworkManagerTest, AFileRefusedForWhatItHoldsIsSetAsideAndSaidOnceUnlessItChangedWhileOut)
{
    struct Case {
        int status;
        bool changedWhileOut;
        bool setAside;
    };
    const Case cases[] = {{400, false, true},  {413, false, true},  {415, false, true},
                          {422, false, true},  {401, false, false}, {403, false, false},
                          {404, false, false}, {429, false, false}, {400, true, false}};
    const std::string refused = BKNetworkManager::refusedFolderPath();
    for (const Case& c : cases) {
        std::string name = "file" + std::to_string(c.status) + (c.changedWhileOut ? "-changed" : "");
        SCOPED_TRACE(name);
        server.clearRequests();
        nextStatus = c.status;
        std::string path = makeFile(name);
        onRequest = c.changedWhileOut ? std::function<void()>([path] {
            std::ofstream(path, std::ios::binary | std::ios::app) << "\x90";
        })
                                      : nullptr;
        send(path);
        ASSERT_TRUE(server.waitForRequests(1, std::chrono::seconds(5)));
        EXPECT_TRUE(eventually([&] { return manager->networkQueue()->operationCount() == 0; }));
        bk_sync_on_sdk_queue([] {});
        onRequest = nullptr;
        EXPECT_EQ(std::filesystem::exists(path), !c.setAside);
        EXPECT_EQ(std::filesystem::exists(refused + "/" + name), c.setAside);
        EXPECT_EQ(BekloftTesting::loggedCount("Bekloft: The service refused " + name + " (HTTP " +
                                              std::to_string(c.status) + "); it is kept in " + refused +
                                              " and will not be sent again."),
                  c.setAside ? 1u : 0u);
    }
    EXPECT_EQ(server.requests().size(), 1u) << "nothing is sent again";
}

TEST_F(BKNetworkManagerTest, TheRefusedFolderKeepsTheNewestRefusalsOnly)
{
    nextStatus = 400;
    const size_t refusals = BKNetworkManager::RefusedFilesKept + 3;
    std::vector<std::string> names;
    for (size_t i = 0; i < refusals; ++i) {
        names.push_back("refusal" + std::to_string(10 + i));
        std::string path = makeFile(names.back());
        send(path);
        ASSERT_TRUE(eventually([&] { return !std::filesystem::exists(path); })) << names.back();
    }
    bk_sync_on_sdk_queue([] {});
    std::vector<std::string> kept = FileManager::defaultManager()
                                        .contentsOfDirectoryAtPath(BKNetworkManager::refusedFolderPath())
                                        .value();
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, std::vector<std::string>(names.end() - BKNetworkManager::RefusedFilesKept, names.end()));
}

TEST_F(BKNetworkManagerTest, A503PausesTheQueueFor30SecondsAndSendsTheFileAgain)
{
    nextStatus = 503;
    std::string path = makeFile("retry");
    send(path);
    ASSERT_TRUE(server.waitForRequests(1, std::chrono::seconds(5)));
    ASSERT_TRUE(eventually([&] { return onSDKQueue([&] { return manager->isPaused(); }); }));
    nextStatus = 200;
    advance(29);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(server.requests().size(), 1u) << "still paused";
    EXPECT_TRUE(std::filesystem::exists(path));
    advance(1.5);
    ASSERT_TRUE(server.waitForRequests(2, std::chrono::seconds(5)));
    EXPECT_TRUE(eventually([&] { return !std::filesystem::exists(path); }));
    EXPECT_FALSE(onSDKQueue([&] { return manager->isPaused(); }));
}

TEST(BKNetworkManagerDecision, RetriesExactlyTheTransientFailures)
{
    auto http = [](int status) {
        return std::make_shared<HTTPURLResponse>(*URL::fromString("https://h.invalid/"), status, "HTTP/1.1",
                                                 Dictionary());
    };
    struct Case {
        const char* domain;
        int64_t code;
        int status;
        bool retry;
    };
    const Case cases[] = {
        {URLErrorDomain, -1001, 0, true},
        {URLErrorDomain, -1005, 0, true},
        {URLErrorDomain, -1009, 0, true},
        {URLErrorDomain, -1019, 0, true},
        {URLErrorDomain, -1003, 0, false},
        {URLErrorDomain, -1004, 503, false},
        {"NSPOSIXErrorDomain", 57, 0, false},
        {"NSPOSIXErrorDomain", 57, 500, true},
        {nullptr, 0, 503, true},
        {nullptr, 0, 599, true},
        {nullptr, 0, 600, false},
        {nullptr, 0, 404, false},
        {nullptr, 0, 0, false},
    };
    for (const Case& c : cases) {
        ErrorPtr error = c.domain ? Error::create(c.domain, c.code) : nullptr;
        URLResponsePtr response = c.status ? http(c.status) : nullptr;
        EXPECT_EQ(BKNetworkManager::_shouldPauseAndRetryFailedFileSend(std::nullopt, response, error),
                  c.retry)
            << (c.domain ? c.domain : "no error") << " " << c.code << " " << c.status;
    }
    EXPECT_TRUE(BKNetworkManager::_isResponseASuccess(http(204)));
    EXPECT_FALSE(BKNetworkManager::_isResponseASuccess(http(300)));
    EXPECT_FALSE(BKNetworkManager::_isResponseASuccess(nullptr));
}

// -1009 and -1003 as a finished upload reports them: the first pauses and sends again at low
// priority, the second leaves the file alone.
TEST_F(BKNetworkManagerTest, NotConnectedRetriesAndHostNotFoundDoesNot)
{
    std::string offline = makeFile("offline");
    std::string unknownHost = makeFile("unknown-host");
    bk_sync_on_sdk_queue([&] {
        manager->_handleFileResult(unknownHost, uploadURL(), nullptr, Error::create(URLErrorDomain, -1003));
        EXPECT_FALSE(manager->isPaused());
        EXPECT_EQ(manager->networkQueue()->operationCount(), 0u);
        manager->_handleFileResult(offline, uploadURL(), nullptr, Error::create(URLErrorDomain, -1009));
        EXPECT_TRUE(manager->isPaused());
        ASSERT_EQ(manager->networkQueue()->operationCount(), 1u);
        EXPECT_EQ(manager->networkQueue()->operations().at(0)->queuePriority(),
                  Operation::QueuePriority::Low);
    });
    advance(30);
    ASSERT_TRUE(server.waitForRequests(1, std::chrono::seconds(5)));
    EXPECT_TRUE(eventually([&] { return !std::filesystem::exists(offline); }));
    EXPECT_TRUE(std::filesystem::exists(unknownHost));
}

TEST_F(BKNetworkManagerTest, OverlappingPausesHoldTheQueueUntilBothEnd)
{
    std::string path = makeFile("held");
    bk_sync_on_sdk_queue([&] {
        manager->_handleReachabilityStatus(BKNotReachable);
        manager->_handleReachabilityStatus(BKNotReachable); // repeated: no second pause
        EXPECT_EQ(manager->pauseCounter(), 1);
        manager->_pauseQueueForABit();
        EXPECT_EQ(manager->pauseCounter(), 2);
        manager->sendFile(path, uploadURL());
    });
    advance(31);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(server.requests().size(), 0u) << "the network is still unreachable";
    EXPECT_TRUE(onSDKQueue([&] { return manager->isPaused(); }));
    bk_sync_on_sdk_queue([&] {
        manager->_handleReachabilityStatus(BKReachableViaWiFi);
        manager->_handleReachabilityStatus(BKReachableViaWWAN);
        EXPECT_EQ(manager->pauseCounter(), 0);
    });
    ASSERT_TRUE(server.waitForRequests(1, std::chrono::seconds(5)));
    EXPECT_TRUE(eventually([&] { return !std::filesystem::exists(path); }));
}

// The system's reachability reporting an unreachable host (the override) pauses the queue once.
TEST_F(BKNetworkManagerTest, AnUnreachableNetworkPausesOnce)
{
    NetworkReachability::setOverride(0);
    EXPECT_TRUE(eventually([&] { return onSDKQueue([&] { return manager->isPausedForReachability(); }); }));
    NetworkReachability::setOverride(NetworkReachability::FlagsConnectionRequired);
    bk_sync_on_sdk_queue([] {});
    EXPECT_EQ(onSDKQueue([&] { return manager->pauseCounter(); }), 1);
    NetworkReachability::setOverride(NetworkReachability::FlagsReachable);
    EXPECT_TRUE(eventually([&] { return onSDKQueue([&] { return !manager->isPaused(); }); }));
    EXPECT_EQ(onSDKQueue([&] { return manager->pauseCounter(); }), 0);
}

class BKURLConnectionOperationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Clock::installManual();
        server.onPrefix("*", "/silent",
                        [](const Testing::HttpRequest&, Testing::HttpResponse& w) { w.stall(); });
        ASSERT_TRUE(server.start());
    }
    void TearDown() override
    {
        server.stop();
        Clock::uninstallManual();
    }
    Testing::HttpServer server;
};

TEST_F(BKURLConnectionOperationTest, SixtyOneSecondsOfSilenceGiveTimedOut)
{
    std::atomic<int> calls{0};
    ErrorPtr reported;
    std::optional<Data> body = Data();
    // The loading's own idle time-out lies beyond, as for the manager's uploads.
    auto request = URLRequest::requestWithURL(*URL::fromString(server.url("/silent")),
                                              URLRequestCachePolicy::UseProtocolCachePolicy, 240);
    auto operation =
        BKURLConnectionOperation::create(request, [&](const auto&, const std::optional<Data>& data,
                                                      const URLResponsePtr&, const ErrorPtr& error) {
            body = data;
            reported = error;
            ++calls;
        });
    ASSERT_TRUE(operation);
    operation->start();
    ASSERT_TRUE(server.waitForRequests(1, std::chrono::seconds(5)));
    Clock::advance(60.5);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(operation->isFinished()) << "the time-out is 61 seconds, not 60";
    Clock::advance(0.6);
    ASSERT_TRUE(eventually([&] { return calls.load() == 1; }));
    // The block is queued before the operation marks itself finished.
    EXPECT_TRUE(eventually([&] { return operation->isFinished(); }));
    EXPECT_FALSE(operation->isExecuting());
    ASSERT_TRUE(reported);
    EXPECT_EQ(reported->domain(), URLErrorDomain);
    EXPECT_EQ(reported->code(), -1001);
    EXPECT_FALSE(body);
}

// The service's answer past its limit, or trickled past the 61-second time-out: the operation
// ends with the platform's error and no body or response (-1103 is no transient failure, so the
// manager gives such an upload up), and the answer costs neither memory nor the main loop.
class BKURLConnectionOperationHostileTest : public testing::TestWithParam<Testing::HostileCase> {};

TEST_P(BKURLConnectionOperationHostileTest, TheOperationEndsWithTheLimitsError)
{
    const Testing::HostileCase& hostile = GetParam();
    Testing::HttpServer service;
    Testing::serveHostile(service, "/quillmark/1.0/sessions.mpack", hostile.answer, "text/plain");
    ASSERT_TRUE(service.start());

    Testing::HostileRun run(hostile);
    std::atomic<int> calls{0};
    ErrorPtr reported;
    std::optional<Data> body = Data();
    URLResponsePtr response;
    auto request = URLRequest::requestWithURL(*URL::fromString(service.url("/quillmark/1.0/sessions.mpack")),
                                              URLRequestCachePolicy::UseProtocolCachePolicy, 240);
    auto operation =
        BKURLConnectionOperation::create(request, [&](const auto&, const std::optional<Data>& data,
                                                      const URLResponsePtr& r, const ErrorPtr& e) {
            body = data;
            response = r;
            reported = e;
            ++calls;
        });
    operation->start();
    ASSERT_TRUE(run.waitUntil([&] { return calls.load() == 1; },
                              std::chrono::seconds(int(BKURLConnectionOperation::TimeoutSeconds))));
    ASSERT_TRUE(reported);
    EXPECT_EQ(reported->domain(), URLErrorDomain);
    EXPECT_EQ(reported->code(), hostile.errorCode);
    EXPECT_FALSE(body);
    EXPECT_FALSE(response);
    EXPECT_TRUE(eventually([&] { return operation->isFinished(); }));
    run.expectWithin(32, 0.1, std::string("beta upload: ") + hostile.name);
}

INSTANTIATE_TEST_SUITE_P(Answers, BKURLConnectionOperationHostileTest,
                         testing::ValuesIn(Testing::hostileCases()),
                         [](const auto& info) { return Testing::hostileCaseName(info.param); });

TEST_F(BKURLConnectionOperationTest, ACancelledOperationFinishesWithoutItsBlock)
{
    std::atomic<int> calls{0};
    auto request = URLRequest::requestWithURL(*URL::fromString(server.url("/silent")));
    auto operation = BKURLConnectionOperation::create(request, [&](auto&&...) { ++calls; });
    operation->start();
    ASSERT_TRUE(server.waitForRequests(1, std::chrono::seconds(5)));
    operation->cancel();
    ASSERT_TRUE(eventually([&] { return operation->isFinished(); }));
    EXPECT_TRUE(operation->isCancelled());
    Clock::advance(120);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    bk_sync_on_sdk_queue([] {});
    EXPECT_EQ(calls.load(), 0);

    // Cancelled before it starts: finished, and its start does nothing.
    auto early = BKURLConnectionOperation::create(request, [&](auto&&...) { ++calls; });
    early->cancel();
    ASSERT_TRUE(eventually([&] { return early->isFinished(); }));
    early->start();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(calls.load(), 0);
}

TEST(BKURLConnectionOperation, ARequestTheLoadingCannotHandleGivesNoOperation)
{
    auto request = URLRequest::requestWithURL(*URL::fromString("gopher://127.0.0.1/x"));
    EXPECT_FALSE(BKURLConnectionOperation::create(request, [](auto&&...) {}));
}

TEST(BKReachability, StatusFollowsTheFlags)
{
    auto internet = BKReachability::reachabilityForInternetConnection();
    auto local = BKReachability::reachabilityForLocalWiFi();
    ASSERT_TRUE(internet && local);
    struct Case {
        uint32_t flags;
        BKReachabilityStatus internet;
        BKReachabilityStatus local;
    };
    const Case cases[] = {
        {0x0, BKNotReachable, BKNotReachable},
        {0x2, BKReachableViaWiFi, BKNotReachable},
        {0x2 | 0x20000, BKReachableViaWiFi, BKReachableViaWiFi},
        {0x20000, BKNotReachable, BKNotReachable},
        {0x2 | 0x40000, BKReachableViaWWAN, BKNotReachable},
        {0x2 | 0x4, BKNotReachable, BKNotReachable},
        {0x2 | 0x4 | 0x8, BKReachableViaWiFi, BKNotReachable},
        {0x2 | 0x4 | 0x20, BKReachableViaWiFi, BKNotReachable},
        {0x2 | 0x4 | 0x8 | 0x10, BKNotReachable, BKNotReachable},
        {0x2 | 0x4 | 0x40000, BKReachableViaWWAN, BKNotReachable},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(internet->statusForFlags(c.flags), c.internet) << std::hex << c.flags;
        EXPECT_EQ(local->statusForFlags(c.flags), c.local) << std::hex << c.flags;
    }
    NetworkReachability::setOverride(NetworkReachability::FlagsReachable | NetworkReachability::FlagsIsWWAN);
    EXPECT_EQ(internet->status(), BKReachableViaWWAN);
    NetworkReachability::setOverride(std::nullopt);
    EXPECT_FALSE(BKReachability::create(nullptr, false));
}

TEST(BKTimer, FiresEveryIntervalAndASetIntervalCountsFromNow)
{
    Clock::installManual();
    auto queue = bk_sdk_queue().self<Dispatch::Queue>();
    EXPECT_FALSE(BKTimer::create(0, queue, [] {}));
    EXPECT_FALSE(BKTimer::create(-1, queue, [] {}));
    EXPECT_FALSE(BKTimer::create(5, queue, nullptr));
    EXPECT_FALSE(BKTimer::create(5, nullptr, [] {}));

    std::atomic<int> fired{0};
    auto timer = BKTimer::create(10, queue, [&] { ++fired; });
    ASSERT_TRUE(timer);
    Clock::advance(10);
    ASSERT_TRUE(eventually([&] { return fired.load() == 1; }));
    Clock::advance(6);
    timer->setInterval(10); // the next firing is 10 seconds from now, not 4
    Clock::advance(5);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(fired.load(), 1);
    Clock::advance(5);
    ASSERT_TRUE(eventually([&] { return fired.load() == 2; }));
    timer->invalidate();
    EXPECT_FALSE(timer->isValid());
    timer->restart();
    Clock::advance(30);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(fired.load(), 2);
    Clock::uninstallManual();
}

} // namespace NetworkManagerTests

namespace NetworkManagerTests {

// The whole road: an upload to the per-token host over TLS reaches the demo's service, which
// reads it as one map of four pairs with its event counted; the accepted file is deleted.
TEST(BKNetworkManagerDemo, AQueueFileReachesTheServiceUnderThePerTokenHost)
{
    Demo::DemoServer server;
    auto addresses = Testing::startDemoPeer(server, {.shows = 1});
    ASSERT_TRUE(addresses);
    bk_set_sdk_host(Demo::Beta::DefaultSDKHost);
    // Written by hand: a map 32 of 4 pairs, empty info maps, the version, one event.
    static const char document[] = "\xdf\x00\x00\x00\x04"
                                   "\xab"
                                   "bundle_info\x80"
                                   "\xab"
                                   "device_info\x80"
                                   "\xab"
                                   "sdk_version\xa3"
                                   "2.0"
                                   "\xa6"
                                   "events\xdd\x00\x00\x00\x01\x81\xa4type\xaa"
                                   "checkpoint";
    std::string path = Testing::TestEnvironment::makeTempDir("queue") + "/file.msgpack";
    std::ofstream(path, std::ios::binary) << std::string(document, sizeof document - 1);
    std::string host = BKCrypto::sha1("token") + "." + Demo::Beta::DefaultSDKHost;
    auto url = URL::fromString("https://" + host + "/quillmark/1.0/sessions.mpack");
    auto manager = BKNetworkManager::create();
    bk_sync_on_sdk_queue([&] { manager->sendFile(path, *url); });
    ASSERT_TRUE(server.peer<Demo::Beta::Service>().waitForFiles(1, std::chrono::seconds(10)));
    auto file = server.peer<Demo::Beta::Service>().files().at(0);
    EXPECT_EQ(file.host.substr(0, file.host.find(':')), host);
    EXPECT_EQ(file.events.size(), 1u);
    EXPECT_EQ(file.document.get("sdk_version").stringValue(), "2.0");
    EXPECT_TRUE(eventually([&] { return !std::filesystem::exists(path); }));
}

} // namespace NetworkManagerTests
