// The action executor: every action's status and effect, closed frames, the remaining-ads
// count, the cap check's outcome event, the parameter reader, the click-through follower on a
// loopback redirect chain and the notification queue.
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/Application.h"
#include "sdk/zorvel/ZorvelUtil.h"
#include "sdk/zorvelads/ZorvelAdAction.h"
#include "sdk/zorvelads/ZorvelAdConnectionDelegate.h"
#include "sdk/zorvelads/ZorvelEventController.h"
#include "sdk/zorvelads/ZorvelFieldLookup.h"
#include "sdk/zorvelads/ZorvelFreqCapManager.h"
#include "sdk/zorvelads/tests/AdEventDoubles.h"
#include "testing/HttpServer.h"
#include "testing/MemoryPeak.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

using namespace AdEventDoubles;
using namespace std::chrono_literals;

namespace {

constexpr const char* None = "<none>";

std::string status(const Foundation::Dictionary& params)
{
    const Foundation::Value* value = params.find("status");
    return value ? value->string() : None;
}

struct Ran {
    int32_t result;
    std::string status;
};

Ran run(Fixture& fixture, const std::string& action, Foundation::Dictionary& params,
        const std::shared_ptr<ZorvelAdEvent>& event = nullptr)
{
    int32_t result = -1;
    ZorvelAdAction::executeAction(action, event, fixture.ad, result, params);
    return {result, status(params)};
}

TEST(ZorvelAdActionTest, EachActionsStatusAndEffect)
{
    struct Case {
        const char* action;
        int32_t result;
        const char* status;
        Calls calls;
    } cases[] = {
        {"notifyUser?message=Hello+there", 1, None, {"alert:Hello there|Yes|No"}},
        {"notifyUser?message=a&cancelDisplay=C&confirmDisplay=D", 1, None, {"alert:a|C|D"}},
        {"notifyUser", 1, "fail", {}},
        {"processRedirect?url=x&native=true", 3, "ok", {"native:x"}},
        {"processRedirect?native=true", 3, "fail", {}},
        {"nextFrame?offset=2", 4, "ok", {"load:3"}},
        {"nextFrame?offset=next", 4, "ok", {"load:2"}},
        {"nextFrame?offset=current", 4, "ok", {"resume"}},
        {"nextFrame?offset=2&delay=3", 4, None, {"loadDelay:3|2"}},
        {"nextFrame?offset=2&delay=0", 4, "fail", {}},
        {"nextFrame?offset=2&delay=1x", 4, "fail", {}},
        {"nextFrame?offset=x", 4, "fail", {}},
        {"nextFrame?offset=previous", 4, "fail", {}},
        {"nextFrame?offset=9", 4, "fail", {}},
        {"nextFrame?offset=-1", 4, "fail", {}},
        {"nextFrame", 4, "fail", {}},
        {"nextAdUnit", 5, "fail", {}},
        {"nextAdUnit?maxAds=0", 5, "fail", {}},
        {"nextAdUnit?delay=5", 5, "ok", {"delay:S|g0|5"}},
        {"nextAdUnit?delay=-5", 5, "fail", {}},
        {"nextAdUnit?maxAds=3", 5, "ok", {"prepare:S|2"}},
        {"closeAd", 6, "ok", {"deregister:S"}},
        {"verifyUrl?url=http%3A%2F%2F127.0.0.1%2F", 7, "ok", {}},
        {"verifyUrl?url=nosuchscheme%3A%2F%2Fx", 7, "fail", {}},
        {"verifyUrl", 7, "fail", {}},
        {"sendUrlAsync", 8, "fail", {}},
        {"sendAdLogs", 9, None, {"sendAdLogs"}},
        {"loadAdComponents", 10, "fail", {"append:1|10"}},
        {"doExpand?a=1&b=2", 11, None, {"expand:a=1;b=2;"}},
        {"doCollapse", 12, None, {"collapse"}},
        {"directOpen?url=http%3A%2F%2Fx%2F%3Fa%3D1", 13, "ok", {"link:http://x/?a=1|directOpen"}},
        {"directOpen?url=y&native=true", 13, "ok", {"native:y"}},
        {"directOpen", 13, "fail", {}},
        {"adFullyLoaded", 14, None, {"fullLoad"}},
        {"delete?groupId=grp", 15, None, {"removeGroup:grp|S", "fetch:S|1|0"}},
        {"delete?groupId=", 15, None, {}},
        {"openSKAppStore?appID=42", 16, None, {}},
        {"checkCap", 17, "fail", {}},
        {"updateViewCount", 18, "fail", {}},
        {"updateViewCount?idHash=h", 18, "ok", {}},
        {"bogus?url=x", 0, None, {}},
        {"unknown", 0, None, {}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.action);
        Fixture fixture;
        Foundation::Dictionary params;
        Ran ran = run(fixture, each.action, params);
        EXPECT_EQ(ran.result, each.result);
        EXPECT_EQ(ran.status, each.status);
        EXPECT_EQ(*fixture.calls, each.calls);
    }
}

TEST(ZorvelAdActionTest, ClosedFrameStopsTheFiveFrameActions)
{
    for (const char* action : {"processRedirect?url=x&native=true", "processRedirect", "nextFrame?offset=2",
                               "nextAdUnit?maxAds=3", "closeAd", "directOpen?url=x"}) {
        SCOPED_TRACE(action);
        Fixture fixture;
        fixture.current()->setFrameClosed(true);
        Foundation::Dictionary params;
        EXPECT_EQ(run(fixture, action, params).status, "ok");
        EXPECT_TRUE(fixture.calls->empty());
        EXPECT_FALSE(params.contains("maxAds"));
    }
    // Other actions still run on a closed frame.
    Fixture fixture;
    fixture.current()->setFrameClosed(true);
    Foundation::Dictionary params;
    run(fixture, "doCollapse", params);
    EXPECT_EQ(*fixture.calls, Calls{"collapse"});
}

TEST(ZorvelAdActionTest, LogEventMarksTheEventAndAddsItsPairs)
{
    Fixture fixture;
    auto event = std::make_shared<ZorvelAdEvent>(7, std::nullopt, Foundation::Dictionary{{"x", "1"}}, 0);
    Foundation::Dictionary params;
    EXPECT_EQ(run(fixture, "logEvent?k=v&x=2", params, event).status, "ok");
    EXPECT_TRUE(event->toBeSent());
    EXPECT_EQ(event->paramMap()->get("k").string(), "v");
    EXPECT_EQ(event->paramMap()->get("x").string(), "2");
    Foundation::Dictionary without;
    EXPECT_EQ(run(fixture, "logEvent?k=v", without).status, None);

    // The reduced executor of a combinable ad's other units runs "logEvent" only.
    auto other = std::make_shared<ZorvelAdEvent>(5, std::nullopt, std::nullopt, 0);
    int32_t result = -1;
    Foundation::Dictionary reduced;
    ZorvelAdAction::executeAction(std::string("logEvent?a=b"), other, fixture.unit, result, reduced);
    EXPECT_EQ(result, ZorvelAdAction::LogEvent);
    EXPECT_TRUE(other->toBeSent());
    EXPECT_EQ(other->paramMap()->get("a").string(), "b");
    ZorvelAdAction::executeAction(std::string("closeAd"), other, fixture.unit, result, reduced);
    EXPECT_EQ(result, ZorvelAdAction::Unknown);
    EXPECT_TRUE(fixture.calls->empty());
}

// The count of ads left goes down across one firing: 3, then 2, then 1; a spent count fails.
TEST(ZorvelAdActionTest, NextAdUnitCountsDownInTheFiringsDictionary)
{
    Fixture fixture(Rules{
        {"clicked",
         {"nextAdUnit?maxAds=3", "nextAdUnit?maxAds=3", "nextAdUnit?maxAds=3", "nextAdUnit?maxAds=3"}}});
    fixture.ad->setAdRendered(true);
    fixture.ad->setDisplayWhenReady(true);
    auto controller = std::make_shared<ZorvelEventController>();
    Foundation::Dictionary params;
    int32_t result = 0;
    std::vector<std::string> seen;
    while (controller->processEvent("clicked", fixture.ad, fixture.current(), result, params))
        seen.push_back(Foundation::format("%lld:%@", params.get("maxAds").longLongValue(), status(params)));
    EXPECT_EQ(seen, (std::vector<std::string>{"2:ok", "1:ok", "0:ok", "0:fail"}));
    EXPECT_EQ(*fixture.calls, (Calls{"show:S|3", "show:S|3", "show:S|3"}));
    EXPECT_EQ(fixture.ad->notificationFlag(), 3);
}

// The cap manager's records decide the outcome event; the actions count views on them.
TEST(ZorvelAdActionTest, CheckCapFiresTheOutcomeEventAndViewsAreCounted)
{
    const int64_t now = int64_t(Foundation::Clock::now() * 1000);
    struct Case {
        const char* label;
        bool record;
        int64_t expiration;
        int32_t views, cap;
        Calls calls;
        bool kept;
    } cases[] = {
        {"no record", false, 0, 0, 0, {"link:free|directOpen", "prepare:S|2"}, false},
        {"expired", true, now - 60000, 5, 5, {"link:free|directOpen", "prepare:S|2"}, false},
        {"spent", true, now + 60000, 5, 5, {"link:capped|directOpen"}, true},
        {"over", true, now + 60000, 6, 5, {"link:capped|directOpen"}, true},
        {"views left", true, now + 60000, 4, 5, {"link:free|directOpen", "prepare:S|2"}, true},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.label);
        Fixture fixture(Rules{{"capExhausted", {"directOpen?url=capped"}},
                              {"capNotExhausted", {"directOpen?url=free", "nextAdUnit"}}});
        fixture.operations->unitCount = 4;
        ZorvelFreqCapManager::removeFreqCapInfo("h");
        if (each.record) {
            ZorvelFreqCapInfo record;
            record.idHash = "h";
            record.expirationTime = each.expiration;
            record.views = each.views;
            record.newCap = each.cap;
            ZorvelFreqCapManager::storeFreqCapInfo(record);
        }
        Foundation::Dictionary params;
        EXPECT_EQ(run(fixture, "checkCap?idHash=h", params).status, "ok");
        EXPECT_EQ(*fixture.calls, each.calls);
        // The outcome's firing has its own dictionary: the outer one gets no count.
        EXPECT_FALSE(params.contains("maxAds"));
        EXPECT_EQ(ZorvelFreqCapManager::getFreqCapInfo("h") != nullptr, each.kept);
    }

