// The HTTP client against loopback HTTPS servers: the request it sends, answers of any status on
// the success road, redirects that stop at the store's host, the nil URL, the body and time
// limits, and the server's User-Agent, which is only taken as a header when it is one.
#include "sdk/tamblet/TambletHttpClient.h"
#include "sdk/tamblet/TambletSessionManager.h"

#include "platform/foundation/RunLoop.h"
#include "platform/network/TrustSettings.h"
#include "platform/network/URLError.h"
#include "platform/webview/WebView.h"
#include "testing/HttpServer.h"
#include "testing/LogCapture.h"
#include "testing/MemoryPeak.h"
#include "testing/TestEnvironment.h"
#include "testing/TlsCredentials.h"

#include <gtest/gtest.h>

using namespace Foundation;

namespace {

struct Outcome {
    bool done = false;
    int calls = 0;
    HTTPURLResponsePtr response;
    std::string body;
    std::optional<URL> lastURL;
    ErrorPtr error;
};

class TambletHttpClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CFNetwork::TrustSettings::setExtraTrustedCAFiles({credentials.caFile});
        ASSERT_TRUE(server.start());
        TambletSessionManager::sharedManager()->setConnectionTimeout(30);
    }

    TambletHttpClient::SuccessBlock success(Outcome& outcome)
    {
        return [&outcome](const HTTPURLResponsePtr& response, const Data& body) {
            outcome.done = true;
            ++outcome.calls;
            outcome.response = response;
            outcome.body = body.toString();
        };
    }
    TambletHttpClient::FailureBlock failure(Outcome& outcome)
    {
        return [&outcome](const ErrorPtr& error) {
            outcome.done = true;
            ++outcome.calls;
            outcome.error = error;
        };
    }
    Outcome post(const std::string& path, double timeout = 30)
    {
        Outcome outcome;
        TambletHttpClient::post("{\"a\":1}", server.url(path), timeout, success(outcome), failure(outcome));
        EXPECT_TRUE(RunLoop::main().runUntil([&] { return outcome.done; }, std::chrono::seconds(30)));
        return outcome;
    }

    Testing::TlsCredentials credentials =
        Testing::TlsCredentials::generate(Testing::TestEnvironment::makeTempDir("tls"));
    Testing::HttpServer server{credentials.serverTls()};
};

TEST_F(TambletHttpClientTest, EveryStatusReachesTheSuccessCallbackWithItsBody)
{
    TambletSessionManager::sharedManager()->setCustomUserAgent("Agent/1");
    struct Case {
        int status;
        std::string body;
    };
    for (const Case& c : {Case{200, "{\"fullscreen\":{}}"}, Case{204, ""}, Case{404, "missing"},
                          Case{500, "<html>broken</html>"}}) {
        SCOPED_TRACE(c.status);
        server.on("POST", "/s", [c](const Testing::HttpRequest&, Testing::HttpResponse& w) {
            w.status = c.status;
            w.setBody(c.body, "text/html");
        });
        Outcome outcome = post("/s");
        ASSERT_TRUE(outcome.response);
        EXPECT_EQ(outcome.calls, 1);
        EXPECT_EQ(outcome.response->statusCode(), c.status);
        EXPECT_EQ(outcome.body, c.body);
    }
    auto request = server.lastRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->method, "POST");
    EXPECT_EQ(request->body, "{\"a\":1}");
    EXPECT_EQ(request->header("Content-Type"), "application/json");
    EXPECT_EQ(request->header("User-Agent"), "Agent/1");
}

