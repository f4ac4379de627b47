// Persistent connections (reuse, the server's limits, expiry), the one silent retry after a
// dropped connection, and time-outs on the manual clock.
#include "libs/http/HttpRequest.h"
#include "libs/http/tests/HttpRequestTestSupport.h"
#include "testing/HttpServer.h"
#include "testing/ManualClock.h"
#include "testing/TestEnvironment.h"
#include "testing/TlsCredentials.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace Foundation;
using namespace HttpRequestTesting;
using Testing::HttpResponse;
using Testing::HttpServer;
using ServerRequest = Testing::HttpRequest;

namespace {

std::shared_ptr<HttpRequest> runRequest(const std::string& url, const std::string& method = "GET",
                                        const std::string& body = {})
{
    auto recorder = std::make_shared<Recorder>();
    auto request = HttpRequest::requestWithURL(urlOf(url));
    request->setDelegate(recorder);
    request->setRequestMethod(method);
    if (!body.empty())
        request->appendPostData(Data::fromString(body));
    request->startAsynchronous();
    EXPECT_TRUE(runUntilDone(*recorder));
    EXPECT_EQ(recorder->finished, 1) << url;
    return request;
}

TEST(HttpRequestConnections, RequestsToOneServerShareOneConnectionInTurn)
{
    HttpServer server;
    server.on("*", "/n", [](const ServerRequest&, HttpResponse& w) { w.setBody("ok"); });
    ASSERT_TRUE(server.start());

    auto first = runRequest(server.url("/n"));
    auto second = runRequest(server.url("/n"));
    auto third = runRequest(server.url("/n"));
    EXPECT_EQ(server.acceptedConnections(), 1u);
    EXPECT_EQ(first->connectionID(), second->connectionID());
    EXPECT_EQ(second->connectionID(), third->connectionID());
    EXPECT_NE(first->requestID(), second->requestID());
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[2].indexOnConnection, 2u);

    // A POST, and a GET that is given a body (it becomes a POST), never take a kept connection.
    auto post = runRequest(server.url("/n"), "POST", "a=1");
    auto getWithBody = runRequest(server.url("/n"), "GET", "b=2");
    EXPECT_EQ(getWithBody->requestMethod(), "POST");
    EXPECT_FALSE(post->shouldAttemptPersistentConnection());
    EXPECT_FALSE(getWithBody->shouldAttemptPersistentConnection());
    EXPECT_FALSE(post->connectionID());
    EXPECT_EQ(server.acceptedConnections(), 3u);
}

TEST(HttpRequestConnections, MethodChangesFollowTheBody)
{
    struct Case {
        std::string method;
        std::string body;
        std::string sent;
    };
    std::vector<Case> cases = {{"GET", "x", "POST"}, {"DELETE", "x", "POST"}, {"HEAD", "x", "POST"},
                               {"PUT", "x", "PUT"},  {"GET", "", "GET"},      {"DELETE", "", "DELETE"}};
    HttpServer server;
    server.on("*", "/m", [](const ServerRequest&, HttpResponse& w) { w.setBody("ok"); });
    ASSERT_TRUE(server.start());
    for (const auto& c : cases) {
        runRequest(server.url("/m"), c.method, c.body);
        auto last = server.lastRequest();
        ASSERT_TRUE(last);
        EXPECT_EQ(last->method, c.sent) << c.method << " with '" << c.body << "'";
        EXPECT_EQ(last->body, c.body);
        if (!c.body.empty()) {
            EXPECT_EQ(last->header("Content-Length"), std::to_string(c.body.size()));
        }
    }
}

TEST(HttpRequestConnections, TheServersKeepAliveLimitsDecideReuse)
{
    struct Case {
        std::string connection;
        std::string keepAlive;
        uint64_t connections; // after two requests
    };
    std::vector<Case> cases = {
        {"", "", 1},
        {"keep-alive", "timeout=5, max=6", 1},
        {"keep-alive", "timeout=5, max=5", 2},
        {"close", "", 2},
    };
    for (const auto& c : cases) {
        HttpServer server;
        server.on("GET", "/k", [c](const ServerRequest&, HttpResponse& w) {
            if (!c.connection.empty())
                w.headers.set("Connection", c.connection);
            if (!c.keepAlive.empty())
                w.headers.set("Keep-Alive", c.keepAlive);
            w.setBody("ok");
        });
        ASSERT_TRUE(server.start());
        auto first = runRequest(server.url("/k"));
        runRequest(server.url("/k"));
        EXPECT_EQ(server.acceptedConnections(), c.connections) << c.connection << " " << c.keepAlive;
        if (c.keepAlive == "timeout=5, max=6") {
            EXPECT_EQ(first->persistentConnectionTimeoutSeconds(), 5);
        }
    }
}

