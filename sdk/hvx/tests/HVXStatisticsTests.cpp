#include "sdk/hvx/HVXHosts.h"
#include "sdk/hvx/bridge/detail/HVXBadAdUtil.h"
#include "sdk/hvx/statistics/HVXSharedStatistics.h"
#include "sdk/hvx/statistics/HVXSlotStatistics.h"
#include "sdk/hvx/statistics/HVXTiming.h"
#include "sdk/hvx/statistics/detail/HVXTimingManager.h"
#include "sdk/hvx/support/HVXSession.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "testing/HttpServer.h"
#include "testing/ManualClock.h"

#include <gtest/gtest.h>

using namespace Foundation;

namespace {

// What the user defaults hold after a save, read back from the preferences file.
Value storedAfterReload(const std::string& key)
{
    UserDefaults::resetStandardUserDefaults();
    return UserDefaults::standardUserDefaults()->objectForKey(key);
}

TEST(HVXTimingTest, MeasuresOnTheMonotonicClock)
{
    Testing::ManualClock clock;
    HVXTiming open("open");
    HVXTiming explicitEnd("explicit");
    explicitEnd.setExplicitEnd(true);
    EXPECT_EQ(open.elapsedMilliseconds(), 0u); // never started
    open.end();
    EXPECT_FALSE(open.isActive());
    open.start();
    explicitEnd.start();
    clock.advance(1.5);
    EXPECT_TRUE(open.isActive());
    EXPECT_EQ(open.elapsedMilliseconds(), 1500u);
    EXPECT_EQ(explicitEnd.elapsedMilliseconds(), 0u);
    explicitEnd.end();
    clock.advance(1);
    EXPECT_EQ(explicitEnd.elapsedMillisecondsString(), "1500");
    EXPECT_EQ(open.elapsedMilliseconds(), 2500u);
    // A start from an earlier boot of the clock lies after now: the span is 0, never wrapped.
    open.setStartTimestamp(HVXTiming::counter() + 10);
    open.setEndTimestamp(0);
    EXPECT_EQ(open.elapsedMilliseconds(), 0u);

    HVXTiming unnamed;
    EXPECT_EQ(unnamed.category().rfind("HVXTiming (0x", 0), 0u);
    unnamed.setValue(Value(), "x");
    unnamed.setValue("v", "k");
    auto copy = unnamed.copy();
    EXPECT_EQ(copy->keysAndValues(), (Dictionary{{"k", "v"}}));
    EXPECT_EQ(copy->category(), unnamed.category());
}

TEST(HVXTimingManagerTest, PersistsAllButTransientTimingsAndDropsStartsAfterNow)
{
    Testing::ManualClock clock;
    {
        HVXTimingManager manager({"temp"});
        manager.setIdentifier("unit");
        manager.addTimingWithCategory("kept")->start();
        manager.addTimingWithCategory("temp")->start();
        clock.advance(2);
        manager.savePersistentTimings();
    }
    Value stored = storedAfterReload("harlund_timing_unit");
    ASSERT_TRUE(stored.isDictionary());
    EXPECT_EQ(stored.dictionary().keys(), std::vector<std::string>{"kept"});

    // A timing stored with a start after the clock's now (another boot) is not restored.
    Dictionary future = stored.dictionary();
    Dictionary later = future["kept"].dictionary();
    later.set("category", "later");
    later.set("start", HVXTiming::counter() + 3600);
    future.set("later", later);
    UserDefaults::standardUserDefaults()->setObject(future, "harlund_timing_unit");
    HVXTimingManager restored({"temp"});
    restored.setIdentifier("unit");
    ASSERT_TRUE(restored.timingForCategory("kept"));
    EXPECT_EQ(restored.timingForCategory("kept")->elapsedMilliseconds(), 2000u);
    EXPECT_FALSE(restored.timingForCategory("later"));
    // The first identifier names the key for good.
    restored.setIdentifier("other");
    EXPECT_EQ(restored.userDefaultsKey(), "harlund_timing_unit");
}

TEST(HVXStatisticsCoreTest, TypedValuesAndTransientKeys)
{
    {
        HVXStatisticsCore core({"gone"});
        core.setString(5, "s");
        core.setString("text", "s");
        core.setNumber("7", "n");
        core.setDate(Date(10), "d");
        EXPECT_EQ(core.addValue(3, "n"), 3);
        EXPECT_EQ(core.addValue(2, "n"), 5);
        core.appendValue("a", "list");
        core.appendValue("b", "list");
        core.appendValue("x", "s"); // holds a text: unchanged
        core.setNumber(1, "gone");
        core.setIdentifier("unit");
        core.savePersistentStatistics();
    }
    Value stored = storedAfterReload("harlund_stats_unit");
    EXPECT_EQ(stored, Value(Dictionary{{"s", "text"}, {"d", Date(10)}, {"n", 5}, {"list", Array{"a", "b"}}}));
}

TEST(HVXSharedStatisticsTest, SequenceRequestCountAndOfflineCountersPerProcess)
{
    Testing::ManualClock clock;
    UserDefaults::standardUserDefaults()->setObject(Dictionary{{"oar", 4}, {"bas_on", 2}, {"preqs", 9}},
                                                    "harlund_stats_shared");
    auto shared = HVXSharedStatistics::sharedInstance();
    shared->incrementAdRequestCount();
    shared->startTimingNamed("ptime", false);
    Dictionary first = *shared->parameters();
    EXPECT_EQ(first["seq_num"], Value("1"));
    EXPECT_EQ(first["preqs"], Value(0));
    EXPECT_EQ(first["session_id"], Value(HVXSession::sharedInstance()->sessionIDAsString()));
    EXPECT_FALSE(first.contains("oar"));
    EXPECT_FALSE(first.contains("bas_on"));
    EXPECT_EQ(first["ptime"], Value("0"));
    shared->incrementAndReturnSequenceNumberAsString(); // a mediation ping in between
    shared->incrementAdRequestCount();
    shared->incrementParameterCount("oar");
    clock.advance(3);
    Dictionary second = *shared->parameters();
    EXPECT_EQ(second["seq_num"], Value("3"));
    EXPECT_EQ(second["preqs"], Value(1));
    EXPECT_EQ(second["oar"], Value(1));
    EXPECT_EQ(second["ptime"], Value("3000"));
    EXPECT_EQ(shared->adRequestCount(), 1);
}

TEST(HVXSlotStatisticsTest, SendsEachMeasurementOnce)
{
    Testing::ManualClock clock;
    HVXSlotStatistics slot;
    slot.setIdentifier("unit-1");
    slot.startTimingNamed("prl", true);
    slot.startTimingNamed("prnl", true);
    clock.advance(0.25);
    slot.endTimingNamed("prnl");
    clock.advance(0.25);
    slot.endTimingNamed("prl");
    slot.startTimingNamed("ppcl", true);
    slot.incrementPageNavigationCount();
    slot.setBreakOutToSafari();
    Dictionary first = *slot.parameters();
    EXPECT_EQ(first, (Dictionary{{"prl", "500"}, {"prnl", "250"}, {"pcbo", 1}, {"plpnc", 1}}));
    EXPECT_EQ(*slot.parameters(), Dictionary()); // timings removed, counters back to 0
    EXPECT_EQ(slot.statistics().numberForKey("pcbo"), Value(0));
}

TEST(HVXSlotStatisticsTest, ClicksAreCountedDatedAndSigned)
{
    Testing::ManualClock clock;
    HVXHosts::set(HVXHosts::allAt("https://127.0.0.1:1", ".ads.example"));
    HVXSlotStatistics slot;
    slot.setIdentifier("unit-2");
    struct Case {
        const char* url;
        bool counted;
        bool changed;
    };
    const Case cases[] = {
        {"about:blank", false, false},
        {"GMSG://x/click?u=1", false, false},
        {"https://elsewhere.example/a/t1/t2?ai=zz", true, false},
        {"https://c.ads.example/a/t1/t2", true, false},
        {"https://c.ads.example/a/t1/t2?x=1", true, false},
        {"https://c.ads.example/a/t1/t2?ai=abc&x=1", true, true},
    };
    unsigned clicks = 0;
    for (const Case& c : cases) {
        auto url = *URL::fromString(c.url);
        URL result = slot.updateStatsAndReturnSpamClickURL(url);
        clicks += c.counted;
        EXPECT_EQ(slot.valueForParameter("pcc"), clicks) << c.url;
        EXPECT_EQ(result.absoluteString() != url.absoluteString(), c.changed)
            << c.url << " -> " << result.absoluteString();
    }
    URL last =
        slot.updateStatsAndReturnSpamClickURL(*URL::fromString("https://c.ads.example/a/t1/t2?ai=abc"));
    EXPECT_EQ(last.absoluteString().rfind("https://c.ads.example/a/t1/t2?ai=abc&cs=", 0), 0u);
    EXPECT_EQ(slot.timingNamed("pcl")->valueForKey("pit"), Value("t1/t2"));
    EXPECT_TRUE(slot.timingNamed("pcl")->valueForKey("date").isDate());

    // The stored click domains win over the built-in ones.
    UserDefaults::standardUserDefaults()->setObject(".other.example", "as_domains");
    EXPECT_FALSE(HVXSlotStatistics::isHarlundAdUrl(*URL::fromString("https://c.ads.example/?a=1")));
    EXPECT_TRUE(HVXSlotStatistics::isHarlundAdUrl(*URL::fromString("https://x.other.example/?a=1")));
}

TEST(HVXSlotStatisticsTest, BackgroundedClickSendsTheTimeSinceTheDatedClick)
{
    Testing::ManualClock clock;
    HVXHosts::set(HVXHosts::allAt("https://127.0.0.1:1", ".ads.example"));
    HVXSlotStatistics slot;
    slot.resetParameterCount("pclb"); // present with 0 counts too
    slot.updateStatsAndReturnSpamClickURL(*URL::fromString("https://c.ads.example/p?x=1"));
    clock.advance(4);
    slot.endTimingNamed("pcl");
    clock.advance(3);
    Dictionary parameters = *slot.parameters();
    EXPECT_EQ(parameters["pcl"], Value(7000)); // since the click, not the 4 s measured
    EXPECT_FALSE(parameters.contains("date"));
    EXPECT_FALSE(parameters.contains("ppcl")); // no load before: nothing to send

    HVXSlotStatistics undated;
    undated.resetParameterCount("pclb");
    undated.updateStatsAndReturnSpamClickURL(*URL::fromString("https://elsewhere.example/p?x=1"));
    clock.advance(2);
    undated.endTimingNamed("pcl");
    EXPECT_EQ((*undated.parameters())["pcl"], Value("2000"));
}

TEST(HVXSlotStatisticsTest, AdapterDurationsAndExitCodes)
{
    Testing::ManualClock clock;
    HVXSlotStatistics slot;
    EXPECT_EQ(slot.adapterExitCodesParameter(), std::nullopt);
    slot.startTimingAdapter();
    clock.advance(0.25);
    slot.endTimingAdapterWithExitCode(1);
    slot.startTimingAdapter();
    slot.endTimingAdapterWithExitCode(2);
    EXPECT_EQ(slot.adapterDurationsParameter(), "250,0");
    EXPECT_EQ(slot.adapterExitCodesParameter(), "1,2");
    slot.resetTimingAdapters();
    EXPECT_EQ(slot.adapterDurationsParameter(), std::nullopt);
}

TEST(HVXBadAdUtilTest, PostsTheDebugHeaderAsJSON)
{
    Testing::HttpServer server;
    server.on("POST", "/s/reportAd", [](const Testing::HttpRequest&, Testing::HttpResponse&) {});
    server.on("POST", "/custom", [](const Testing::HttpRequest&, Testing::HttpResponse&) {});
    ASSERT_TRUE(server.start());
    HVXHosts::set(HVXHosts::allAt(server.origin(), ".ads.example"));
    HVXBadAdUtil::sharedInstance()->reportBadAd(std::string("creative 42 \u2028"));
    RunLoop::main().runUntil([&] { return server.requestCount() >= 1; }, std::chrono::seconds(5));
    ASSERT_EQ(server.requestCount(), 1u);
    auto first = server.requests().at(0);
    EXPECT_EQ(first.path, "/s/reportAd");
    EXPECT_EQ(first.header("Content-Type"), "application/json");
    EXPECT_EQ(first.body, "{\"debugHeader\":\"creative 42 \\u2028\"}");

    UserDefaults::standardUserDefaults()->setObject(server.url("/custom"), "bad_ad_report_path");
    HVXBadAdUtil::sharedInstance()->reportBadAd(std::nullopt);
    RunLoop::main().runUntil([&] { return server.requestCount() >= 2; }, std::chrono::seconds(5));
    ASSERT_EQ(server.requestCount(), 2u);
    EXPECT_EQ(server.requests().at(1).path, "/custom");
    EXPECT_EQ(server.requests().at(1).body, "{\"debugHeader\":null}");
}

} // namespace
