#include "sdk/drovane/tests/DrovaneTestSupport.h"

#include "libs/http/HttpClasses.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/network/HTTPURLResponse.h"
#include "platform/network/MutableURLRequest.h"
#include "platform/network/NetworkClasses.h"
#include "platform/network/URLConnection.h"
#include "platform/network/URLProtocol.h"
#include "platform/system/DeviceProfile.h"
#include "sdk/drovane/DVASISupport.h"
#include "sdk/drovane/DVNSURLSupport.h"
#include "sdk/drovane/DVURLConnection.h"
#include "sdk/drovane/DVURLProtocol.h"
#include "testing/HttpServer.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

using namespace DrovaneTesting;
using Foundation::URLConnectionPtr;
using Foundation::URLRequestPtr;
using Foundation::Value;

namespace {

constexpr auto LoadWait = std::chrono::seconds(10);
const std::string InnerCrossProcessId = Demo::Performance::Collector::CrossProcessId;

// What an application's connection delegate heard.
class Recorder : public Foundation::URLConnectionDelegate {
public:
    bool declineRedirects = false;
    std::shared_ptr<Dispatch::Queue> expectedQueue;

    URLRequestPtr willSendRequest(const URLConnectionPtr&, const URLRequestPtr& request,
                                  const Foundation::URLResponsePtr& redirectResponse) override
    {
        if (!redirectResponse)
            return request;
        std::lock_guard lock(mutex);
        redirects.push_back(request);
        return declineRedirects ? nullptr : request;
    }
    void didReceiveResponse(const URLConnectionPtr&, const Foundation::URLResponsePtr& r) override
    {
        std::lock_guard lock(mutex);
        response = std::dynamic_pointer_cast<Foundation::HTTPURLResponse>(r);
    }
    void didReceiveData(const URLConnectionPtr&, const Foundation::Data& data) override
    {
        std::lock_guard lock(mutex);
        received += data.length();
    }
    void didSendBodyData(const URLConnectionPtr&, int64_t, int64_t, int64_t) override
    {
        std::lock_guard lock(mutex);
        ++progress;
        if (!expectedQueue || !expectedQueue->isCurrent())
            ++progressElsewhere;
    }
    void didFinishLoading(const URLConnectionPtr&) override { done = true; }
    void didFailWithError(const URLConnectionPtr&, const Foundation::ErrorPtr&) override
    {
        failed = true;
        done = true;
    }

    std::mutex mutex;
    std::vector<URLRequestPtr> redirects;
    std::shared_ptr<Foundation::HTTPURLResponse> response;
    size_t received = 0;
    int progress = 0;
    int progressElsewhere = 0;
    std::atomic<bool> done{false};
    std::atomic<bool> failed{false};
};

class DrovaneURLInstrumentationTest : public CollectorFixture {
protected:
    void SetUp() override
    {
        Network::registerClasses();
        Http::registerClasses();
        CollectorFixture::SetUp();
        m_loopback.on("GET", "/list", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
            w.setBody("hello", "text/plain");
            w.headers.set("Last-Modified", "Mon, 14 Dec 2026 00:00:00 GMT");
        });
        m_loopback.on("GET", "/redirect", [this](const Testing::HttpRequest&, Testing::HttpResponse& w) {
            w.redirect(302, m_loopback.url("/list"));
        });
        m_loopback.on("GET", "/pieces", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
            w.status = 404;
            w.setBody(std::string(1100, 'p'), "text/plain");
            w.setChunkSizes({1000, 100});
            w.setThrottle(1000, std::chrono::milliseconds(30));
        });
        m_loopback.on("GET", "/packed", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
            w.status = 404;
            std::string body;
            for (int i = 0; i < 70; ++i)
                body += "row " + std::to_string(i % 7) + "\n  ";
            body.resize(700, '.');
            w.setBody(body, "text/plain");
            w.setGzip();
        });
        m_loopback.on("POST", "/upload", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
            w.setBody("ok", "text/plain");
        });
        m_loopback.start();
    }

    std::shared_ptr<DrovaneAgentInternal> startWithErrors()
    {
        auto agent = start();
        agent->setState({{"data_token", Foundation::Array{4242, 7}},
                         {"cross_process_id", InnerCrossProcessId},
                         {"collect_network_errors", true},
                         {"error_limit", 10},
                         {"response_body_limit", 1024}});
        return agent;
    }

    std::shared_ptr<Recorder> load(const std::string& path, bool declineRedirects = false)
    {
        auto recorder = std::make_shared<Recorder>();
        recorder->declineRedirects = declineRedirects;
        auto request = std::make_shared<Foundation::URLRequest>(
            Foundation::URL::fromString(m_loopback.url(path)),
            Foundation::URLRequestCachePolicy::ReloadIgnoringLocalCacheData, 10.0);
        auto connection = Foundation::URLConnection::create(request, recorder);
        EXPECT_TRUE(connection);
        EXPECT_TRUE(Foundation::RunLoop::main().runUntil([&] { return recorder->done.load(); }, LoadWait))
            << path;
        return recorder;
    }

    static bool intakeReached(DrovaneAgentInternal& agent, uint32_t count)
    {
        return Foundation::RunLoop::main().runUntil(
            [&] { return agent.lifetimeRequestCount() + agent.lifetimeErrorCount() >= count; }, LoadWait);
    }

    Testing::HttpServer m_loopback;
};

