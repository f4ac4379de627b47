#include "platform/system/DeviceProfile.h"
#include "platform/system/Sysctl.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Locale.h"

#include <gtest/gtest.h>

using namespace System;

TEST(SystemDeviceProfile, TabletIsCurrentUntilAnotherIsSet)
{
    DeviceProfile profile = DeviceProfile::current();
    EXPECT_EQ(profile.idiom, Idiom::Pad);
    EXPECT_EQ(profile.machine, "iPad2,1");
    EXPECT_EQ(profile.systemVersion, "6.1");
    EXPECT_EQ(profile.systemName, "iPhone OS");
    EXPECT_EQ(profile.screenWidth, 768);
    EXPECT_EQ(profile.screenHeight, 1024);
    EXPECT_EQ(profile.scale, 1);
    EXPECT_FALSE(profile.carrierName.has_value());
    EXPECT_EQ(profile.identifierForVendor.size(), 36u);
    EXPECT_NE(DeviceProfile::phone().identifierForVendor, profile.identifierForVendor);
}

TEST(SystemDeviceProfile, SettingTheProfileSetsTheUsersLanguage)
{
    DeviceProfile profile = DeviceProfile::phone();
    profile.localeIdentifier = "en_US";
    profile.preferredLanguages = {"en"};
    DeviceProfile::setCurrent(profile);

    EXPECT_EQ(DeviceProfile::current().idiom, Idiom::Phone);
    EXPECT_EQ(DeviceProfile::current().scale, 2);
    EXPECT_EQ(Foundation::Locale::currentLocaleIdentifier(), "en_US");
    EXPECT_EQ(Foundation::Locale::preferredLanguages(), std::vector<std::string>{"en"});
}

struct SysctlCase {
    const char* name;
    std::optional<std::string> tabletText;
    std::optional<std::string> phoneText;
    std::optional<int64_t> tabletNumber;
    std::optional<int64_t> phoneNumber;
};

TEST(SystemDeviceProfile, FoundationVersionNumberOfTheNewestReleaseAtOrBelowTheSystem)
{
    const std::pair<const char*, double> cases[] = {
        {"3.2", 0},        {"4.3", 751.49},  {"5.0", 881.00},    {"6.1", 993.00},
        {"6.1.3", 993.00}, {"7.0", 1047.20}, {"7.1.2", 1047.25}, {"10.0", 1144.17},
    };
    for (const auto& [version, number] : cases) {
        DeviceProfile profile;
        profile.systemVersion = version;
        EXPECT_EQ(profile.foundationVersionNumber(), number) << version;
    }
}

TEST(SystemSysctl, AnswersFromTheCurrentProfileAsTheDeviceWould)
{
    const std::vector<SysctlCase> cases = {
        {"hw.machine", "iPad2,1", "iPhone4,1", {}, {}},
        {"hw.model", "K93AP", "N94AP", {}, {}},
        {"kern.osversion", "10B141", "10B141", {}, {}},
        {"kern.osrelease", "13.0.0", "13.0.0", {}, {}},
        {"hw.ncpu", {}, {}, 2, 2},
        {"hw.physicalcpu_max", {}, {}, 2, 2},
        {"hw.memsize", {}, {}, 536870912, 536870912},
        {"hw.physmem", {}, {}, 536870912, 536870912},
        {"hw.cpufrequency", {}, {}, 1000000000, 800000000},
        {"hw.cputype", {}, {}, 12, 12},
        {"hw.cpusubtype", {}, {}, 9, 9},
        {"hw.optional.neon", {}, {}, {}, {}},
        {"no.such.name", {}, {}, {}, {}},
    };
    for (bool phone : {false, true}) {
        DeviceProfile::setCurrent(phone ? DeviceProfile::phone() : DeviceProfile::tablet());
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (phone ? " phone" : " tablet"));
            EXPECT_EQ(sysctlString(c.name), phone ? c.phoneText : c.tabletText);
            EXPECT_EQ(sysctlInt(c.name), phone ? c.phoneNumber : c.tabletNumber);
        }
    }
}

TEST(SystemSysctl, PhysmemIsCappedAt32Bits)
{
    DeviceProfile profile = DeviceProfile::tablet();
    profile.memorySize = 6ull << 30;
    DeviceProfile::setCurrent(profile);
    EXPECT_EQ(sysctlInt("hw.memsize"), int64_t(6ull << 30));
    EXPECT_EQ(sysctlInt("hw.physmem"), int64_t(UINT32_MAX));
}

TEST(SystemSysctl, BootTimeIsWhenTheProcessStartedAndStaysPut)
{
    double now = Foundation::Clock::now();
    auto boot = sysctlInt("kern.boottime");
    ASSERT_TRUE(boot.has_value());
    EXPECT_LE(*boot, now);
    EXPECT_GT(*boot, now - 600);
    EXPECT_EQ(sysctlInt("kern.boottime"), boot);
}

TEST(SystemSysctl, HardwareAddressOfEn0Only)
{
    EXPECT_EQ(hardwareAddressText("en0"), "02:4B:4C:4D:00:01");
    EXPECT_FALSE(hardwareAddress("en1").has_value());
    EXPECT_FALSE(hardwareAddressText("lo0").has_value());

    DeviceProfile profile = DeviceProfile::phone();
    profile.hardwareAddress = {0xA0, 0x0b, 0x1C, 0xFF, 0x00, 0x09};
    DeviceProfile::setCurrent(profile);
    EXPECT_EQ(hardwareAddressText("en0"), "A0:0B:1C:FF:00:09");
}
