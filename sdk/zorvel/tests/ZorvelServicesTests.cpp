#include "sdk/zorvel/ZorvelFileCache.h"
#include "sdk/zorvel/ZorvelHeartBeater.h"
#include "sdk/zorvel/ZorvelImageCache.h"
#include "sdk/zorvel/ZorvelReachability.h"
#include "sdk/zorvel/ZorvelSharedData.h"
#include "sdk/zorvel/ZorvelUtil.h"

#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "testing/ManualClock.h"

#include <gtest/gtest.h>

namespace {

using SystemConfiguration::NetworkReachability;

TEST(ZorvelFileCacheTest, KeepsTheFirstCacheAndSeparatesVersionTiedFiles)
{
    auto cache = ZorvelFileCache::createInstanceWithApiKey("KEY", "115");
    EXPECT_EQ(ZorvelFileCache::createInstanceWithApiKey("OTHER", "116"), cache);
    EXPECT_EQ(cache->apiKey(), "KEY");

    auto path = cache->save(Foundation::Value("log"), "adLogManager");
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, ZorvelUtil::filePathDirectory() + "/zorvelCache_adLogManager_KEY_115.archive");
    EXPECT_EQ(cache->get("adLogManager").string(), "log");

    ASSERT_TRUE(cache->save(Foundation::Value("caps"), "freqCapManager", false));
    EXPECT_TRUE(cache->get("freqCapManager").isNull());
    EXPECT_EQ(cache->get("freqCapManager", false).string(), "caps");
    EXPECT_TRUE(cache->remove("freqCapManager", false));
    EXPECT_FALSE(cache->remove("freqCapManager", false));
}

