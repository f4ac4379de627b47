#include "platform/foundation/Dispatch.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/Thread.h"
#include "platform/network/HTTPCookieStorage.h"
#include "platform/network/MutableURLRequest.h"
#include "platform/network/URLConnection.h"
#include "platform/network/URLError.h"
#include "platform/network/tests/RecordingConnectionDelegate.h"
#include "testing/BasicAuth.h"
#include "testing/HttpServer.h"
#include "testing/ManualClock.h"
#include "testing/NtlmAuth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

using namespace Foundation;
using Testing::RecordingConnectionDelegate;

namespace {

URL urlOf(const Testing::HttpServer& server, const std::string& path)
{
    return *URL::fromString(server.url(path));
}

std::shared_ptr<RecordingConnectionDelegate> load(const URLRequestPtr& request)
{
    auto delegate = std::make_shared<RecordingConnectionDelegate>();
    auto connection = URLConnection::create(request, delegate);
    EXPECT_TRUE(connection);
    EXPECT_TRUE(delegate->waitUntilDone());
    return delegate;
}

class URLConnectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.on("GET", "/hello",
                  [](const auto&, auto& w) { w.setBody("hello", "text/plain; charset=utf-8"); });
        ASSERT_TRUE(server.start());
    }
    Testing::HttpServer server;
};

TEST_F(URLConnectionTest, DeliversResponseAndBodyInOrderOnTheCreatingRunLoop)
{
    auto delegate = load(URLRequest::requestWithURL(urlOf(server, "/hello")));

    EXPECT_EQ(delegate->events,
              (std::vector<std::string>{"willSendRequest", "didReceiveResponse", "didReceiveData",
                                        "willCacheResponse", "didFinishLoading"}));
    EXPECT_EQ(delegate->body, "hello");
    EXPECT_EQ(delegate->statusCode(), 200);
    EXPECT_EQ(delegate->response->mimeType(), "text/plain");
    EXPECT_EQ(delegate->response->textEncodingName(), "utf-8");
    EXPECT_EQ(delegate->response->expectedContentLength(), 5);
    EXPECT_EQ(delegate->response->suggestedFilename(), "hello");
}

TEST_F(URLConnectionTest, FollowsRedirectsAndLetsTheDelegateStopOne)
{
    server.on("GET", "/a", [](const auto&, auto& w) {
        w.redirect(302, "/b");
        w.setBody("moved");
    });
    server.on("GET", "/b", [](const auto&, auto& w) { w.setBody("final"); });

    auto followed = load(URLRequest::requestWithURL(urlOf(server, "/a")));
    EXPECT_EQ(followed->statusCode(), 200);
    EXPECT_EQ(followed->body, "final");
    EXPECT_EQ(followed->response->url()->absoluteString(), server.url("/b"));
    ASSERT_EQ(followed->asked.size(), 2u);
    EXPECT_EQ(followed->asked[0].redirectStatus, 0);
    EXPECT_EQ(followed->asked[1].url, server.url("/b"));
    EXPECT_EQ(followed->asked[1].redirectStatus, 302);

    server.clearRequests();
    auto stopping = std::make_shared<RecordingConnectionDelegate>();
    stopping->redirectAnswer = [](const URLRequestPtr&) { return nullptr; };
    URLConnection::create(URLRequest::requestWithURL(urlOf(server, "/a")), stopping);
    ASSERT_TRUE(stopping->waitUntilDone());
    EXPECT_EQ(stopping->statusCode(), 302);
    EXPECT_EQ(stopping->body, "moved");
    EXPECT_EQ(server.requestCount(), 1u);
}

TEST_F(URLConnectionTest, ARedirectOffTheWebIsOfferedAndFailsWhenFollowed)
{
    server.on("GET", "/store",
              [](const auto&, auto& w) { w.redirect(302, "itms-apps://store.example/app/id1"); });

    auto followed = load(URLRequest::requestWithURL(urlOf(server, "/store")));
    ASSERT_EQ(followed->asked.size(), 2u);
    EXPECT_EQ(followed->asked[1].url, "itms-apps://store.example/app/id1");
    ASSERT_TRUE(followed->error);
    EXPECT_EQ(followed->error->code(), URLErrorUnsupportedURL);

    auto declining = std::make_shared<RecordingConnectionDelegate>();
    declining->redirectAnswer = [](const URLRequestPtr&) { return nullptr; };
    URLConnection::create(URLRequest::requestWithURL(urlOf(server, "/store")), declining);
    ASSERT_TRUE(declining->waitUntilDone());
    EXPECT_EQ(declining->statusCode(), 302);
    EXPECT_EQ(server.requestCount(), 2u);
}

