// Bandwidth: the one-second windows and their samples, the wake-up time and the upload
// allowance under a limit, throttling only on a cellular network, and a download held to
// its limit on the manual clock.
#include "libs/http/HttpRequest.h"
#include "libs/http/tests/HttpRequestTestSupport.h"
#include "platform/network/NetworkReachability.h"
#include "testing/HttpServer.h"
#include "testing/ManualClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Foundation;
using namespace HttpRequestTesting;
using Testing::HttpResponse;
using Testing::HttpServer;
using ServerRequest = Testing::HttpRequest;
using SystemConfiguration::NetworkReachability;

namespace {

class HttpRequestThrottlingTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        HttpRequest::setShouldThrottleBandwidthForWWAN(false);
        HttpRequest::setMaxBandwidthPerSecond(0);
        NetworkReachability::setOverride(std::nullopt);
    }

    Testing::ManualClock clock;
};

TEST_F(HttpRequestThrottlingTest, UseOverTheLimitSetsTheWakeUpTimeBeyondTheWindow)
{
    HttpRequest::setMaxBandwidthPerSecond(10000);
    EXPECT_TRUE(HttpRequest::isBandwidthThrottled());
    HttpRequest::measureBandwidthUsage(); // opens a window ending one second from now
    Date windowEnd = Date::now().dateByAddingTimeInterval(1);
    clock.advance(0.5);
    HttpRequest::incrementBandwidthUsedInLastSecond(12500);
    HttpRequest::measureBandwidthUsage();
    ASSERT_TRUE(HttpRequest::throttleWakeUpTime());
    EXPECT_DOUBLE_EQ(HttpRequest::throttleWakeUpTime()->timeIntervalSince1970(),
                     windowEnd.dateByAddingTimeInterval(0.25).timeIntervalSince1970());
}

TEST_F(HttpRequestThrottlingTest, TheUploadAllowanceIsWhatIsLeftOfTheLimit)
{
    HttpRequest::setMaxBandwidthPerSecond(10000);
    HttpRequest::measureBandwidthUsage();
    Date windowEnd = Date::now().dateByAddingTimeInterval(1);
    struct Case {
        uint64_t used; // in this window so far
        uint64_t allowance;
    };
    uint64_t counted = 0;
    for (Case c : {Case{0, 2500}, Case{9000, 1000}, Case{10500, 0}}) {
        HttpRequest::incrementBandwidthUsedInLastSecond(c.used - counted);
        counted = c.used;
        EXPECT_EQ(HttpRequest::maxUploadReadLength(), c.allowance) << c.used;
    }
    // Nothing is allowed: the upload waits for the window to end.
    EXPECT_EQ(HttpRequest::throttleWakeUpTime(), windowEnd);

    // Without a limit nothing is held back.
    HttpRequest::setMaxBandwidthPerSecond(0);
    EXPECT_FALSE(HttpRequest::isBandwidthThrottled());
    EXPECT_EQ(HttpRequest::maxUploadReadLength(), std::numeric_limits<uint64_t>::max());
}

TEST_F(HttpRequestThrottlingTest, SamplesAreDroppedForSecondsWithoutARecording)
{
    for (uint64_t used : {1000, 2000, 3000, 4000}) {
        HttpRequest::incrementBandwidthUsedInLastSecond(used);
        HttpRequest::measureBandwidthUsage();
        clock.advance(1.1);
    }
    EXPECT_EQ(HttpRequest::averageBandwidthUsedPerSecond(), 2500u);
    // About three seconds after the window ended: three old samples go.
    clock.advance(2.95);
    HttpRequest::incrementBandwidthUsedInLastSecond(5000);
    HttpRequest::measureBandwidthUsage();
    EXPECT_EQ(HttpRequest::averageBandwidthUsedPerSecond(), 4500u);
    // A window in which nothing was counted empties the samples.
    clock.advance(1.1);
    HttpRequest::measureBandwidthUsage();
    EXPECT_EQ(HttpRequest::averageBandwidthUsedPerSecond(), 0u);
}

TEST_F(HttpRequestThrottlingTest, CellularThrottlingAppliesOnlyOnACellularNetwork)
{
    NetworkReachability::setOverride(NetworkReachability::FlagsReachable);
    HttpRequest::setShouldThrottleBandwidthForWWAN(true);
    EXPECT_EQ(HttpRequest::maxBandwidthPerSecond(), 14800u);
    EXPECT_FALSE(HttpRequest::isBandwidthThrottled());

    NetworkReachability::setOverride(NetworkReachability::FlagsReachable | NetworkReachability::FlagsIsWWAN);
    ASSERT_TRUE(RunLoop::main().runUntil([] { return HttpRequest::isBandwidthThrottled(); },
                                         std::chrono::seconds(5)));

    // A limit of 0 on a cellular network is no limit.
    HttpRequest::throttleBandwidthForWWANUsingLimit(0);
    HttpRequest::measureBandwidthUsage();
    HttpRequest::incrementBandwidthUsedInLastSecond(50000);
    HttpRequest::measureBandwidthUsage();
    EXPECT_FALSE(HttpRequest::throttleWakeUpTime());
    EXPECT_EQ(HttpRequest::maxUploadReadLength(), std::numeric_limits<uint64_t>::max());

    HttpRequest::setShouldThrottleBandwidthForWWAN(false);
    EXPECT_FALSE(HttpRequest::isBandwidthThrottled());
    EXPECT_EQ(HttpRequest::maxBandwidthPerSecond(), 0u);
}

TEST_F(HttpRequestThrottlingTest, AThrottledDownloadTakesAsLongAsItsLimitSays)
{
    HttpServer server;
    server.on("GET", "/body",
              [](const ServerRequest&, HttpResponse& w) { w.setBody(HttpResponse::patternBytes(0, 60000)); });
    ASSERT_TRUE(server.start());
    HttpRequest::setMaxBandwidthPerSecond(20000);

    auto recorder = std::make_shared<Recorder>();
    auto request = HttpRequest::requestWithURL(urlOf(server.url("/body")));
    request->setDelegate(recorder);
    request->startAsynchronous();
    double elapsed = 0;
    std::vector<uint64_t> readAtSecond;
    while (!recorder->done() && elapsed < 6) {
        // Each step lets the request read until it finishes or goes over this window's limit,
        // however slowly a loaded machine serves it; then a moment more for what follows.
        Foundation::RunLoop::main().runUntil(
            [&] {
                auto wakeUp = HttpRequest::throttleWakeUpTime();
                return recorder->done() || (wakeUp && *wakeUp > Date::now());
            },
            std::chrono::seconds(5));
        settle(std::chrono::milliseconds(80));
        if (std::fmod(elapsed, 1.0) == 0)
            readAtSecond.push_back(request->totalBytesRead());
        clock.advance(0.25);
        elapsed += 0.25;
    }
    ASSERT_TRUE(runUntilDone(*recorder));
    EXPECT_EQ(request->responseData()->toString(), HttpResponse::patternBytes(0, 60000));
    // About 20,000 bytes a second: three windows for 60,000 bytes.
    EXPECT_GE(elapsed, 2.0);
    EXPECT_LE(elapsed, 3.5);
    // The first window opens with the first measurement, after the first read.
    for (size_t second = 0; second < readAtSecond.size(); ++second)
        EXPECT_LE(readAtSecond[second], (second + 1) * 20000 + 5001) << "at second " << second;
    EXPECT_GT(HttpRequest::averageBandwidthUsedPerSecond(), 0u);
}

} // namespace
