#include "sdk/zorvel/ZorvelUtil.h"

#include "platform/foundation/FileManager.h"
#include "platform/foundation/RepeatedLineLimiter.h"
#include "platform/foundation/Sandbox.h"
#include "platform/runtime/Class.h"
#include "platform/services/IdentifierManager.h"
#include "platform/system/Crypto.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/Pasteboard.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using Foundation::Data;

TEST(ZorvelUtilTest, SystemVersionCountsTheFirstThreeParts)
{
    struct Case {
        const char* version;
        int32_t number;
    } cases[] = {{"7.0", 70000}, {"6", 60000}, {"5.1", 50100}, {"5.0.1", 50001}, {"4.3.2.9", 40302}};
    for (const auto& c : cases)
        EXPECT_EQ(ZorvelUtil::systemVersionAsInteger(c.version), c.number) << c.version;
}

TEST(ZorvelUtilTest, StorageFolderIsExcludedFromBackupFromFivePointOne)
{
    std::string folder = ZorvelUtil::filePathDirectory();
    EXPECT_EQ(folder, Foundation::Sandbox::applicationSupportDirectory() + "/ZorvelFiles");
    EXPECT_TRUE(Foundation::FileManager::defaultManager().isExcludedFromBackup(folder));
}

TEST(ZorvelUtilTest, BackupAttributeIsNotSetOnFivePointZero)
{
    auto profile = System::DeviceProfile::tablet();
    profile.systemVersion = "5.0";
    System::DeviceProfile::setCurrent(profile);
    EXPECT_EQ(ZorvelUtil::filePathDirectory(), Foundation::Sandbox::cachesDirectory());
    std::string file = Foundation::Sandbox::cachesDirectory() + "/f";
    ASSERT_TRUE(Data::fromString("x").writeToFile(file, true));
    EXPECT_FALSE(ZorvelUtil::addSkipBackupAttributeToItemAtURL(file));
    EXPECT_FALSE(Foundation::FileManager::defaultManager().isExcludedFromBackup(file));
}

TEST(ZorvelUtilTest, OrientationNames)
{
    EXPECT_EQ(ZorvelUtil::getOrientationStrFromInterfaceOrientation(3), "landscapeRight");
    EXPECT_EQ(ZorvelUtil::getOrientationStrFromInterfaceOrientation(4), "landscapeLeft");
    EXPECT_FALSE(ZorvelUtil::getOrientationStrFromInterfaceOrientation(0));
    EXPECT_FALSE(ZorvelUtil::getOrientationStrFromInterfaceOrientation(5));
    EXPECT_TRUE(ZorvelUtil::canvasInLandscape(std::string("LANDSCAPELEFT")));
    EXPECT_FALSE(ZorvelUtil::canvasInLandscape(std::string("portrait")));
    // Landscape exchanges the sides after the 0.1 point is added to the height.
    auto bounds = ZorvelUtil::screenBounds(std::string("landscapeLeft"));
    EXPECT_DOUBLE_EQ(bounds.size.width, 1024.1);
    EXPECT_DOUBLE_EQ(bounds.size.height, 768);
}

TEST(ZorvelUtilTest, QuerySplitting)
{
    std::optional<std::string> head, query;
    auto pairs = ZorvelUtil::createParamKeysDictFromUrlParams(std::string("a?x=1&y=2&x=3"), &head, &query);
    ASSERT_TRUE(pairs);
    EXPECT_EQ(head, "a");
    EXPECT_EQ(query, "x=1&y=2&x=3");
    EXPECT_EQ(pairs->size(), 2u);
    EXPECT_EQ((*pairs)["x"].string(), "3");
    EXPECT_EQ((*pairs)["y"].string(), "2");

    // A piece without "=" (ad-server text) is a key with the empty value.
    pairs = ZorvelUtil::createParamKeysDictFromUrlParams(std::string("p?flag&k=v&"), &head, &query);
    ASSERT_TRUE(pairs);
    EXPECT_EQ((*pairs)["flag"].string(), "");
    EXPECT_EQ((*pairs)["k"].string(), "v");
    EXPECT_EQ((*pairs)[""].string(), "");

    query = "untouched";
    EXPECT_FALSE(ZorvelUtil::createParamKeysDictFromUrlParams(std::string("no-query"), &head, &query));
    EXPECT_EQ(head, "no-query");
    EXPECT_EQ(query, "untouched");

    pairs = ZorvelUtil::createParamKeysDictFromUrlParams(std::nullopt, &head, &query);
    ASSERT_TRUE(pairs);
    EXPECT_EQ(pairs->size(), 0u);
    EXPECT_FALSE(head);
}