    Fixture fixture;
    Foundation::Dictionary params;
    run(fixture, "updateViewCount?idHash=h", params);
    run(fixture, "updateViewCount?idHash=%68", params);
    EXPECT_EQ(ZorvelFreqCapManager::getFreqCapInfo("h")->views, 6);
}

// A rule that checks the cap again in answer to the outcome nests a few firings, then stops.
TEST(ZorvelAdActionTest, CapChecksFiredFromTheirOutcomeStop)
{
    Fixture fixture(Rules{{"capNotExhausted", {"directOpen?url=again", "checkCap?idHash=h"}}});
    Foundation::Dictionary params;
    EXPECT_EQ(run(fixture, "checkCap?idHash=h", params).status, "ok");
    EXPECT_EQ(fixture.calls->size(), size_t(ZorvelAdAction::MaxCapCheckDepth));
}

TEST(ZorvelAdActionTest, ParameterReaderDecodesAndFillsTemplates)
{
    Fixture fixture;
    const std::string version = *ZorvelFieldLookup::getStringValueForField(std::string("av"), true);
    auto event = std::make_shared<ZorvelAdEvent>(7, std::nullopt, std::nullopt, 4321);
    struct Case {
        std::optional<std::string> query;
        std::optional<std::string> value;
    } cases[] = {
        {"a=1&url=x%20y+z", "x y z"},
        {"url&url=second", "second"},
        {"url=1&url=2", "1"},
        {"url=a=b", "a=b"},
        {"url=v%{av}/%{eso}", "v" + version + "/4321"},
        {"url=a%{nosuch}b", "ab"},
        {"url=a%{av", "a%{av"},
        {"url=%7B%{av}%7D", "{" + version + "}"},
        {"url=%{}", ""},
        {"url=%ZZ", std::nullopt},
        {"url=%FF", std::nullopt},
        {"URL=x", std::nullopt},
        {"", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.query.value_or("<none>"));
        std::string out = "pre:";
        bool found = ZorvelAdAction::getUrlFromParamString(each.query, "url", &out, fixture.ad, event);
        EXPECT_EQ(found, each.value.has_value());
        EXPECT_EQ(out, "pre:" + each.value.value_or(""));
    }
    EXPECT_FALSE(
        ZorvelAdAction::getUrlFromParamString(std::string("url=x"), "url", nullptr, fixture.ad, event));
}

