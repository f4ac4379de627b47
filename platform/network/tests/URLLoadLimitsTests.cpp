// The bounds of a load: a request's body limit and total time limit against hostile loopback
// answers, through each way a load is made (a connection with a delegate, the synchronous call
// on a worker, the asynchronous call), across redirects, with the URL cache; and that a fast
// huge body never holds the main loop, with or without a limit.
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/network/MutableURLRequest.h"
#include "platform/network/URLCache.h"
#include "platform/network/URLConnection.h"
#include "platform/network/URLError.h"
#include "platform/network/tests/RecordingConnectionDelegate.h"
#include "testing/HostileAnswers.h"
#include "testing/HttpServer.h"
#include "testing/LogCapture.h"
#include "testing/MainLoopHeartbeat.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <thread>

using namespace Foundation;
using namespace std::chrono_literals;
using Testing::RecordingConnectionDelegate;

namespace {

constexpr uint64_t Limit = 1 << 20;
constexpr auto TimeLimit = 1s;

URLRequestPtr boundedRequest(const std::string& url, std::optional<uint64_t> bodyLimit = Limit,
                             std::optional<std::chrono::milliseconds> timeLimit = TimeLimit)
{
    auto request = MutableURLRequest::create(URL::fromString(url));
    request->setBodyLimit(bodyLimit);
    request->setTotalTimeLimit(timeLimit);
    return request;
}

struct Outcome {
    ErrorPtr error;
    size_t bodyBytes = 0;
    bool finished = false;
};

// A connection with a delegate on the main loop.
Outcome loadWithDelegate(const URLRequestPtr& request)
{
    auto delegate = std::make_shared<RecordingConnectionDelegate>();
    auto connection = URLConnection::create(request, delegate);
    EXPECT_TRUE(delegate->waitUntilDone(30s));
    connection->cancel();
    return {delegate->error, delegate->body.size(), delegate->done.load()};
}

// The synchronous call on a worker, the main loop beating meanwhile.
Outcome loadSynchronously(const URLRequestPtr& request)
{
    Outcome outcome;
    std::atomic<bool> done{false};
    Dispatch::Queue::global().async([&] {
        URLResponsePtr response;
        auto body = URLConnection::sendSynchronousRequest(request, &response, &outcome.error);
        outcome.bodyBytes = body ? body->length() : 0;
        done = true;
    });
    outcome.finished = RunLoop::main().runUntil([&] { return done.load(); }, 30s);
    return outcome;
}

// The asynchronous call, answered on the main queue.
Outcome loadAsynchronously(const URLRequestPtr& request)
{
    Outcome outcome;
    URLConnection::sendAsynchronousRequest(
        request, nullptr, [&](const URLResponsePtr&, const std::optional<Data>& data, const ErrorPtr& error) {
            outcome.error = error;
            outcome.bodyBytes = data ? data->length() : 0;
            outcome.finished = true;
        });
    RunLoop::main().runUntil([&] { return outcome.finished; }, 30s);
    return outcome;
}

class HostileAnswerTest : public testing::TestWithParam<Testing::HostileCase> {};

TEST_P(HostileAnswerTest, EveryWayOfLoadingFailsPastItsLimitWithoutHoldingMemoryOrTheMainLoop)
{
    const Testing::HostileCase& hostile = GetParam();
    Testing::HttpServer server;
    Testing::serveHostile(server, "/answer", hostile.answer);
    ASSERT_TRUE(server.start());
    struct Way {
        const char* name;
        Outcome (*load)(const URLRequestPtr&);
    };
    for (Way way : {Way{"delegate", loadWithDelegate}, Way{"synchronous", loadSynchronously},
                    Way{"asynchronous", loadAsynchronously}}) {
        SCOPED_TRACE(way.name);
        Testing::HostileProbe probe;
        auto started = std::chrono::steady_clock::now();
        // The time limit is the trickle's: the others get time enough to reach their body limit.
        bool trickle = hostile.errorCode == URLErrorTimedOut;
        Outcome outcome = way.load(boundedRequest(server.url("/answer"), Limit, trickle ? TimeLimit : 30s));
        auto took = std::chrono::steady_clock::now() - started;
        ASSERT_TRUE(outcome.finished);
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->domain(), URLErrorDomain);
        EXPECT_EQ(outcome.error->code(), hostile.errorCode);
        EXPECT_LE(outcome.bodyBytes, Limit);
        if (hostile.errorCode == URLErrorTimedOut) {
            EXPECT_GE(took, TimeLimit) << "the total time limit, not an earlier one";
        }
        // Up to the limit, the engine's buffer and what waits for the delegate: megabytes.
        probe.expectWithin(32, 0.1, std::string(hostile.name) + " (" + way.name + ")");
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, HostileAnswerTest, testing::ValuesIn(Testing::hostileCases()),
                         [](const auto& info) { return Testing::hostileCaseName(info.param); });

// The limits are the original request's: a delegate that redirects to a fresh request without
// them keeps them, and the time counts from the start, not from the last hop.
TEST(URLLoadLimits, TheOriginalRequestsLimitsHoldAcrossRedirects)
{
    Testing::HttpServer server;
    server.on("GET", "/first", [](const auto&, auto& w) {
        std::this_thread::sleep_for(700ms);
        w.redirect(302, "/second");
    });
    server.on("GET", "/second", [](const auto&, auto& w) {
        std::this_thread::sleep_for(700ms);
        w.setBody("late");
    });
    Testing::serveHostile(server, "/huge", Testing::HostileAnswer::AnnouncedTooLarge);
    server.on("GET", "/to-huge", [](const auto&, auto& w) { w.redirect(302, "/huge"); });
    ASSERT_TRUE(server.start());

    auto fresh = [](const URLRequestPtr& request) { return URLRequest::requestWithURL(request->url()); };
    auto delegate = std::make_shared<RecordingConnectionDelegate>();
    delegate->redirectAnswer = fresh;
    auto connection = URLConnection::create(boundedRequest(server.url("/first")), delegate);
    ASSERT_TRUE(delegate->waitUntilDone());
    ASSERT_TRUE(delegate->error);
    EXPECT_EQ(delegate->error->code(), URLErrorTimedOut);

    delegate = std::make_shared<RecordingConnectionDelegate>();
    delegate->redirectAnswer = fresh;
    connection = URLConnection::create(boundedRequest(server.url("/to-huge")), delegate);
    ASSERT_TRUE(delegate->waitUntilDone());
    ASSERT_TRUE(delegate->error);
    EXPECT_EQ(delegate->error->code(), URLErrorDataLengthExceedsMaximum);
    EXPECT_EQ(delegate->error->userInfo()[URLErrorFailingURLStringErrorKey].stringValue(),
              server.url("/huge"));

    // Each hop alone is within the time: without a limit the load ends well.
    delegate = std::make_shared<RecordingConnectionDelegate>();
    connection = URLConnection::create(boundedRequest(server.url("/first"), Limit, std::nullopt), delegate);
    ASSERT_TRUE(delegate->waitUntilDone());
    EXPECT_FALSE(delegate->error);
    EXPECT_EQ(delegate->body, "late");
}

// A body at the limit loads; one byte more fails: an announced length before anything is read or
// said, a body without a length before the delegate hears of the byte past the limit. Nothing of
// a refused body is stored, and a stored answer above the limit is not served.
TEST(URLLoadLimits, ABodyPastTheLimitIsNeitherDeliveredNorStoredNorServed)
{
    Testing::HttpServer server;
    const std::string body(4096, 'x');
    server.on("GET", "/announced", [&](const auto&, auto& w) { w.setBody(body, "text/plain"); });
    server.on("GET", "/chunked", [&](const auto&, auto& w) {
        w.setBody(body, "text/plain");
        w.setChunked(1000);
    });
    ASSERT_TRUE(server.start());
    auto cache = URLCache::create(1 << 20, 0, std::nullopt);
    URLCache::setSharedURLCache(cache);
    Testing::LogCapture log;

    for (const char* path : {"/announced", "/chunked"}) {
        SCOPED_TRACE(path);
        auto at = loadWithDelegate(boundedRequest(server.url(path), body.size()));
        EXPECT_FALSE(at.error);
        EXPECT_EQ(at.bodyBytes, body.size());
        cache->removeAllCachedResponses();

        auto delegate = std::make_shared<RecordingConnectionDelegate>();
        auto connection = URLConnection::create(boundedRequest(server.url(path), body.size() - 1), delegate);
        ASSERT_TRUE(delegate->waitUntilDone());
        ASSERT_TRUE(delegate->error);
        EXPECT_EQ(delegate->error->code(), URLErrorDataLengthExceedsMaximum);
        EXPECT_LE(delegate->body.size(), body.size() - 1);
        if (std::string(path) == "/announced") {
            EXPECT_EQ(delegate->events, (std::vector<std::string>{"willSendRequest", "didFailWithError"}));
        }
        EXPECT_FALSE(cache->cachedResponseForRequest(*boundedRequest(server.url(path))));
    }
    EXPECT_TRUE(log.contains(server.url("/chunked") + " is larger than the limit of 4095 bytes; refused"));

    // Stored by a load without a limit, then asked for with one.
    EXPECT_FALSE(loadWithDelegate(boundedRequest(server.url("/announced"), std::nullopt)).error);
    ASSERT_TRUE(cache->cachedResponseForRequest(*boundedRequest(server.url("/announced"))));
    auto fromCache = boundedRequest(server.url("/announced"), body.size() - 1);
    std::static_pointer_cast<MutableURLRequest>(fromCache)->setCachePolicy(
        URLRequestCachePolicy::ReturnCacheDataDontLoad);
    auto served = loadWithDelegate(fromCache);
    ASSERT_TRUE(served.error);
    EXPECT_EQ(served.error->code(), URLErrorDataLengthExceedsMaximum);
    EXPECT_EQ(served.bodyBytes, 0u);
}

// Reading a fast body takes the main loop a few milliseconds at a time however much arrives: the
// loop keeps its beat (the share of beats due that came, not counting time spent waiting for a
// processor) while a 100 MB body is read to its end without a limit, and while an endless one is
// read for two seconds.
TEST(URLLoadLimits, AFastHugeBodyNeverHoldsTheMainLoop)
{
    Testing::HttpServer server;
    Testing::serveHostile(server, "/huge", Testing::HostileAnswer::AnnouncedTooLarge);
    Testing::serveHostile(server, "/endless", Testing::HostileAnswer::EndlessChunked);
    ASSERT_TRUE(server.start());

    // Counts the bytes and keeps none.
    class Counter : public URLConnectionDelegate {
    public:
        void didReceiveData(const URLConnectionPtr&, const Data& data) override { bytes += data.length(); }
        void didFinishLoading(const URLConnectionPtr&) override { done = true; }
        void didFailWithError(const URLConnectionPtr&, const ErrorPtr&) override { done = true; }
        uint64_t bytes = 0;
        bool done = false;
    };
    for (const char* path : {"/huge", "/endless"}) {
        SCOPED_TRACE(path);
        Testing::MainLoopHeartbeat heartbeat;
        heartbeat.markSettled();
        auto counter = std::make_shared<Counter>();
        auto connection =
            URLConnection::create(URLRequest::requestWithURL(URL::fromString(server.url(path))), counter);
        RunLoop::main().runUntil([&] { return counter->done; }, std::string(path) == "/huge" ? 60s : 2s);
        connection->cancel();
        EXPECT_TRUE(counter->done || std::string(path) == "/endless");
        EXPECT_GT(counter->bytes, 1u << 20);
        std::printf("%s: %.1f MB read, longest main-loop stall %.3f s, %.0f %% of the beats kept\n", path,
                    double(counter->bytes) / (1 << 20), heartbeat.longestStall().count(),
                    heartbeat.keptShare() * 100);
        EXPECT_GE(heartbeat.keptShare(), 0.8) << "share of the main loop's beats kept while reading";
    }
}

} // namespace