TEST_F(URLConnectionTest, RedirectsTurnPostIntoGetExceptTemporaryOnes)
{
    struct Case {
        int status;
        std::string method;
        std::string body;
    };
    for (const Case& c : {Case{301, "GET", ""}, Case{302, "GET", ""}, Case{303, "GET", ""},
                          Case{307, "POST", "a=1"}, Case{308, "POST", "a=1"}}) {
        SCOPED_TRACE(c.status);
        server.clearRequests();
        server.on("POST", "/form",
                  [status = c.status](const auto&, auto& w) { w.redirect(status, "/done"); });
        server.on("*", "/done", [](const auto&, auto& w) { w.setBody("ok"); });
        auto request = MutableURLRequest::create(urlOf(server, "/form"));
        request->setHTTPMethod("POST");
        request->setHTTPBody(Data::fromString("a=1"));

        auto delegate = load(request);
        EXPECT_EQ(delegate->body, "ok");
        auto last = server.lastRequest();
        ASSERT_TRUE(last);
        EXPECT_EQ(last->method, c.method);
        EXPECT_EQ(last->body, c.body);
    }
}

TEST_F(URLConnectionTest, ReportsUploadProgressBeforeTheResponse)
{
    server.on("PUT", "/upload", [](const auto& r, auto& w) { w.setBody(std::to_string(r.bodyLength)); });
    auto request = MutableURLRequest::create(urlOf(server, "/upload"));
    request->setHTTPMethod("PUT");
    request->setHTTPBody(Data(std::vector<uint8_t>(300000, 'u')));

    auto delegate = load(request);
    EXPECT_EQ(delegate->body, "300000");
    EXPECT_EQ(delegate->totalWritten, 300000);
    EXPECT_EQ(delegate->totalExpected, 300000);
    auto firstResponse = std::find(delegate->events.begin(), delegate->events.end(), "didReceiveResponse");
    EXPECT_NE(std::find(delegate->events.begin(), firstResponse, "didSendBodyData"), firstResponse);
}

TEST_F(URLConnectionTest, TooManyRedirectsFail)
{
    server.on("GET", "/loop", [](const auto&, auto& w) { w.redirect(302, "/loop"); });
    auto delegate = load(URLRequest::requestWithURL(urlOf(server, "/loop")));
    ASSERT_TRUE(delegate->error);
    EXPECT_EQ(delegate->error->domain(), URLErrorDomain);
    EXPECT_EQ(delegate->error->code(), URLErrorHTTPTooManyRedirects);
}

TEST_F(URLConnectionTest, StoresCookiesFromAResponseAndSendsThemBack)
{
    server.on("GET", "/login", [](const auto&, auto& w) {
        w.addCookie("session=abc; Path=/");
        w.setBody("in");
    });
    server.on("GET", "/me", [](const auto&, auto& w) { w.setBody("me"); });

    load(URLRequest::requestWithURL(urlOf(server, "/login")));
    ASSERT_EQ(HTTPCookieStorage::sharedHTTPCookieStorage().cookies().size(), 1u);

    load(URLRequest::requestWithURL(urlOf(server, "/me")));
    EXPECT_EQ(server.lastRequest()->header("Cookie"), "session=abc");

    auto withoutCookies = MutableURLRequest::create(urlOf(server, "/me"));
    withoutCookies->setHTTPShouldHandleCookies(false);
    load(withoutCookies);
    EXPECT_FALSE(server.lastRequest()->headers.has("Cookie"));
}

