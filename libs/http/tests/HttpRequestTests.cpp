// The request's life cycle: asynchronous and synchronous runs, reports on the main thread,
// cancelling, silencing, build failures, the hook points and key access an agent uses, the
// application seam (background tasks, activity indicator) and decoding of the body.
#include "libs/http/HttpApplicationSupport.h"
#include "libs/http/HttpClasses.h"
#include "libs/http/HttpDataDecompressor.h"
#include "libs/http/HttpRequest.h"
#include "libs/http/tests/HttpRequestTestSupport.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/Thread.h"
#include "platform/network/HTTPCookie.h"
#include "platform/runtime/Class.h"
#include "platform/runtime/Hook.h"
#include "platform/runtime/Messages.h"
#include "platform/runtime/Properties.h"
#include "testing/HttpServer.h"
#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>

#include <thread>

using namespace Foundation;
using namespace HttpRequestTesting;
using Testing::HttpResponse;
using Testing::HttpServer;
using ServerRequest = Testing::HttpRequest;

namespace {

class HttpRequestLifeCycleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.on("GET", "/hello",
                  [](const ServerRequest&, HttpResponse& w) { w.setBody("hello", "text/plain"); });
        server.on("GET", "/stall", [](const ServerRequest&, HttpResponse& w) { w.stall(); });
        ASSERT_TRUE(server.start());
    }

    HttpServer server;
};

bool waitFor(const std::function<bool()>& condition)
{
    for (int i = 0; i < 2000 && !condition(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return condition();
}

TEST_F(HttpRequestLifeCycleTest, AsynchronousRequestReportsStartHeadersAndFinishOnTheMainThread)
{
    auto recorder = std::make_shared<Recorder>();
    auto request = HttpRequest::requestWithURL(urlOf(server.url("/hello")));
    request->setDelegate(recorder);
    std::vector<std::string> blocks;
    request->setStartedBlock([&] { blocks.push_back("started"); });
    request->setHeadersReceivedBlock([&](const Dictionary&) { blocks.push_back("headers"); });
    request->setCompletionBlock(
        [&] { blocks.push_back(Thread::isMainThread() ? "completion" : "off main"); });
    request->startAsynchronous();

    ASSERT_TRUE(runUntilDone(*recorder));
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"started", "headers", "finished"}));
    EXPECT_EQ(blocks, (std::vector<std::string>{"started", "headers", "completion"}));
    EXPECT_FALSE(recorder->offMainThread);
    EXPECT_EQ(request->responseStatusCode(), 200);
    EXPECT_EQ(request->responseString(), "hello");
    EXPECT_EQ(request->responseStatusMessage(), "HTTP/1.1 200 OK");
    EXPECT_EQ(request->error(), nullptr);
    EXPECT_TRUE(request->complete());
    EXPECT_TRUE(request->isFinished());
    EXPECT_FALSE(request->inProgress());
    auto sent = server.lastRequest();
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->header("Accept-Encoding"), "gzip");
}

// A request's reports (start, headers, finish, the activity indicator) reach the main thread
// in their order with one wake-up for each step of the network thread that sends them, and
// progress nobody receives is not sent at all: a request costs the main thread three turns,
// not one for each report.
TEST_F(HttpRequestLifeCycleTest, ARequestWakesTheMainThreadOnceForEachStepThatReports)
{
    auto recorder = std::make_shared<Recorder>();
    auto request = HttpRequest::requestWithURL(urlOf(server.url("/hello")));
    request->setDelegate(recorder);
    uint64_t before = RunLoop::main().wakeUpCalls();
    auto wakeUps = [&] { return RunLoop::main().wakeUpCalls() - before; };
    request->startAsynchronous();
    // The main thread serves nothing meanwhile, so every wake-up asked for came from the request
    // (the last when its final step ends, just after the request is marked finished).
    ASSERT_TRUE(waitFor([&] { return request->isFinished() && wakeUps() >= 3; }));
    uint64_t whileTheRequestRan = wakeUps();
    ASSERT_TRUE(runUntilDone(*recorder));
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"started", "headers", "finished"}));
    EXPECT_EQ(whileTheRequestRan, 3u);
}