TEST(HttpRequestConnections, AnIdleConnectionExpiresAfterItsTimeOut)
{
    Testing::ManualClock clock;
    HttpServer server;
    server.on("GET", "/k", [](const ServerRequest&, HttpResponse& w) {
        w.headers.set("Keep-Alive", "timeout=5, max=100");
        w.setBody("ok");
    });
    ASSERT_TRUE(server.start());
    runRequest(server.url("/k"));
    clock.advance(4);
    runRequest(server.url("/k"));
    EXPECT_EQ(server.acceptedConnections(), 1u);
    clock.advance(6);
    runRequest(server.url("/k"));
    EXPECT_EQ(server.acceptedConnections(), 2u);
}

TEST(HttpRequestConnections, ADroppedConnectionIsRetriedOnceOnANewOne)
{
    HttpServer server;
    std::atomic<int> arrivals{0};
    server.on("GET", "/flaky", [&](const ServerRequest&, HttpResponse& w) {
        if (arrivals.fetch_add(1) == 0)
            w.drop();
        else
            w.setBody("second time");
    });
    ASSERT_TRUE(server.start());

    auto recorder = std::make_shared<Recorder>();
    auto request = HttpRequest::requestWithURL(urlOf(server.url("/flaky")));
    request->setDelegate(recorder);
    request->startAsynchronous();
    ASSERT_TRUE(runUntilDone(*recorder));
    EXPECT_EQ(recorder->failed, 0);
    EXPECT_EQ(recorder->finished, 1);
    EXPECT_EQ(std::count(recorder->events.begin(), recorder->events.end(), "started"), 2);
    EXPECT_EQ(request->responseString(), "second time");
    EXPECT_EQ(request->retryCount(), 1);
    EXPECT_EQ(server.acceptedConnections(), 2u);
}

TEST(HttpRequestConnections, ASecondDropFailsWithAConnectionFailure)
{
    HttpServer server;
    server.on("GET", "/down", [](const ServerRequest&, HttpResponse& w) { w.drop(); });
    ASSERT_TRUE(server.start());
    auto recorder = std::make_shared<Recorder>();
    auto request = HttpRequest::requestWithURL(urlOf(server.url("/down")));
    request->setDelegate(recorder);
    request->startAsynchronous();
    ASSERT_TRUE(runUntilDone(*recorder));
    EXPECT_EQ(recorder->failed, 1);
    ASSERT_TRUE(request->error());
    EXPECT_EQ(request->error()->code(), HttpRequestConnectionFailureError);
    EXPECT_EQ(request->error()->localizedDescription(), "A connection failure occurred");
    ASSERT_TRUE(request->error()->underlyingError());
    EXPECT_EQ(server.requestCount(), 2u);
}

TEST(HttpRequestConnections, AKeptConnectionThatTheServerDroppedIsReplacedWithoutAFailure)
{
    HttpServer server;
    server.on("GET", "/r", [](const ServerRequest& r, HttpResponse& w) {
        // The second request on a kept connection finds it closed.
        if (r.indexOnConnection > 0)
            w.drop();
        else
            w.setBody("fresh");
    });
    ASSERT_TRUE(server.start());
    runRequest(server.url("/r"));
    auto second = runRequest(server.url("/r"));
    EXPECT_EQ(second->responseString(), "fresh");
    EXPECT_EQ(server.acceptedConnections(), 2u);
}

TEST(HttpRequestConnections, AnUntrustedCertificateFailsUnlessValidationIsOff)
{
    auto credentials = Testing::TlsCredentials::generate(Testing::TestEnvironment::makeTempDir("tls"));
    HttpServer server(credentials.untrustedServerTls());
    server.on("GET", "/n", [](const ServerRequest&, HttpResponse& w) { w.setBody("secure"); });
    ASSERT_TRUE(server.start());

    auto recorder = std::make_shared<Recorder>();
    auto request = HttpRequest::requestWithURL(urlOf(server.url("/n")));
    request->setDelegate(recorder);
    request->startAsynchronous();
    ASSERT_TRUE(runUntilDone(*recorder));
    ASSERT_TRUE(request->error());
    EXPECT_EQ(request->error()->code(), HttpRequestConnectionFailureError);
    EXPECT_EQ(
        request->error()->localizedDescription(),
        "A connection failure occurred: SSL problem (Possible causes may include a bad/expired/self-signed "
        "certificate, clock set to wrong date)");

    auto trusting = HttpRequest::requestWithURL(urlOf(server.url("/n")));
    trusting->setValidatesSecureCertificate(false);
    trusting->startSynchronous();
    EXPECT_EQ(trusting->error(), nullptr);
    EXPECT_EQ(trusting->responseString(), "secure");
}