TEST_F(URLConnectionTest, DecodesGzipBodies)
{
    std::string text(20000, 'x');
    for (size_t i = 0; i < text.size(); i += 7)
        text[i] = char('a' + i % 26);
    server.on("GET", "/zipped", [text](const auto&, auto& w) {
        w.setBody(text, "text/plain");
        w.setGzip();
    });

    auto delegate = load(URLRequest::requestWithURL(urlOf(server, "/zipped")));
    EXPECT_EQ(server.lastRequest()->header("Accept-Encoding"), "gzip, deflate");
    EXPECT_EQ(delegate->body, text);
    EXPECT_EQ(delegate->response->expectedContentLength(), URLResponseUnknownLength);
}

TEST_F(URLConnectionTest, TimesOutWhenTheServerStaysSilent)
{
    Testing::ManualClock clock;
    server.on("GET", "/stall", [](const auto&, auto& w) { w.stall(); });
    auto request = MutableURLRequest::create(urlOf(server, "/stall"));
    request->setTimeoutInterval(5);
    auto delegate = std::make_shared<RecordingConnectionDelegate>();
    auto connection = URLConnection::create(request, delegate);

    ASSERT_TRUE(RunLoop::main().runUntil([&] { return server.requestCount() == 1; }));
    clock.advanceAndRun(4);
    EXPECT_FALSE(delegate->done);
    clock.advanceAndRun(1.5);
    ASSERT_TRUE(delegate->waitUntilDone());
    ASSERT_TRUE(delegate->error);
    EXPECT_EQ(delegate->error->domain(), URLErrorDomain);
    EXPECT_EQ(delegate->error->code(), URLErrorTimedOut);
}

TEST_F(URLConnectionTest, EngineFailuresKeepTheirCodeInTheURLDomain)
{
    Testing::HttpServer closed;
    ASSERT_TRUE(closed.start());
    auto url = urlOf(closed, "/x");
    closed.stop();

    auto delegate = load(URLRequest::requestWithURL(url));
    ASSERT_TRUE(delegate->error);
    EXPECT_EQ(delegate->error->domain(), URLErrorDomain);
    EXPECT_EQ(delegate->error->code(), URLErrorCannotConnectToHost);
    EXPECT_TRUE(delegate->error->underlyingError());
}

TEST_F(URLConnectionTest, CancelledConnectionTellsNothingMore)
{
    server.on("GET", "/slow", [](const auto&, auto& w) { w.stallAfterHeaders(); });
    auto delegate = std::make_shared<RecordingConnectionDelegate>();
    auto connection = URLConnection::create(URLRequest::requestWithURL(urlOf(server, "/slow")), delegate);
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return server.requestCount() == 1; }));
    connection->cancel();
    RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(200));
    std::lock_guard lock(delegate->mutex);
    EXPECT_EQ(delegate->events, std::vector<std::string>{"willSendRequest"});
}

TEST_F(URLConnectionTest, SynchronousRequestWorksOnAGlobalQueueWorker)
{
    std::optional<Data> body;
    URLResponsePtr response;
    ErrorPtr error;
    std::atomic<bool> done{false};
    std::atomic<bool> onMain{true};
    Dispatch::Queue::global().async([&] {
        onMain = Thread::isMainThread();
        body = URLConnection::sendSynchronousRequest(URLRequest::requestWithURL(urlOf(server, "/hello")),
                                                     &response, &error);
        done = true;
    });
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return done.load(); }, std::chrono::seconds(10)));
    EXPECT_FALSE(onMain);
    EXPECT_FALSE(error);
    ASSERT_TRUE(body);
    EXPECT_EQ(body->toString(), "hello");
    auto http = std::dynamic_pointer_cast<HTTPURLResponse>(response);
    ASSERT_TRUE(http);
    EXPECT_EQ(http->statusCode(), 200);
}

TEST_F(URLConnectionTest, ContentsOfAURLAreA2xxBodyOfAnHttpOrHttpsAnswerWithinItsLimits)
{
    server.on("GET", "/missing", [](const auto&, auto& w) {
        w.status = 404;
        w.setBody("not here");
    });
    server.on("GET", "/large", [](const auto&, auto& w) { w.setBody(std::string(2048, 'x')); });
    auto contents = [](const std::string& url) {
        return URLConnection::contentsOfURL(*URL::fromString(url), 1024, std::chrono::seconds(5));
    };
    EXPECT_EQ(contents(server.url("/hello")), Data::fromString("hello"));
    for (const std::string& url :
         {server.url("/missing"), server.url("/large"), std::string("file:///etc/hostname"),
          server.url("/hello").replace(0, 4, "ftp")}) {
        SCOPED_TRACE(url);
        EXPECT_FALSE(contents(url));
    }
}

