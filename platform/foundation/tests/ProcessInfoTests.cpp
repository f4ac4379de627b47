#include "platform/foundation/ProcessInfo.h"
#include "platform/foundation/UUID.h"
#include "testing/ManualClock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <unistd.h>

using namespace Foundation;

namespace {

TEST(ProcessInfoTest, GloballyUniqueStringsDifferAndNameTheProcess)
{
    ProcessInfo& info = ProcessInfo::processInfo();
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i)
        EXPECT_TRUE(seen.insert(info.globallyUniqueString()).second);
    std::string one = info.globallyUniqueString();
    ASSERT_GT(one.size(), 37u);
    EXPECT_TRUE(UUID::fromString(one.substr(0, 36)));
    EXPECT_NE(one.find("-" + std::to_string(::getpid()) + "-"), std::string::npos);
}

TEST(ProcessInfoTest, SystemUptimeMovesWithTheClock)
{
    Testing::ManualClock clock;
    double before = ProcessInfo::processInfo().systemUptime();
    EXPECT_GT(before, 0);
    clock.advance(90);
    EXPECT_DOUBLE_EQ(ProcessInfo::processInfo().systemUptime(), before + 90);
}

TEST(ProcessInfoTest, ArgumentsEnvironmentAndMachine)
{
    ProcessInfo& info = ProcessInfo::processInfo();
    EXPECT_FALSE(info.arguments().empty()); // the kernel's record before main sets them
    const char* argv[] = {"/opt/kelmora/bin/kelmora", "--device", "iphone"};
    ProcessInfo::setArguments(3, argv);
    EXPECT_EQ(info.arguments(), (std::vector<std::string>{"/opt/kelmora/bin/kelmora", "--device", "iphone"}));
    EXPECT_EQ(info.processName(), "kelmora");
    EXPECT_EQ(info.processIdentifier(), int(::getpid()));

    ::setenv("KELMORA_PROCESS_INFO_TEST", "a=b", 1);
    EXPECT_EQ(info.environment()["KELMORA_PROCESS_INFO_TEST"].string(), "a=b");

    EXPECT_GT(info.physicalMemory(), 0u);
    EXPECT_GE(info.processorCount(), info.activeProcessorCount());
    EXPECT_EQ(info.operatingSystemVersionString().rfind("Version ", 0), 0u);
}

// 8-4-4-4-12 upper-case hex digits, version 4, RFC 4122 variant.
bool hasVersion4Shape(const std::string& text)
{
    if (text.size() != 36 || text[14] != '4' ||
        std::string_view("89AB").find(text[19]) == std::string_view::npos)
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        bool hex = (text[i] >= '0' && text[i] <= '9') || (text[i] >= 'A' && text[i] <= 'F');
        if (hyphen ? text[i] != '-' : !hex)
            return false;
    }
    return true;
}

TEST(UUIDTest, NewIdentifiersAreRandomVersion4InUpperCaseText)
{
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        std::string text = UUID::create().UUIDString();
        EXPECT_TRUE(hasVersion4Shape(text)) << text;
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), 200u);
}

TEST(UUIDTest, ParsesEitherCaseAndRejectsAnythingElse)
{
    auto parsed = UUID::fromString("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->UUIDString(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    EXPECT_EQ(parsed->bytes()[0], 0xE6);
    EXPECT_EQ(parsed->bytes()[15], 0x5F);
    EXPECT_EQ(UUID(parsed->bytes()), *parsed);

    for (const char* bad : {"", "E621E1F8C36C495A93FC0C247A3E6E5F", "E621E1F8-C36C-495A-93FC-0C247A3E6E5",
                            "E621E1F8-C36C-495A-93FC-0C247A3E6E5FF", "E621E1F8-C36C-495A-93FC_0C247A3E6E5F",
                            "G621E1F8-C36C-495A-93FC-0C247A3E6E5F", "E621E1F8-C36C-495A-93F-C0C247A3E6E5F"})
        EXPECT_FALSE(UUID::fromString(bad)) << bad;
}

} // namespace
