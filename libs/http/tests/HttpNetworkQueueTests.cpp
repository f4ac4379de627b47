#include "libs/http/HttpNetworkQueue.h"

#include "libs/http/HttpFormDataRequest.h"
#include "libs/http/HttpRequest.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/URL.h"
#include "testing/HttpServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using Foundation::RunLoop;

namespace {

class Receiver : public HttpProgressDelegate {
public:
    void setProgress(float progress) override
    {
        values.push_back(progress);
        allOnMainThread = allOnMainThread && Foundation::Thread::isMainThread();
    }
    std::vector<float> values;
    bool allOnMainThread = true;
};

class QueueOwner : public HttpRequestDelegate {
public:
    bool implementsAuthenticationNeededForRequest() const override { return true; }
};

// What the queue told its delegate, in order: "start /path", "finish /path", "fail /path 4",
// "queue finished"; and whether every call came on the main thread.
struct Journal {
    std::vector<std::string> events;
    bool allOnMainThread = true;
    int queueFinished = 0;

    void add(std::string event)
    {
        allOnMainThread = allOnMainThread && Foundation::Thread::isMainThread();
        events.push_back(std::move(event));
    }
    size_t count(const std::string& prefix) const
    {
        return size_t(std::count_if(events.begin(), events.end(),
                                    [&](const std::string& e) { return e.rfind(prefix, 0) == 0; }));
    }
};

std::string pathOf(const std::shared_ptr<HttpRequest>& request)
{
    return request->url() ? request->url()->path() : std::string();
}

class HttpNetworkQueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.onPrefix("GET", "/file/", [](const Testing::HttpRequest& r, Testing::HttpResponse& w) {
            w.setBody(std::string(std::stoul(r.path.substr(6)), 'x'));
        });
        server.onPrefix("GET", "/slow/", [this](const Testing::HttpRequest&, Testing::HttpResponse& w) {
            int now = ++running;
            int seen = maxRunning.load();
            while (now > seen && !maxRunning.compare_exchange_weak(seen, now)) {
            }
            std::this_thread::sleep_for(60ms);
            --running;
            w.setBody("done");
        });
        server.on("GET", "/stall", [](const Testing::HttpRequest&, Testing::HttpResponse& w) { w.stall(); });
        server.on("POST", "/upload",
                  [](const Testing::HttpRequest&, Testing::HttpResponse& w) { w.setBody("ok"); });
        server.on("GET", "/old", [this](const Testing::HttpRequest&, Testing::HttpResponse& w) {
            w.redirect(302, server.url("/file/5"));
        });
        ASSERT_TRUE(server.start());
        owner = std::make_shared<QueueOwner>();
    }

    std::shared_ptr<HttpRequest> get(const std::string& path)
    {
        return HttpRequest::requestWithURL(Foundation::URL::fromString(server.url(path)));
    }

    // Sends the queue's life-cycle selectors to the journal.
    void watch(const std::shared_ptr<HttpNetworkQueue>& queue)
    {
        queue->setDelegate(owner);
        queue->setRequestDidStartSelector(
            [this](HttpRequestDelegate&, const std::shared_ptr<HttpRequest>& r) {
                journal.add("start " + pathOf(r));
            });
        queue->setRequestDidReceiveResponseHeadersSelector(
            [this](HttpRequestDelegate&, const std::shared_ptr<HttpRequest>& r,
                   const Foundation::Dictionary&) { journal.add("headers " + pathOf(r)); });
        queue->setRequestDidFinishSelector(
            [this](HttpRequestDelegate&, const std::shared_ptr<HttpRequest>& r) {
                journal.add("finish " + pathOf(r));
            });
        queue->setRequestDidFailSelector([this](HttpRequestDelegate&, const std::shared_ptr<HttpRequest>& r) {
            journal.add("fail " + pathOf(r) + " " + std::to_string(r->error() ? r->error()->code() : 0));
        });
        queue->setQueueDidFinishSelector(
            [this](HttpRequestDelegate&, const std::shared_ptr<HttpNetworkQueue>&) {
                journal.add("queue finished");
                ++journal.queueFinished;
            });
    }

    Testing::HttpServer server;
    std::shared_ptr<QueueOwner> owner;
    Journal journal;
    std::atomic<int> running{0};
    std::atomic<int> maxRunning{0};
};