TEST_F(DrovaneURLInstrumentationTest, AConnectionIsMarkedOnceMeasuredOnceAndSent)
{
    auto agent = start();
    auto recorder = load("/list");
    EXPECT_FALSE(recorder->failed);
    EXPECT_EQ(recorder->received, 5u);
    ASSERT_TRUE(intakeReached(*agent, 1));
    ASSERT_TRUE(agent->harvestSync(false, true));
    ASSERT_TRUE(collector().waitForData(1, LoadWait));

    const Value transactions = collector().documents().back().json.at(3);
    ASSERT_EQ(transactions.count(), 1u);
    EXPECT_EQ(transactions.at(0).at(0).string(), m_loopback.url("/list"));
    EXPECT_GT(transactions.at(0).at(2).doubleValue(), 0.0);
    EXPECT_EQ(transactions.at(0).at(3).intValue(), 200);
    EXPECT_EQ(transactions.at(0).at(6).intValue(), 5);
    ASSERT_EQ(m_loopback.requests().size(), 1u) << "only the inner connection went out";
    EXPECT_EQ(m_loopback.requests()[0].header("X-Drovane-ID"), InnerCrossProcessId);
    // The collector exchanges went through the same URL loading and were passed on.
    for (const auto& received : collector().documents())
        EXPECT_FALSE(received.drovaneId);
}

TEST_F(DrovaneURLInstrumentationTest, TakesOnlyPlainHttpRequestsThatNobodyMarked)
{
    auto agent = start();
    struct Row {
        std::string url;
        const char* header;
        bool taken;
    };
    const Row rows[] = {
        {"http://127.0.0.1/a", nullptr, true},         {"https://127.0.0.1/a", nullptr, true},
        {"HTTP://127.0.0.1/a", nullptr, false},        {"ftp://127.0.0.1/a", nullptr, false},
        {"data:text/plain,hello", nullptr, false},     {"file:///tmp/a", nullptr, false},
        {"http://127.0.0.1/a", "X-Drovane-ID", false}, {"http://127.0.0.1/a", "X-App-License-Key", false},
    };
    for (const Row& row : rows) {
        auto request = std::make_shared<Foundation::MutableURLRequest>(
            Foundation::URL::fromString(row.url), Foundation::URLRequestCachePolicy::UseProtocolCachePolicy,
            10.0);
        if (row.header)
            request->setValue("any", row.header);
        EXPECT_EQ(DVURLProtocol::canInitWithRequest(request), row.taken)
            << row.url << " " << (row.header ? row.header : "");
    }
    agent->clearServerState();
    auto plain = std::make_shared<Foundation::URLRequest>(
        Foundation::URL::fromString("http://127.0.0.1/a"),
        Foundation::URLRequestCachePolicy::UseProtocolCachePolicy, 10.0);
    EXPECT_FALSE(DVURLProtocol::canInitWithRequest(plain)) << "no cross-process identifier";
}

