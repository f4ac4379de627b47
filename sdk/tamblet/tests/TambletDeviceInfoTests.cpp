// The request document against device profiles: its objects, the lists that end at the first
// absent value (no network, no ad-support framework), the hardware address before system 7,
// the testing words, the protection of minors, and the reachability status from flags.
#include "sdk/tamblet/TambletDeviceInfo.h"
#include "sdk/tamblet/TambletSessionManager.h"
#include "sdk/tamblet/ZQBAdsReachability.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/network/NetworkReachability.h"
#include "platform/runtime/Class.h"
#include "platform/services/IdentifierManager.h"
#include "platform/system/DeviceProfile.h"
#include "testing/LogCapture.h"
#include "testing/TestBundle.h"

#include <gtest/gtest.h>

using namespace Foundation;
using SystemConfiguration::NetworkReachability;

namespace {

constexpr const char* AdvertisingId = "1e2dfa89-496a-47fd-9941-df1fc4e6484a";

class TambletDeviceInfoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Bundle::setMainBundlePath(
            Testing::TestBundle::make("app", Dictionary{{"CFBundleIdentifier", "ru.kelmora.app"},
                                                        {"CFBundleName", "Kelmora"},
                                                        {"CFBundleVersion", "2.3"}}));
        useProfile(System::DeviceProfile::tablet(), "6.1");
        AdSupport::IdentifierManager::install(AdvertisingId, true);
        NetworkReachability::setOverride(NetworkReachability::FlagsReachable);
        manager->setSdkName("ios");
        manager->setSdkVersion("7.4.0");
        manager->setCustomUserAgent("Agent/1");
    }
    void TearDown() override { NetworkReachability::setOverride(std::nullopt); }

    static void useProfile(System::DeviceProfile profile, const std::string& version)
    {
        profile.systemVersion = version;
        profile.hardwareAddress = {0x02, 0x4B, 0x4C, 0x4D, 0x00, 0x01};
        profile.identifierForVendor = "5A1B0E2C-7D3F-4E6A-9B8C-0D1E2F3A4B5C";
        System::DeviceProfile::setCurrent(profile);
    }

    std::shared_ptr<TambletSessionManager> manager = TambletSessionManager::sharedManager();
};

TEST_F(TambletDeviceInfoTest, TheDocumentOfATabletOnSystem61)
{
    Dictionary document = TambletDeviceInfo().deviceInfo();
    EXPECT_EQ(document.keys(), (std::vector<std::string>{"sdk", "app", "device"}));
    EXPECT_EQ(document["sdk"], Value(Dictionary{{"version", "7.4.0"}, {"name", "ios"}}));
    EXPECT_EQ(document["app"], Value(Dictionary{{"app_version", "2.3"},
                                                {"release_mode", "true"},
                                                {"bundle_identifier", "ru.kelmora.app"},
                                                {"app_name", "Kelmora"},
                                                {"install_not_registered", "true"}}));
    Dictionary identities{{"identifier_for_advertising", "1E2DFA89-496A-47FD-9941-DF1FC4E6484A"},
                          {"identifier_for_vendor", "5A1B0E2C-7D3F-4E6A-9B8C-0D1E2F3A4B5C"},
                          {"ma_base64", "MDI6NEI6NEM6NEQ6MDA6MDE="}};
    Dictionary device{{"identities", identities},
                      {"screen", Dictionary{{"width", "768"}, {"height", "1024"}, {"scale", "1.0"}}},
                      {"locale", "ru"},
                      {"manufacturer", "Apple"},
                      {"model", "iPad2,1"},
                      {"os_version", "6.1"},
                      {"connection_speed", "wifi"},
                      {"identifier_for_advertising", "1E2DFA89-496A-47FD-9941-DF1FC4E6484A"},
                      {"identifier_for_vendor", "5A1B0E2C-7D3F-4E6A-9B8C-0D1E2F3A4B5C"},
                      {"limit_ad_tracking", "false"},
                      {"ua", "Agent/1"}};
    EXPECT_EQ(document["device"], Value(device));

    // The body is the same document as JSON text.
    auto reread = JSONSerialization::JSONObjectWithData(
        Data::fromString(TambletDeviceInfo().toTambletJsonEntity()), 0, nullptr);
    ASSERT_TRUE(reread);
    EXPECT_EQ(*reread, Value(document));

    // Once the install was reported, the document stops asking for it.
    UserDefaults::standardUserDefaults()->setBool(true, "ZQBAdsDidInstall");
    EXPECT_FALSE(TambletDeviceInfo().appInfo().contains("install_not_registered"));
}

