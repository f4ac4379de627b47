// The cache upgrade on first run, and the update alert as the tester meets it: which offers make
// one, its texts and buttons, the message hidden in landscape on the phone, and what each button
// leaves behind (a skipped build, an opened install link).
#include "sdk/bekloft/BKAppUpdater.h"
#include "sdk/bekloft/BKApplicationInformation.h"
#include "sdk/bekloft/BKSDK.h"
#include "sdk/bekloft/BKSDKUpgradeManager.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/Window.h"
#include "testing/ManualClock.h"
#include "testing/TestBundle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using Foundation::Dictionary;
using Foundation::Value;

namespace AppUpdaterTests {

std::string readUpdaterFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(BKSDKUpgradeManager, TheFirstRunWipesTheFolderAndWrites13)
{
    const std::string cache = bk_cache_directory();
    std::ofstream(cache + "/left-over.msgpack") << "old layout";
    std::filesystem::create_directories(cache + "/BKEventManager/events");
    BKSDKUpgradeManager::sharedSDKUpgradeManager()->upgradeSDKIfNecessary();
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(cache))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"latest_upgrade_version.msgpack"});
    // A map of one pair, "version" and an int 32.
    EXPECT_EQ(readUpdaterFile(cache + "/latest_upgrade_version.msgpack"),
              std::string("\x81\xa7version\xd2\x00\x00\x00\x0d", 14));

    std::ofstream(cache + "/kept.msgpack") << "new layout";
    BKSDKUpgradeManager::sharedSDKUpgradeManager()->upgradeSDKIfNecessary();
    EXPECT_TRUE(std::filesystem::exists(cache + "/kept.msgpack")) << "the second run leaves the folder alone";

    // A version that is no number counts as 0: the wipe runs again.
    std::ofstream(cache + "/latest_upgrade_version.msgpack", std::ios::binary) << "\x81\xa7version\xa2"
                                                                                  "13";
    BKSDKUpgradeManager::sharedSDKUpgradeManager()->upgradeSDKIfNecessary();
    EXPECT_FALSE(std::filesystem::exists(cache + "/kept.msgpack"));
}

Dictionary offer()
{
    return Dictionary{{"version", "2.1"},
                      {"title", "Kelmora"},
                      {"release_notes", "Faster lists"},
                      {"company_name", "Kelmora"},
                      {"plist_url", "itms-services://?action=download-manifest&url=https://"
                                    "beta.example/app.plist"},
                      {"release_date", "2026-12-01"},
                      {"size", "12 MB"}};
}

class BKAppUpdaterTest : public ::testing::Test {
protected:
    void SetUp() override { useDevice(System::DeviceProfile::tablet(), Testing::TestBundle::Profile::AdHoc); }
    void TearDown() override
    {
        for (const auto& alert : UIKit::AlertView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(0, false);
        Testing::ManualClock::runMainPending();
    }

    static void useDevice(const System::DeviceProfile& profile, Testing::TestBundle::Profile provisioning)
    {
        System::DeviceProfile::setCurrent(profile);
        Foundation::Bundle::setMainBundlePath(Testing::TestBundle::make(
            "beta",
            Dictionary{
                {"CFBundleName", "Kelmora"}, {"CFBundleShortVersionString", "2.0"}, {"CFBundleVersion", "7"}},
            provisioning));
        BKApplicationInformation::resetForTesting();
        BKCompatibility::resetForTesting();
    }
    // Shows the offer's alert as the handshake does and answers it.
    static std::shared_ptr<UIKit::AlertView> shown(const Dictionary& reply)
    {
        auto alert = BKAppUpdater::updateAlert(reply);
        if (alert)
            alert->show();
        return alert;
    }
    static std::vector<std::string> buttons(const UIKit::AlertView& alert)
    {
        std::vector<std::string> titles;
        for (int i = 0; i < alert.numberOfButtons(); ++i)
            titles.push_back(alert.buttonTitleAtIndex(i));
        return titles;
    }
    Testing::ManualClock clock;
    std::shared_ptr<UIKit::Window> window = [] {
        auto w = std::make_shared<UIKit::Window>(UIKit::Screen::mainScreen()->bounds());
        w->makeKeyAndVisible();
        return w;
    }();
};

TEST_F(BKAppUpdaterTest, OnlyACompleteOfferMakesAnAlert)
{
    auto alert = BKAppUpdater::updateAlert(offer());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Kelmora 2.1\nNow Available");
    EXPECT_EQ(alert->message(),
              "Faster lists\n\n---\nKelmora 2.1\nSize: 12 MB\nRelease Date: 2026-12-01\nCompany: "
              "Kelmora\n\n(Current Version: 2.0 (7))");
    EXPECT_TRUE(BKAppUpdater::isAlertShowing());
    EXPECT_FALSE(BKAppUpdater::updateAlert(offer())) << "one alert at a time";
    alert.reset();
    EXPECT_FALSE(BKAppUpdater::isAlertShowing()) << "the helper lives as long as its alert";

    for (const char* key :
         {"version", "title", "release_notes", "company_name", "plist_url", "release_date", "size"}) {
        Dictionary missing = offer();
        missing.remove(key);
        EXPECT_FALSE(BKAppUpdater::updateAlert(missing)) << key << " missing";
        Dictionary empty = offer();
        empty.set(key, "");
        EXPECT_FALSE(BKAppUpdater::updateAlert(empty)) << key << " empty";
        Dictionary number = offer();
        number.set(key, 3);
        EXPECT_FALSE(BKAppUpdater::updateAlert(number)) << key << " a number";
    }
    Dictionary badForce = offer();
    badForce.set("force_upgrade", "yes");
    EXPECT_FALSE(BKAppUpdater::updateAlert(badForce));

    BKAppUpdater::_setInAppUpdatesDisabledInternal(true);
    EXPECT_FALSE(BKAppUpdater::updateAlert(offer()));
    BKAppUpdater::_setInAppUpdatesDisabledInternal(false);

    // A build that may not update in place (no distribution method) never sees one.
    useDevice(System::DeviceProfile::tablet(), Testing::TestBundle::Profile::None);
    EXPECT_FALSE(BKAppUpdater::updateAlert(offer()));
}

TEST_F(BKAppUpdaterTest, AForcedOfferHasInstallAloneAndShowsForASkippedBuild)
{
    auto alert = BKAppUpdater::updateAlert(offer());
    ASSERT_TRUE(alert);
    EXPECT_EQ(buttons(*alert), (std::vector<std::string>{"Install", "Not Now", "Skip This Build"}));
    EXPECT_EQ(alert->cancelButtonIndex(), 2);
    alert.reset();

    BKAppUpdater::skipVersion("2.1");
    EXPECT_FALSE(BKAppUpdater::updateAlert(offer()));
    Dictionary forced = offer();
    forced.set("force_upgrade", 1);
    alert = BKAppUpdater::updateAlert(forced);
    ASSERT_TRUE(alert);
    EXPECT_EQ(buttons(*alert), std::vector<std::string>{"Install"});
    EXPECT_EQ(alert->cancelButtonIndex(), -1);
    alert.reset();
    forced.set("force_upgrade", 0);
    EXPECT_FALSE(BKAppUpdater::updateAlert(forced)) << "a false force is no force";
}

TEST_F(BKAppUpdaterTest, OnThePhoneLandscapeHidesTheMessage)
{
    useDevice(System::DeviceProfile::phone(), Testing::TestBundle::Profile::AdHoc);
    auto application = UIKit::Application::sharedApplication();
    application->setStatusBarOrientation(UIKit::InterfaceOrientationLandscapeRight);
    auto alert = shown(offer());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "") << "landscape at presentation";
    application->setStatusBarOrientation(UIKit::InterfaceOrientationPortrait);
    EXPECT_NE(alert->message().find("Faster lists"), std::string::npos);
    application->setStatusBarOrientation(UIKit::InterfaceOrientationLandscapeLeft);
    EXPECT_EQ(alert->message(), "");
    alert->dismissWithClickedButtonIndex(1, false);
    alert.reset();
    Testing::ManualClock::runMainPending();