TEST_F(DrovaneURLInstrumentationTest, KeepsTheFirstBytesOfTheBodyAndCountsThemAll)
{
    auto agent = startWithErrors();
    auto recorder = load("/pieces");
    EXPECT_EQ(recorder->received, 1100u);
    ASSERT_TRUE(intakeReached(*agent, 1));
    auto transactions = agent->transactionData();
    ASSERT_EQ(transactions.size(), 1u);
    EXPECT_EQ(transactions[0]->objectAtIndex(6).intValue(), 1100);
    auto errors = agent->errorData();
    ASSERT_EQ(errors.size(), 1u);
    auto body = Foundation::Data::fromBase64(errors[0]->objectAtIndex(3).string());
    ASSERT_TRUE(body);
    EXPECT_EQ(body->length(), 1024u);
}

TEST_F(DrovaneURLInstrumentationTest, AContentLengthHeaderIsReportedOverTheBytesCounted)
{
    auto agent = startWithErrors();
    auto recorder = load("/packed");
    ASSERT_TRUE(recorder->response);
    EXPECT_EQ(recorder->received, 700u);
    auto length = recorder->response->valueForHTTPHeaderField("Content-Length");
    ASSERT_TRUE(length);
    ASSERT_NE(*length, "700");
    ASSERT_TRUE(intakeReached(*agent, 1));
    EXPECT_EQ(agent->transactionData().at(0)->objectAtIndex(6).stringValue(), *length);
    auto errors = agent->errorData();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]->objectAtIndex(5)["custom_params"]["content_length"].string(), *length);
}

TEST_F(DrovaneURLInstrumentationTest, ARedirectIsHandedToTheClientAndNotFollowed)
{
    auto agent = start();
    auto recorder = load("/redirect", true);
    ASSERT_EQ(recorder->redirects.size(), 1u);
    EXPECT_EQ(recorder->redirects[0]->url()->absoluteString(), m_loopback.url("/list"));
    EXPECT_EQ(recorder->redirects[0]->valueForHTTPHeaderField("X-Drovane-ID"), InnerCrossProcessId)
        << "the inner connection's proposal";
    ASSERT_TRUE(recorder->response);
    EXPECT_EQ(recorder->response->statusCode(), 302);
    ASSERT_TRUE(intakeReached(*agent, 1));
    EXPECT_EQ(agent->transactionData().at(0)->objectAtIndex(3).intValue(), 302);
    for (const auto& received : m_loopback.requests())
        EXPECT_EQ(received.path, "/redirect");
}

TEST(DrovaneURLConnection, WebThreadsAndOlderSystemsUseTheMainRunLoop)
{
    struct Row {
        std::string thread;
        std::string system;
        bool queue;
    };
    const Row rows[] = {
        {"", "6.1", true},
        {"WebThread", "6.1", false},
        {"WebCore: Worker", "6.1", false},
        {"MyWebThread", "6.1", true},
        {"", "5.1", false},
        {"", "7.0", true},
    };
    for (const Row& row : rows) {
        auto profile = System::DeviceProfile::current();
        profile.systemVersion = row.system;
        System::DeviceProfile::setCurrent(profile);
        bool queue = false;
        bool runLoop = false;
        std::thread worker([&] {
            if (!row.thread.empty())
                Foundation::Thread::current()->setName(row.thread);
            DVURLConnection connection;
            queue = connection.shouldUseOperationQueue();
            runLoop = connection.shouldUseRunLoop();
        });
        worker.join();
        EXPECT_EQ(queue, row.queue) << row.thread << " " << row.system;
        EXPECT_NE(queue, runLoop);
    }
}

TEST_F(DrovaneURLInstrumentationTest, UploadProgressReachesAMutableRequestsDelegateOnItsQueue)
{
    start();
    std::string body(256 * 1024, 'u');
    auto makeRequest = [&] {
        auto request = std::make_shared<Foundation::MutableURLRequest>(
            Foundation::URL::fromString(m_loopback.url("/upload")),
            Foundation::URLRequestCachePolicy::ReloadIgnoringLocalCacheData, 10.0);
        request->setHTTPMethod("POST");
        request->setHTTPBody(Foundation::Data::fromString(body));
        return request;
    };
    auto queue = Dispatch::Queue::createSerial("app connections");
    auto run = [&](URLRequestPtr request) {
        auto recorder = std::make_shared<Recorder>();
        recorder->expectedQueue = queue;
        queue->sync([&] {
            auto connection = Foundation::URLConnection::create(request, recorder, false);
            connection->setDelegateQueue(Foundation::OperationQueue::create());
            connection->start();
        });
        EXPECT_TRUE(Foundation::RunLoop::main().runUntil([&] { return recorder->done.load(); }, LoadWait));
        Foundation::RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(50));
        queue->sync([] {});
        return recorder;
    };
    auto mutableRequest = makeRequest();
    auto withProxy = run(mutableRequest);
    EXPECT_FALSE(withProxy->failed);
    EXPECT_GT(withProxy->progress, 0);
    EXPECT_EQ(withProxy->progressElsewhere, 0);

    auto withoutProxy = run(makeRequest()->copy());
    EXPECT_FALSE(withoutProxy->failed);
    EXPECT_EQ(withoutProxy->progress, 0) << "an immutable request gets no forwarder";
}