// A redirect chain is followed until it ends, or cancelled where it reaches the store's domain.
TEST(ZorvelAdConnectionDelegateTest, FollowsRedirectsUntilTheEndOrTheStore)
{
    Testing::HttpServer server;
    server.on("GET", "/r1",
              [&](const Testing::HttpRequest&, Testing::HttpResponse& w) { w.redirect(302, "/r2"); });
    server.on("GET", "/r2", [&](const Testing::HttpRequest&, Testing::HttpResponse& w) {
        w.redirect(302, server.url("/" + std::string(ZorvelAdConnectionDelegate::StoreDomain) + "/app/id1"));
    });
    server.on("GET", "/" + std::string(ZorvelAdConnectionDelegate::StoreDomain) + "/app/id1",
              [](const Testing::HttpRequest&, Testing::HttpResponse& w) { w.setBody("store"); });
    server.on("GET", "/e1",
              [&](const Testing::HttpRequest&, Testing::HttpResponse& w) { w.redirect(301, "/end"); });
    server.on("GET", "/end", [](const Testing::HttpRequest&, Testing::HttpResponse& w) { w.setBody("ok"); });
    ASSERT_TRUE(server.start());

    struct Case {
        std::string start;
        std::string reported;
        size_t requests;
    } cases[] = {
        {server.url("/r1"),
         "link:" + server.url("/" + std::string(ZorvelAdConnectionDelegate::StoreDomain) + "/app/id1") +
             "|processRedirect",
         2},
        {server.url("/e1"), "link:" + server.url("/end") + "|processRedirect", 2},
        {"http://127.0.0.1:" + std::to_string(Testing::HttpServer::closedPort()) + "/x",
         "linkFailed:processRedirect", 0},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.start);
        server.clearRequests();
        Fixture fixture;
        Foundation::Dictionary params;
        run(fixture, "processRedirect?url=" + ZorvelUtil::encodeToPercentEscapeString(each.start), params);
        EXPECT_EQ(status(params), "ok");
        EXPECT_TRUE(params.get("connection").isObject());
        ASSERT_TRUE(Foundation::RunLoop::main().runUntil([&] { return !fixture.calls->empty(); }, 5s));
        EXPECT_EQ(*fixture.calls, Calls{each.reported});
        Foundation::RunLoop::main().runUntil([] { return false; }, 50ms);
        EXPECT_EQ(fixture.calls->size(), 1u);
        EXPECT_EQ(server.requestCount(), each.requests);
    }

    // An application's own address is reported at once, without a load.
    UIKit::Application::sharedApplication()->addInstalledScheme("kindle");
    Fixture fixture;
    auto follower = std::make_shared<ZorvelAdConnectionDelegate>();
    EXPECT_FALSE(
        follower->openReferralURL("kindle://book/1", fixture.ad, ZorvelAdAction::ProcessRedirect, 0, 0));
    EXPECT_EQ(*fixture.calls, Calls{"link:kindle://book/1|processRedirect"});
}

