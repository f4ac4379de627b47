// The application and device information the SDK sends: the bundle map from test bundles
// (names, versions, provisioning profiles), the device map and its texts, the digests, and the
// ShareUDID vote across pasteboards shared by the applications of one device.
#include "sdk/bekloft/BKApplicationInformation.h"
#include "sdk/bekloft/BKDeviceInfo.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/network/NetworkReachability.h"
#include "platform/services/IdentifierManager.h"
#include "platform/services/TelephonyNetworkInfo.h"
#include "platform/system/DeviceProfile.h"
#include "platform/system/SystemLog.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Pasteboard.h"
#include "testing/TestBundle.h"

#include <gtest/gtest.h>

#include <regex>

using Foundation::Dictionary;
using Foundation::Value;
using Testing::TestBundle;

namespace DeviceInfoTests {

void useBundle(const Dictionary& info, TestBundle::Profile profile = TestBundle::Profile::None)
{
    static int s_count = 0;
    Foundation::Bundle::setMainBundlePath(TestBundle::make("app" + std::to_string(++s_count), info, profile));
    BKApplicationInformation::resetForTesting();
    BKDeviceInfo::resetForTesting();
}

TEST(BKApplicationInformation, NamesAndVersionsComeFromTheBundle)
{
    struct Case {
        Dictionary info;
        std::string name;
        std::string version;
    };
    const Case cases[] = {
        {Dictionary{{"CFBundleDisplayName", "Shown"},
                    {"CFBundleName", "Name"},
                    {"CFBundleExecutable", "exe"},
                    {"CFBundleShortVersionString", "1.2"},
                    {"CFBundleVersion", "345"}},
         "Shown", "1.2 (345)"},
        {Dictionary{
             {"CFBundleName", "Name"}, {"CFBundleExecutable", "exe"}, {"CFBundleShortVersionString", "1.2"}},
         "Name", "1.2"},
        {Dictionary{{"CFBundleExecutable", "exe"}, {"CFBundleVersion", "345"}}, "exe", "345"},
        {Dictionary{{"CFBundleIdentifier", "com.example.beta"}}, "Unknown", "unknown_version"},
    };
    for (const Case& c : cases) {
        useBundle(c.info);
        System::SystemLog::clearEntries();
        Dictionary map = BKApplicationInformation::bundleInformation();
        EXPECT_EQ(map.get("app_name").stringValue(), c.name);
        EXPECT_EQ(map.get("app_version").stringValue(), c.version);
        bool warned = false;
        for (const auto& entry : System::SystemLog::entries())
            warned =
                warned || entry.message.find("Bekloft: Unable to find the application name. To resolve set "
                                             "CFBundleIdentifier, CFBundleName or CFBundleExecutable") !=
                              std::string::npos;
        EXPECT_EQ(warned, c.name == "Unknown") << c.name;
    }
    EXPECT_EQ(BKApplicationInformation::bundleInformation().get("bundle_identifier").stringValue(),
              "com.example.beta");
    EXPECT_FALSE(BKApplicationInformation::bundleInformation().contains("application_token"));
    BKApplicationInformation::setApplicationToken("tok");
    EXPECT_EQ(BKApplicationInformation::bundleInformation().get("application_token").stringValue(), "tok");
    EXPECT_TRUE(std::regex_match(BKApplicationInformation::bundleInformation().get("uuid").stringValue(),
                                 std::regex("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}")))
        << "the build id of this program, as a UUID";
}

TEST(BKApplicationInformation, TheProvisioningProfileDecidesTheDistributionMethod)
{
    struct Case {
        TestBundle::Profile profile;
        std::optional<std::string> method;
        bool allowed;
    };
    const Case cases[] = {
        {TestBundle::Profile::AdHoc, "ad_hoc", true},
        {TestBundle::Profile::Enterprise, "enterprise", true},
        {TestBundle::Profile::Unreadable, "unknown", true},
        {TestBundle::Profile::None, std::nullopt, false}, // nothing here is encrypted
    };
    for (const Case& c : cases) {
        useBundle(Dictionary{{"CFBundleName", "Beta"}}, c.profile);
        EXPECT_EQ(BKApplicationInformation::getDistributionMethod(), c.method);
        EXPECT_EQ(BKApplicationInformation::allowInAppUpdate(), c.allowed);
        EXPECT_EQ(BKApplicationInformation::allowDeviceIdentifier(), c.allowed);
        Value method = BKApplicationInformation::bundleInformation().get("distribution_method");
        EXPECT_EQ(method.isNull(), !c.method);
        // The device identifier is taken only where it is allowed.
        BKDeviceInfo::setDeviceIdentifier("device-1");
        EXPECT_EQ(BKDeviceInfo::deviceInformation().contains("udid"), c.allowed);
        BKDeviceInfo::setDeviceIdentifier("device-2");
        if (c.allowed) {
            EXPECT_EQ(BKDeviceInfo::deviceInformation().get("udid").stringValue(), "device-2");
        }
    }
}

TEST(BKCrypto, Sha1OfTextUpToItsFirstNul)
{
    EXPECT_EQ(BKCrypto::sha1(std::nullopt), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(BKCrypto::sha1(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(BKCrypto::sha1("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(BKCrypto::sha1(std::string("abc\0def", 7)), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

TEST(BKDeviceInfo, TheDeviceMapAndItsLaterAdditions)
{
    useBundle(Dictionary{{"CFBundleName", "Beta"}}, TestBundle::Profile::AdHoc);
    CoreTelephony::TelephonyNetworkInfo::setCarrierNameOverride(std::optional<std::string>());
    AdSupport::IdentifierManager::install("1E2DFA89-496A-47FD-9941-DF1FC4E6484A", false);
    Foundation::UserDefaults::standardUserDefaults()->setObject(Value("ru_RU"), "AppleLocale");
    SystemConfiguration::NetworkReachability::setOverride(
        SystemConfiguration::NetworkReachability::FlagsReachable);
    BKDeviceInfo::addCustomEnvironmentInformation("blue", "team");

    Dictionary map = BKDeviceInfo::deviceInformation();
    EXPECT_EQ(map.get("ad_id").stringValue(), "1E2DFA89-496A-47FD-9941-DF1FC4E6484A");
    EXPECT_EQ(map.get("ad_track_enabled"), Value(false));
    EXPECT_EQ(map.get("device_model").stringValue(), System::DeviceProfile::current().machine);
    EXPECT_FALSE(map.get("device_architecture").stringValue().empty());
    EXPECT_EQ(map.get("os_version").stringValue(), UIKit::Device::currentDevice()->systemVersion());
    ASSERT_TRUE(map.contains("carrier"));
    EXPECT_TRUE(map.get("carrier").isNull()) << "a carrier without a name";
    EXPECT_EQ(map.get("firmware").stringValue(), "");
    EXPECT_EQ(map.get("locale").stringValue(), "ru_RU");
    EXPECT_EQ(map.get("connection_state").stringValue(), "Wifi Active");
    EXPECT_EQ(map.get("time_zone_offset").integerValue(), 0);
    EXPECT_EQ(map.get("open_udid").stringValue().size(), 40u);
    EXPECT_EQ(map.get("custom_environment"), Value(Dictionary{{"team", "blue"}}));
    EXPECT_FALSE(map.contains("udid"));

    BKDeviceInfo::addCustomEnvironmentInformation(std::nullopt, "team");
    BKDeviceInfo::addCustomEnvironmentInformation("1", "build");
    EXPECT_EQ(BKDeviceInfo::deviceInformation().get("custom_environment"), Value(Dictionary{{"build", "1"}}));
    SystemConfiguration::NetworkReachability::setOverride(std::nullopt);
}

TEST(BKDeviceInfo, AbsentFrameworksLeaveTheirKeysOut)
{
    useBundle(Dictionary{{"CFBundleName", "Beta"}});
    CoreTelephony::TelephonyNetworkInfo::setCarrierNameOverride(std::optional<std::string>("Kelnet"));
    Dictionary map = BKDeviceInfo::deviceInformation();
    EXPECT_FALSE(map.contains("ad_id")) << "no advertising identifier installed";
    EXPECT_FALSE(map.contains("ad_track_enabled"));
    EXPECT_EQ(map.get("carrier").stringValue(), "Kelnet");
}

TEST(BKDeviceInfo, Texts)
{
    using SystemConfiguration::NetworkReachability;
    const std::pair<int, const char*> orientations[] = {
        {0, "Unknown"},        {1, "Portriat"}, {2, "PortraitUpsideDown"}, {3, "LandscapeLeft"},
        {4, "LandscapeRight"}, {5, "FaceUp"},   {6, "FaceDown"},           {7, "Unknown"}};
    for (auto [value, text] : orientations) {
        auto profile = System::DeviceProfile::current();
        profile.orientation = value;
        System::DeviceProfile::setCurrent(profile);
        EXPECT_EQ(BKDeviceInfo::orientation(), text) << value;
    }
    auto device = UIKit::Device::currentDevice();
    const std::pair<UIKit::DeviceBatteryState, const char*> batteries[] = {
        {UIKit::DeviceBatteryState::Unknown, "Unknown"},
        {UIKit::DeviceBatteryState::Unplugged, "Unplugged"},
        {UIKit::DeviceBatteryState::Charging, "Charging"},
        {UIKit::DeviceBatteryState::Full, "Full"}};
    for (auto [state, text] : batteries) {
        device->setBatteryState(state);
        EXPECT_EQ(BKDeviceInfo::batteryState(), text);
    }
    const std::pair<NetworkReachability::Flags, const char*> connections[] = {
        {NetworkReachability::FlagsReachable, "Wifi Active"},
        {NetworkReachability::FlagsReachable | NetworkReachability::FlagsIsWWAN, "Cellular Active"},
        {0, "No Connection"}};
    for (auto [flags, text] : connections) {
        NetworkReachability::setOverride(flags);
        EXPECT_EQ(BKDeviceInfo::connectivityState(), text);
    }
    NetworkReachability::setOverride(std::nullopt);
}

// ---- ShareUDID -----------------------------------------------------------------------------

std::string slot(int n)
{
    return "org.ShareUDID.slot." + std::to_string(n);
}

void putSlot(int n, const std::string& value, const std::string& appUID)
{
    auto board = UIKit::Pasteboard::pasteboardWithName(slot(n), true);
    board->setPersistent(true);
    BK_ShareUDID::_setDict(Dictionary{{"ShareUDID", value}, {"ShareUDID_appUID", appUID}}, slot(n));
}

const std::string A(40, 'a');
const std::string B(40, 'b');

class BKShareUDIDTest : public ::testing::Test {
protected:
    void SetUp() override { BK_ShareUDID::resetForTesting(); }
    void TearDown() override
    {
        for (int n = 0; n < 100; ++n)
            UIKit::Pasteboard::removePasteboardWithName(slot(n));
    }
};

TEST_F(BKShareUDIDTest, TheMostFrequentValueWinsAndGoesIntoTheFirstFreeSlot)
{
    putSlot(1, A, "other-1");
    putSlot(2, A, "other-2");
    putSlot(3, B, "other-3");
    BK_ShareUDID::Status status;
    EXPECT_EQ(BK_ShareUDID::valueWithError(&status), A);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(status.description, "ShareUDID succesfully retrieved");
    Dictionary written = BK_ShareUDID::_getDictFromPasteboard(slot(0));
    EXPECT_EQ(written.get("ShareUDID").stringValue(), A);
    EXPECT_EQ(written.get("ShareUDID_slot").stringValue(), slot(0));
    EXPECT_TRUE(UIKit::Pasteboard::pasteboardWithName(slot(0), false)->isPersistent());
    auto local = Foundation::UserDefaults::standardUserDefaults()->dictionaryForKey("ShareUDID");
    ASSERT_TRUE(local);
    EXPECT_EQ(local->get("ShareUDID").stringValue(), A);
    EXPECT_TRUE(local->get("ShareUDID_createdTS").isDate());

    EXPECT_EQ(BK_ShareUDID::valueWithError(&status), A);
    EXPECT_EQ(status.description, "ShareUDID in cache from first call");
}

TEST_F(BKShareUDIDTest, AFreshValueWhenNoSlotHoldsOneAndADiscrepancyIsReported)
{
    std::string fresh = BK_ShareUDID::value();
    EXPECT_TRUE(std::regex_match(fresh, std::regex("[0-9a-f]{40}"))) << fresh;
    EXPECT_EQ(BK_ShareUDID::_getDictFromPasteboard(slot(0)).get("ShareUDID").stringValue(), fresh);

    // Another application's value now holds more slots than ours.
    BK_ShareUDID::resetForTesting();
    putSlot(1, B, "other-1");
    putSlot(2, B, "other-2");
    BK_ShareUDID::Status status;
    EXPECT_EQ(BK_ShareUDID::valueWithError(&status), fresh) << "the local record is the reliable one";
    EXPECT_EQ(status.code, 2);
}

TEST_F(BKShareUDIDTest, OptingOutAnswersZerosUntilOptedInAgain)
{
    std::string value = BK_ShareUDID::value();
    BK_ShareUDID::setOptOut(true);
    BK_ShareUDID::Status status;
    EXPECT_EQ(BK_ShareUDID::valueWithError(&status), std::string(40, '0'));
    EXPECT_EQ(status.code, 1);
    EXPECT_NE(status.description.find("is opted-out from ShareUDID as of"), std::string::npos)
        << status.description;
    BK_ShareUDID::setOptOut(false);
    EXPECT_EQ(BK_ShareUDID::value(), value);
}

TEST_F(BKShareUDIDTest, AnUnreadableSlotRecordCountsAsFree)
{
    auto board = UIKit::Pasteboard::pasteboardWithName(slot(0), true);
    board->setPersistent(true);
    board->setData(Foundation::Data::fromString("not an archive"), "org.ShareUDID");
    EXPECT_TRUE(BK_ShareUDID::_getDictFromPasteboard(slot(0)).empty());
    std::string value = BK_ShareUDID::value();
    EXPECT_EQ(BK_ShareUDID::_getDictFromPasteboard(slot(0)).get("ShareUDID").stringValue(), value);
}

} // namespace DeviceInfoTests