TEST(ZorvelUtilTest, PercentEscapes)
{
    EXPECT_EQ(ZorvelUtil::encodeToPercentEscapeString("a-._~!*'();:@&=+$,/?%#[] я"),
              "a-._~%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D%20%D1%8F");
    EXPECT_EQ(ZorvelUtil::decodeFromPercentEscapeString("%D1%8F%20b"), "я b");
    EXPECT_FALSE(ZorvelUtil::decodeFromPercentEscapeString("%FF"));
}

TEST(ZorvelUtilTest, RangeOfData)
{
    Data haystack = Data::fromString("abcdef");
    auto range = ZorvelUtil::zorvelRangeOfData(Data::fromString("ef"), haystack);
    EXPECT_EQ(range.location, 4u);
    EXPECT_EQ(range.length, 2u);
    for (auto needle : {std::optional<Data>(Data()), std::optional<Data>(),
                        std::optional(Data::fromString("xy")), std::optional(Data::fromString("abcdefg"))}) {
        range = ZorvelUtil::zorvelRangeOfData(needle, haystack);
        EXPECT_EQ(range.location, 0u);
        EXPECT_EQ(range.length, 0u);
    }
}

TEST(ZorvelUtilTest, ChecksumIsTheStandardCrc32)
{
    EXPECT_EQ(ZorvelUtil::dataChecksum(Data()), 0u);
    EXPECT_EQ(ZorvelUtil::dataChecksum(Data::fromString("123456789")), 0xCBF43926u);
    EXPECT_EQ(ZorvelUtil::dataChecksum(Data::fromString("The quick brown fox jumps over the lazy dog")),
              0x414FA339u);
}

TEST(ZorvelUtilTest, ChecksumTableIsFilledOnceWhenTwoThreadsAsk)
{
    uint32_t results[2] = {};
    std::thread a([&] { results[0] = ZorvelUtil::dataChecksum(Data::fromString("123456789")); });
    std::thread b([&] { results[1] = ZorvelUtil::dataChecksum(Data::fromString("123456789")); });
    a.join();
    b.join();
    EXPECT_EQ(results[0], 0xCBF43926u);
    EXPECT_EQ(results[1], 0xCBF43926u);
}

TEST(ZorvelUtilTest, FileNameHashIsFixed)
{
    // These values name files on disk: they must never change.
    EXPECT_EQ(ZorvelUtil::fileNameHash(""), 2166136261u);
    EXPECT_EQ(ZorvelUtil::fileNameHash("a"), 0xE40C292Cu);
    EXPECT_EQ(ZorvelUtil::fileNameHash("ABCDEFGHIJ0123456789"),
              ZorvelUtil::fileNameHash("ABCDEFGHIJ0123456789"));
    EXPECT_NE(ZorvelUtil::fileNameHash("KEY1"), ZorvelUtil::fileNameHash("KEY2"));
}

TEST(ZorvelUtilTest, IdentifierChecksum)
{
    // Worked out from the long division by 2^32 - 0x4D8CCA67 with big integers.
    struct Case {
        const char* text;
        uint32_t checksum;
    } cases[] = {{"abc", 0},
                 {"abcd", 0xAEEF2DCB},
                 {"hello world", 0x8212AD55},
                 {"IDE621E1F8-C36C-495A-93FC-0C247A3E6E5F", 0x5EA1F8AF}};
    for (const auto& c : cases)
        EXPECT_EQ(ZorvelUtil::generateCFUUIDBasedUIDChecksum(c.text), c.checksum) << c.text;
    // Eight digits even when the checksum is small.
    EXPECT_EQ(ZorvelUtil::getCFUUIDBasedUIDWithChecksum("ID420B0EBE-378C-74DC-7EB0-ADF422CEDAFB"),
              "ID420B0EBE-378C-74DC-7EB0-ADF422CEDAFB0A0853DB");
}

TEST(ZorvelUtilTest, PasteboardIdentifierStatuses)
{
    auto board = UIKit::Pasteboard::pasteboardWithName(ZorvelUtil::PasteboardName, true);
    auto put = [&](const std::string& text) {
        board->setData(Data::fromString(text), ZorvelUtil::PasteboardUIDType);
    };
    const std::string good = "IDE621E1F8-C36C-495A-93FC-0C247A3E6E5F";
    struct Case {
        std::optional<std::string> stored;
        int status;
    } cases[] = {{std::nullopt, ZorvelUtil::UIDMissing},
                 {good + "5EA1F8AF", ZorvelUtil::UIDFound},
                 {good + "5EA1F8AE", ZorvelUtil::UIDBadChecksum},
                 {good + "5EA1F8AX", ZorvelUtil::UIDBadChecksum},
                 {good + "5EA1F8A", ZorvelUtil::UIDBadLength}};
    for (const auto& c : cases) {
        board->setItems({});
        if (c.stored)
            put(*c.stored);
        int status = 0;
        std::string identifier = ZorvelUtil::getCFUUIDBasedUIDAndStatus(&status);
        EXPECT_EQ(status, c.status) << c.stored.value_or("none");
        EXPECT_EQ(identifier.size(), 38u);
        if (c.status == ZorvelUtil::UIDFound)
            EXPECT_EQ(identifier, good);
        else
            EXPECT_NE(identifier, good);
        // What is stored now reads back as found, with the identifier answered.
        int again = 0;
        EXPECT_EQ(ZorvelUtil::getCFUUIDBasedUIDAndStatus(&again), identifier);
        EXPECT_EQ(again, ZorvelUtil::UIDFound);
    }
    EXPECT_TRUE(UIKit::Pasteboard::pasteboardWithName(ZorvelUtil::PasteboardName, false)->isPersistent());
}