// A click-through whose page never ends in bounds fails at the body limit without keeping it.
TEST(ZorvelAdConnectionDelegateTest, EndlessPageFailsAtTheBodyLimit)
{
    Testing::HttpServer server;
    server.on("GET", "/big", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
        w.setGeneratedBody(uint64_t(1) << 32, Testing::HttpResponse::patternGenerator(), "text/html");
    });
    ASSERT_TRUE(server.start());
    Fixture fixture;
    Testing::MemoryPeak peak;
    Foundation::Dictionary params;
    run(fixture, "processRedirect?url=" + ZorvelUtil::encodeToPercentEscapeString(server.url("/big")),
        params);
    ASSERT_TRUE(Foundation::RunLoop::main().runUntil([&] { return !fixture.calls->empty(); }, 10s));
    EXPECT_EQ(*fixture.calls, Calls{"linkFailed:processRedirect"});
    if (peak.available()) {
        EXPECT_LT(peak.growthMb(), 40 + Testing::MemoryPeak::allocatorAllowanceMb());
    }
    std::printf("click-through body bomb: peak growth %.1f MB\n", peak.growthMb());
}

// Notifications are plain GETs without cookies or cache, sent one at a time by one queue.
TEST(ZorvelAdActionTest, NotificationsGoOutOneAtATime)
{
    std::atomic<int> inFlight{0};
    std::atomic<int> mostInFlight{0};
    Testing::HttpServer server;
    server.on("GET", "/ping", [&](const Testing::HttpRequest&, Testing::HttpResponse& w) {
        int now = ++inFlight;
        for (int seen = mostInFlight.load(); now > seen && !mostInFlight.compare_exchange_weak(seen, now);)
            ;
        // Long enough for parallel senders to overlap.
        std::this_thread::sleep_for(20ms);
        --inFlight;
        w.setBody("ok");
    });
    ASSERT_TRUE(server.start());
    Fixture fixture;
    constexpr size_t Count = 8;
    for (size_t each = 0; each < Count; ++each) {
        Foundation::Dictionary params;
        run(fixture, "sendUrlAsync?url=" + ZorvelUtil::encodeToPercentEscapeString(server.url("/ping")),
            params);
        EXPECT_EQ(status(params), "ok");
    }
    ASSERT_TRUE(server.waitForRequests(Count, 5s));
    EXPECT_EQ(mostInFlight.load(), 1);
    for (const Testing::HttpRequest& request : server.requests()) {
        EXPECT_EQ(request.method, "GET");
        EXPECT_FALSE(request.headers.has("Cookie"));
    }
}

} // namespace