TEST_F(HttpNetworkQueueTest, NewQueueWaitsSuspendedAtWidthFourAndCopiesStartTheSame)
{
    auto queue = HttpNetworkQueue::queue();
    EXPECT_TRUE(queue->isSuspended());
    EXPECT_EQ(queue->maxConcurrentOperationCount(), 4);
    EXPECT_TRUE(queue->shouldCancelAllRequestsOnFailure());
    EXPECT_FALSE(queue->showAccurateProgress());

    auto receiver = std::make_shared<Receiver>();
    queue->setMaxConcurrentOperationCount(1);
    queue->setShowAccurateProgress(true);
    queue->setShouldCancelAllRequestsOnFailure(false);
    queue->setDownloadProgressDelegate(receiver);
    queue->setUserInfo(Foundation::Dictionary{{"k", "v"}});
    watch(queue);
    queue->go();
    EXPECT_FALSE(queue->isSuspended());

    auto copy = queue->copyWithZone();
    EXPECT_TRUE(copy->isSuspended());
    EXPECT_EQ(copy->maxConcurrentOperationCount(), 4);
    EXPECT_TRUE(copy->showAccurateProgress());
    EXPECT_FALSE(copy->shouldCancelAllRequestsOnFailure());
    EXPECT_EQ(copy->delegate(), owner);
    EXPECT_EQ(copy->downloadProgressDelegate(), receiver);
    EXPECT_TRUE(copy->queueDidFinishSelector());
    EXPECT_EQ(copy->userInfo()["k"], Foundation::Value("v"));
    // Setting a receiver starts it at 0 (once for the queue, once for the copy).
    EXPECT_EQ(receiver->values, (std::vector<float>{0.0f, 0.0f}));
}

TEST_F(HttpNetworkQueueTest, OnlyRequestsMayBeAdded)
{
    auto queue = HttpNetworkQueue::queue();
    try {
        queue->addOperation(Foundation::BlockOperation::create([] {}));
        FAIL() << "no exception";
    } catch (const Foundation::Exception& e) {
        EXPECT_EQ(e.name(), "AttemptToAddInvalidRequest");
        EXPECT_EQ(e.reason(),
                  "Attempted to add an object that was not an HttpRequest to an HttpNetworkQueue");
    }
    EXPECT_EQ(queue->requestsCount(), 0);
    EXPECT_EQ(queue->operationCount(), 0u);
    queue->addHEADOperation(Foundation::BlockOperation::create([] {})); // ignored
    EXPECT_EQ(queue->operationCount(), 0u);
}

TEST_F(HttpNetworkQueueTest, ResetForgetsReceiversAndSelectorsButTheRedirectOne)
{
    auto queue = HttpNetworkQueue::queue();
    watch(queue);
    queue->setRequestWillRedirectSelector(
        [](HttpRequestDelegate&, const std::shared_ptr<HttpRequest>&, const Foundation::URL&) {});
    auto receiver = std::make_shared<Receiver>();
    queue->setUploadProgressDelegate(receiver);
    EXPECT_TRUE(queue->implementsRequestWillRedirectToURL());
    EXPECT_TRUE(queue->implementsAuthenticationNeededForRequest());
    EXPECT_FALSE(queue->implementsProxyAuthenticationNeededForRequest());
    queue->addOperation(get("/file/1"));
    queue->setTotalBytesToDownload(7);
    queue->go();

    queue->reset();
    EXPECT_TRUE(queue->isSuspended());
    EXPECT_EQ(queue->delegate(), nullptr);
    EXPECT_EQ(queue->uploadProgressDelegate(), nullptr);
    EXPECT_FALSE(queue->requestDidStartSelector());
    EXPECT_FALSE(queue->requestDidReceiveResponseHeadersSelector());
    EXPECT_FALSE(queue->requestDidFinishSelector());
    EXPECT_FALSE(queue->requestDidFailSelector());
    EXPECT_FALSE(queue->queueDidFinishSelector());
    EXPECT_TRUE(queue->requestWillRedirectSelector());
    EXPECT_EQ(queue->totalBytesToDownload(), 0u);
    // Nobody to ask: a redirect is followed without waiting, authentication is not offered.
    EXPECT_FALSE(queue->implementsRequestWillRedirectToURL());
    EXPECT_FALSE(queue->implementsAuthenticationNeededForRequest());
    // The cancelled request fails without telling anyone and leaves the queue.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return queue->operationCount() == 0; }));
    EXPECT_TRUE(journal.events.empty());
}

TEST_F(HttpNetworkQueueTest, RunsNothingUntilGoThenReportsEveryRequestOnTheMainThread)
{
    auto queue = HttpNetworkQueue::queue();
    watch(queue);
    for (const char* path : {"/file/10", "/file/20", "/file/30"})
        queue->addOperation(get(path));
    EXPECT_EQ(queue->requestsCount(), 3);
    RunLoop::main().runUntil([] { return false; }, 300ms);
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_TRUE(journal.events.empty());

    queue->go();
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return journal.queueFinished == 1; }));
    EXPECT_EQ(queue->requestsCount(), 0);
    EXPECT_EQ(server.requestCount(), 3u);
    for (const char* path : {"/file/10", "/file/20", "/file/30"}) {
        SCOPED_TRACE(path);
        auto at = [&](const std::string& e) {
            return std::find(journal.events.begin(), journal.events.end(), e + " " + path) -
                   journal.events.begin();
        };
        EXPECT_LT(at("start"), at("headers"));
        EXPECT_LT(at("headers"), at("finish"));
        EXPECT_LT(at("finish"), ptrdiff_t(journal.events.size()));
    }
    EXPECT_EQ(journal.events.back(), "queue finished");
    EXPECT_TRUE(journal.allOnMainThread);
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return queue->operationCount() == 0; }));
}

