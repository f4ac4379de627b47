#include "sdk/drovane/tests/DrovaneTestSupport.h"

#include "libs/http/HttpClasses.h"
#include "libs/http/HttpFormDataRequest.h"
#include "libs/http/HttpRequest.h"
#include "libs/http/HttpRequestError.h"
#include "platform/foundation/RunLoop.h"
#include "platform/runtime/Hook.h"
#include "sdk/drovane/DVASISupport.h"
#include "sdk/drovane/DVLogger.h"
#include "testing/HttpServer.h"
#include "testing/LogCapture.h"
#include "testing/ManualClock.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

using namespace DrovaneTesting;
using Foundation::Object;
using Foundation::Value;

namespace {

constexpr auto RequestWait = std::chrono::seconds(10);
const std::string AgentCrossProcessId = Demo::Performance::Collector::CrossProcessId;

using StartHook = Runtime::Hook<void(Object&)>;
using FailureHook = Runtime::Hook<void(Object&, const Foundation::ErrorPtr&)>;

std::shared_ptr<StartHook> point(const char* method)
{
    return Runtime::hookNamed<void(Object&)>("HttpRequest", method);
}

std::shared_ptr<FailureHook> failurePoint()
{
    return Runtime::hookNamed<void(Object&, const Foundation::ErrorPtr&)>("HttpRequest", "failWithError");
}

class DrovaneHttpInstrumentationTest : public CollectorFixture {
protected:
    void SetUp() override
    {
        Http::registerClasses();
        CollectorFixture::SetUp();
        m_loopback.on("GET", "/list", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
            w.setBody("hello", "text/plain");
        });
        m_loopback.on("GET", "/slow", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            w.setBody("late", "text/plain");
        });
        m_loopback.start();
        DVLogger::setLogLevels(8);
    }

    std::shared_ptr<HttpRequest> run(const std::string& path)
    {
        auto request = HttpRequest::requestWithURL(Foundation::URL::fromString(m_loopback.url(path)));
        request->startAsynchronous();
        EXPECT_TRUE(Foundation::RunLoop::main().runUntil([&] { return request->complete(); }, RequestWait))
            << path;
        return request;
    }

    // Waits (running the main loop) until the intake has taken `count` requests in all.
    static bool intakeReached(DrovaneAgentInternal& agent, uint32_t count)
    {
        return Foundation::RunLoop::main().runUntil(
            [&] { return agent.lifetimeRequestCount() + agent.lifetimeErrorCount() >= count; }, RequestWait);
    }

    Testing::HttpServer m_loopback;
};

TEST_F(DrovaneHttpInstrumentationTest, RequestsAreMarkedMeasuredAndSentInTheNextDataDocument)
{
    auto agent = start();
    ASSERT_EQ(agent->crossProcessId(), AgentCrossProcessId);
    run("/list");
    run("/missing");
    run("/missing?second");
    ASSERT_TRUE(intakeReached(*agent, 3));

    // One error record for both 404s, carrying the bytes read.
    auto errors = agent->errorData();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]->objectAtIndex(1).intValue(), 404);
    EXPECT_EQ(errors[0]->objectAtIndex(2).intValue(), 2);

    ASSERT_TRUE(agent->harvestSync(false, true));
    ASSERT_TRUE(collector().waitForData(1, RequestWait));
    const Value document = collector().documents().back().json;
    const Value& transactions = document.at(3);
    ASSERT_EQ(transactions.count(), 3u);
    const Value& list = transactions.at(0);
    EXPECT_EQ(list.at(0).string(), m_loopback.url("/list"));
    EXPECT_GT(list.at(2).doubleValue(), 0.0);
    EXPECT_EQ(list.at(3).intValue(), 200);
    EXPECT_EQ(list.at(4).intValue(), 0);
    EXPECT_EQ(list.at(6).intValue(), 5);
    EXPECT_EQ(transactions.at(1).at(0).string(), transactions.at(2).at(0).string()) << "normalised URLs";
    const Value& error = document.at(5).at(0);
    EXPECT_EQ(error.at(2).intValue(), 2);
    EXPECT_GT(transactions.at(1).at(6).intValue(), 0);
    EXPECT_EQ(error.at(5)["custom_params"]["content_length"].string(),
              std::to_string(transactions.at(1).at(6).intValue()));

    // Every request of the application carried the header once; the agent's own did not.
    for (const auto& received : m_loopback.requests())
        EXPECT_EQ(received.header("X-Drovane-ID"), AgentCrossProcessId) << received.target;
    for (const auto& received : collector().documents())
        EXPECT_FALSE(received.drovaneId) << "collector exchange";
}

