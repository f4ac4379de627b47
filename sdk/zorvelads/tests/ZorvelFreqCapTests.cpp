// Frequency caps: what served units make of the records, counting and checking views, expiry at
// the whole second, and the records kept in the file cache when the application resigns.
#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/Application.h"
#include "sdk/zorvel/ZorvelFileCache.h"
#include "sdk/zorvelads/ZorvelAdUnit.h"
#include "sdk/zorvelads/ZorvelFreqCapManager.h"
#include "testing/ManualClock.h"

#include <atomic>
#include <gtest/gtest.h>

namespace {

constexpr int64_t Later = 1800000000000; // ms since 1970, long after the test clock's start

std::shared_ptr<ZorvelAdUnit> unit(const std::string& idHash, int32_t newCap, int64_t expirationTime = Later)
{
    auto made = std::make_shared<ZorvelAdUnit>();
    made->setIdHash(idHash);
    made->setNewCap(newCap);
    made->setPrevCap(7);
    made->setPrevCapType(2);
    made->setServeTime(100);
    made->setExpirationTime(expirationTime);
    return made;
}

void countViews(const std::string& idHash, int views)
{
    for (int i = 0; i < views; ++i)
        ZorvelFreqCapManager::updateViewCount(idHash);
}

TEST(ZorvelFreqCapTest, ServedUnitsRefreshRecordsAsTheServerSays)
{
    Testing::ManualClock clock;
    ZorvelFreqCapManager::storeFreqCapInfoForAdUnits({unit("a", 3), unit("gone", 2)});
    countViews("a", 3);
    EXPECT_TRUE(ZorvelFreqCapManager::checkCap("a"));

    // Served again with cap 5 the identity counts from 0; -1 drops a record and stores none;
    // two units of one identity leave the larger cap.
    ZorvelFreqCapManager::storeFreqCapInfoForAdUnits(
        {unit("a", 5, Later + 1), unit("gone", -1), unit("twice", 2), unit("twice", 4)});
    auto a = ZorvelFreqCapManager::getFreqCapInfo("a");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->views, 0);
    EXPECT_EQ(a->newCap, 5);
    EXPECT_EQ(a->expirationTime, Later + 1);
    EXPECT_EQ(a->prevCap, 7);
    EXPECT_EQ(a->prevCapType, 2);
    EXPECT_FALSE(ZorvelFreqCapManager::checkCap("a"));
    EXPECT_FALSE(ZorvelFreqCapManager::getFreqCapInfo("gone"));
    ASSERT_TRUE(ZorvelFreqCapManager::getFreqCapInfo("twice"));
    EXPECT_EQ(ZorvelFreqCapManager::getFreqCapInfo("twice")->newCap, 4);
    EXPECT_EQ(ZorvelFreqCapManager::getAllFreqCapInfoObjects().size(), 2u);

    ZorvelFreqCapInfo empty;
    empty.idHash = "";
    empty.newCap = 9;
    ZorvelFreqCapManager::storeFreqCapInfo(empty);
    EXPECT_EQ(ZorvelFreqCapManager::getAllFreqCapInfoObjects().size(), 2u);
}

TEST(ZorvelFreqCapTest, CheckingACapCountsViewsAndExpiryAtTheWholeSecond)
{
    Testing::ManualClock clock(1700000000.75);
    const int64_t nowMs = 1700000000000;
    struct Case {
        const char* what;
        int32_t cap;
        int views;
        int64_t expirationTime;
        bool exhausted;
        bool kept;
    } cases[] = {
        {"under the cap", 3, 2, Later, false, true},
        {"at the cap", 3, 3, Later, true, true},
        {"past the cap", 1, 4, Later, true, true},
        {"expiring this whole second", 3, 3, nowMs, false, false},
        {"expiring the next second", 3, 3, nowMs + 1000, true, true},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        ZorvelFreqCapManager::storeFreqCapInfoForAdUnits({unit(each.what, each.cap, each.expirationTime)});
        countViews(each.what, each.views);
        EXPECT_EQ(ZorvelFreqCapManager::checkCap(each.what), each.exhausted);
        EXPECT_EQ(bool(ZorvelFreqCapManager::getFreqCapInfo(each.what)), each.kept);
    }
    EXPECT_FALSE(ZorvelFreqCapManager::checkCap("never served"));
    ZorvelFreqCapManager::discardExpiredFreqCapObjects();
    clock.advance(1.0);
    ZorvelFreqCapManager::discardExpiredFreqCapObjects();
    EXPECT_FALSE(ZorvelFreqCapManager::getFreqCapInfo("expiring the next second"));
    EXPECT_TRUE(ZorvelFreqCapManager::getFreqCapInfo("at the cap"));
}

TEST(ZorvelFreqCapTest, ViewsAreCountedOnTheStoreNeverOnARecordHandedOut)
{
    ZorvelFreqCapManager::storeFreqCapInfoForAdUnits({unit("a", 3)});
    // What a reader holds (the request builder, the save) is a copy a count never touches.
    auto before = ZorvelFreqCapManager::getFreqCapInfo("a");
    auto all = ZorvelFreqCapManager::getAllFreqCapInfoObjects();
    countViews("a", 1);
    auto counted = ZorvelFreqCapManager::updateViewCount("a");
    ASSERT_TRUE(counted);
    EXPECT_EQ(counted->views, 2);
    counted->views = 40;
    EXPECT_FALSE(ZorvelFreqCapManager::updateViewCount("never served"));
    EXPECT_EQ(before->views, 0);
    EXPECT_EQ(all.front()->views, 0);
    before->views = 50;
    EXPECT_EQ(ZorvelFreqCapManager::getFreqCapInfo("a")->views, 2);
}

TEST(ZorvelFreqCapTest, RecordsAreSavedWhenTheApplicationResignsAndLoadedByTheNextManager)
{
    auto files = ZorvelFileCache::createInstanceWithApiKey("KEY", "115");
    ZorvelFreqCapManager::storeFreqCapInfoForAdUnits({unit("a", 3), unit("b", 2, 1000)});
    countViews("a", 2);
    // The manager registers for the application's notifications on the main queue; a block queued
    // after that registration runs after it, however slowly a loaded machine gets there.
    std::atomic<bool> registered{false};
    Dispatch::Queue::main().async([&] { registered = true; });
    ASSERT_TRUE(Foundation::RunLoop::main().runUntil([&] { return registered.load(); }, std::chrono::seconds(30)));
    Foundation::NotificationCenter::defaultCenter().post(UIKit::ApplicationWillResignActiveNotification);

    std::shared_ptr<ZorvelFreqCapManager> saved;
    EXPECT_TRUE(Foundation::RunLoop::main().runUntil(
        [&] {
            saved = files->get(ZorvelFreqCapManager::FileCacheKey).objectAs<ZorvelFreqCapManager>();
            return saved != nullptr;
        },
        std::chrono::seconds(30)));
    ASSERT_TRUE(saved);
    // The expired record was discarded before the save; the counted one kept its views.
    std::map<std::string, std::shared_ptr<ZorvelFreqCapInfo>> records = saved->freqCapInfoMap();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records.at("a")->views, 2);
    EXPECT_EQ(records.at("a")->newCap, 3);
    EXPECT_EQ(records.at("a")->expirationTime, Later);
    EXPECT_EQ(records.at("a")->prevCapType, 2);
}

} // namespace
