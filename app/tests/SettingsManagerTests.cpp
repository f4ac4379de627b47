// The settings document: the base address and where it comes from, the fixed server's
// configuration, the data-set switch, storing (nulls left out, kept on disk) and the ad
// settings handed to the ad placement for each device family.
#include "app/AdPlacement.h"
#include "app/SettingsManager.h"
#include "app/tests/ServerTestSupport.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/system/DeviceProfile.h"

#include <gtest/gtest.h>

#include <cstdlib>

using Foundation::Dictionary;
using Foundation::Value;
using namespace ServerTesting;

namespace {

void storeWithoutHub(const Dictionary& settings)
{
    SettingsManager::storeSettings(settings);
}

TEST(SettingsManager, BeforeAnyDocumentEverythingAnswersTheDefaults)
{
    SettingsManager::setFixedServerURL("http://127.0.0.1:9000");
    auto settings = std::make_shared<SettingsManager>();
    EXPECT_FALSE(SettingsManager::isSettingsReceived());
    EXPECT_EQ(SettingsManager::actualURLforPath("data/data_ru.zip"),
              "http://127.0.0.1:9000/data/data_ru.zip");
    EXPECT_FALSE(settings->shouldUseFakeAppData());
    EXPECT_EQ(settings->pexora320BannerId(), std::nullopt);
    EXPECT_EQ(settings->tambletAppId(), std::nullopt);
    EXPECT_EQ(settings->fullScreenNetworkName(), std::nullopt);
    EXPECT_FALSE(settings->isFullScreenBannerEnabled());
    EXPECT_EQ(settings->fullScreenInterval(), 0);
}

TEST(SettingsManager, TheFixedServerIsConfigurationAndNeverAnOutsideDefault)
{
    EXPECT_EQ(SettingsManager::fixedServerURL(), SettingsManager::DefaultServerURL);
    EXPECT_TRUE(SettingsManager::setFixedServerURL("https://127.0.0.1:4443/"));
    EXPECT_EQ(SettingsManager::fixedServerURL(), "https://127.0.0.1:4443");
    for (const char* refused : {"ftp://127.0.0.1", "http://", "127.0.0.1:80", "", "http://a b"}) {
        EXPECT_FALSE(SettingsManager::setFixedServerURL(refused)) << refused;
        EXPECT_EQ(SettingsManager::fixedServerURL(), "https://127.0.0.1:4443") << refused;
    }
}

TEST(SettingsManager, TheEnvironmentNamesTheFixedServerWhenTheShellDoesNot)
{
    ::setenv(SettingsManager::ServerEnvironmentVariable, "http://127.0.0.1:7001", 1);
    EXPECT_EQ(SettingsManager::fixedServerURL(), "http://127.0.0.1:7001");
    EXPECT_EQ(SettingsManager::baseServerURL(), "http://127.0.0.1:7001");
}

TEST(SettingsManager, AnUnusableEnvironmentValueLeavesTheDefault)
{
    ::setenv(SettingsManager::ServerEnvironmentVariable, "file:///etc/passwd", 1);
    EXPECT_EQ(SettingsManager::fixedServerURL(), SettingsManager::DefaultServerURL);
}

TEST(SettingsManager, TheBaseAddressIsTheStoredSrvOnlyWhenItIsAnHttpAddressWithAHost)
{
    SettingsManager::setFixedServerURL("http://127.0.0.1:9000");
    struct Case {
        Value srv;
        std::string base;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8123", "http://127.0.0.1:8123"},
        {"HTTPS://example.test", "HTTPS://example.test"},
        // A base ending in "/" is kept as the server gave it: the paths then carry "//".
        {"http://127.0.0.1:8123/", "http://127.0.0.1:8123/"},
        {Value(), "http://127.0.0.1:9000"},
        {"ftp://127.0.0.1", "http://127.0.0.1:9000"},
        {"javascript:alert(1)", "http://127.0.0.1:9000"},
        {"http://", "http://127.0.0.1:9000"},
        {"not an address", "http://127.0.0.1:9000"},
        {42, "http://127.0.0.1:9000"},
    };
    for (const Case& c : cases) {
        Dictionary document{{"stat_2", 0}};
        if (!c.srv.isNull())
            document.set("srv", c.srv);
        storeWithoutHub(document);
        EXPECT_EQ(SettingsManager::baseServerURL(), c.base) << c.srv.description();
    }
    storeWithoutHub(Dictionary{{"srv", "http://127.0.0.1:8123/"}});
    EXPECT_EQ(SettingsManager::actualURLforPath("data/data_ru.zip"),
              "http://127.0.0.1:8123//data/data_ru.zip");
}

TEST(SettingsManager, TheDataSetSwitchReadsStat2AsABoolean)
{
    auto family = installRecordingFamily();
    auto settings = std::make_shared<SettingsManager>();
    AppDelegate::sharedDelegate()->setSettingsManager(settings);
    struct Case {
        Value stat;
        bool expected;
    };
    const Case cases[] = {{1, true},  {"1", true},  {true, true},   {"true", true},
                          {0, false}, {"0", false}, {false, false}, {Value(), false}};
    for (const Case& c : cases) {
        Dictionary document{{"srv", "http://127.0.0.1:1"}};
        if (!c.stat.isNull())
            document.set("stat_2", c.stat);
        SettingsManager::storeSettings(document);
        EXPECT_EQ(settings->shouldUseFakeAppData(), c.expected) << c.stat.description();
    }
}

TEST(SettingsManager, TheSwitchIsACopyRefreshedOnlyWhenTheHubsHolderIsTold)
{
    storeWithoutHub(Dictionary{{"stat_2", 1}});
    auto settings = std::make_shared<SettingsManager>();
    EXPECT_TRUE(settings->shouldUseFakeAppData());
    // Stored with no holder at the family: the existing copy stays until it refreshes.
    storeWithoutHub(Dictionary{{"stat_2", 0}});
    EXPECT_TRUE(settings->shouldUseFakeAppData());
    settings->refreshState();
    EXPECT_FALSE(settings->shouldUseFakeAppData());
}

TEST(SettingsManager, NullsAreLeftOutAndTheRestOfTheDocumentIsStoredWholeOnDisk)
{
    Dictionary document{
        {"srv", "http://127.0.0.1:8123"},
        {"stat_2", Value()},
        {"pexora_320_id", "unit-320"},
        {"extra",
         Dictionary{{"kept", 1}, {"dropped", Value()}, {"list", Foundation::Array{1, Value(), "x"}}}},
        {"fullscreen_network", Value()},
    };
    SettingsManager::storeSettings(document);

    EXPECT_TRUE(SettingsManager::isSettingsReceived());
    Dictionary onDisk = defaultsOnDisk();
    EXPECT_TRUE(onDisk[kIsSettingsReceived].boolValue());
    Dictionary expected{
        {"srv", "http://127.0.0.1:8123"},
        {"pexora_320_id", "unit-320"},
        {"extra", Dictionary{{"kept", 1}, {"list", Foundation::Array{1, "x"}}}},
    };
    EXPECT_EQ(onDisk[kSettingsKey], Value(expected));
    auto settings = std::make_shared<SettingsManager>();
    EXPECT_EQ(settings->pexora320BannerId(), "unit-320");
    EXPECT_EQ(settings->fullScreenNetworkName(), std::nullopt);
    EXPECT_EQ(SettingsManager::baseServerURL(), "http://127.0.0.1:8123");
}

TEST(SettingsManager, GettersReadTheDocumentOfTheMomentAndConvertAsTheDocumentAllows)
{
    auto settings = std::make_shared<SettingsManager>();
    storeWithoutHub(Dictionary{
        {"pexora_320_id", "p320"},
        {"pexora_468_id", "p468"},
        {"pexora_728_id", "p728"},
        {"tamblet_app_id", "t-app"},
        {"tamblet_ipad_banner_unit", "t-pad"},
        {"tamblet_iphone_banner_unit", "t-phone"},
        {"cadrelle_ipad_id", "c-pad"},
        {"cadrelle_iphone_id", 7731},
        {"fullscreen_enabled", "YES"},
        {"fullscreen_network", "tamblet"},
        {"fullscreen_interval", "15"},
    });
    EXPECT_EQ(settings->pexora320BannerId(), "p320");
    EXPECT_EQ(settings->pexora468BannerId(), "p468");
    EXPECT_EQ(settings->pexora728BannerId(), "p728");
    EXPECT_EQ(settings->tambletAppId(), "t-app");
    EXPECT_EQ(settings->tambletPadBannerUnitId(), "t-pad");
    EXPECT_EQ(settings->tambletPhoneBannerUnitId(), "t-phone");
    EXPECT_EQ(settings->cadrelleIdPad(), "c-pad");
    EXPECT_EQ(settings->cadrelleIdPhone(), "7731");
    EXPECT_TRUE(settings->isFullScreenBannerEnabled());
    EXPECT_EQ(settings->fullScreenNetworkName(), "tamblet");
    EXPECT_EQ(settings->fullScreenInterval(), 15);

    storeWithoutHub(Dictionary{{"fullscreen_interval", "soon"}, {"fullscreen_enabled", 0}});
    EXPECT_EQ(settings->fullScreenInterval(), 0);
    EXPECT_FALSE(settings->isFullScreenBannerEnabled());
    EXPECT_EQ(settings->tambletAppId(), std::nullopt);
}

TEST(SettingsManager, StoringHandsThePopupPermissionAndTheFamilysNetworkToTheAdPlacement)
{
    struct Case {
        System::DeviceProfile device;
        Dictionary document;
        bool permission;
        Value network;
    };
    const Case cases[] = {
        {System::DeviceProfile::tablet(),
         Dictionary{{"click_please", 1}, {"ipad_network", "cadrelle"}, {"iphone_network", "tamblet"}}, true,
         "cadrelle"},
        {System::DeviceProfile::phone(),
         Dictionary{{"click_please", "true"}, {"ipad_network", "cadrelle"}, {"iphone_network", "tamblet"}},
         true, "tamblet"},
        // Without "click_please" the popup is not permitted; the tablet reads only its own key.
        {System::DeviceProfile::tablet(), Dictionary{{"iphone_network", "tamblet"}}, false, Value()},
        {System::DeviceProfile::phone(), Dictionary{{"click_please", false}}, false, Value()},
    };
    for (const Case& c : cases) {
        System::DeviceProfile::setCurrent(c.device);
        auto family = installRecordingFamily();
        AppDelegate::sharedDelegate()->setSettingsManager(std::make_shared<SettingsManager>());
        auto placement = std::make_shared<AdPlacement>();
        AdPlacement::setSharedManager(placement);

        SettingsManager::storeSettings(c.document);

        std::vector<AdPlacement::Call> calls = placement->calls();
        ASSERT_EQ(calls.size(), 2u) << c.document.size();
        EXPECT_EQ(calls[0].operation, "updateAsdPopupShowPermissions");
        EXPECT_EQ(calls[0].argument, Value(c.permission));
        EXPECT_EQ(calls[1].operation, "updateADSforName");
        EXPECT_EQ(calls[1].argument, c.network);
    }
}

TEST(SettingsManager, WithoutAHoldingHubStoringTellsTheAdPlacementNothing)
{
    auto placement = std::make_shared<AdPlacement>();
    AdPlacement::setSharedManager(placement);
    storeWithoutHub(Dictionary{{"click_please", 1}, {"ipad_network", "pexora"}});
    EXPECT_TRUE(placement->calls().empty());
    EXPECT_TRUE(SettingsManager::isSettingsReceived());
}

} // namespace