TEST_F(HttpNetworkQueueTest, WidthOneRunsRequestsOneAfterAnotherInOrder)
{
    auto queue = HttpNetworkQueue::queue();
    queue->setMaxConcurrentOperationCount(1);
    watch(queue);
    queue->go();
    std::vector<std::string> paths;
    for (int i = 0; i < 5; ++i) {
        paths.push_back("/slow/" + std::to_string(i));
        queue->addOperation(get(paths.back()));
    }
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return journal.queueFinished == 1; }));
    EXPECT_EQ(maxRunning.load(), 1);
    std::vector<std::string> arrived, finished;
    for (const auto& r : server.requests())
        arrived.push_back(r.path);
    for (const auto& e : journal.events)
        if (e.rfind("finish ", 0) == 0)
            finished.push_back(e.substr(7));
    EXPECT_EQ(arrived, paths);
    EXPECT_EQ(finished, paths);
}

TEST_F(HttpNetworkQueueTest, OneFailureCancelsTheRestUnlessToldOtherwise)
{
    Testing::HttpServer gone;
    ASSERT_TRUE(gone.start());
    const std::string refused = gone.url("/file/1");
    gone.stop();

    for (bool cancelOthers : {true, false}) {
        SCOPED_TRACE(cancelOthers);
        journal = {};
        auto queue = HttpNetworkQueue::queue();
        queue->setMaxConcurrentOperationCount(1);
        queue->setShouldCancelAllRequestsOnFailure(cancelOthers);
        watch(queue);
        queue->addOperation(HttpRequest::requestWithURL(Foundation::URL::fromString(refused)));
        queue->addOperation(get("/file/2"));
        queue->addOperation(get("/file/3"));
        queue->go();
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return journal.queueFinished == 1; }));
        EXPECT_EQ(journal.count("fail /file/1 1"), 1u);
        if (cancelOthers) {
            EXPECT_EQ(journal.count("fail /file/2 4"), 1u);
            EXPECT_EQ(journal.count("fail /file/3 4"), 1u);
            EXPECT_EQ(journal.count("finish"), 0u);
        } else {
            EXPECT_EQ(journal.count("finish /file/2"), 1u);
            EXPECT_EQ(journal.count("finish /file/3"), 1u);
        }
        EXPECT_EQ(journal.events.back(), "queue finished");
        EXPECT_EQ(queue->requestsCount(), 0);
        RunLoop::main().runUntil([] { return false; }, 200ms);
        EXPECT_EQ(journal.queueFinished, 1);
        EXPECT_TRUE(journal.allOnMainThread);
    }
}

TEST_F(HttpNetworkQueueTest, DownloadProgressAddsUpAllRequests)
{
    struct Case {
        const char* name;
        bool accurate;
        bool addWhileSuspended;
        std::vector<int> sizes;
        std::vector<float> fractionAtEachFinish;
        size_t headRequests;
    };
    const Case cases[] = {
        // HEAD twins announce every size before the first byte arrives.
        {"HEAD twins", true, true, {1000, 3000}, {0.25f, 1.0f}, 2},
        // Added to a running queue: each size is learnt only from its own response.
        {"running queue", true, false, {1000, 3000}, {1.0f, 1.0f}, 0},
        // One unit per request.
        {"one unit each", false, true, {1000, 3000, 500}, {1.0f / 3, 2.0f / 3, 1.0f}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        journal = {};
        server.clearRequests();
        auto queue = HttpNetworkQueue::queue();
        queue->setMaxConcurrentOperationCount(1);
        queue->setShowAccurateProgress(c.accurate);
        auto receiver = std::make_shared<Receiver>();
        queue->setDownloadProgressDelegate(receiver);
        std::vector<float> atFinish;
        queue->setDelegate(owner);
        queue->setRequestDidFinishSelector([&](HttpRequestDelegate&, const std::shared_ptr<HttpRequest>& r) {
            atFinish.push_back(receiver->values.empty() ? -1.0f : receiver->values.back());
        });
        queue->setQueueDidFinishSelector(
            [&](HttpRequestDelegate&, const std::shared_ptr<HttpNetworkQueue>&) { ++journal.queueFinished; });
        if (!c.addWhileSuspended)
            queue->go();
        uint64_t total = 0;
        for (int size : c.sizes) {
            queue->addOperation(get("/file/" + std::to_string(size)));
            total += uint64_t(size);
        }
        queue->go();
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return journal.queueFinished == 1; }));

        ASSERT_EQ(atFinish.size(), c.fractionAtEachFinish.size());
        for (size_t i = 0; i < atFinish.size(); ++i)
            EXPECT_FLOAT_EQ(atFinish[i], c.fractionAtEachFinish[i]) << "request " << i;
        EXPECT_TRUE(receiver->allOnMainThread);
        // Once every size is known up front, the fraction only grows.
        if (c.addWhileSuspended) {
            EXPECT_TRUE(std::is_sorted(receiver->values.begin(), receiver->values.end()));
        }
        if (c.accurate) {
            EXPECT_EQ(queue->totalBytesToDownload(), total);
            EXPECT_EQ(queue->bytesDownloadedSoFar(), total);
        } else {
            EXPECT_EQ(queue->totalBytesToDownload(), c.sizes.size());
            EXPECT_EQ(queue->bytesDownloadedSoFar(), c.sizes.size());
        }
        // Each HEAD twin reaches the server before its own GET.
        auto received = server.requests();
        size_t heads = 0;
        for (size_t i = 0; i < received.size(); ++i) {
            if (received[i].method != "HEAD")
                continue;
            ++heads;
            auto get = std::find_if(received.begin(), received.end(), [&](const Testing::HttpRequest& r) {
                return r.method == "GET" && r.path == received[i].path;
            });
            ASSERT_NE(get, received.end());
            EXPECT_LT(i, size_t(get - received.begin()));
        }
        EXPECT_EQ(heads, c.headRequests);
    }
}