TEST_F(TambletHttpClientTest, ARedirectStopsAtTheStoreHostAndIsFollowedElsewhere)
{
    // A host below the store's web host stops the chain too.
    const std::string storePage = "https://apps.store.test/app/id42";
    ASSERT_EQ(std::string(TambletHttpClient::StoreWebHost), "store.test");
    server.on("POST", "/click/store", [storePage](const Testing::HttpRequest&, Testing::HttpResponse& w) {
        w.redirect(302, storePage);
    });
    server.on("POST", "/click/site", [this](const Testing::HttpRequest&, Testing::HttpResponse& w) {
        w.redirect(302, server.url("/landing"));
    });
    server.on("*", "/landing",
              [](const Testing::HttpRequest&, Testing::HttpResponse& w) { w.setBody("page"); });
    struct Case {
        std::string path;
        int status;
        std::string lastURL;
    };
    for (const Case& c :
         {Case{"/click/store", 302, storePage}, Case{"/click/site", 200, server.url("/landing")}}) {
        SCOPED_TRACE(c.path);
        Outcome outcome;
        TambletHttpClient::postWithFollowRedirect(
            std::nullopt, server.url(c.path),
            [&](const HTTPURLResponsePtr& response, const std::optional<URL>& lastURL) {
                outcome.done = true;
                ++outcome.calls;
                outcome.response = response;
                outcome.lastURL = lastURL;
            },
            failure(outcome));
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return outcome.done; }, std::chrono::seconds(10)));
        ASSERT_TRUE(outcome.response && outcome.lastURL);
        EXPECT_EQ(outcome.calls, 1);
        EXPECT_EQ(outcome.response->statusCode(), c.status);
        EXPECT_EQ(outcome.lastURL->absoluteString(), c.lastURL);
    }
}

TEST_F(TambletHttpClientTest, ANilURLFailsAtOnceOnBothVariants)
{
    Testing::LogCapture log;
    for (bool redirect : {false, true}) {
        Outcome outcome;
        if (redirect)
            TambletHttpClient::postWithFollowRedirect(
                "{}", "", [&](const HTTPURLResponsePtr&, const std::optional<URL>&) { ++outcome.calls; },
                failure(outcome));
        else
            TambletHttpClient::post("{}", "", success(outcome), failure(outcome));
        // Synchronously, on the calling thread, and no connection was made.
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.calls, 1);
        EXPECT_EQ(outcome.error->domain(), "URL not found.");
        EXPECT_EQ(outcome.error->code(), -1);
    }
    EXPECT_EQ(log.count("[Tamblet] Fail with error: "), 2u);
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(TambletHttpClientTest, AnswersPastTheBodyOrTimeLimitFail)
{
    server.on("POST", "/huge", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
        w.setGeneratedBody(64 * 1024 * 1024, Testing::HttpResponse::patternGenerator());
    });
    server.on("POST", "/trickle", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
        w.setBody(std::string(4096, 'x'));
        w.setThrottle(16, std::chrono::milliseconds(100));
    });
    server.on("POST", "/silent", [](const Testing::HttpRequest&, Testing::HttpResponse& w) { w.stall(); });
    struct Case {
        std::string path;
        double timeLimit; // the body limit is met long before 20 s, even on a loaded machine
        int64_t code;
    };
    for (const Case& c : {Case{"/huge", 20, URLErrorDataLengthExceedsMaximum},
                          Case{"/trickle", 1, URLErrorTimedOut}, Case{"/silent", 1, URLErrorTimedOut}}) {
        SCOPED_TRACE(c.path);
        Testing::MemoryPeak peak;
        Outcome outcome = post(c.path, c.timeLimit);
        // What was received before the limit is not kept.
        EXPECT_LT(peak.growthMb(), 16 + Testing::MemoryPeak::allocatorAllowanceMb());
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.calls, 1);
        EXPECT_EQ(outcome.error->code(), c.code);
    }
}

TEST_F(TambletHttpClientTest, AServerUserAgentThatIsNoHeaderValueGivesWayToTheDevices)
{
    server.on("POST", "/s", [](const Testing::HttpRequest&, Testing::HttpResponse& w) { w.setBody("{}"); });
    std::string device = UIKit::WebView::userAgent();
    struct Case {
        std::string custom;
        std::string sent;
    };
    const Case cases[] = {
        {"Promo/2.0 (Kelmora)", "Promo/2.0 (Kelmora)"},
        {"Promo\r\nX-Injected: yes", device},
        {"Promo\nX-Injected: yes", device},
        {"Promo\rX", device},
        {std::string("Promo\0X", 7), device},
        {"Promo\x7f", device},
        {"Promo\tX", device},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.custom);
        TambletSessionManager::sharedManager()->setCustomUserAgent(c.custom);
        server.clearRequests();
        Outcome outcome = post("/s");
        ASSERT_TRUE(outcome.response) << (outcome.error ? outcome.error->description() : "");
        auto request = server.lastRequest();
        ASSERT_TRUE(request);
        EXPECT_EQ(request->header("User-Agent"), c.sent);
        EXPECT_EQ(request->header("X-Injected"), "");
    }
}

} // namespace
