// The file-name digest, the readable sizes of the quality pickers and the queue, and the
// hardware-derived device identifiers.
#include "app/HardwareIdentifier.h"
#include "app/HumanReadableDataSizeHelper.h"
#include "app/MD5Digest.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Locale.h"
#include "platform/system/Crypto.h"
#include "platform/system/DeviceProfile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

using Foundation::Value;

namespace {

TEST(MD5DigestTest, DigestsTheTextUpToItsFirstNulByte)
{
    struct Case {
        std::string text;
        std::optional<std::string> digest;
    };
    const Case cases[] = {
        {"", std::nullopt},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"1_100001", "3aff7d88eea2d5ec013fdb6862e6410e"},
        {"Келмора", "634e6b025a3553d4563f47dbcfc27281"},
        {std::string("a\0bc", 4), "0cc175b9c0f1b6a831c399e269772661"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MD5Digest::stringFromMD5(c.text), c.digest) << c.text;
}

class ReadableSizeTest : public ::testing::Test {
protected:
    void TearDown() override { Foundation::Locale::setCurrentLocaleIdentifier("ru_RU"); }
};

TEST_F(ReadableSizeTest, RussianLettersWithTheApplicationsSettings)
{
    Foundation::Locale::setCurrentLocaleIdentifier("en_US");
    const double giga = std::pow(1024.0, 3);
    struct Case {
        double bytes;
        const char* text;
    };
    const Case cases[] = {
        {0, "0 б"},
        {500, "500 б"},
        {1023, "1,023 б"},
        {1024, "1 кб"},
        {1536, "2 кб"}, // 1.5 rounds half to even
        {2560, "2 кб"}, // and so does 2.5
        {1048576, "1 мб"},
        {1572864, "2 мб"},
        {5120000, "5 мб"},
        {1.5 * giga, "1.5 гб"},
        {3 * giga, "3 гб"},
        {1.23456 * giga, "1.23 гб"},
        {1023.994 * giga, "1,023.99 гб"},
        {std::pow(1024.0, 4), "1 Tб"},
        {std::pow(1024.0, 8), "1 Yб"},
        {std::pow(1024.0, 9), "1,024 Yб"}, // no prefix after "Y"
    };
    for (const Case& c : cases)
        EXPECT_EQ(HumanReadableDataSizeHelper::humanReadableSizeFromBytes(Value(c.bytes), true, false),
                  c.text)
            << c.bytes;
}

TEST_F(ReadableSizeTest, PrefixesAndMultipliersAreIndependent)
{
    Foundation::Locale::setCurrentLocaleIdentifier("en_US");
    EXPECT_EQ(HumanReadableDataSizeHelper::humanReadableSizeFromBytes(Value(1000), false, true), "1 kiб");
    EXPECT_EQ(HumanReadableDataSizeHelper::humanReadableSizeFromBytes(Value(1000), true, true), "1 кб");
    EXPECT_EQ(HumanReadableDataSizeHelper::humanReadableSizeFromBytes(Value(1000)), "1,000 б");
    EXPECT_EQ(HumanReadableDataSizeHelper::humanReadableSizeFromBytes(Value(int64_t(1) << 30)), "1 Giб");
    EXPECT_EQ(HumanReadableDataSizeHelper::humanReadableSizeFromBytes(Value()), "0 б");
}

TEST_F(ReadableSizeTest, FollowsTheCurrentLocalesSeparators)
{
    Foundation::Locale::setCurrentLocaleIdentifier("ru_RU");
    std::string grouped = HumanReadableDataSizeHelper::humanReadableSizeFromBytes(Value(1023), true, false);
    EXPECT_TRUE(grouped == "1\u00a0023 б" || grouped == "1\u202f023 б") << grouped;
    EXPECT_EQ(HumanReadableDataSizeHelper::humanReadableSizeFromBytes(Value(1.5 * std::pow(1024.0, 3)), true,
                                                                      false),
              "1,5 гб");
}

TEST(HardwareIdentifierTest, IdentifiersComeFromTheInterfacesAddress)
{
    System::DeviceProfile profile = System::DeviceProfile::current();
    profile.hardwareAddress = {0x0a, 0x1b, 0x2c, 0x3d, 0x4e, 0x5f};
    System::DeviceProfile::setCurrent(profile);

    EXPECT_EQ(HardwareIdentifier::macaddress(), "0A:1B:2C:3D:4E:5F");
    EXPECT_EQ(HardwareIdentifier::uniqueGlobalDeviceIdentifier(), "38617b92165ebb1f5725b703843c2897");
    EXPECT_EQ(
        HardwareIdentifier::uniqueDeviceIdentifier(),
        System::Crypto::md5Hex("0A:1B:2C:3D:4E:5F" + Foundation::Bundle::mainBundle()->bundleIdentifier()));
}

} // namespace