TEST_F(DrovaneURLInstrumentationTest, InstrumentingTwiceAndRemovingRestoresEveryHook)
{
    auto agent = start();
    EXPECT_TRUE(DVNSURLSupport::instrumentNSURLConnection());
    agent->initializeInstrumentation();
    auto request = std::make_shared<Foundation::MutableURLRequest>(
        Foundation::URL::fromString(m_loopback.url("/list")),
        Foundation::URLRequestCachePolicy::ReloadIgnoringLocalCacheData, 10.0);
    auto recorder = std::make_shared<Recorder>();
    Foundation::URLConnection::create(request, recorder, false);
    EXPECT_TRUE(
        Foundation::URLProtocol::propertyForKey(DVURLProtocol::DelegateTrackerKey, *request).isObject());
    EXPECT_TRUE(load("/list")->response);
    ASSERT_TRUE(intakeReached(*agent, 1));

    agent->deinitializeInstrumentation();
    for (const char* selector : {"initWithRequest:delegate:", "initWithRequest:delegate:startImmediately:"})
        EXPECT_FALSE(DVNSURLSupport::isHooked(selector)) << selector;
    for (const char* method : {"main", "requestStarted", "requestFinished", "failWithError"})
        EXPECT_FALSE(DVASISupport::isHooked(method)) << method;
    auto after = std::make_shared<Foundation::MutableURLRequest>(
        Foundation::URL::fromString(m_loopback.url("/list")),
        Foundation::URLRequestCachePolicy::ReloadIgnoringLocalCacheData, 10.0);
    Foundation::URLConnection::create(after, recorder, false);
    EXPECT_TRUE(Foundation::URLProtocol::propertyForKey(DVURLProtocol::DelegateTrackerKey, *after).isNull());
    m_loopback.clearRequests();
    EXPECT_TRUE(load("/list")->response);
    ASSERT_EQ(m_loopback.requests().size(), 1u);
    EXPECT_EQ(m_loopback.requests()[0].header("X-Drovane-ID"), "") << "the protocol is no longer registered";
    Foundation::RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(agent->lifetimeRequestCount(), 1u);
}

} // namespace

namespace {

TEST_F(DrovaneURLInstrumentationTest, AnAsynchronousHeadRequestReachesItsHandler)
{
    start();
    auto request =
        Foundation::MutableURLRequest::create(Foundation::URL::fromString(m_loopback.url("/list")));
    request->setHTTPMethod("HEAD");
    std::atomic<bool> handled{false};
    int status = 0;
    std::optional<std::string> lastModified;
    Foundation::ErrorPtr failure;
    Foundation::URLConnection::sendAsynchronousRequest(
        request, Foundation::OperationQueue::create(),
        [&](const Foundation::URLResponsePtr& response, const std::optional<Foundation::Data>&,
            const Foundation::ErrorPtr& error) {
            if (auto http = std::dynamic_pointer_cast<Foundation::HTTPURLResponse>(response)) {
                status = http->statusCode();
                lastModified = http->valueForHTTPHeaderField("Last-Modified");
            }
            failure = error;
            handled = true;
        });
    EXPECT_TRUE(Foundation::RunLoop::main().runUntil([&] { return handled.load(); }, LoadWait));
    EXPECT_FALSE(failure) << failure->description();
    EXPECT_EQ(status, 200);
    EXPECT_EQ(lastModified, "Mon, 14 Dec 2026 00:00:00 GMT");
}

} // namespace