TEST_F(URLConnectionTest, AsynchronousRequestCompletesOnTheGivenQueue)
{
    auto queue = OperationQueue::create("completion");
    std::atomic<bool> done{false};
    bool onQueue = false;
    std::string body;
    URLConnection::sendAsynchronousRequest(
        URLRequest::requestWithURL(urlOf(server, "/hello")), queue,
        [&](const URLResponsePtr& response, const std::optional<Data>& data, const ErrorPtr& error) {
            onQueue = OperationQueue::currentQueue() == queue;
            body = data ? data->toString() : "(none)";
            done = true;
        });
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return done.load(); }, std::chrono::seconds(10)));
    EXPECT_TRUE(onQueue);
    EXPECT_EQ(body, "hello");
}

TEST_F(URLConnectionTest, HeadRequestGivesTheHeadersWithoutABody)
{
    server.on("GET", "/archive", [](const auto&, auto& w) {
        w.headers.set("Last-Modified", "Thu, 10 Dec 2026 08:00:00 GMT");
        w.setBody("zip bytes");
    });
    auto request = MutableURLRequest::create(urlOf(server, "/archive"));
    request->setHTTPMethod("HEAD");

    auto delegate = load(request);
    EXPECT_FALSE(delegate->error);
    EXPECT_EQ(delegate->body, "");
    auto http = std::dynamic_pointer_cast<HTTPURLResponse>(delegate->response);
    ASSERT_TRUE(http);
    EXPECT_EQ(http->valueForHTTPHeaderField("last-modified"), "Thu, 10 Dec 2026 08:00:00 GMT");
    EXPECT_EQ(server.lastRequest()->method, "HEAD");
}

TEST_F(URLConnectionTest, BasicChallengeIsAnsweredWithTheURLsCredential)
{
    Testing::BasicAuth auth("area", "ann", "secret");
    server.on("GET", "/private", auth.protect([](const auto&, auto& w) { w.setBody("welcome"); }));

    auto url = *URL::fromString("http://ann:secret@127.0.0.1:" + std::to_string(server.port()) + "/private");
    auto granted = load(URLRequest::requestWithURL(url));
    EXPECT_EQ(granted->statusCode(), 200);
    EXPECT_EQ(granted->body, "welcome");
    EXPECT_EQ(server.lastRequest()->header("Authorization"),
              Testing::BasicAuth::credentials("ann", "secret"));

    auto wrong = *URL::fromString("http://ann:wrong@127.0.0.1:" + std::to_string(server.port()) + "/private");
    auto refused = load(URLRequest::requestWithURL(wrong));
    EXPECT_EQ(refused->statusCode(), 401);
    EXPECT_FALSE(refused->error);
}

TEST_F(URLConnectionTest, DelegateAnswersAChallengeThroughTheConnection)
{
    Testing::BasicAuth auth("area", "ann", "secret");
    server.on("GET", "/private", auth.protect([](const auto&, auto& w) { w.setBody("welcome"); }));
    auto request = URLRequest::requestWithURL(urlOf(server, "/private"));

    auto answering = std::make_shared<RecordingConnectionDelegate>();
    std::string realm;
    answering->challengeAnswer = [&](const URLAuthenticationChallengePtr& challenge) {
        realm = challenge->protectionSpace().realm().value_or("");
        challenge->sender()->useCredential(URLCredential("ann", "secret", URLCredentialPersistence::None),
                                           challenge);
    };
    URLConnection::create(request, answering);
    ASSERT_TRUE(answering->waitUntilDone());
    EXPECT_EQ(realm, "area");
    EXPECT_EQ(answering->body, "welcome");

    auto cancelling = std::make_shared<RecordingConnectionDelegate>();
    cancelling->challengeAnswer = [](const URLAuthenticationChallengePtr& challenge) {
        challenge->sender()->cancelAuthenticationChallenge(challenge);
    };
    URLConnection::create(request, cancelling);
    ASSERT_TRUE(cancelling->waitUntilDone());
    ASSERT_TRUE(cancelling->error);
    EXPECT_EQ(cancelling->error->code(), URLErrorUserCancelledAuthentication);
}