TEST(ZorvelReachabilityTest, StatusForFlags)
{
    auto host = ZorvelReachability::zorvelReachabilityWithHostName("127.0.0.1");
    auto wifi = ZorvelReachability::zorvelReachabilityForLocalWiFi();
    ASSERT_TRUE(host && wifi);
    constexpr auto R = NetworkReachability::FlagsReachable;
    constexpr auto T = NetworkReachability::FlagsTransientConnection;
    constexpr auto C = NetworkReachability::FlagsConnectionRequired;
    struct Case {
        NetworkReachability::Flags flags;
        int host;
        int localWiFi;
    } cases[] = {
        {0, 0, 0},
        {R, 1, 0},
        {R | NetworkReachability::FlagsIsDirect, 1, 1},
        {R | NetworkReachability::FlagsIsWWAN, 2, 0},
        {R | C | T, 0, 0},
        {R | C | T | NetworkReachability::FlagsIsLocalAddress, 0, 0},
        {R | C, 1, 0},
        {R | T, 1, 0},
        {R | NetworkReachability::FlagsConnectionOnTraffic, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(host->zorvelNetworkStatusForFlags(c.flags), c.host) << std::hex << c.flags;
        EXPECT_EQ(wifi->zorvelNetworkStatusForFlags(c.flags), c.localWiFi) << std::hex << c.flags;
    }
    EXPECT_EQ(wifi->key(), "LocalWiFiConnection");
    EXPECT_EQ(ZorvelReachability::zorvelReachabilityForInternetConnection()->key(), "InternetConnection");
    EXPECT_EQ(ZorvelReachability::zorvelMakeAddressKey(htonl(0x0A000102)), "10.0.1.2");
}

TEST(ZorvelReachabilityTest, NotifierPostsChangesWithTheWrapper)
{
    auto host = ZorvelReachability::zorvelReachabilityWithHostName("127.0.0.1");
    ASSERT_TRUE(host->zorvelStartNotifier());
    std::vector<std::string> senders;
    auto observer = Foundation::NotificationCenter::defaultCenter().addObserver(
        ZorvelReachabilityChangedNotification, {}, [&](const Foundation::Notification& n) {
            senders.push_back(n.object.objectAs<ZorvelReachability>()->key());
        });
    NetworkReachability::setOverride(NetworkReachability::FlagsReachable | NetworkReachability::FlagsIsWWAN);
    Foundation::RunLoop::main().runUntil([&] { return !senders.empty(); }, std::chrono::seconds(5));
    NetworkReachability::setOverride(std::nullopt);
    ASSERT_FALSE(senders.empty());
    EXPECT_EQ(senders[0], "127.0.0.1");
    EXPECT_EQ(host->zorvelCurrentReachabilityStatus(), ZorvelReachability::ReachableViaWiFi);
}

TEST(ZorvelHeartBeaterTest, BeatsEverySecondOnTheRunLoopThatStartedIt)
{
    Testing::ManualClock clock;
    int beats = 0;
    auto observer = Foundation::NotificationCenter::defaultCenter().addObserver(
        ZorvelHeartBeatNotification, {}, [&](const Foundation::Notification& n) {
            EXPECT_TRUE(n.object.isNull());
            ++beats;
        });
    EXPECT_FALSE(ZorvelHeartBeater::instance());
    auto beater = ZorvelHeartBeater::createAndStartInstance(1.0);
    EXPECT_EQ(ZorvelHeartBeater::createAndStartInstance(5.0), beater);
    clock.advanceAndRun(0.5);
    EXPECT_EQ(beats, 0);
    clock.advanceAndRun(3.0);
    EXPECT_EQ(beats, 3);
}

TEST(ZorvelImageCacheTest, EvictsTheLeastRecentlyUsedWhenFull)
{
    auto files = ZorvelFileCache::createInstanceWithApiKey("KEY", "115");
    EXPECT_FALSE(ZorvelImageCache::instance());
    auto cache = ZorvelImageCache::createInstanceWithFileCache(files);
    EXPECT_EQ(cache->maximum(), 400);
    cache->setMaximum(3);
    for (const char* id : {"1", "2", "3"})
        cache->save(Foundation::Value(std::string("image") + id), id);
    EXPECT_EQ(cache->get("1").string(), "image1"); // now the most recently used
    cache->save(Foundation::Value("again"), "3");  // held already: nothing evicted
    EXPECT_EQ(cache->storedIds().size(), 3u);
    cache->save(Foundation::Value("image4"), "4"); // evicts 2
    EXPECT_TRUE(cache->get("2").isNull());
    EXPECT_EQ(cache->get("3").string(), "again");
    EXPECT_EQ(cache->storedIds().size(), 3u);
    EXPECT_FALSE(Foundation::FileManager::defaultManager().fileExistsAtPath(
        files->createFilePath("zorvelImage2", false)));

    // A file that went away drops its identifier.
    files->remove("zorvelImage4", false);
    EXPECT_TRUE(cache->get("4").isNull());
    EXPECT_EQ(cache->storedIds().size(), 2u);

    // The cache itself travels in a keyed archive.
    ASSERT_TRUE(files->save(Foundation::Value(cache), "imageCache", false));
    auto again = ZorvelImageCache::recreateInstanceWithFileCache(files);
    EXPECT_NE(again, cache);
    EXPECT_EQ(again->storedIds().size(), 2u);
    EXPECT_EQ(again->get("1").string(), "image1");
}

TEST(ZorvelSharedDataTest, KeepsTheIdentityUserIdInTheDefaultsAndRemovesItForNothingOrEmpty)
{
    auto shared = ZorvelSharedData::instance();
    EXPECT_EQ(shared, ZorvelSharedData::instance());
    EXPECT_TRUE(shared->storedHollinUserID().isNull());
    struct Case {
        std::optional<std::string> given;
        std::optional<std::string> stored;
    } cases[] = {{"u-42", "u-42"}, {"", std::nullopt}, {"u-43", "u-43"}, {std::nullopt, std::nullopt}};
    for (const Case& c : cases) {
        shared->storeHollinUserID(c.given);
        // Read from the store through a new defaults object, as the ad library will.
        Foundation::UserDefaults::resetStandardUserDefaults();
        Foundation::Value stored =
            Foundation::UserDefaults::standardUserDefaults()->objectForKey("com.zorvel.hollinuser");
        if (c.stored)
            EXPECT_EQ(stored.string(), *c.stored) << c.given.value_or("(nothing)");
        else
            EXPECT_TRUE(stored.isNull()) << c.given.value_or("(nothing)");
        EXPECT_EQ(shared->storedHollinUserID(), stored);
    }
}

} // namespace