TEST_F(DrovaneHttpInstrumentationTest, RequestsGoOnWhileTheAgentHoldsItsLockAndAReadSeesThemAll)
{
    // A harvest or the intake may hold the agent's lock for a while: the requests' own threads
    // never wait for it, and a read made under it still counts every request that finished.
    auto agent = start();
    {
        std::lock_guard busy(agent->dataLock());
        run("/list");
        run("/missing");
        EXPECT_TRUE(intakeReached(*agent, 2));
        EXPECT_EQ(agent->lifetimeRequestCount(), 2u);
        EXPECT_EQ(agent->errorData().size(), 1u);
    }
    EXPECT_EQ(m_loopback.requests().at(0).header("X-Drovane-ID"), AgentCrossProcessId);
}

TEST_F(DrovaneHttpInstrumentationTest, FinishedRequestsWaitInOneListAndReachTheIntakeInBatches)
{
    auto agent = start();
    Testing::ManualClock clock;
    auto finish = [&](size_t count) {
        for (size_t i = 0; i < count; ++i) {
            auto request =
                HttpRequest::requestWithURL(Foundation::URL::fromString("http://127.0.0.1:9/batch"));
            request->setResponseStatusCode(200);
            point("requestStarted")->call(*request);
            point("requestFinished")->call(*request);
        }
    };
    auto drained = [&] {
        return Foundation::RunLoop::main().runUntil([&] { return agent->waitingNoticeCount() == 0; },
                                                    RequestWait);
    };
    // A few wait for the batch time...
    finish(3);
    Foundation::RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(agent->waitingNoticeCount(), 3u);
    clock.advance(DrovaneAgentInternal::NoticeBatchDelay);
    EXPECT_TRUE(drained());
    // ...and a full list goes at once.
    finish(DrovaneAgentInternal::NoticeBatchLimit);
    EXPECT_TRUE(drained());
    EXPECT_EQ(agent->lifetimeRequestCount(), 3u + DrovaneAgentInternal::NoticeBatchLimit);
}

TEST_F(DrovaneHttpInstrumentationTest, ASubclassRequestRunsAndIsMeasuredLikeItsClass)
{
    // The catalogue archive comes through the form-data subclass.
    auto agent = start();
    auto request = HttpFormDataRequest::requestWithURL(Foundation::URL::fromString(m_loopback.url("/list")));
    request->setRequestMethod("GET");
    request->startAsynchronous();
    ASSERT_TRUE(Foundation::RunLoop::main().runUntil([&] { return request->complete(); }, RequestWait));
    EXPECT_EQ(request->responseStatusCode(), 200);
    ASSERT_TRUE(intakeReached(*agent, 1));
    auto transactions = agent->transactionData();
    ASSERT_EQ(transactions.size(), 1u);
    EXPECT_EQ(transactions[0]->objectAtIndex(0).string(), m_loopback.url("/list"));
    EXPECT_EQ(transactions[0]->objectAtIndex(6).intValue(), 5);
    EXPECT_EQ(m_loopback.requests().at(0).header("X-Drovane-ID"), AgentCrossProcessId);
}

TEST_F(DrovaneHttpInstrumentationTest, FailuresReportTheTranslatedErrorCode)
{
    auto agent = start();
    const std::pair<int64_t, int32_t> rows[] = {{1, -1004},  {2, -1001}, {9, -1007},
                                                {11, -1016}, {12, -1},   {-3, -1}};
    for (const auto& [code, reported] : rows) {
        auto request = HttpRequest::requestWithURL(
            Foundation::URL::fromString("http://127.0.0.1:9/fail/" + std::to_string(code)));
        point("requestStarted")->call(*request);
        failurePoint()->call(*request,
                             Foundation::Error::withDescription(HttpRequestErrorDomain, code, "failed"));
    }
    ASSERT_TRUE(intakeReached(*agent, std::size(rows)));
    auto transactions = agent->transactionData();
    ASSERT_EQ(transactions.size(), std::size(rows));
    for (const auto& transaction : transactions) {
        std::string url = transaction->objectAtIndex(0).string();
        int64_t code = std::stoll(url.substr(url.rfind('/') + 1));
        for (const auto& [given, reported] : rows)
            if (given == code) {
                EXPECT_EQ(transaction->objectAtIndex(4).intValue(), reported) << code;
            }
        EXPECT_EQ(transaction->objectAtIndex(3).intValue(), 0);
    }
}

