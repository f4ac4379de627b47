#include "sdk/bekloft/BKSDK.h"

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Sandbox.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(BKSDK, CacheFolderIsMadeUnderCachesOnce)
{
    const std::string& path = bk_cache_directory();
    EXPECT_EQ(path, Foundation::Sandbox::cachesDirectory() + "/com.bekloft.bekloftsdk");
    bool isDirectory = false;
    EXPECT_TRUE(Foundation::FileManager::defaultManager().fileExistsAtPath(path, isDirectory));
    EXPECT_TRUE(isDirectory);
    EXPECT_EQ(&bk_cache_directory(), &path);
}

TEST(BKSDK, SDKQueueRunsBlocksInOrderOffTheCaller)
{
    EXPECT_EQ(bk_sdk_queue().label(), "com.bekloftapp.Bekloft");
    std::vector<int> order;
    for (int i = 0; i < 5; ++i)
        bk_async_on_sdk_queue([&order, i] { order.push_back(i); });
    std::thread::id ran;
    bk_sync_on_sdk_queue([&] {
        ran = std::this_thread::get_id();
        EXPECT_TRUE(bk_sdk_queue().isCurrent());
    });
    EXPECT_NE(ran, std::this_thread::get_id());
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(BKSDK, HostIsASetting)
{
    EXPECT_EQ(bk_sdk_host(), BKDefaultSDKHost);
    bk_set_sdk_host("beta.test");
    EXPECT_EQ(bk_sdk_host(), "beta.test");
}