TEST_F(URLConnectionTest, NTLMIsAnsweredOverOneConnection)
{
    Testing::NtlmAuth ntlm("KELMORA", "user", "secret");
    server.on("*", "/intranet",
              ntlm.protect([](const auto& r, auto& w) { w.setBody(r.method + ":" + r.body); }));
    // The delegate's credential, and the URL's user and password by default handling.
    for (bool delegateAnswers : {true, false}) {
        SCOPED_TRACE(delegateAnswers);
        server.clearRequests();
        const std::string userInfo = delegateAnswers ? "" : "KELMORA%5Cuser:secret@";
        auto request = MutableURLRequest::create(URL::fromString(
            "http://" + userInfo + "127.0.0.1:" + std::to_string(server.port()) + "/intranet"));
        request->setHTTPMethod(delegateAnswers ? "GET" : "POST");
        const std::string body = delegateAnswers ? "" : std::string(20000, 'b');
        if (!body.empty())
            request->setHTTPBody(Data::fromString(body));
        auto delegate = std::make_shared<RecordingConnectionDelegate>();
        std::string method;
        delegate->challengeAnswer = [&](const URLAuthenticationChallengePtr& challenge) {
            method = challenge->protectionSpace().authenticationMethod();
            if (challenge->previousFailureCount() > 0)
                challenge->sender()->cancelAuthenticationChallenge(challenge);
            else if (delegateAnswers)
                challenge->sender()->useCredential(
                    URLCredential("KELMORA\\user", "secret", URLCredentialPersistence::None), challenge);
            else
                URLConnectionDelegate::performDefaultHandling(challenge);
        };
        URLConnection::create(request, delegate);
        ASSERT_TRUE(delegate->waitUntilDone());
        EXPECT_EQ(method, URLAuthenticationMethodNTLM);
        EXPECT_EQ(delegate->statusCode(), 200) << ntlm.lastFailure();
        EXPECT_TRUE(delegate->body == request->httpMethod() + ":" + body);
        // The challenge, then negotiate and authenticate on one connection.
        auto received = server.requests();
        ASSERT_EQ(received.size(), 3u);
        EXPECT_EQ(received[1].header("Authorization").substr(0, 5), "NTLM ");
        EXPECT_EQ(received[1].connectionId, received[2].connectionId);
        ASSERT_FALSE(ntlm.authenticatedConnections().empty());
        EXPECT_EQ(ntlm.authenticatedConnections().back(), received[2].connectionId);
    }
}

TEST_F(URLConnectionTest, ARefusedNTLMCredentialIsOfferedToTheDelegateAgain)
{
    Testing::NtlmAuth ntlm("KELMORA", "user", "secret");
    server.on("GET", "/intranet", ntlm.protect([](const auto&, auto& w) { w.setBody("in"); }));
    auto delegate = std::make_shared<RecordingConnectionDelegate>();
    std::vector<int> failureCounts;
    std::optional<URLCredential> proposedAgain;
    delegate->challengeAnswer = [&](const URLAuthenticationChallengePtr& challenge) {
        failureCounts.push_back(challenge->previousFailureCount());
        if (failureCounts.size() == 1) {
            challenge->sender()->useCredential(
                URLCredential("KELMORA\\user", "wrong", URLCredentialPersistence::None), challenge);
            return;
        }
        proposedAgain = challenge->proposedCredential();
        challenge->sender()->cancelAuthenticationChallenge(challenge);
    };
    URLConnection::create(URLRequest::requestWithURL(urlOf(server, "/intranet")), delegate);
    ASSERT_TRUE(delegate->waitUntilDone());
    EXPECT_EQ(failureCounts, (std::vector<int>{0, 1}));
    ASSERT_TRUE(proposedAgain);
    EXPECT_EQ(proposedAgain->password(), "wrong");
    ASSERT_TRUE(delegate->error);
    EXPECT_EQ(delegate->error->code(), URLErrorUserCancelledAuthentication);
    EXPECT_EQ(server.requestCount(), 3u);
    EXPECT_EQ(ntlm.lastFailure(), "a wrong NTLMv2 response");
}

} // namespace