TEST_F(DrovaneHttpInstrumentationTest, AFailureBeforeItsStartIsNotMeasuredAndTheLibraryStillReportsIt)
{
    auto agent = start();
    Testing::LogCapture log;
    auto request = HttpRequest::requestWithURL(Foundation::URL::fromString("http://127.0.0.1:9/unbuilt"));
    bool reported = false;
    request->setFailedBlock([&] { reported = true; });
    failurePoint()->call(*request, Foundation::Error::withDescription(HttpRequestErrorDomain, 5, "unbuilt"));
    EXPECT_TRUE(Foundation::RunLoop::main().runUntil([&] { return reported; }, RequestWait));
    EXPECT_TRUE(log.contains("failed without a tracker") || log.contains("no tracker dict allocated"));
    EXPECT_EQ(agent->lifetimeErrorCount(), 0u);
}

TEST_F(DrovaneHttpInstrumentationTest, ARequestFinishingWhileTheMainThreadIsBusyIsMeasuredOnce)
{
    auto agent = start();
    Testing::LogCapture log;
    auto request = HttpRequest::requestWithURL(Foundation::URL::fromString(m_loopback.url("/slow")));
    request->startAsynchronous();
    // The main thread does not turn its loop: the start, posted to it, waits while the request
    // finishes on its own thread and reaches the intake.
    auto deadline = std::chrono::steady_clock::now() + RequestWait;
    while (agent->lifetimeRequestCount() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(agent->lifetimeRequestCount(), 1u);
    // Timed from the request's main, so the server's wait counts.
    auto measured = agent->transactionData();
    ASSERT_EQ(measured.size(), 1u);
    EXPECT_GE(measured[0]->objectAtIndex(2).doubleValue(), 0.14);
    // Now the late start runs; it neither measures again nor leaves a tracker behind.
    ASSERT_TRUE(Foundation::RunLoop::main().runUntil([&] { return request->complete(); }, RequestWait));
    Foundation::RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(agent->lifetimeRequestCount(), 1u);
    EXPECT_EQ(agent->transactionData().size(), 1u);
    EXPECT_EQ(DVRequestTracker::liveCount(), 0u);
    EXPECT_FALSE(log.contains("finished without a tracker"));
}

TEST_F(DrovaneHttpInstrumentationTest, TenThousandRequestsLeaveNoTrackerBehind)
{
    auto agent = start();
    Testing::LogCapture log;
    DVLogger::setLogTargets(DVLogger::TargetConsole | DVLogger::TargetFile);
    auto url = Foundation::URL::fromString("http://127.0.0.1:9/many");
    for (int i = 0; i < 10000; ++i) {
        auto request = HttpRequest::requestWithURL(url);
        request->setResponseStatusCode(200);
        if (i % 2 == 0) {
            point("requestStarted")->call(*request);
            point("requestFinished")->call(*request);
        } else {
            // The start comes after the finish and never saw a "main": not measured, and its
            // tracker ends with the request.
            point("requestFinished")->call(*request);
            point("requestStarted")->call(*request);
        }
    }
    ASSERT_TRUE(intakeReached(*agent, 5000));
    EXPECT_TRUE(
        Foundation::RunLoop::main().runUntil([] { return DVRequestTracker::liveCount() == 0; }, RequestWait));
    Foundation::RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(agent->lifetimeRequestCount(), 5000u);
    // Each of the 5,000 is noticed: the log file keeps every record, while the console writes a
    // few lines alike and counts the rest.
    std::ifstream file(*DVLogger::logFilePath());
    std::string records((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    size_t noticed = 0;
    for (size_t at = records.find("finished without a tracker"); at != std::string::npos;
         at = records.find("finished without a tracker", at + 1))
        ++noticed;
    EXPECT_EQ(noticed, 5000u);
    EXPECT_LE(log.count("finished without a tracker"), 50u);
}

TEST_F(DrovaneHttpInstrumentationTest, CountsAboveFourGibibytesArriveWhole)
{
    auto agent = start();
    const uint64_t sent = (uint64_t(4) << 30) + 1;
    const uint64_t read = (uint64_t(5) << 30) + 7;
    auto request = HttpRequest::requestWithURL(Foundation::URL::fromString("http://127.0.0.1:9/video.mp4"));
    request->setResponseStatusCode(200);
    request->setTotalBytesSent(sent);
    request->setTotalBytesRead(read);
    point("requestStarted")->call(*request);
    point("requestFinished")->call(*request);
    ASSERT_TRUE(intakeReached(*agent, 1));
    ASSERT_TRUE(agent->harvestSync(false, true));
    ASSERT_TRUE(collector().waitForData(1, RequestWait));
    const Value transaction = collector().documents().back().json.at(3).at(0);
    EXPECT_EQ(transaction.at(5).unsignedLongLongValue(), sent);
    EXPECT_EQ(transaction.at(6).unsignedLongLongValue(), read);
}

TEST_F(DrovaneHttpInstrumentationTest, ContentTypeIsPassedOnlyWithOneTo255Characters)
{
    auto agent = start();
    agent->setState({{"data_token", Foundation::Array{4242, 7}},
                     {"cross_process_id", AgentCrossProcessId},
                     {"collect_network_errors", true},
                     {"error_limit", 10}});
    const std::pair<size_t, bool> rows[] = {{255, true}, {256, false}, {0, false}, {1, true}};
    for (const auto& [length, kept] : rows) {
        auto request = HttpRequest::requestWithURL(
            Foundation::URL::fromString("http://127.0.0.1:9/type/" + std::to_string(length)));
        request->setResponseStatusCode(404);
        request->setTotalBytesRead(12);
        request->setResponseHeaders(Foundation::Dictionary{{"Content-Type", std::string(length, 't')}});
        point("requestStarted")->call(*request);
        point("requestFinished")->call(*request);
    }
    ASSERT_TRUE(intakeReached(*agent, std::size(rows)));
    auto errors = agent->errorData();
    ASSERT_EQ(errors.size(), std::size(rows));
    for (const auto& error : errors) {
        std::string url = error->objectAtIndex(0).string();
        size_t length = std::stoul(url.substr(url.rfind('/') + 1));
        const Value& params = error->objectAtIndex(5)["custom_params"];
        EXPECT_EQ(params["content_length"].string(), "12");
        bool kept = length >= 1 && length <= 255;
        EXPECT_EQ(params.dictionary().contains("content_type"), kept) << length;
    }
}

TEST_F(DrovaneHttpInstrumentationTest, InstrumentingTwiceHooksOnceAndRemovingRestoresEveryHook)
{
    auto agent = start();
    Testing::LogCapture log;
    EXPECT_TRUE(DVASISupport::instrumentHttp());
    for (const char* method : {"main", "requestStarted", "requestFinished", "failWithError"})
        EXPECT_TRUE(DVASISupport::isHooked(method)) << method;
    EXPECT_FALSE(DVASISupport::isHooked("loadRequest")) << "the class has no such point";
    EXPECT_FALSE(log.contains("pretty old"));
    run("/list");
    ASSERT_TRUE(intakeReached(*agent, 1));
    EXPECT_FALSE(log.contains("without a tracker")) << "each method wrapped once";

    EXPECT_TRUE(DVASISupport::deinstrumentHttp());
    for (const char* method : {"main", "requestStarted", "requestFinished", "failWithError"})
        EXPECT_FALSE(DVASISupport::isHooked(method)) << method;
    m_loopback.clearRequests();
    run("/list");
    Foundation::RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(agent->lifetimeRequestCount(), 1u);
    EXPECT_EQ(m_loopback.requests().at(0).header("X-Drovane-ID"), "");
}

} // namespace