    Dictionary forced = offer();
    forced.set("force_upgrade", 1);
    alert = shown(forced);
    ASSERT_TRUE(alert);
    EXPECT_NE(alert->message().find("Faster lists"), std::string::npos) << "a forced offer keeps its message";
    application->setStatusBarOrientation(UIKit::InterfaceOrientationPortrait);
}

TEST_F(BKAppUpdaterTest, TheTabletKeepsTheMessageInLandscape)
{
    UIKit::Application::sharedApplication()->setStatusBarOrientation(
        UIKit::InterfaceOrientationLandscapeRight);
    auto alert = shown(offer());
    ASSERT_TRUE(alert);
    EXPECT_NE(alert->message().find("Faster lists"), std::string::npos);
}

TEST_F(BKAppUpdaterTest, EachButtonLeavesItsMark)
{
    auto defaults = Foundation::UserDefaults::standardUserDefaults();
    // "Not Now": nothing stored, and the same offer shows again once the alert is gone.
    std::weak_ptr<UIKit::AlertView> first = shown(offer());
    ASSERT_TRUE(first.lock());
    first.lock()->clickButtonAtIndex(1);
    clock.advanceAndRun(1);
    EXPECT_TRUE(first.expired());
    EXPECT_FALSE(defaults->stringForKey(BKAppUpdater::SkipVersionKey));

    // "Skip This Build": the version is stored and the next offer of it shows nothing.
    std::weak_ptr<UIKit::AlertView> second = shown(offer());
    ASSERT_TRUE(second.lock());
    EXPECT_EQ(second.lock()->message().empty(), false);
    second.lock()->clickButtonAtIndex(2);
    clock.advanceAndRun(1);
    EXPECT_EQ(defaults->stringForKey(BKAppUpdater::SkipVersionKey), "2.1");
    EXPECT_FALSE(BKAppUpdater::updateAlert(offer()));

    // "Install": the install link is opened and the updater notes it.
    Dictionary newer = offer();
    newer.set("version", "2.2");
    std::weak_ptr<UIKit::AlertView> third = shown(newer);
    ASSERT_TRUE(third.lock());
    third.lock()->clickButtonAtIndex(0);
    clock.advanceAndRun(1);
    const auto& opened = UIKit::Application::sharedApplication()->openedURLs();
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened.back().absoluteString(), newer.get("plist_url").stringValue());
    bk_sync_on_sdk_queue([] {});
    EXPECT_TRUE(BKAppUpdater::isUpdating());
    EXPECT_EQ(defaults->stringForKey(BKAppUpdater::SkipVersionKey), "2.1");
}

} // namespace AppUpdaterTests