TEST_F(TambletDeviceInfoTest, ProfilesAndSystems)
{
    struct Case {
        const char* name;
        System::DeviceProfile profile;
        const char* version;
        Dictionary screen;
        bool macAddress;
        const char* limitAdTracking;
        bool advertisingIdentifier;
    };
    const Case cases[] = {
        {"phone 6.1", System::DeviceProfile::phone(), "6.1",
         Dictionary{{"width", "320"}, {"height", "480"}, {"scale", "2.0"}}, true, "false", true},
        {"tall phone 7.0", System::DeviceProfile::tallPhone(), "7.0",
         Dictionary{{"width", "320"}, {"height", "568"}, {"scale", "2.0"}}, false, "false", true},
        {"tablet 10.0 is not before 7.0", System::DeviceProfile::tablet(), "10.0",
         Dictionary{{"width", "768"}, {"height", "1024"}, {"scale", "1.0"}}, false, "false", true},
        {"tablet 5.1: no identifiers", System::DeviceProfile::tablet(), "5.1",
         Dictionary{{"width", "768"}, {"height", "1024"}, {"scale", "1.0"}}, true, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useProfile(c.profile, c.version);
        TambletDeviceInfo info;
        EXPECT_EQ(info.screenInfo(), c.screen);
        Dictionary identities = info.identities();
        EXPECT_EQ(identities.contains("ma_base64"), c.macAddress);
        EXPECT_EQ(identities.contains("identifier_for_advertising"), c.advertisingIdentifier);
        EXPECT_EQ(info.limitAdTracking(), c.limitAdTracking);
        Dictionary device = info.device();
        EXPECT_EQ(device["model"].stringValue(), c.profile.machine);
        EXPECT_EQ(device["os_version"].stringValue(), c.version);
        // Before 6.0 the identifiers are empty texts: the list goes on past them.
        EXPECT_EQ(device.size(), 11u);
    }
}

TEST_F(TambletDeviceInfoTest, TheDeviceListEndsAtTheFirstAbsentValue)
{
    AdSupport::IdentifierManager::install(AdvertisingId, false);
    EXPECT_EQ(TambletDeviceInfo().limitAdTracking(), "true");

    // Without the ad-support framework: a warning, and nothing after "connection_speed".
    Runtime::unregisterClass("ASIdentifierManager");
    Testing::LogCapture log;
    Dictionary device = TambletDeviceInfo().device();
    EXPECT_EQ(device.size(), 7u);
    EXPECT_EQ(device.keys().back(), "connection_speed");
    EXPECT_TRUE(log.contains("[Tamblet] WARNING: YOU MUST INCLUDE THE FRAMEWORK AdSupport!!"));
    EXPECT_FALSE(TambletDeviceInfo().identities().contains("identifier_for_advertising"));

    // Without a network: nothing after "os_version"; over the cellular network: "wwan".
    NetworkReachability::setOverride(0);
    device = TambletDeviceInfo().device();
    EXPECT_EQ(device.keys().back(), "os_version");
    EXPECT_EQ(device.size(), 6u);
    NetworkReachability::setOverride(NetworkReachability::FlagsReachable | NetworkReachability::FlagsIsWWAN);
    EXPECT_EQ(TambletDeviceInfo().connectionSpeed(), "wwan");
}

TEST_F(TambletDeviceInfoTest, TestingModesAndTheSdkList)
{
    struct Case {
        int mode;
        std::optional<std::string> word;
    };
    for (const Case& c :
         {Case{0, std::nullopt}, Case{1, "with_ads"}, Case{2, "without_ads"}, Case{3, std::nullopt}}) {
        SCOPED_TRACE(c.mode);
        manager->setTestingMode(c.mode);
        Dictionary document = TambletDeviceInfo().deviceInfo();
        EXPECT_EQ(document["sdk"]["testing_mode"].optionalString(), c.word);
        EXPECT_EQ(document.contains("testing"), c.word.has_value());
        if (c.word) {
            EXPECT_EQ(document["testing"], Value(Dictionary{{"response", *c.word}}));
        }
    }
    // A list that ends at its first absent value: without a version, nothing at all.
    manager->setTestingMode(1);
    manager->setSdkVersion(std::nullopt);
    EXPECT_TRUE(TambletDeviceInfo().sdkVersion().empty());
}

TEST_F(TambletDeviceInfoTest, UserFactsAndTheProtectionOfMinors)
{
    Calendar calendar;
    auto ago = [&](long years, long months) {
        DateComponents back;
        back.year = -years;
        back.month = -months;
        return *calendar.dateByAddingComponents(back, Date::now());
    };
    manager->setUserGender(2);
    manager->setUserInterests({"кино", "sport"});
    manager->setUserPage("https://social.example/u1");
    EXPECT_EQ(TambletDeviceInfo().userInfo(), (Dictionary{{"gender", "female"},
                                                          {"interests", Array{Value("кино"), Value("sport")}},
                                                          {"user_page", "https://social.example/u1"}}));

    struct Case {
        const char* name;
        int minimum;
        std::optional<Date> birthday;
        bool social;
    };
    const Case cases[] = {
        {"minimum 12", 12, std::nullopt, false},
        {"minimum 1", 1, std::nullopt, false},
        {"minimum 13, born 12 years 11 months ago", 13, ago(12, 11), false},
        {"minimum 13, born 13 years ago", 13, ago(13, 0), true},
        {"minimum 0", 0, std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager->setUserAgeRangeMin(c.minimum);
        manager->setUserBirthday(c.birthday);
        EXPECT_EQ(TambletDeviceInfo().deviceInfo().contains("social"), c.social);
    }
    manager->setUserAgeRangeMin(13);
    manager->setUserBirthday(ago(20, 0));
    manager->setUserAgeRangeMax(30);
    manager->setUserGender(1);
    manager->setUserLocation(55.75, 37.62, 10);
    Dictionary social = TambletDeviceInfo().userInfo();
    EXPECT_EQ(social["age_range_min"].intValue(), 13);
    EXPECT_EQ(social["age_range_max"].intValue(), 30);
    EXPECT_EQ(social["birthday"].stringValue().size(), 10u);
    EXPECT_EQ(social["gender"].stringValue(), "male");
    EXPECT_EQ(social["longitude"].doubleValue(), 37.62);
}

TEST_F(TambletDeviceInfoTest, TheEnvironmentLog)
{
    manager->setUserLocation(55.75, 37.62, 10);
    Testing::LogCapture log;
    TambletDeviceInfo().printEnvironmentInformationWithAppID("kelmora");
    std::vector<std::string> expected = {
        "[Tamblet] App ID: kelmora",
        "[Tamblet] Testing mode: off",
        "[Tamblet] SDK Version: ios-7.4.0",
        "[Tamblet] OS Version: 6.1",
        "[Tamblet] App Version: 2.3 (2)(3)",
        "[Tamblet] User Location: (55.7500°, 37.6200°) - Accuracy: ± 10.00 m",
        "[Tamblet] ID for Vendor (IDFV): 5A1B0E2C-7D3F-4E6A-9B8C-0D1E2F3A4B5C",
        "[Tamblet] ID for Advertising (IDFA): 1E2DFA89-496A-47FD-9941-DF1FC4E6484A",
        "[Tamblet] Limit Ad Tracking: false",
        "[Tamblet] MAC Address: 02:4B:4C:4D:00:01",
        "[Tamblet] Model: iPad2,1",
        "[Tamblet] Connection: wifi",
        "[Tamblet] Screen: 768,1024 (1.0)",
    };
    EXPECT_EQ(log.lines(), expected);
}

TEST(ZQBAdsReachabilityTest, StatusFromFlags)
{
    using R = NetworkReachability;
    struct Case {
        R::Flags flags;
        int internet;
        int localWiFi;
    };
    const Case cases[] = {
        {0, 0, 0},
        {R::FlagsIsWWAN, 0, 0},
        {R::FlagsReachable, 1, 0},
        {R::FlagsReachable | R::FlagsIsDirect, 1, 1},
        {R::FlagsReachable | R::FlagsIsWWAN | R::FlagsConnectionRequired, 2, 0},
        {R::FlagsReachable | R::FlagsConnectionRequired, 0, 0},
        {R::FlagsReachable | R::FlagsConnectionRequired | R::FlagsConnectionOnTraffic, 1, 0},
        {R::FlagsReachable | R::FlagsConnectionRequired | R::FlagsConnectionOnDemand, 1, 0},
        {R::FlagsReachable | R::FlagsConnectionRequired | R::FlagsConnectionOnDemand |
             R::FlagsInterventionRequired,
         0, 0},
    };
    auto internet = ZQBAdsReachability::reachabilityForInternetConnection();
    auto local = ZQBAdsReachability::reachabilityForLocalWiFi();
    ASSERT_TRUE(internet && local);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(internet->networkStatusForFlags(c.flags), c.internet);
        EXPECT_EQ(local->localWiFiStatusForFlags(c.flags), c.localWiFi);
        R::setOverride(c.flags);
        EXPECT_EQ(local->currentReachabilityStatus(), c.localWiFi);
        EXPECT_EQ(internet->connectionRequired(), bool(c.flags & R::FlagsConnectionRequired));
    }
    R::setOverride(std::nullopt);
}

} // namespace