TEST(HttpRequestConnections, AnExplicitProxyIsUsedAndOtherwiseTheRequestGoesDirect)
{
    HttpServer proxy;
    proxy.onPrefix("GET", "/",
                   [](const ServerRequest& r, HttpResponse& w) { w.setBody("via proxy " + r.target); });
    ASSERT_TRUE(proxy.start());
    auto request = HttpRequest::requestWithURL(urlOf("http://catalogue.invalid/data.json"));
    request->setProxyHost("127.0.0.1");
    request->setProxyPort(proxy.port());
    request->startSynchronous();
    EXPECT_EQ(request->responseString(), "via proxy http://catalogue.invalid/data.json");
    EXPECT_EQ(request->proxyType(), "kCFProxyTypeHTTP");

    auto direct = HttpRequest::requestWithURL(urlOf(proxy.url("/direct")));
    direct->startSynchronous();
    EXPECT_EQ(direct->responseString(), "via proxy /direct");
}

class HttpRequestTimeOutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.on("*", "/stall", [](const ServerRequest&, HttpResponse& w) { w.stall(); });
        server.on("GET", "/second", [this](const ServerRequest&, HttpResponse& w) {
            if (++arrivals == 1)
                w.stall();
            else
                w.setBody("answered");
        });
        ASSERT_TRUE(server.start());
    }

    std::shared_ptr<HttpRequest> start(const std::string& path, double timeout, const std::string& body = {})
    {
        recorder = std::make_shared<Recorder>();
        auto request = HttpRequest::requestWithURL(urlOf(server.url(path)));
        request->setDelegate(recorder);
        request->setTimeOutSeconds(timeout);
        if (!body.empty())
            request->appendPostData(Data::fromString(body));
        request->startAsynchronous();
        EXPECT_TRUE(server.waitForRequests(1, std::chrono::seconds(10)));
        settle();
        return request;
    }

    // Moves the clock and lets the network thread's status check see it.
    void advance(double seconds)
    {
        clock.advance(seconds);
        settle(std::chrono::milliseconds(150));
    }

    Testing::ManualClock clock;
    HttpServer server;
    std::atomic<int> arrivals{0};
    std::shared_ptr<Recorder> recorder;
};

TEST_F(HttpRequestTimeOutTest, ADownloadTimesOutAfterTimeOutSecondsWithoutActivity)
{
    auto request = start("/stall", 10);
    advance(9.8);
    EXPECT_FALSE(recorder->done());
    advance(0.5);
    ASSERT_TRUE(runUntilDone(*recorder));
    EXPECT_EQ(recorder->failed, 1);
    EXPECT_EQ(request->error()->code(), HttpRequestTimedOutError);
    EXPECT_EQ(request->error()->localizedDescription(), "The request timed out");
}

TEST_F(HttpRequestTimeOutTest, AnUploadStillInItsFirstBufferGetsHalfAsLongAgain)
{
    auto request = start("/stall", 10, "a small body");
    advance(0.3);
    advance(12);
    EXPECT_FALSE(recorder->done());
    advance(4);
    ASSERT_TRUE(runUntilDone(*recorder));
    EXPECT_EQ(request->error()->code(), HttpRequestTimedOutError);
}

TEST_F(HttpRequestTimeOutTest, ATimeOutOfZeroNeverFires)
{
    auto request = start("/stall", 0);
    advance(1000);
    EXPECT_FALSE(recorder->done());
    request->cancel();
    ASSERT_TRUE(runUntilDone(*recorder));
    EXPECT_EQ(request->error()->code(), HttpRequestCancelledError);
}

TEST_F(HttpRequestTimeOutTest, ARetryOnTimeOutStartsTheRequestAgain)
{
    auto request = HttpRequest::requestWithURL(urlOf(server.url("/second")));
    recorder = std::make_shared<Recorder>();
    request->setDelegate(recorder);
    request->setTimeOutSeconds(5);
    request->setNumberOfTimesToRetryOnTimeout(1);
    request->startAsynchronous();
    ASSERT_TRUE(server.waitForRequests(1, std::chrono::seconds(10)));
    settle();
    advance(5.5);
    ASSERT_TRUE(runUntilDone(*recorder));
    EXPECT_EQ(recorder->finished, 1);
    EXPECT_EQ(request->responseString(), "answered");
    EXPECT_EQ(std::count(recorder->events.begin(), recorder->events.end(), "started"), 2);
    EXPECT_EQ(request->retryCount(), 1);
}

} // namespace
