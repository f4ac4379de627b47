#include "sdk/zorvel/ZorvelHTTPEater.h"
#include "sdk/zorvel/ZorvelHTTPResponse.h"
#include "sdk/zorvel/ZorvelHttpAsyncTask.h"
#include "sdk/zorvel/ZorvelHttpAsyncTaskDelegate.h"
#include "sdk/zorvel/ZorvelNetworkUtil.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/String.h"
#include "platform/network/NetworkReachability.h"
#include "testing/HttpServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Recorder : ZorvelHttpAsyncTaskDelegate {
    std::vector<std::string> calls;
    std::shared_ptr<ZorvelHTTPResponse> response;
    void requestDidFail(const std::shared_ptr<ZorvelHttpAsyncTask>&,
                        const std::shared_ptr<ZorvelHTTPResponse>& r) override
    {
        calls.push_back("fail");
        response = r;
    }
    void requestDidCancel(const std::shared_ptr<ZorvelHttpAsyncTask>&,
                          const std::shared_ptr<ZorvelHTTPResponse>& r) override
    {
        calls.push_back("cancel");
        response = r;
    }
    void requestSuccessful(const std::shared_ptr<ZorvelHttpAsyncTask>&,
                           const std::shared_ptr<ZorvelHTTPResponse>& r) override
    {
        calls.push_back("success");
        response = r;
    }
    bool wait() const
    {
        return Foundation::RunLoop::main().runUntil([this] { return !calls.empty(); },
                                                    std::chrono::seconds(10));
    }
};

TEST(ZorvelHttpTaskTest, AnErrorStatusIsAnAnswerWithLowerCasedHeaders)
{
    Testing::HttpServer server;
    server.on("POST", "/aas.do", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
        w.status = 404;
        w.headers.set("X-Mixed-Case", "Value");
        w.setBody("missing", "text/plain");
    });
    ASSERT_TRUE(server.start());
    auto recorder = std::make_shared<Recorder>();
    auto task = ZorvelHttpAsyncTask::post(
        server.url("/aas.do"), Foundation::Data::fromString("abc"),
        Foundation::Dictionary{{"content-type", "application/octet-stream"}}, recorder);
    ASSERT_TRUE(recorder->wait());
    ASSERT_EQ(recorder->calls, std::vector<std::string>{"success"});
    const auto& response = *recorder->response;
    EXPECT_EQ(response.statusCode(), 404);
    EXPECT_FALSE(response.isSuccess());
    EXPECT_EQ(response.body()->toString(), "missing");
    ASSERT_TRUE(response.headers());
    EXPECT_EQ((*response.headers())["x-mixed-case"].string(), "Value");
    for (const auto& [name, value] : *response.headers())
        EXPECT_EQ(name, Foundation::lowercase(name));
    auto request = server.lastRequest();
    EXPECT_EQ(request->header("Content-Type"), "application/octet-stream");
    EXPECT_EQ(request->body, "abc");
    EXPECT_TRUE(request->header("Cookie").empty());
}

TEST(ZorvelHttpTaskTest, ARefusedConnectionFailsWithoutAnAnswer)
{
    Testing::HttpServer server;
    ASSERT_TRUE(server.start());
    std::string url = server.url("/aas.do");
    server.stop();
    auto recorder = std::make_shared<Recorder>();
    ZorvelHttpAsyncTask::get(url, recorder);
    ASSERT_TRUE(recorder->wait());
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"fail"});
    EXPECT_EQ(recorder->response->statusCode(), 0);
    EXPECT_FALSE(recorder->response->body());
    EXPECT_FALSE(recorder->response->headers());
    EXPECT_TRUE(recorder->response->error());
}

TEST(ZorvelHttpTaskTest, ACancelledTaskTellsNothing)
{
    Testing::HttpServer server;
    server.setStallAfterAccept(true);
    ASSERT_TRUE(server.start());
    auto recorder = std::make_shared<Recorder>();
    auto task = ZorvelHttpAsyncTask::get(server.url("/"), recorder);
    ASSERT_TRUE(Foundation::RunLoop::main().runUntil([&] { return server.acceptedConnections() > 0; }));
    task->cancelTask();
    Foundation::RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_TRUE(recorder->calls.empty());
}

TEST(ZorvelHttpTaskTest, SuccessRangeAndAddresses)
{
    for (auto [status, success] : {std::pair{199, false}, {200, true}, {399, true}, {400, false}, {0, false}})
        EXPECT_EQ(ZorvelHTTPResponse(std::nullopt, status, std::nullopt, nullptr).isSuccess(), success)
            << status;

    auto url = ZorvelHttpAsyncTask::urlWithProtocol(
        std::nullopt, std::string("example.org"), 80, std::string("p/q"),
        Foundation::Value(Foundation::Dictionary{{"a", "1"}, {"b", "2"}}));
    ASSERT_TRUE(url);
    EXPECT_EQ(url->absoluteString(), "http://example.org/p/q?a=1&b=2");
    url = ZorvelHTTPEater::urlWithProtocol(std::string("https"), std::string("h"), 8443, std::nullopt,
                                           std::nullopt);
    EXPECT_EQ(url->absoluteString(), "https://h:8443");
}