// While the queue holds its most, further notifications are dropped, not piled up.
TEST(ZorvelAdActionTest, NotificationQueueIsBounded)
{
    std::mutex mutex;
    std::condition_variable released;
    bool open = false;
    Testing::HttpServer server;
    server.on("GET", "/ping", [&](const Testing::HttpRequest&, Testing::HttpResponse& w) {
        std::unique_lock lock(mutex);
        released.wait(lock, [&] { return open; });
        w.setBody("ok");
    });
    server.on("GET", "/last", [](const Testing::HttpRequest&, Testing::HttpResponse& w) { w.setBody("ok"); });
    ASSERT_TRUE(server.start());
    const size_t bound = ZorvelAdAction::MaxPendingNotifications;
    for (size_t each = 0; each < bound + 10; ++each)
        ZorvelAdAction::asyncNotifyAdStateCompleted(server.url("/ping"));
    ASSERT_TRUE(server.waitForRequests(1, 5s));
    {
        std::lock_guard lock(mutex);
        open = true;
    }
    released.notify_all();
    ASSERT_TRUE(server.waitForRequests(bound, 10s));
    // One queue sends in order: once this one arrives, every earlier one that was kept has.
    ZorvelAdAction::asyncNotifyAdStateCompleted(server.url("/last"));
    ASSERT_TRUE(server.waitForRequests(bound + 1, 5s));
    EXPECT_EQ(server.requests().back().path, "/last");
    EXPECT_EQ(server.requestCount(), bound + 1);
}