TEST(ZorvelUtilTest, DeviceIdentifiers)
{
    EXPECT_EQ(ZorvelUtil::getMACUID(), System::Crypto::sha1("02:4B:4C:4D:00:01"));
    EXPECT_EQ(ZorvelUtil::getMACBasedUID(), System::Crypto::sha1("IPHONE02:4B:4C:4D:00:01iPad2,1"));
    EXPECT_EQ(ZorvelUtil::getIdentifierForVendor(), "6F1C2A4E-8B3D-4E57-9A10-2C4B6D8E0F11");

    EXPECT_FALSE(ZorvelUtil::getIdentifierForAdvertiser());
    AdSupport::IdentifierManager::install("1E2DFA89-496A-47FD-9941-DF1FC4E6484A");
    EXPECT_EQ(ZorvelUtil::getIdentifierForAdvertiser(), "1E2DFA89-496A-47FD-9941-DF1FC4E6484A");

    auto profile = System::DeviceProfile::phone();
    profile.identifierForVendor.clear();
    System::DeviceProfile::setCurrent(profile);
    EXPECT_FALSE(ZorvelUtil::getIdentifierForVendor());
}

TEST(ZorvelUtilTest, AdvertisingIdentifierFromTheProfile)
{
    auto profile = System::DeviceProfile::tablet();
    profile.advertisingIdentifier = "2B3C4D5E-6F70-4182-93A4-B5C6D7E8F901";
    System::DeviceProfile::setCurrent(profile);
    EXPECT_FALSE(Runtime::classNamed("ASIdentifierManager"));
    AdSupport::IdentifierManager::registerClasses();
    EXPECT_EQ(ZorvelUtil::getIdentifierForAdvertiser(), "2B3C4D5E-6F70-4182-93A4-B5C6D7E8F901");
}

TEST(ZorvelUtilTest, CaughtFailuresPrintOnlyWithBothSwitches)
{
    Testing::LogCapture log;
    auto raise = [] { Foundation::Exception::raise("CrashReporterException", "cannot enable"); };
    ZorvelUtil::guard(raise);
    ZorvelUtil::setDebugLogEnabled(true);
    ZorvelUtil::guard(raise);
    EXPECT_TRUE(log.lines().empty());
    ZorvelUtil::setShowErrorInLogEnabled(true);
    ZorvelUtil::guard(raise);
    ZorvelUtil::handleException(*Foundation::Error::create("D", 7));
    EXPECT_TRUE(log.contains("Zorvel: Caught Exception in Zorvel Analytics Code"));
    EXPECT_TRUE(log.contains("Zorvel: Name:CrashReporterException Reason:cannot enable"));
    EXPECT_TRUE(log.contains("Zorvel: Code:7 Domain:D"));
}

// Whatever makes the agent repeat itself (here a thousand rounds of its lines, written whatever
// the switches, of its debug lines and of caught failures) writes a few lines alike, and the
// agent counts the rest.
TEST(ZorvelUtilTest, TheAgentsLinesPassOneLimiterThatCountsWhatItDrops)
{
    using Foundation::RepeatedLineLimiter;
    Testing::LogCapture log;
    ZorvelUtil::setDebugLogEnabled(true);
    ZorvelUtil::setShowErrorInLogEnabled(true);
    for (int round = 0; round < 1000; ++round) {
        ZorvelUtil::log("Zorvel: line %d", round);
        ZorvelUtil::debugLog("Zorvel: debug line %d", round);
        ZorvelUtil::handleException(*Foundation::Error::create("D", round));
    }
    EXPECT_EQ(log.count("Zorvel: line "), RepeatedLineLimiter::LinesAlike);
    EXPECT_EQ(log.count("Zorvel: debug line "), RepeatedLineLimiter::LinesAlike);
    EXPECT_EQ(log.count("Zorvel: Code:"), RepeatedLineLimiter::LinesAlike);
    EXPECT_LE(log.lines().size(), RepeatedLineLimiter::LinesPerWindow);
    EXPECT_GE(ZorvelUtil::droppedLogLines(), 6000 - RepeatedLineLimiter::LinesPerWindow);
}

} // namespace