TEST(ZorvelHttpTaskTest, SavedResponseReadsBack)
{
    ZorvelHTTPResponse response(Foundation::Data::fromString("body"), 201,
                                Foundation::Dictionary{{"Content-Type", "text/plain"}}, nullptr);
    // The file is named by the second it was saved in, which may end while it is saved.
    const auto before = int32_t(Foundation::Clock::now());
    ASSERT_TRUE(response.saveToDisk());
    const auto after = int32_t(Foundation::Clock::now());
    std::string path;
    for (int32_t second = before; second <= after && path.empty(); ++second)
        if (Foundation::FileManager::defaultManager().fileExistsAtPath(ZorvelHTTPResponse::filePath(second)))
            path = ZorvelHTTPResponse::filePath(second);
    ASSERT_FALSE(path.empty());
    auto read = ZorvelHTTPResponse::readFromURL(Foundation::URL::fileURLWithPath(path).absoluteString());
    EXPECT_EQ(read->statusCode(), 201);
    ASSERT_TRUE(read->body());
    EXPECT_EQ(read->body()->toString(), "body");
    EXPECT_EQ((*read->headers())["content-type"].string(), "text/plain");
    EXPECT_EQ(ZorvelHTTPResponse::readFromURL(path + ".missing")->statusCode(), 0);
}

TEST(ZorvelHttpTaskTest, OnlyTheNewestTenSavedRepliesAreKept)
{
    // The seconds cross from nine digits to ten, so the oldest are the shortest names.
    Foundation::Clock::installManual(999999995.0);
    ZorvelHTTPResponse response(Foundation::Data::fromString("body"), 200, Foundation::Dictionary{}, nullptr);
    std::string folder = ZorvelHTTPResponse::savedResponsesFolder();
    std::ofstream(folder + "/notes.txt") << "a developer's own file";
    for (int i = 0; i < 13; ++i) {
        ASSERT_TRUE(response.saveToDisk());
        Foundation::Clock::advance(1);
    }
    Foundation::Clock::uninstallManual();
    auto names = Foundation::FileManager::defaultManager().contentsOfDirectoryAtPath(folder).value();
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected{"notes.txt"};
    for (int seconds = 999999998; seconds <= 1000000007; ++seconds)
        expected.push_back("zorvelResponse" + std::to_string(seconds));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
}

TEST(ZorvelHttpTaskTest, SynchronousTwinWaitsForTheAnswer)
{
    Testing::HttpServer server;
    server.on("GET", "/x",
              [](const Testing::HttpRequest&, Testing::HttpResponse& w) { w.setBody("ok", "text/plain"); });
    ASSERT_TRUE(server.start());
    auto response = ZorvelHTTPEater::get(server.url("/x"));
    EXPECT_EQ(response->statusCode(), 200);
    EXPECT_EQ(response->body()->toString(), "ok");
}

TEST(ZorvelNetworkUtilTest, AddressesAndStatusBeforeTheStart)
{
    EXPECT_TRUE(ZorvelNetworkUtil::isNetworkReachable());
    EXPECT_EQ(ZorvelNetworkUtil::networkStatus(), 0);
    ZorvelNetworkUtil::setCollectorHost("127.0.0.1:9");
    ZorvelNetworkUtil::setSecureTransportEnabled(true);
    EXPECT_EQ(ZorvelNetworkUtil::serverURL(), "https://127.0.0.1:9/aas.do");
    ZorvelNetworkUtil::setSecureTransportEnabled(false);
    EXPECT_EQ(ZorvelNetworkUtil::serverURL(), "http://127.0.0.1:9/aas.do");
    EXPECT_EQ(ZorvelNetworkUtil::adServerUrl(), "https://ads.zorvel.com/v5/getAds.do");
    ZorvelNetworkUtil::setAdLogServerUrl("http://127.0.0.1:1/postAdLog.do");
    EXPECT_EQ(ZorvelNetworkUtil::adLogServerUrl(), "http://127.0.0.1:1/postAdLog.do");
}

TEST(ZorvelNetworkUtilTest, ReachabilityChangesAreMappedAndAnnounced)
{
    using SystemConfiguration::NetworkReachability;
    ZorvelNetworkUtil::setAdServerHost("127.0.0.1");
    ZorvelNetworkUtil::initNetworkReachability();
    int announced = 0;
    auto observer = Foundation::NotificationCenter::defaultCenter().addObserver(
        ZorvelNetworkStatusChangedNotification, {}, [&](const Foundation::Notification&) { ++announced; });
    struct Case {
        std::optional<NetworkReachability::Flags> flags;
        int status;
        bool reachable;
    } cases[] = {{NetworkReachability::FlagsReachable | NetworkReachability::FlagsIsWWAN, 3, true},
                 {0, 0, false},
                 {NetworkReachability::FlagsReachable, 2, true}};
    for (const auto& c : cases) {
        int before = announced;
        NetworkReachability::setOverride(c.flags);
        ASSERT_TRUE(Foundation::RunLoop::main().runUntil([&] { return announced > before; }));
        EXPECT_EQ(ZorvelNetworkUtil::networkStatus(), c.status);
        EXPECT_EQ(ZorvelNetworkUtil::isNetworkReachable(), c.reachable);
    }
    NetworkReachability::setOverride(std::nullopt);
}

} // namespace