TEST_F(HttpRequestLifeCycleTest, SynchronousRequestsRunOnTheCallingThread)
{
    // The main thread, an operation-queue worker and a global-queue worker: each spins its
    // own loop in the library's private mode while the main loop is not running at all.
    std::string url = server.url("/hello");
    auto run = [url] {
        auto request = HttpRequest::requestWithURL(urlOf(url));
        request->startSynchronous();
        return request->responseString().value_or("") + "/" + std::to_string(request->responseStatusCode()) +
               (request->runLoopMode() == HttpRequestRunLoopMode ? "/private" : "/other");
    };
    EXPECT_EQ(run(), "hello/200/private");

    std::string fromOperation;
    auto queue = OperationQueue::create();
    queue->addOperationWithBlock([&] { fromOperation = run(); });
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_EQ(fromOperation, "hello/200/private");

    std::string fromGlobal;
    Dispatch::Semaphore done;
    Dispatch::Queue::global().async([&] {
        fromGlobal = run();
        done.signal();
    });
    ASSERT_TRUE(done.wait(20));
    EXPECT_EQ(fromGlobal, "hello/200/private");
}

TEST_F(HttpRequestLifeCycleTest, StartSynchronousOnACancelledRequestReturnsWithoutNetworkActivity)
{
    auto recorder = std::make_shared<Recorder>();
    auto request = HttpRequest::requestWithURL(urlOf(server.url("/hello")));
    request->setDelegate(recorder);
    request->cancel();
    ASSERT_TRUE(runUntilDone(*recorder));
    ASSERT_TRUE(request->isCancelled());
    request->startSynchronous();
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_EQ(request->error()->code(), HttpRequestCancelledError);
}

TEST_F(HttpRequestLifeCycleTest, CancellingTwiceReportsOneFailure)
{
    auto recorder = std::make_shared<Recorder>();
    auto request = HttpRequest::requestWithURL(urlOf(server.url("/stall")));
    request->setDelegate(recorder);
    int failureBlocks = 0;
    request->setFailedBlock([&] { ++failureBlocks; });
    request->startAsynchronous();
    ASSERT_TRUE(server.waitForRequests(1, std::chrono::seconds(10)));
    request->cancel();
    request->cancel();
    ASSERT_TRUE(runUntilDone(*recorder));
    settle(std::chrono::milliseconds(200));
    request->cancel();
    settle();

    EXPECT_EQ(recorder->failed, 1);
    EXPECT_EQ(failureBlocks, 1);
    EXPECT_EQ(recorder->finished, 0);
    ASSERT_TRUE(request->error());
    EXPECT_EQ(request->error()->domain(), HttpRequestErrorDomain);
    EXPECT_EQ(request->error()->code(), HttpRequestCancelledError);
    EXPECT_EQ(request->error()->localizedDescription(), "The request was cancelled");
    EXPECT_TRUE(request->isCancelled());
    EXPECT_TRUE(request->isFinished());
}

TEST_F(HttpRequestLifeCycleTest, ClearDelegatesAndCancelSilencesReportsAlreadyOnTheirWay)
{
    auto recorder = std::make_shared<Recorder>();
    auto request = HttpRequest::requestWithURL(urlOf(server.url("/hello")));
    request->setDelegate(recorder);
    request->setDownloadProgressDelegate(recorder);
    int blockCalls = 0;
    request->setCompletionBlock([&] { ++blockCalls; });
    request->setHeadersReceivedBlock([&](const Dictionary&) { ++blockCalls; });
    request->setStartedBlock([&] { ++blockCalls; });
    request->startAsynchronous();
    // The request finishes on the network thread while the main loop does not run: every
    // report waits in the main queue.
    ASSERT_TRUE(waitFor([&] { return request->isFinished(); }));
    request->clearDelegatesAndCancel();
    settle(std::chrono::milliseconds(200));

    EXPECT_TRUE(recorder->events.empty());
    EXPECT_EQ(blockCalls, 0);
    EXPECT_EQ(request->error(), nullptr) << "a complete request ignores the cancel";
}

