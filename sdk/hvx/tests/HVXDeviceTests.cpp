#include "sdk/hvx/requests/HVXRequestSignals.h"
#include "sdk/hvx/requests/detail/HVXGestureIdUtil.h"
#include "sdk/hvx/requests/detail/HVXGestureUtil.h"
#include "sdk/hvx/support/HVXDevice.h"
#include "sdk/hvx/support/HVXNetworkChecker.h"
#include "sdk/hvx/support/HVXNumberUtilities.h"
#include "sdk/hvx/support/HVXSession.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TimeZone.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/AudioSession.h"
#include "platform/network/NetworkReachability.h"
#include "platform/services/IdentifierManager.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/UIKitClasses.h"
#include "platform/uikit/Window.h"
#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

using namespace Foundation;

namespace {

void useSystemVersion(const std::string& version, bool phone = true)
{
    auto profile = phone ? System::DeviceProfile::phone() : System::DeviceProfile::tablet();
    profile.systemVersion = version;
    System::DeviceProfile::setCurrent(profile);
}

TEST(HVXDeviceTest, ComparesSystemVersions)
{
    struct Case {
        const char* version;
        int32_t major, minor, bug;
        bool atLeast;
    };
    const Case cases[] = {
        {"6.1", 6, 1, 0, true},    {"6.1", 6, 1, 1, false}, {"7.0.3", 6, 9, 9, true},
        {"4.2.1", 4, 3, 0, false}, {"4.3", 4, 3, 0, true},
    };
    for (const Case& c : cases) {
        useSystemVersion(c.version);
        EXPECT_EQ(HVXDevice::isOSAtLeastMajor(c.major, c.minor, c.bug), c.atLeast) << c.version;
    }
    useSystemVersion("6.1");
    int32_t major = -1, minor = -1, bug = -1;
    HVXDevice::getOSMajor(&major, &minor, &bug);
    EXPECT_EQ(major * 100 + minor * 10 + bug, 610);
    useSystemVersion("4.2.1");
    EXPECT_FALSE(HVXDevice::osIsSupported());
}

TEST(HVXDeviceTest, NumberTextsAndOrientationCodes)
{
    const std::pair<float, const char*> floats[] = {{2.0f, "2"},   {1.5f, "1.5"},          {0.0f, "0"},
                                                    {0.5f, "0.5"}, {1.0f / 3, "0.333333"}, {568.0f, "568"}};
    for (auto [value, text] : floats)
        EXPECT_EQ(HVXNumberUtilities::stringWithFloat(value), text);
    EXPECT_EQ(HVXNumberUtilities::md5OfString("abc"), "900150983cd24fb0d6963f7d28e17f72");
    const std::pair<std::optional<std::string>, int32_t> orientations[] = {
        {std::nullopt, 0}, {"", 0}, {"any", 1}, {"portrait", 2}, {"landscape", 3}, {"Portrait", 0}};
    for (const auto& [text, code] : orientations)
        EXPECT_EQ(HVXSupportedOrientationsFromString(text), code) << text.value_or("(none)");
}

TEST(HVXDeviceTest, DeviceKeysOnThePhone)
{
    useSystemVersion("6.1", true);
    std::string bundle = Testing::TestEnvironment::makeTempDir("bundle");
    std::ofstream(bundle + "/Info.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>CFBundleIdentifier</key><string>ru.kelmora.Test</string>"
           "<key>DTSDKName</key><string>iphoneos6.1</string><key>DTPlatformName</key><string>iphoneos</"
           "string>"
           "</dict></plist>\n";
    Bundle::setMainBundlePath(bundle);
    UserDefaults::standardUserDefaults()->setObject(Array{"RU", "en"}, "AppleLanguages");
    UIKit::Application::sharedApplication()->addInstalledScheme("kindle");
    AVFoundation::AudioSession::sharedInstance()->setCurrentRoute(
        {{{AVFoundation::AudioSessionPortHeadphones}}});

    Dictionary parameters = HVXDevice::sharedInstance()->parameters();
    EXPECT_EQ(parameters["app_name"], Value("iphone.ru.kelmora.Test")); // no version, no leading dot
    EXPECT_EQ(parameters["ios_base_sdk"], Value("6.1"));
    EXPECT_EQ(parameters["ios_metadata"], Value(Dictionary()));
    EXPECT_EQ(parameters["platform"], Value("iPhone"));
    EXPECT_EQ(parameters["submodel"], Value("iPhone4,1"));
    EXPECT_EQ(parameters["hl"], Value("ru"));
    EXPECT_EQ(parameters["u_audio"], Value("2"));
    EXPECT_EQ(parameters["u_so"], Value("p"));
    EXPECT_EQ(parameters["u_sd"], Value("2"));
    EXPECT_EQ(parameters["u_w"], Value("320"));
    EXPECT_EQ(parameters["u_h"], Value("480"));
    EXPECT_EQ(parameters["cap_bs"], Value(2));
    EXPECT_FALSE(parameters.contains("ios_ipadc"));
    EXPECT_FALSE(parameters.contains("ios_jb"));
}

TEST(HVXDeviceTest, DeviceKeysOnTheTablet)
{
    useSystemVersion("6.1", false);
    UserDefaults::standardUserDefaults()->setObject(Array{}, "AppleLanguages");
    auto application = UIKit::Application::sharedApplication();
    application->addInstalledScheme("itms-books");
    application->addInstalledScheme("kindle");
    AVFoundation::AudioSession::sharedInstance()->setCurrentRoute({});
    Dictionary parameters = HVXDevice::sharedInstance()->parameters();
    EXPECT_EQ(parameters["platform"], Value("iPad"));
    EXPECT_EQ(parameters["u_w"], Value("768"));
    EXPECT_EQ(parameters["u_sd"], Value("1"));
    EXPECT_EQ(parameters["u_audio"], Value("3"));
    EXPECT_EQ(parameters["cap_bs"], Value(3));
    EXPECT_FALSE(parameters.contains("hl")); // an empty language list: no "hl" for the process
    UserDefaults::standardUserDefaults()->setObject(Array{"en"}, "AppleLanguages");
    EXPECT_FALSE(HVXDevice::sharedInstance()->parameters().contains("hl"));
    EXPECT_EQ(std::string(Bundle::mainBundle()->objectForInfoDictionaryKey("DTSDKName").stringValue()),
              "iphoneos6.1");
    EXPECT_EQ(parameters["ios_base_sdk"], Value("6.1"));
}

TEST(HVXDeviceTest, AdvertisingIdentifierIsHashedAndTriedAgainUntilPresent)
{
    useSystemVersion("6.1");
    EXPECT_EQ(HVXDevice::sharedInstance()->deviceIdentifier(), "");
    EXPECT_TRUE(HVXDevice::sharedInstance()->deviceOptedOut());
    AdSupport::IdentifierManager::install("1E2DFA89-496A-47FD-9941-DF1FC4E6484A");
    EXPECT_EQ(HVXDevice::sharedInstance()->deviceIdentifier(),
              HVXNumberUtilities::md5OfString("1E2DFA89-496A-47FD-9941-DF1FC4E6484A"));
    EXPECT_FALSE(HVXDevice::sharedInstance()->deviceOptedOut());
    EXPECT_EQ(HVXGestureIdUtil::sharedInstance()->deviceIdentifier(), "1E2DFA89-496A-47FD-9941-DF1FC4E6484A");
    EXPECT_EQ(HVXGestureIdUtil::sharedInstance()->deviceIdentifierType(), 4);
}

TEST(HVXDeviceTest, OlderSystemsKeepAGeneratedIdentifier)
{
    useSystemVersion("5.1");
    auto identity = HVXGestureIdUtil::sharedInstance();
    std::string first = identity->deviceIdentifier();
    EXPECT_EQ(first.size(), 36u);
    EXPECT_EQ(identity->deviceIdentifier(), first);
    EXPECT_EQ(UserDefaults::standardUserDefaults()->stringForKey("madAppId"), first);
    EXPECT_EQ(identity->deviceIdentifierType(), 1);
    EXPECT_EQ(HVXDevice::sharedInstance()->deviceIdentifier(), "");
}

TEST(HVXSessionTest, ActiveUnlessBackgroundedAfterALaunchItSaw)
{
    auto session = HVXSession::sharedInstance();
    EXPECT_NE(session->sessionID(), 0u);
    EXPECT_EQ(session->sessionIDAsString(), std::to_string(session->sessionID()));
    int early = 0;
    HVXSession::addEarlyActivity([&] { ++early; });
    session->runEarlyActivities();
    session->runEarlyActivities();
    EXPECT_EQ(early, 1);
    auto application = UIKit::Application::sharedApplication();
    application->enterBackground();
    EXPECT_TRUE(session->isAppActive()); // no launch seen yet
    application->enterForeground();
    application->launch();
    application->enterBackground();
    EXPECT_FALSE(session->isAppActive());
    application->enterForeground();
    EXPECT_TRUE(session->isAppActive());
}

TEST(HVXNetworkCheckerTest, NetworkTypeFromFlags)
{
    auto checker = HVXNetworkChecker::sharedChecker();
    EXPECT_TRUE(checker->isEnabled());
    EXPECT_EQ(checker->networkTypeString(), std::nullopt); // no report yet
    using Reach = SystemConfiguration::NetworkReachability;
    const std::pair<uint32_t, std::optional<std::string>> cases[] = {
        {Reach::FlagsReachable, "wi"}, {Reach::FlagsReachable | Reach::FlagsIsWWAN, "ed"}, {0, std::nullopt}};
    for (const auto& [flags, text] : cases) {
        checker->setNetworkTypeFromFlags(flags);
        EXPECT_EQ(checker->networkTypeString(), text) << flags;
    }
    // A report from the platform reaches the shared checker on the main loop.
    Reach::setOverride(Reach::FlagsReachable | Reach::FlagsIsWWAN);
    RunLoop::main().runUntil([&] { return checker->networkType() == 3; }, std::chrono::seconds(5));
    EXPECT_EQ(checker->networkTypeString(), "ed");
    Reach::setOverride(std::nullopt);
}

TEST(HVXGestureUtilTest, ClassChainsAndTheViewWalk)
{
    UIKit::registerClasses();
    auto plain = std::make_shared<UIKit::View>(CoreGraphics::Rect{0, 0, 10, 10});
    EXPECT_EQ(HVXGestureUtil::viewInheritenceHierarchy(plain, 5), "UIVie");
    EXPECT_EQ(HVXGestureUtil::viewInheritenceHierarchy(nullptr, 5), "");
    auto button = UIKit::Button::buttonWithType(UIKit::ButtonType::Custom);
    EXPECT_EQ(HVXGestureUtil::viewInheritenceHierarchy(button, 128),
              "UIButton:UIControl:UIView:UIResponder:NSObject");

    auto window = std::make_shared<UIKit::Window>(CoreGraphics::Rect{0, 0, 320, 480});
    auto holder = std::make_shared<UIKit::View>(CoreGraphics::Rect{0, 20, 320, 100});
    auto hidden = std::make_shared<UIKit::View>(CoreGraphics::Rect{0, 0, 5, 5});
    hidden->setHidden(true);
    hidden->addSubview(std::make_shared<UIKit::View>(CoreGraphics::Rect{0, 0, 1, 1}));
    holder->addSubview(button);
    button->setFrame({10, 10, 30, 30});
    window->addSubview(holder);
    window->addSubview(hidden);
    window->makeKeyAndVisible();
    Array views = HVXGestureUtil::walkViews("");
    ASSERT_EQ(views.size(), 3u); // window, holder, button; the hidden view and its child are skipped
    EXPECT_EQ(views[2]["ViewName"].string().rfind("UIButton", 0), 0u);
    // The frame goes through the view's own conversion, so its origin counts twice: 20 + 10 + 10.
    EXPECT_EQ(views[2]["y"], Value(40));
    std::string windowChain = views[0]["ViewName"].string();
    EXPECT_EQ(HVXGestureUtil::walkViews(windowChain).size(), 1u);
    window->setHidden(true);
    EXPECT_TRUE(HVXGestureUtil::walkViews("").empty());
}

TEST(HVXGestureUtilTest, TimeZoneOffsetAndScreenMode)
{
    EXPECT_EQ(HVXTimeZoneOffsetMinutes(), 1440);
    TimeZone::setDefault(TimeZone::forSecondsFromGMT(3600)); // one hour east
    EXPECT_EQ(HVXTimeZoneOffsetMinutes(), 1500);
    TimeZone::setDefault(TimeZone::forSecondsFromGMT(-3600));
    EXPECT_EQ(HVXTimeZoneOffsetMinutes(), 1380);
    TimeZone::resetDefault();
    System::DeviceProfile::setCurrent(System::DeviceProfile::phone());
    int32_t mode[2];
    HVXMainScreenModeSize(mode);
    EXPECT_EQ(mode[0], 640);
    EXPECT_EQ(mode[1], 960);
}

std::string decodeSignal(const std::string& signal, const std::string& key)
{
    EXPECT_EQ(signal.rfind(key + "=", 0), 0u) << signal;
    std::string value = signal.substr(key.size() + 1);
    for (char& c : value)
        c = c == '-' ? '+' : c == '_' ? '/' : c;
    while (value.size() % 4)
        value += '=';
    auto data = Data::fromBase64(value);
    return data ? data->toString() : "";
}

TEST(HVXRequestSignalsTest, PacksTheFactsAndLeavesTheIdentifierOutWhenOptedOut)
{
    useSystemVersion("6.1");
    AdSupport::IdentifierManager::install("1E2DFA89-496A-47FD-9941-DF1FC4E6484A", true);
    HVXSignalRequestBegin("dudo-sdk-i-v6.6.0");
    std::string signal;
    ASSERT_EQ(HVXSignalRequestWrite(signal), 1);
    std::string record = decodeSignal(signal, "ms");
    EXPECT_EQ(record.rfind("v=dudo-sdk-i-v6.6.0&tz=1440&sm=640x960&vv=0&rf=", 0), 0u) << record;
    EXPECT_NE(record.find("&tf=0&id=1E2DFA89-496A-47FD-9941-DF1FC4E6484A&it=4"), std::string::npos) << record;

    AdSupport::IdentifierManager::install("1E2DFA89-496A-47FD-9941-DF1FC4E6484A", false);
    HVXSignalTouchSeen();
    ASSERT_EQ(HVXSignalRequestWrite(signal), 1);
    record = decodeSignal(signal, "ms");
    EXPECT_EQ(record.find("1E2DFA89"), std::string::npos) << record;
    EXPECT_NE(record.find("&tf=1"), std::string::npos) << record;

    std::string click;
    EXPECT_EQ(HVXSignalRoutineClickEntry("", click), 0);
    ASSERT_EQ(HVXSignalRoutineClickEntry("abc", click), 1);
    EXPECT_EQ(decodeSignal(click, "cs").rfind("ai=abc&tz=1440", 0), 0u);
    EXPECT_EQ(click.find_first_of("+/= &"), 2u); // only the "=" after the key
}

} // namespace
