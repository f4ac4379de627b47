// The server requests against the built-in demo server: the road from the settings document
// through the alerts, the archive's date and the archive, to the show and episode details.
#include "app/AlertsModel.h"
#include "app/ServerModel.h"
#include "app/SettingsManager.h"
#include "app/tests/ServerTestSupport.h"
#include "demo/DemoServer.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/FileManager.h"
#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>

using Foundation::Dictionary;
using Foundation::Value;
using namespace ServerTesting;

namespace {

class ServerModelDemoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        family = installRecordingFamily();
        AppDelegate::sharedDelegate()->setSettingsManager(std::make_shared<SettingsManager>());
        std::string error;
        Demo::DemoServer::Options options;
        options.shows = 4;
        options.seed = 11;
        options.dataDir = Testing::TestEnvironment::makeTempDir("demo");
        auto started = demo.start(options, &error);
        ASSERT_TRUE(started) << error;
        addresses = *started;
        SettingsManager::setFixedServerURL(addresses.baseURL);
    }

    // Fetches and stores the settings document, as the settings handler does.
    void receiveSettings()
    {
        Answer settings;
        model->requestAppInitializationSetitngs(settings.handler());
        ASSERT_TRUE(runMainUntil([&] { return settings.arrived(); }));
        ASSERT_TRUE(settings.response);
        SettingsManager::storeSettings(*settings.response);
    }

    std::shared_ptr<RecordingFamily> family;
    Demo::DemoServer demo;
    Demo::DemoServer::Addresses addresses;
    std::shared_ptr<ServerModel> model = std::make_shared<ServerModel>();
};

TEST_F(ServerModelDemoTest, TheSettingsDocumentNamesTheBaseAddressAndTheAdSettings)
{
    receiveSettings();
    EXPECT_TRUE(SettingsManager::isSettingsReceived());
    EXPECT_EQ(SettingsManager::baseServerURL(), addresses.baseURL);
    EXPECT_FALSE(AppDelegate::sharedDelegate()->settingsManager()->shouldUseFakeAppData());
    EXPECT_TRUE(AppDelegate::sharedDelegate()->settingsManager()->isFullScreenBannerEnabled());
    EXPECT_EQ(AppDelegate::sharedDelegate()->settingsManager()->fullScreenInterval(), 10);
}

TEST_F(ServerModelDemoTest, TheAlertsReachTheSharedModelAndTheCatalogueScreenOnTheMainThread)
{
    model->checkUpdateForAlerts();
    ASSERT_TRUE(runMainUntil([&] { return family->callList().size() >= 2; }));
    AlertsModel::AlertList alerts = AlertsModel::sharedModel()->appAlerts();
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[0]->backendId(), 1);
    EXPECT_EQ(alerts[0]->link(), addresses.baseURL + "/pages/alerts/1.html");
    EXPECT_EQ(alerts[1]->text().rfind("Внимание", 0), 0u);
    EXPECT_EQ(family->callList(), (std::vector<std::string>{"reveal", "showAlert"}));
    EXPECT_FALSE(family->offMainThread);
}

TEST_F(ServerModelDemoTest, TheArchiveDateAndTheArchiveComeFromTheStoredBase)
{
    receiveSettings();
    Answer date;
    model->requestUpdateFileModificationDate(date.handler());
    ASSERT_TRUE(runMainUntil([&] { return date.arrived(); }));
    ASSERT_TRUE(date.response);
    EXPECT_FALSE((*date.response)["last-modified"].string().empty());

    Answer archive;
    model->requestLiteUpdate(archive.handler());
    ASSERT_TRUE(runMainUntil([&] { return archive.arrived(); }));
    ASSERT_TRUE(archive.response);
    EXPECT_EQ(Foundation::Data::contentsOfFile(ServerModel::archiveFilePath()),
              Foundation::Data::contentsOfFile(demo.dataDir() + "/data_ru.zip"));
    EXPECT_TRUE(
        Foundation::FileManager::defaultManager().isExcludedFromBackup(ServerModel::archiveFilePath()));
}

TEST_F(ServerModelDemoTest, ShowAndEpisodeDetailsArriveAsDictionaries)
{
    receiveSettings();
    const auto& show = demo.catalogue().shows().front();
    const auto* season = show.season(1);
    ASSERT_TRUE(season);

    Answer showDetails;
    model->requestTVshowDetailsForId(Value(show.id), Value(1), true, showDetails.handler());
    ASSERT_TRUE(runMainUntil([&] { return showDetails.arrived(); }));
    ASSERT_TRUE(showDetails.response);
    EXPECT_EQ((*showDetails.response)["description"], Value(show.description));

    Answer episodeDetails;
    model->requestEpisodeDetailsForTVShow(Value(show.id), Value(1), Value(season->episodes.front().number),
                                          episodeDetails.handler());
    ASSERT_TRUE(runMainUntil([&] { return episodeDetails.arrived(); }));
    ASSERT_TRUE(episodeDetails.response);
    EXPECT_TRUE((*episodeDetails.response)["data"].isArray());
    EXPECT_GT((*episodeDetails.response)["data"].count(), 0u);

    // An unknown show is answered with the server's error page: nothing, shown only where asked.
    Answer unknown;
    model->requestTVshowDetailsForId(Value(int64_t(999999999)), Value(1), true, unknown.handler());
    ASSERT_TRUE(runMainUntil([&] { return unknown.arrived(); }));
    EXPECT_FALSE(unknown.response);
    EXPECT_EQ(family->messageList().size(), 1u);
}

} // namespace