TEST_F(HttpRequestLifeCycleTest, RequestsThatCannotBeBuiltFailWithTheirCode)
{
    struct Case {
        std::function<void(HttpRequest&)> setUp;
        std::optional<URL> url;
        int code;
        std::string description;
    };
    std::string missing = "/nonexistent/body.bin";
    std::vector<Case> cases = {
        {[](HttpRequest&) {}, std::nullopt, HttpRequestUnableToCreateRequestError,
         "Unable to create request (bad url?)"},
        {[&](HttpRequest& r) {
             r.setShouldStreamPostDataFromDisk(true);
             r.setPostBodyFilePath(missing);
         },
         urlOf(server.url("/hello")), HttpRequestFileError,
         "Failed to get attributes for file at path '/nonexistent/body.bin'"},
    };
    for (const auto& c : cases) {
        auto recorder = std::make_shared<Recorder>();
        auto request = HttpRequest::requestWithURL(c.url);
        request->setDelegate(recorder);
        c.setUp(*request);
        request->startAsynchronous();
        ASSERT_TRUE(runUntilDone(*recorder));
        EXPECT_EQ(recorder->events, (std::vector<std::string>{"failed"}));
        ASSERT_TRUE(request->error());
        EXPECT_EQ(request->error()->code(), c.code);
        EXPECT_EQ(request->error()->localizedDescription(), c.description);
        EXPECT_TRUE(request->isFinished());
    }
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(HttpRequestLifeCycleTest, AnExceptionWhileBuildingFailsTheRequestWithCode10)
{
    struct Throwing : HttpRequest {
        using HttpRequest::HttpRequest;
        void buildPostBody() override { Exception::raise("BadBody", "the body cannot be made"); }
    };
    auto recorder = std::make_shared<Recorder>();
    auto request = std::make_shared<Throwing>(urlOf(server.url("/hello")));
    request->setDelegate(recorder);
    request->startAsynchronous();
    ASSERT_TRUE(runUntilDone(*recorder));
    ASSERT_TRUE(request->error());
    EXPECT_EQ(request->error()->code(), HttpRequestUnexpectedExceptionError);
    EXPECT_EQ(request->error()->localizedDescription(), "BadBody");
    EXPECT_EQ(request->error()->localizedFailureReason(), "the body cannot be made");
    ASSERT_TRUE(request->error()->underlyingError());
    EXPECT_EQ(request->error()->underlyingError()->code(), HttpRequestUnexpectedExceptionError);
}

TEST_F(HttpRequestLifeCycleTest, AChallengeFailsWithAuthenticationNeeded)
{
    server.on("GET", "/private", [](const ServerRequest&, HttpResponse& w) {
        w.status = 401;
        w.headers.set("WWW-Authenticate", "Basic realm=\"kelmora\"");
        w.setBody("no");
    });
    auto recorder = std::make_shared<Recorder>();
    auto request = HttpRequest::requestWithURL(urlOf(server.url("/private")));
    request->setDelegate(recorder);
    request->startAsynchronous();
    ASSERT_TRUE(runUntilDone(*recorder));
    EXPECT_EQ(recorder->failed, 1);
    EXPECT_EQ(request->error()->code(), HttpRequestAuthenticationNeededError);
    EXPECT_EQ(request->error()->localizedDescription(), "Authentication needed");
}

TEST_F(HttpRequestLifeCycleTest, HookPointsWrapTheLifeCycleOnTheThreadsAnAgentExpects)
{
    Http::registerClasses();
    ASSERT_TRUE(Runtime::classNamed("HttpRequest"));
    auto mainHook = Runtime::hookNamed<void(Object&)>("HttpRequest", "main");
    auto startedHook = Runtime::hookNamed<void(Object&)>("HttpRequest", "requestStarted");
    auto finishedHook = Runtime::hookNamed<void(Object&)>("HttpRequest", "requestFinished");
    auto failHook = Runtime::hookNamed<void(Object&, const ErrorPtr&)>("HttpRequest", "failWithError");
    ASSERT_TRUE(mainHook && startedHook && finishedHook && failHook);

    std::mutex mutex;
    std::vector<std::string> seen;
    auto note = [&](const std::string& what) {
        std::lock_guard lock(mutex);
        seen.push_back(what + (Thread::isMainThread() ? "@main" : "@other"));
    };
    Runtime::Hook<void(Object&)>::Function previousMain, previousStarted, previousFinished;
    Runtime::Hook<void(Object&, const ErrorPtr&)>::Function previousFail;
    previousMain = mainHook->replace([&](Object& request) {
        note("main");
        Runtime::valueForKey(request, "url");
        static_cast<HttpRequest&>(request).addRequestHeader("X-Drovane-ID", "agent-1");
        previousMain(request);
    });
    previousStarted = startedHook->replace([&](Object& request) {
        note("requestStarted");
        previousStarted(request);
    });
    previousFinished = finishedHook->replace([&](Object& request) {
        note("requestFinished:" +
             std::to_string(Runtime::valueForKey(request, "responseStatusCode").intValue()));
        previousFinished(request);
    });
    previousFail = failHook->replace([&](Object& request, const ErrorPtr& error) {
        note("failWithError:" + std::to_string(error->code()));
        previousFail(request, error);
    });

    auto recorder = std::make_shared<Recorder>();
    auto request = HttpRequest::requestWithURL(urlOf(server.url("/hello")));
    request->setDelegate(recorder);
    request->startAsynchronous();
    ASSERT_TRUE(runUntilDone(*recorder));
    EXPECT_EQ(recorder->finished, 1);
    EXPECT_EQ(server.lastRequest()->header("X-Drovane-ID"), "agent-1");

    auto failing = HttpRequest::requestWithURL(std::nullopt);
    auto failRecorder = std::make_shared<Recorder>();
    failing->setDelegate(failRecorder);
    failing->startAsynchronous();
    ASSERT_TRUE(runUntilDone(*failRecorder));

    mainHook->reset();
    startedHook->reset();
    finishedHook->reset();
    failHook->reset();
    // The start report travels to the main thread while the request goes on, so where it falls
    // among the network thread's hooks is not fixed; each thread's own hooks keep their order.
    std::vector<std::string> onMain, offMain;
    for (const auto& what : seen)
        (what.ends_with("@main") ? onMain : offMain).push_back(what);
    EXPECT_EQ(seen.front(), "main@other");
    EXPECT_EQ(onMain, (std::vector<std::string>{"requestStarted@main"}));
    EXPECT_EQ(offMain, (std::vector<std::string>{"main@other", "requestFinished:200@other", "main@other",
                                                 "failWithError:5@other"}));
}

TEST_F(HttpRequestLifeCycleTest, TheAgentReadsTheOutcomeByKey)
{
    auto recorder = std::make_shared<Recorder>();
    auto request = HttpRequest::requestWithURL(urlOf(server.url("/hello")));
    request->setDelegate(recorder);
    request->startAsynchronous();
    ASSERT_TRUE(runUntilDone(*recorder));
    const Object& object = *request;
    EXPECT_EQ(Runtime::valueForKey(object, "url").stringValue(), server.url("/hello"));
    EXPECT_EQ(Runtime::valueForKey(object, "responseStatusCode").intValue(), 200);
    EXPECT_EQ(Runtime::valueForKey(object, "totalBytesRead").unsignedLongLongValue(), 5u);
    EXPECT_EQ(Runtime::valueForKey(object, "totalBytesSent").unsignedLongLongValue(), 0u);
    EXPECT_EQ(Runtime::valueForKey(object, "responseHeaders")["Content-Type"].stringValue(), "text/plain");
    EXPECT_EQ(Runtime::valueForKey(object, "responseData").data().toString(), "hello");
    EXPECT_TRUE(Runtime::respondsToSelector(object, "addRequestHeader:value:"));
    EXPECT_EQ(Runtime::perform(*request, "responseData")->data().toString(), "hello");
    Runtime::perform(*request, "addRequestHeader:value:", {"X-Drovane-ID", "7"});
    EXPECT_EQ((*request->requestHeaders())["X-Drovane-ID"].stringValue(), "7");
}

TEST_F(HttpRequestLifeCycleTest, ResponseStringDecodesWithTheCharsetTheAnswerNames)
{
    // "Привет" in windows-1251, and bytes that are not UTF-8.
    const std::string cp1251 = "\xcf\xf0\xe8\xe2\xe5\xf2";
    struct Case {
        std::string contentType;
        std::string body;
        std::optional<std::string> text;
        uint32_t encoding;
    };
    std::vector<Case> cases = {
        {"text/html; charset=windows-1251", cp1251, "Привет", HttpWindowsCP1251StringEncoding},
        {"text/html; charset=utf-8", "Привет", "Привет", HttpUTF8StringEncoding},
        {"text/html; charset=utf-8", cp1251, std::nullopt, HttpUTF8StringEncoding},
        {"text/html; charset=x-unknown", cp1251, "Ïðèâåò", HttpISOLatin1StringEncoding},
        {"text/html", cp1251, "Ïðèâåò", HttpISOLatin1StringEncoding},
        // JSON without a charset is UTF-8; a named charset still wins.
        {"application/json", "[\"Привет\"]", "[\"Привет\"]", HttpUTF8StringEncoding},
        {"Application/JSON; q=1", "[\"Привет\"]", "[\"Привет\"]", HttpUTF8StringEncoding},
        {"application/problem+json", "{}", "{}", HttpUTF8StringEncoding},
        {"application/json; charset=windows-1251", cp1251, "Привет", HttpWindowsCP1251StringEncoding},
        {"application/jsonp", cp1251, "Ïðèâåò", HttpISOLatin1StringEncoding},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        server.on("GET", "/text" + std::to_string(i),
                  [c](const ServerRequest&, HttpResponse& w) { w.setBody(c.body, c.contentType); });
        auto request = HttpRequest::requestWithURL(urlOf(server.url("/text" + std::to_string(i))));
        request->startSynchronous();
        EXPECT_EQ(request->responseEncoding(), c.encoding) << c.contentType;
        EXPECT_EQ(request->responseString(), c.text) << c.contentType;
    }
}

TEST_F(HttpRequestLifeCycleTest, ACopyKeepsTheDelegateButNotTheBlocksOrTheQueue)
{
    auto recorder = std::make_shared<Recorder>();
    auto queue = std::make_shared<Recorder>();
    auto request = HttpRequest::requestWithURL(urlOf(server.url("/hello")));
    request->setDelegate(recorder);
    request->setQueue(queue);
    request->setTimeOutSeconds(33);
    request->setUserInfo(Dictionary{{"id", Value(7)}});
    request->addRequestHeader("X-Test", "1");
    bool blockCalled = false;
    request->setCompletionBlock([&] { blockCalled = true; });

    auto copy = request->copyWithZone();
    EXPECT_EQ(copy->delegate(), recorder);
    EXPECT_EQ(copy->queue(), nullptr);
    EXPECT_EQ(copy->timeOutSeconds(), 33);
    EXPECT_EQ(copy->userInfo()["id"].intValue(), 7);
    copy->startAsynchronous();
    ASSERT_TRUE(runUntilDone(*recorder));
    EXPECT_EQ(recorder->finished, 1);
    EXPECT_TRUE(queue->events.empty());
    EXPECT_FALSE(blockCalled);
    EXPECT_EQ(server.lastRequest()->header("X-Test"), "1");
}

TEST_F(HttpRequestLifeCycleTest, TheRequestSendsTheHeadersItBuilds)
{
    auto run = [](const std::shared_ptr<HttpRequest>& request) {
        request->startSynchronous();
        EXPECT_EQ(request->responseStatusCode(), 200);
    };
    auto plain = HttpRequest::requestWithURL(urlOf(server.url("/hello")));
    run(plain);
    auto sent = server.lastRequest();
    // The bundle's display name and versions, and the device.
    EXPECT_EQ(sent->header("User-Agent"), "Келмора 1.0 rv:1.0.0 (iPad; iPhone OS 6.1; ru_RU)");
    EXPECT_EQ(sent->version, "HTTP/1.1");
    EXPECT_FALSE(sent->headers.has("Cookie"));

    auto configured = HttpRequest::requestWithURL(urlOf(server.url("/hello")));
    configured->setUserAgentString("Tester/2");
    configured->setUseHTTPVersionOne(true);
    configured->setAllowCompressedResponse(false);
    auto cookie = [](const std::string& name, const std::string& value) {
        return HTTPCookie::cookieWithProperties(Dictionary{{HTTPCookieName, Value(name)},
                                                           {HTTPCookieValue, Value(value)},
                                                           {HTTPCookieDomain, Value("127.0.0.1")}});
    };
    configured->setRequestCookies({cookie("a", "1"), cookie("b", "2")});
    run(configured);
    sent = server.lastRequest();
    EXPECT_EQ(sent->header("User-Agent"), "Tester/2");
    EXPECT_EQ(sent->version, "HTTP/1.0");
    EXPECT_EQ(sent->header("Cookie"), "a=1; b=2");
    EXPECT_FALSE(sent->headers.has("Accept-Encoding"));
}

TEST_F(HttpRequestLifeCycleTest, ABodyIsCompressedWhenAskedFromMemoryOrFromAFile)
{
    server.on("POST", "/upload", [](const ServerRequest& r, HttpResponse& w) {
        auto inflated = HttpDataDecompressor::uncompressData(Data::fromString(r.body));
        w.setBody(r.header("Content-Encoding") + ":" + (inflated ? inflated->toString() : "not gzip"));
    });
    std::string body(100000, 'z');
    std::string file = Testing::TestEnvironment::makeTempDir("body") + "/body.txt";
    ASSERT_TRUE(Data::fromString(body).writeToFile(file, false));
    for (bool fromDisk : {false, true}) {
        auto request = HttpRequest::requestWithURL(urlOf(server.url("/upload")));
        request->setShouldCompressRequestBody(true);
        request->setShouldStreamPostDataFromDisk(fromDisk);
        request->appendPostDataFromFile(file);
        request->startSynchronous();
        EXPECT_EQ(request->responseString(), "gzip:" + body) << fromDisk;
        EXPECT_LT(request->postLength(), body.size()) << fromDisk;
        EXPECT_EQ(request->requestMethod(), "POST");
        // Files the request made for its body are gone once it is done.
        EXPECT_FALSE(request->postBodyFilePath()) << fromDisk;
    }
}

TEST(HttpRequestDates, RFC1123DatesAreReadInTheirThreeShapes)
{
    struct Case {
        std::string text;
        std::optional<double> seconds;
    };
    std::vector<Case> cases = {{"Sun, 06 Nov 1994 08:49:37 GMT", 784111777},
                               {"06 Nov 1994 08:49:37 GMT", 784111777},
                               {"Sun, 06 Nov 1994 08:49 GMT", 784111740},
                               {"Sunday, 06-Nov-94 08:49:37 GMT", std::nullopt},
                               {"yesterday", std::nullopt}};
    for (const auto& c : cases) {
        auto date = HttpRequest::dateFromRFC1123String(c.text);
        ASSERT_EQ(date.has_value(), c.seconds.has_value()) << c.text;
        if (date) {
            EXPECT_EQ(date->timeIntervalSince1970(), *c.seconds) << c.text;
        }
    }
}

struct FakeApplication : HttpApplicationSupport {
    std::mutex mutex;
    std::vector<std::string> calls;
    std::function<void()> expiry;
    bool offMain = false;

    void note(const std::string& call)
    {
        std::lock_guard lock(mutex);
        calls.push_back(call);
    }
    bool isMultitaskingSupported() const override { return true; }
    BackgroundTaskIdentifier beginBackgroundTask(std::function<void()> handler) override
    {
        note("begin");
        std::lock_guard lock(mutex);
        expiry = std::move(handler);
        return 42;
    }
    void endBackgroundTask(BackgroundTaskIdentifier id) override
    {
        offMain = offMain || !Thread::isMainThread();
        note("end " + std::to_string(id));
    }
    void setNetworkActivityIndicatorVisible(bool visible) override
    {
        offMain = offMain || !Thread::isMainThread();
        note(visible ? "indicator on" : "indicator off");
    }
};

TEST_F(HttpRequestLifeCycleTest, TheActivityIndicatorAndBackgroundTasksGoThroughTheApplicationOnTheMainThread)
{
    auto application = std::make_shared<FakeApplication>();
    HttpApplicationSupport::setShared(application);
    auto recorder = std::make_shared<Recorder>();
    auto request = HttpRequest::requestWithURL(urlOf(server.url("/hello")));
    request->setShouldContinueWhenAppEntersBackground(true);
    request->setDelegate(recorder);
    request->startAsynchronous();
    ASSERT_TRUE(runUntilDone(*recorder));
    settle(std::chrono::milliseconds(800));
    HttpApplicationSupport::setShared(nullptr);

    EXPECT_EQ(application->calls,
              (std::vector<std::string>{"begin", "indicator on", "end 42", "indicator off"}));
    EXPECT_FALSE(application->offMain);
    EXPECT_FALSE(HttpRequest::isNetworkInUse());
}

TEST_F(HttpRequestLifeCycleTest, AnExpiringBackgroundTaskCancelsTheRequest)
{
    auto application = std::make_shared<FakeApplication>();
    HttpApplicationSupport::setShared(application);
    auto recorder = std::make_shared<Recorder>();
    auto request = HttpRequest::requestWithURL(urlOf(server.url("/stall")));
    request->setShouldContinueWhenAppEntersBackground(true);
    request->setDelegate(recorder);
    request->startAsynchronous();
    ASSERT_TRUE(server.waitForRequests(1, std::chrono::seconds(10)));
    std::function<void()> expiry;
    {
        std::lock_guard lock(application->mutex);
        expiry = application->expiry;
    }
    ASSERT_TRUE(expiry);
    expiry();
    ASSERT_TRUE(runUntilDone(*recorder));
    HttpApplicationSupport::setShared(nullptr);
    EXPECT_EQ(request->error()->code(), HttpRequestCancelledError);
    EXPECT_EQ(application->calls.at(0), "begin");
    EXPECT_EQ(std::count(application->calls.begin(), application->calls.end(), "end 42"), 1);
}

} // namespace