TEST_F(HttpNetworkQueueTest, UploadProgressAddsUpAllBodies)
{
    auto queue = HttpNetworkQueue::queue();
    queue->setShowAccurateProgress(true);
    auto receiver = std::make_shared<Receiver>();
    queue->setUploadProgressDelegate(receiver);
    watch(queue);
    uint64_t total = 0;
    for (size_t size : {3000u, 5000u}) {
        auto form = HttpFormDataRequest::requestWithURL(Foundation::URL::fromString(server.url("/upload")));
        form->addPostValue(std::string(size - 2, 'u'), "f");
        queue->addOperation(form);
        total += form->postLength();
    }
    EXPECT_EQ(total, 8000u);
    EXPECT_EQ(queue->totalBytesToUpload(), total);
    queue->go();
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return journal.queueFinished == 1; }));
    EXPECT_EQ(journal.count("finish /upload"), 2u);
    EXPECT_EQ(server.requests().at(0).method, "POST"); // no HEAD twin for a body
    EXPECT_EQ(queue->bytesUploadedSoFar(), queue->totalBytesToUpload());
    ASSERT_FALSE(receiver->values.empty());
    EXPECT_FLOAT_EQ(receiver->values.back(), 1.0f);
}

TEST_F(HttpNetworkQueueTest, RedirectWaitsForTheDelegateWhenItHasASelector)
{
    auto queue = HttpNetworkQueue::queue();
    watch(queue);
    std::vector<std::string> asked;
    queue->setRequestWillRedirectSelector(
        [&](HttpRequestDelegate&, const std::shared_ptr<HttpRequest>& r, const Foundation::URL& to) {
            asked.push_back(to.path());
            EXPECT_TRUE(Foundation::Thread::isMainThread());
            r->redirectToURL(to);
        });
    auto request = get("/old");
    queue->addOperation(request);
    queue->go();
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return journal.queueFinished == 1; }));
    EXPECT_EQ(asked, (std::vector<std::string>{"/file/5"}));
    EXPECT_EQ(journal.count("finish /file/5"), 1u);
    EXPECT_EQ(request->responseString(), "xxxxx");
}

// A request stopped with clearDelegatesAndCancel no longer reports to its queue: the queue
// lets it go from its operations but still counts it, as callers of the count expect.
TEST_F(HttpNetworkQueueTest, ClearDelegatesAndCancelLeavesTheCountAsItWas)
{
    auto queue = HttpNetworkQueue::queue();
    watch(queue);
    queue->go();
    auto request = get("/stall");
    queue->addOperation(request);
    ASSERT_TRUE(server.waitForRequests(1, 5s));
    request->clearDelegatesAndCancel();
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return queue->operationCount() == 0; }));
    RunLoop::main().runUntil([] { return false; }, 200ms);
    EXPECT_EQ(queue->requestsCount(), 1);
    EXPECT_EQ(journal.count("fail"), 0u);
    EXPECT_EQ(journal.queueFinished, 0);
    ASSERT_NE(request->error(), nullptr);
    EXPECT_EQ(request->error()->code(), HttpRequestCancelledError);
}

} // namespace
