// The manager's decisions on a manual clock with the test's own user defaults: the network a
// settings document names, the 48-hour pause after a click, the daily popup and the full-screen
// clock. No family is shown and the SDKs point at a closed loopback port, so nothing is placed.
#include "screens/ads/ADSManager.h"

#include "screens/ads/tests/AdsTestSupport.h"

#include "platform/system/DeviceProfile.h"
#include "testing/LogCapture.h"
#include "testing/ManualClock.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace AdsTesting;

constexpr double Now = 1700000000.0;

class ADSManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        System::DeviceProfile::setCurrent(System::DeviceProfile::phone());
        pointSdksAt("https://127.0.0.1:" + std::to_string(Testing::HttpServer::closedPort()));
        manager = installManager();
    }
    void TearDown() override { resetSdkHosts(); }

    std::vector<std::string> updateLines() const
    {
        std::vector<std::string> found;
        for (const std::string& line : log.lines())
            if (line.starts_with("Update to"))
                found.push_back(line);
        return found;
    }

    Testing::ManualClock clock{Now};
    Testing::LogCapture log;
    std::shared_ptr<ADSManager> manager;
};

TEST_F(ADSManagerTest, TheNetworkNameChoosesTheNetworkStoresItAndSaysSoForTheThreeNames)
{
    struct Case {
        std::optional<std::string> name;
        ADSNetwork network;
        std::optional<std::string> line;
    };
    const Case cases[] = {
        {"tamblet", ADSNetworkTamblet, "Update to Tamblet"},
        {"pexora", ADSNetworkPexora, "Update to Pexora"},
        {"cadrelle", ADSNetworkCadrelle, "Update to Cadrelle"},
        {std::nullopt, ADSNetworkPexora, std::nullopt},
        {"quenwick", ADSNetworkPexora, std::nullopt},
        {"Tamblet", ADSNetworkPexora, std::nullopt},
        {"", ADSNetworkPexora, std::nullopt},
    };
    // Ad-free: the choice is made and stored, and nothing is placed.
    setAdsRemoved(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.value_or("(missing)"));
        manager->saveCurrentNetwork(ADSNetworkNone);
        log.clear();
        manager->updateADSforName(c.name);
        EXPECT_EQ(manager->currentNetworkName(), c.network);
        EXPECT_EQ(defaults()->integerForKey(ADSManager::NetworkNameKey), c.network);
        EXPECT_EQ(ADSManager().currentNetworkName(), c.network) << "a new manager reads it back";
        EXPECT_EQ(updateLines(), c.line ? std::vector<std::string>{*c.line} : std::vector<std::string>{});
    }
}

TEST_F(ADSManagerTest, BeforeAnyDocumentTheNetworkIsNone)
{
    EXPECT_EQ(manager->currentNetworkName(), ADSNetworkNone);
    EXPECT_EQ(AdPlacement::sharedManager()->currentNetworkName(), ADSNetworkNone);
}

TEST_F(ADSManagerTest, TheClickPausesEveryAdForExactlyFortyEightHours)
{
    const double past = Foundation::Date::distantPast().timeIntervalSince1970();
    struct Case {
        const char* what;
        std::optional<double> click; // seconds before now
        bool paused;
        std::optional<double> storedAfter; // absolute; nothing: none stored
    };
    const Case cases[] = {
        {"no click", std::nullopt, false, std::nullopt},
        {"the distant past", Now - past, false, past},
        {"one second ago", 1, true, Now - 1},
        {"a second short of 48 hours", 172799, true, Now - 172799},
        {"exactly 48 hours ago", 172800, false, past},
        {"three days ago", 3 * 86400, false, past},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        defaults()->removeObjectForKey(ADSManager::ClickDateKey);
        if (c.click)
            setDate(ADSManager::ClickDateKey, Now - *c.click);
        EXPECT_EQ(manager->adsTemporaryRemoved(), c.paused);
        EXPECT_EQ(storedDate(ADSManager::ClickDateKey), c.storedAfter);
    }
}

TEST_F(ADSManagerTest, AClickStoresItsDateAndTheFirstCheckAfterTheDaysEndsThePause)
{
    manager->didClickedOnAds();
    EXPECT_EQ(storedDate(ADSManager::ClickDateKey), Now);
    EXPECT_TRUE(manager->adsTemporaryRemoved());
    EXPECT_FALSE(manager->adsPromotionToShow()) << "no popup while paused";
    clock.advance(172800);
    EXPECT_FALSE(manager->adsTemporaryRemoved());
    EXPECT_EQ(storedDate(ADSManager::ClickDateKey), Foundation::Date::distantPast().timeIntervalSince1970());
}

