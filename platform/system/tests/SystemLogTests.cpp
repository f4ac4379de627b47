#include "platform/system/SystemLog.h"

#include <gtest/gtest.h>

using namespace System;

TEST(SystemLogTest, LinesGoToStderrWithTheirLevelAndAreKept)
{
    testing::internal::CaptureStderr();
    SystemLog::log(SystemLog::Level::Emergency, "disk on fire");
    SystemLog::log(SystemLog::Level::Warning, "low memory");
    SystemLog::log(SystemLog::Level::Debug, "tick");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "<Emergency>: disk on fire\n<Warning>: low memory\n<Debug>: tick\n");

    auto entries = SystemLog::entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].level, SystemLog::Level::Warning);
    EXPECT_EQ(entries[1].message, "low memory");

    SystemLog::clearEntries();
    SystemLog::setWriteToStderr(false);
    testing::internal::CaptureStderr();
    SystemLog::log(SystemLog::Level::Notice, "quiet");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(SystemLog::entries().size(), 1u);
}

TEST(SystemLogTest, KeepsOnlyTheMostRecentLines)
{
    SystemLog::setWriteToStderr(false);
    for (int i = 0; i < 1005; ++i)
        SystemLog::log(SystemLog::Level::Info, std::to_string(i));
    auto entries = SystemLog::entries();
    ASSERT_EQ(entries.size(), 1000u);
    EXPECT_EQ(entries.front().message, "5");
    EXPECT_EQ(entries.back().message, "1004");
}

TEST(SystemLogTest, LevelNames)
{
    const char* expected[] = {"Emergency", "Alert",  "Critical", "Error",
                              "Warning",   "Notice", "Info",     "Debug"};
    for (int level = 0; level < 8; ++level)
        EXPECT_STREQ(SystemLog::levelName(SystemLog::Level(level)), expected[level]);
}
