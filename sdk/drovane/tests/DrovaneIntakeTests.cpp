#include "sdk/drovane/tests/DrovaneTestSupport.h"

#include "platform/foundation/Thread.h"
#include "platform/system/DeviceProfile.h"
#include "testing/LogCapture.h"
#include "testing/ManualClock.h"

#include <chrono>
#include <thread>

using namespace DrovaneTesting;

namespace {

const char* const Dropped = "Supportability/MobileAgent/TransactionsDropped";
const char* const ErrorsDropped = "Supportability/MobileAgent/ErrorsDropped";

bool noticeOne(DrovaneAgentInternal& agent, const std::string& url, int status, int errorCode = 0,
               const DVTimer* timer = nullptr, const std::string& body = {})
{
    DVTimer own;
    own.stopTimer();
    auto address = Foundation::URL::fromString(url);
    return agent.noticeResponseDataForUrl(&*address, std::nullopt, timer ? *timer : own, status, errorCode,
                                          10, 20, Foundation::Data::fromString(body), std::nullopt);
}

class DrovaneIntakeTest : public CollectorFixture {};

TEST_F(DrovaneIntakeTest, ErrorRecordsStartAtFourHundredAndMergeByDigest)
{
    auto agent = start();
    agent->setState({{"data_token", 1},
                     {"cross_process_id", "x"},
                     {"collect_network_errors", true},
                     {"error_limit", 10}});
    struct Row {
        std::string url;
        int status;
        std::string body;
        size_t errors;      // distinct records after this one
        unsigned lastCount; // the count of the record it went to
    };
    const Row rows[] = {
        {"http://h.example/a", 399, "", 0, 0},
        {"http://h.example/a", 400, "one", 1, 1},
        {"http://h.example/a?x=1", 400, "another body", 1, 2}, // same normalised URL, status and trace
        {"http://h.example/a", 404, "", 2, 1},
        {"http://h.example/b", 400, "", 3, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.url + " " + std::to_string(row.status));
        EXPECT_TRUE(noticeOne(*agent, row.url, row.status, 0, nullptr, row.body));
        auto errors = agent->errorData();
        ASSERT_EQ(errors.size(), row.errors);
        for (const auto& error : errors) {
            bool same = error->objectAtIndex(1).intValue() == row.status &&
                        error->objectAtIndex(0).string() ==
                            *DrovaneInternalUtils::normalizedStringFromString(row.url);
            if (same) {
                EXPECT_EQ(error->objectAtIndex(2).unsignedIntValue(), row.lastCount);
            }
        }
    }
    EXPECT_EQ(agent->lifetimeRequestCount(), 5u);
}

TEST_F(DrovaneIntakeTest, ListsStopAtTheirLimitsAndCountWhatTheyDrop)
{
    auto agent = start();
    // The connect answer leaves the error limit without a value: one error gets through.
    ASSERT_TRUE(agent->errorLimit().isNull());
    Testing::LogCapture log;
    for (int i = 0; i < 45; ++i)
        noticeOne(*agent, "http://h.example/item/" + std::to_string(i), i < 3 ? 500 + i : 200);
    EXPECT_EQ(agent->transactionData().size(), 30u);
    EXPECT_EQ(agent->transactionData().front()->objectAtIndex(0).string(), "http://h.example/item/0");
    EXPECT_EQ(agent->supportabilityMetrics()[Dropped].intValue(), 15);
    EXPECT_TRUE(log.contains("HTTP transaction count buffer limit of 30 reached"));
    EXPECT_EQ(agent->errorData().size(), 1u);
    EXPECT_EQ(agent->supportabilityMetrics()[ErrorsDropped].intValue(), 2);
    EXPECT_EQ(agent->filteredHttpErrorData().size(), 1u);
    EXPECT_EQ(agent->filteredTransactionData().size(), 30u);
}

// Requests handed off by the instrumentation (URL as text): past the buffer's limit a success
// is only counted, while an error status still makes its record and an empty URL is refused.
TEST_F(DrovaneIntakeTest, HandedOffRequestsPastTheLimitAreCountedAndErrorsStillMakeRecords)
{
    auto agent = start();
    agent->setState({{"data_token", 1}, {"collect_network_errors", true}, {"error_limit", 10}});
    Testing::LogCapture log;
    auto handOff = [](const std::string& url, int status) {
        DrovaneAgentInternal::Notice notice;
        notice.urlText = url;
        notice.timer = std::make_shared<DVTimer>();
        notice.timer->stopTimer();
        notice.statusCode = status;
        notice.requestLibraryHeaders =
            Foundation::Value(Foundation::Dictionary{{"Content-Type", "text/plain"}});
        DrovaneAgentInternal::handOff(std::move(notice));
    };
    for (int i = 0; i < 35; ++i)
        handOff("http://h.example/item/" + std::to_string(i), 200);
    handOff("http://h.example/missing", 404);
    handOff("", 200);
    EXPECT_EQ(agent->lifetimeRequestCount(), 36u);
    EXPECT_EQ(agent->transactionData().size(), 30u);
    EXPECT_EQ(agent->supportabilityMetrics()[Dropped].intValue(), 6);
    EXPECT_TRUE(log.contains("HTTP transaction count buffer limit of 30 reached"));
    EXPECT_TRUE(log.contains("missing or empty URL"));
    auto errors = agent->errorData();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors.front()->objectAtIndex(0).string(), "http://h.example/missing");
}