TEST_F(ADSManagerTest, ThePopupShowsOnceADayWhenTheServerAllowsIt)
{
    struct Case {
        const char* what;
        std::optional<double> shown; // seconds before now (negative: in the future)
        bool permission;
        bool answer;
        std::optional<double> storedAfter;
    };
    const Case cases[] = {
        {"first decision, allowed", std::nullopt, true, false, Now},
        {"first decision, refused", std::nullopt, false, false, Now},
        {"a day and a second later, allowed", 86401, true, true, Now - 86401},
        {"a day and a second later, refused", 86401, false, false, Now - 86401},
        {"exactly a day later", 86400, true, false, Now - 86400},
        {"an hour later", 3600, true, false, Now - 3600},
        {"a date in the future, allowed", -3600, true, true, Now + 3600},
        {"a date in the future, refused", -3600, false, false, Now + 3600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        defaults()->removeObjectForKey(ADSManager::PopupDateKey);
        if (c.shown)
            setDate(ADSManager::PopupDateKey, Now - *c.shown);
        manager->updateAsdPopupShowPermissions(c.permission);
        EXPECT_EQ(manager->adsPromotionToShow(), c.answer);
        EXPECT_EQ(storedDate(ADSManager::PopupDateKey), c.storedAfter);
    }
}

TEST_F(ADSManagerTest, ThePopupPermissionComesFromClickPleaseOfEachDocument)
{
    storeSettings(Foundation::Dictionary{{"click_please", true}});
    EXPECT_TRUE(defaults()->boolForKey(ADSManager::CanShowAdsPopupKey));
    storeSettings(Foundation::Dictionary{{"iphone_network", "pexora"}});
    EXPECT_FALSE(defaults()->boolForKey(ADSManager::CanShowAdsPopupKey)) << "a missing key refuses";
}

// The full-screen clock: each step is a playback end at that many seconds after the start;
// whether it requested an ad shows in the date stored.
TEST_F(ADSManagerTest, TheFullScreenClockShowsAtTheServersInterval)
{
    struct Case {
        const char* what;
        Foundation::Dictionary settings;
        bool adsRemoved;
        bool paused;
        std::vector<std::pair<double, bool>> ends; // (seconds after the start, shows)
        bool disabledLine;
    };
    auto enabled = [](int64_t interval, const char* network) {
        return Foundation::Dictionary{
            {"fullscreen_enabled", true}, {"fullscreen_interval", interval}, {"fullscreen_network", network}};
    };
    const Case cases[] = {
        {"disabled",
         Foundation::Dictionary{{"fullscreen_interval", int64_t(0)}},
         false,
         false,
         {{0, false}, {3600, false}},
         true},
        {"interval 0",
         enabled(0, "other"),
         false,
         false,
         {{0, true}, {0, false}, {1, true}, {2, true}},
         false},
        {"interval 5",
         enabled(5, "other"),
         false,
         false,
         {{0, true}, {240, false}, {360, true}, {600, false}},
         false},
        {"exactly 5 minutes",
         enabled(5, "other"),
         false,
         false,
         {{0, true}, {300, false}, {301, true}},
         false},
        {"no network named",
         Foundation::Dictionary{{"fullscreen_enabled", true}},
         false,
         false,
         {{0, true}, {1, true}},
         false},
        {"ads removed", enabled(0, "tamblet"), true, false, {{0, false}, {60, false}}, false},
        {"paused", enabled(0, "cadrelle"), false, true, {{0, false}, {60, false}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const double start = Foundation::Date::now().timeIntervalSince1970();
        defaults()->removeObjectForKey(ADSManager::FullScreenDateShowKey);
        defaults()->removeObjectForKey(ADSManager::ClickDateKey);
        if (c.paused)
            setDate(ADSManager::ClickDateKey, start);
        setAdsRemoved(c.adsRemoved);
        SettingsManager::storeSettings(c.settings);
        log.clear();
        double at = 0;
        std::optional<double> expected;
        for (auto [seconds, shows] : c.ends) {
            ASSERT_GE(seconds, at);
            clock.advance(seconds - at);
            at = seconds;
            manager->showFullScreenBanner();
            if (shows)
                expected = start + seconds;
            EXPECT_EQ(storedDate(ADSManager::FullScreenDateShowKey), expected) << "at " << seconds << " s";
        }
        EXPECT_EQ(log.count("Full Screen Disabled"), c.disabledLine ? c.ends.size() : 0u);
    }
}

} // namespace
