// The ad cache against a loopback ad server: cached units handed out oldest first with a silent
// refill, a waiting caller woken by its fetch, one waiter at a time, and what the ad manager
// hears for each scripted answer (units, none, or a failed request), never a crash.
#include "sdk/zorvelads/tests/AdFixtures.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/View.h"
#include "sdk/zorvel/ZorvelNetworkUtil.h"
#include "sdk/zorvel/ZorvelUtil.h"
#include "sdk/zorvelads/ZorvelAdAvailability.h"
#include "sdk/zorvelads/ZorvelAdCache.h"
#include "sdk/zorvelads/ZorvelAdFrame.h"
#include "sdk/zorvelads/ZorvelFreqCapManager.h"
#include "testing/HttpServer.h"
#include "testing/LogCapture.h"
#include "testing/ManualClock.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <string>
#include <thread>

namespace {

using namespace AdFixtures;
using Handler = std::function<void(const Testing::HttpRequest&, Testing::HttpResponse&)>;

struct ManagerRecorder : ZorvelAdAvailability {
    std::vector<std::string> calls;
    void adsAvailableForSpace(const std::string& space, const std::shared_ptr<UIKit::View>&,
                              int64_t timeout) override
    {
        calls.push_back(Foundation::format("available %@ %lld", space, (long long)timeout));
    }
    void adsNotAvailableForSpace(const std::string& space, const std::shared_ptr<UIKit::View>&,
                                 int64_t timeout, const std::shared_ptr<Foundation::Error>& error) override
    {
        calls.push_back(Foundation::format("none %@ %lld %lld", space, (long long)timeout,
                                           (long long)(error ? error->code() : 0)));
    }
};

const std::string FixedAnswer(FixedResponseBytes.begin(), FixedResponseBytes.end());

Handler answering(const std::string& body)
{
    return [body](const Testing::HttpRequest&, Testing::HttpResponse& response) {
        response.setBody(body, "avro/binary");
        response.headers.set(
            "fm-checksum",
            Foundation::format("%d", int32_t(ZorvelUtil::dataChecksum(body.data(), body.size()))));
    };
}

struct CacheTest : ::testing::Test {
    std::unique_ptr<Testing::HttpServer> server = std::make_unique<Testing::HttpServer>();
    std::shared_ptr<ManagerRecorder> manager = std::make_shared<ManagerRecorder>();
    std::shared_ptr<UIKit::View> container = std::make_shared<UIKit::View>();