TEST_F(DrovaneIntakeTest, AFailureStartedBeforeTheBackgroundIsIgnoredAndOneStartedAfterIsKept)
{
    auto agent = start();
    DVTimer before;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    auto profile = System::DeviceProfile::current();
    profile.multitaskingSupported = false; // no background harvest to race with
    System::DeviceProfile::setCurrent(profile);
    agent->applicationDidEnterBackground();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    DVTimer after;
    before.stopTimer();
    after.stopTimer();
    EXPECT_FALSE(noticeOne(*agent, "http://h.example/early", 0, -1005, &before));
    EXPECT_EQ(agent->lifetimeErrorCount(), 0u);
    EXPECT_TRUE(agent->transactionData().empty());
    EXPECT_TRUE(noticeOne(*agent, "http://h.example/late", 0, -1005, &after));
    EXPECT_EQ(agent->lifetimeErrorCount(), 1u);
    ASSERT_EQ(agent->transactionData().size(), 1u);
    EXPECT_EQ(agent->transactionData()[0]->objectAtIndex(4).intValue(), -1005);
    // A response (no transport error) is kept whenever it started.
    EXPECT_TRUE(noticeOne(*agent, "http://h.example/answered", 200, 0, &before));
}

TEST_F(DrovaneIntakeTest, StackTracesAreRateLimitedPerKindOfThreadAndTheLongerOneIsKept)
{
    Testing::ManualClock clock;
    auto agent = start();
    agent->shutdown(); // no timer harvest while the clock jumps
    agent->setState({{"data_token", 1}, {"cross_process_id", "x"}, {"stack_trace_limit", 100}});
    agent->setCaptureNetworkStackTraces(true);
    ASSERT_TRUE(Foundation::Thread::isMainThread());
    EXPECT_FALSE(agent->getStackTrace().empty());
    clock.advance(0.1);
    EXPECT_TRUE(agent->getStackTrace().empty()) << "the main thread waits 500 ms between traces";
    clock.advance(0.5);
    EXPECT_FALSE(agent->getStackTrace().empty());

    std::vector<bool> captured;
    std::thread worker([&] {
        captured.push_back(!agent->getStackTrace().empty());
        clock.advance(0.03);
        captured.push_back(!agent->getStackTrace().empty());
        clock.advance(0.01);
        captured.push_back(!agent->getStackTrace().empty());
    });
    worker.join();
    EXPECT_EQ(captured, (std::vector<bool>{true, true, false})) << "other threads wait 20 ms";

    auto url = *Foundation::URL::fromString("http://h.example/traced");
    clock.advance(1);
    agent->captureStackTraceForURL(url);
    std::string first = agent->getStackTraceForURL(url);
    EXPECT_FALSE(first.empty());
    EXPECT_TRUE(agent->getStackTraceForURL(url).empty()) << "reading detaches the trace";
}

TEST_F(DrovaneIntakeTest, HarvestPeriodsOutsideTenToThreeThousandSixHundredSecondsRunAsSixty)
{
    auto agent = start();
    const std::pair<int, double> rows[] = {{5, 60}, {3601, 60}, {10, 10}, {3600, 3600}, {45, 45}};
    for (auto [period, expected] : rows) {
        SCOPED_TRACE(period);
        Foundation::Dictionary answer{
            {"data_token", 1}, {"cross_process_id", "x"}, {"data_report_period", period}};
        ASSERT_TRUE(agent->setState(answer));
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (agent->harvestTimerPeriod() != std::optional<double>(expected) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(agent->harvestTimerPeriod(), std::optional<double>(expected));
    }
}

TEST_F(DrovaneIntakeTest, TheAgeLimitDropsOldTransactionsEvenBelowTheCountLimit)
{
    Testing::ManualClock clock(1700000000.0);
    auto agent = start();
    agent->shutdown(); // no timer harvest while the clock jumps
    noticeOne(*agent, "http://h.example/old", 200);
    noticeOne(*agent, "http://h.example/old2", 200);
    clock.advance(601);
    noticeOne(*agent, "http://h.example/new", 200);
    auto kept = agent->filteredTransactionData();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0]->objectAtIndex(0).string(), "http://h.example/new");
    EXPECT_EQ(agent->supportabilityMetrics()[Dropped].intValue(), 2);

    // Both limits at 0 or below: everything waiting goes.
    noticeOne(*agent, "http://h.example/a", 200);
    clock.advance(5000);
    noticeOne(*agent, "http://h.example/b", 200);
    agent->setState({{"data_token", 1},
                     {"cross_process_id", "x"},
                     {"report_max_transaction_count", 0},
                     {"report_max_transaction_age", -1}});
    EXPECT_EQ(agent->filteredTransactionData().size(), 2u);
}

} // namespace