    void serve(Handler handler)
    {
        server->on("POST", "/v5/getAds.do", std::move(handler));
        ASSERT_TRUE(server->start());
        ZorvelNetworkUtil::setAdServerUrl(server->url("/v5/getAds.do"));
        ZorvelAdAvailability::slot().install(manager);
    }
    // Runs the main loop until the predicate holds.
    static bool until(const std::function<bool()>& done)
    {
        return Foundation::RunLoop::main().runUntil(done, std::chrono::seconds(10));
    }
    // Asks for a unit from another thread while the main loop runs, as a caller off the main
    // thread would: its fetch's outcome can then wake it within the wait. The unit stays cached,
    // so what the manager hears after the wake-up does not race the caller.
    std::pair<std::shared_ptr<ZorvelAdUnit>, std::shared_ptr<Foundation::Error>>
    askOffMain(const std::string& space, int64_t timeout)
    {
        std::shared_ptr<Foundation::Error> error;
        auto asked = std::async(std::launch::async, [&] {
            return ZorvelAdCache::adUnitForSpace(space, container, timeout, false, &error);
        });
        EXPECT_TRUE(
            until([&] { return asked.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
        return {asked.get(), error};
    }
};

std::shared_ptr<ZorvelAdUnit> unitIn(const std::string& space, const std::string& group,
                                     const std::string& guid)
{
    auto unit = std::make_shared<ZorvelAdUnit>();
    unit->setAdSpace(space);
    unit->setGroupId(group);
    auto frame = std::make_shared<ZorvelAdFrame>();
    frame->setAdLogGUID(guid);
    unit->addAdFrame(frame);
    return unit;
}

TEST_F(CacheTest, CachedUnitsComeOldestFirstAndTheLastOneRefillsSilently)
{
    serve(answering(FixedAnswer));
    auto first = unitIn("S", "g1", "one");
    auto second = unitIn("S", "g2", "two");
    ZorvelAdCache::addAdUnits({first, second, unitIn("", "g3", "nowhere")});
    EXPECT_EQ(ZorvelAdCache::cacheCount("S"), 2u);

    EXPECT_EQ(ZorvelAdCache::adUnitForSpace("S", container, 5000, true, nullptr), first);
    Foundation::RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(server->requestCount(), 0u);
    EXPECT_EQ(ZorvelAdCache::adUnitForSpace("S", container, 5000, true, nullptr), second);
    // The silent refill files the answer's unit and its cap, and tells the manager nothing.
    ASSERT_TRUE(until([] { return ZorvelAdCache::cacheCount("S") == 1; }));
    EXPECT_EQ(server->requestCount(), 1u);
    EXPECT_TRUE(ZorvelFreqCapManager::getFreqCapInfo("h"));
    Foundation::RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_TRUE(manager->calls.empty());
}

TEST_F(CacheTest, EachScriptedAnswerWakesTheWaiterAndReachesTheManager)
{
    const std::string& good = FixedAnswer;
    const std::string noUnits("\x00\x00", 2);
    struct Case {
        const char* what;
        Handler answer;
        bool unit;
        std::string told;
        bool malformed = false; // the answer could not be decoded: said so in a line of its own
    } cases[] = {
        {"units", answering(good), true, "available S 60000"},
        {"no units", answering(noUnits), false, "none S 60000 104"},
        {"a truncated body", answering(good.substr(0, good.size() / 2)), false, "none S 60000 104", true},
        {"a string claiming 4 GiB", answering(std::string("\x02\x80\x80\x80\x80\x20\x00", 7)), false,
         "none S 60000 104", true},
        {"a 500",
         [&](const auto& request, auto& response) {
             answering(good)(request, response);
             response.status = 500;
         },
         false, "none S 60000 117"},
        {"a wrong checksum",
         [&](const auto&, auto& response) {
             response.setBody(good);
             response.headers.set("fm-checksum", "12345");
         },
         false, "none S 60000 117"},
        {"a dropped connection", [](const auto&, auto& response) { response.drop(); }, false,
         "none S 60000 117"},
    };
    for (auto& each : cases) {
        SCOPED_TRACE(each.what);
        server = std::make_unique<Testing::HttpServer>();
        manager->calls.clear();
        serve(each.answer);
        Testing::LogCapture log;
        // A minute's wait: askOffMain gives up after ten seconds, so only the outcome wakes it.
        auto [unit, error] = askOffMain("S", 60000);
        EXPECT_EQ(unit != nullptr, each.unit);
        EXPECT_FALSE(error);
        ASSERT_TRUE(until([&] { return !manager->calls.empty(); }));
        EXPECT_EQ(manager->calls, std::vector<std::string>{each.told});
        EXPECT_EQ(log.contains("ZorvelAds: the ad server's answer for space S was malformed"),
                  each.malformed);
        while (ZorvelAdCache::cachedAdUnitForSpace("S", true)) {
        }
    }
}

TEST_F(CacheTest, AMainThreadCallerWithNoTimeOutGetsNothingAndTheManagerHearsLater)
{
    serve(answering(FixedAnswer));
    EXPECT_FALSE(ZorvelAdCache::adUnitForSpace("S", container, 0, true, nullptr));
    ASSERT_TRUE(until([&] { return !manager->calls.empty(); }));
    EXPECT_EQ(manager->calls, std::vector<std::string>{"available S 0"});
    EXPECT_EQ(ZorvelAdCache::cacheCount("S"), 1u);
}

TEST_F(CacheTest, OneCallerWaitsAtATimeAndTheNextOneGets103)
{
    Testing::ManualClock clock;
    serve(answering(FixedAnswer));
    size_t idle = Foundation::Clock::subscriberCount();
    // The main loop does not turn, so the waiter's fetch cannot end; it waits on the clock.
    auto waiting = std::async(std::launch::async, [&] {
        return ZorvelAdCache::adUnitForSpace("S", container, 1000, true, nullptr);
    });
    while (Foundation::Clock::subscriberCount() == idle)
        std::this_thread::yield();

    std::shared_ptr<Foundation::Error> error;
    EXPECT_FALSE(ZorvelAdCache::adUnitForSpace("Other", container, 5000, true, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), "ZorvelAds");
    EXPECT_EQ(error->code(), 103);

    clock.advance(1.0);
    EXPECT_FALSE(waiting.get());
    // The waiter's place is free again.
    error.reset();
    EXPECT_FALSE(ZorvelAdCache::adUnitForSpace("Other", container, 0, true, &error));
    EXPECT_FALSE(error);
    // Both late outcomes reach the manager once the main loop turns.
    ASSERT_TRUE(until([&] { return manager->calls.size() == 2; }));
    std::sort(manager->calls.begin(), manager->calls.end());
    EXPECT_EQ(manager->calls, (std::vector<std::string>{"available S 1000", "none Other 0 104"}));
}

TEST_F(CacheTest, RefreshAsksForTheEmptySpaceAndFilesUnitsUnderTheirOwn)
{
    serve(answering(FixedAnswer));
    ZorvelAdCache::refreshCache(container);
    ASSERT_TRUE(until([] { return ZorvelAdCache::cacheCount("S") == 1; }));
    ASSERT_EQ(server->requestCount(), 1u);
    // adSpaceName is the request's third string: after apiKey and agentVersion comes the empty
    // name (a zero length).
    EXPECT_EQ(ZorvelAdCache::cacheCount(""), 0u);
    Foundation::RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_TRUE(manager->calls.empty());
}

TEST(ZorvelAdCacheTest, GroupsAreRemovedInPlaceAndUnitsFoundByTheirFramesGuid)
{
    auto one = unitIn("S", "g", "1"), two = unitIn("S", "h", "2"), three = unitIn("S", "g", "3"),
         four = unitIn("S", "h", "4");
    ZorvelAdCache::addAdUnits({one, two, three, four});
    EXPECT_EQ(ZorvelAdCache::adUnitForGuid("3"), three);
    ZorvelAdCache::removeAdUnitsForGroupID("g", "S");
    EXPECT_EQ(ZorvelAdCache::cacheCount("S"), 2u);
    EXPECT_EQ(ZorvelAdCache::cachedAdUnitForSpace("S", true), two);
    EXPECT_EQ(ZorvelAdCache::cachedAdUnitForSpace("S", true), four);
    EXPECT_FALSE(ZorvelAdCache::adUnitForGuid("3"));
    EXPECT_FALSE(ZorvelAdCache::adUnitForGuid(""));
}

} // namespace
