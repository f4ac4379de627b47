// The application's start-up, activation and hub: the seed store of a clean install and the
// second launch, the agents' start, the device family it makes current, the settings handler
// against the demo server, and the ad-free flag.
#include "app/AdPlacement.h"
#include "app/AgentKeys.h"
#include "app/AppDelegate.h"
#include "app/AppParts.h"
#include "app/Artwork.h"
#include "app/CatalogueModel.h"
#include "app/DataModel.h"
#include "app/DownloadModel.h"
#include "app/MigrationModel.h"
#include "app/MovieFilterModel.h"
#include "app/NewsModel.h"
#include "app/SettingsManager.h"
#include "app/TVShowFilterModel.h"
#include "app/UpdateCacheModel.h"
#include "app/tests/RawRows.h"
#include "app/tests/ServerTestSupport.h"
#include "demo/DemoServer.h"
#include "libs/datastack/DataStack.h"
#include "libs/datastack/DataStackCoordinator.h"
#include "libs/datastack/DataStackStore.h"
#include "libs/json/JsonParsing.h"
#include "platform/coredata/ManagedObjectContext.h"
#include "platform/coredata/PersistentStoreCoordinator.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/TreeDump.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"
#include "testing/LogCapture.h"
#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using Foundation::FileManager;
using Foundation::Value;
using namespace ServerTesting;

namespace {

const std::vector<std::string> kStoreFiles = {"Storage.sqlite", "Storage.sqlite-shm", "Storage.sqlite-wal"};

// What the interface of the device family was asked, in order, and which family was made.
struct InterfaceLog {
    std::vector<std::string> calls;
    std::vector<DeviceFamily::Kind> families;
};

struct LoggingFamily : DeviceFamily {
    explicit LoggingFamily(std::shared_ptr<InterfaceLog> log) : log(std::move(log)) {}

    void setupAppearance() override
    {
        log->calls.push_back("appearance");
        root = std::make_shared<UIKit::ViewController>();
    }
    std::shared_ptr<UIKit::ViewController> rootViewController() const override { return root; }
    void removeAdSlot() override { log->calls.push_back("remove ad slot"); }

    std::shared_ptr<InterfaceLog> log;
    std::shared_ptr<UIKit::ViewController> root;
};

// Stands in for the toolkit's splash: records what the launch tells it, and where its view is
// when it is started.
struct LaunchSplashStandIn : Foundation::Named<LaunchSplashStandIn, "LaunchSplashStandIn", LaunchSplash> {
    static void install()
    {
        LaunchSplash::setMaker([] { return std::make_shared<LaunchSplashStandIn>(); });
    }
    void setDelegate(std::weak_ptr<SplashDelegate> told) override
    {
        delegate = std::dynamic_pointer_cast<AppDelegate>(told.lock());
    }
    void startSplashScreen() override
    {
        auto window = UIKit::Application::sharedApplication()->keyWindow();
        startedOnTopOfKeyWindow =
            window && !window->subviews().empty() && window->subviews().back() == view();
        ++starts;
    }
    void convertSplashToOrientation(UIKit::InterfaceOrientation, double) override {}

    std::shared_ptr<AppDelegate> delegate;
    bool startedOnTopOfKeyWindow = false;
    int starts = 0;
};

struct RecordingParts : AppParts {
    void createMovieFilterModel() override { calls.push_back("movie filter"); }
    void createDownloadModel() override { calls.push_back("downloads"); }
    void createNewsModel() override { calls.push_back("news"); }
    void appEnteredForeground(bool canPrompt) override
    {
        calls.push_back(canPrompt ? "rating prompt" : "rating prompt (no prompt)");
    }
    void checkCleanUp() override { calls.push_back("clean-up"); }
    void cleanUpNews() override { calls.push_back("news wiped"); }
    size_t count(const std::string& call) const
    {
        return size_t(std::count(calls.begin(), calls.end(), call));
    }

    std::vector<std::string> calls;
};

std::string applicationFolder()
{
    return Foundation::Sandbox::homeDirectory() + "/Library/Application Support/Kelmora";
}

// The entries of a folder, hidden ones included, sorted.
std::vector<std::string> folderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class AppDelegateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Foundation::Bundle::setMainBundlePath(KELMORA_BUNDLE_DIR);
        auto maker = [this](DeviceFamily::Kind family) {
            return [this, family] {
                interfaceLog->families.push_back(family);
                return std::make_shared<LoggingFamily>(interfaceLog);
            };
        };
        DeviceFamily::setMaker(DeviceFamily::Kind::Tablet, maker(DeviceFamily::Kind::Tablet));
        DeviceFamily::setMaker(DeviceFamily::Kind::Phone, maker(DeviceFamily::Kind::Phone));
    }
    void TearDown() override
    {
        if (delegate)
            delegate->applicationWillTerminate();
        DeviceFamily::setMaker(DeviceFamily::Kind::Tablet, {});
        DeviceFamily::setMaker(DeviceFamily::Kind::Phone, {});
    }

    AppDelegate::Agents recordingAgents()
    {
        return {
            .startPerformanceAgent =
                [this](const std::string& token) { agentCalls.push_back("token " + token); },
            .setAnalyticsAppVersion = [this](const std::string& v) { agentCalls.push_back("version " + v); },
            .startAnalyticsSession =
                [this](const std::string& key) { agentCalls.push_back("session " + key); },
            .logAnalyticsEvent =
                [this](const std::string& event, const Foundation::Dictionary& parameters, bool timed) {
                    agentCalls.push_back("event " + event + " " + parameters["version"].stringValue() +
                                         (timed ? " timed" : ""));
                }};
    }

    void launch()
    {
        if (delegate)
            delegate->applicationWillTerminate();
        delegate = std::make_shared<AppDelegate>(recordingAgents());
        ASSERT_TRUE(delegate->application({}));
    }

    // Waits for a catalogue update the activation started, until it has ended.
    bool waitForCatalogueUpdate()
    {
        auto model = DataModel::sharedModel();
        return runMainUntil([&] { return log.contains("Check  for update..."); }, std::chrono::seconds(10)) &&
               runMainUntil([&] { return !model->liteUpdateInProgress(); }, std::chrono::seconds(30));
    }

    // A copy of this build's bundle in the test's folder, with its Info.plist changed as given.
    std::string copyBundle(const std::function<void(Foundation::Dictionary&)>& changeInfo)
    {
        std::string folder = Testing::TestEnvironment::makeTempDir("bundle");
        FileManager& files = FileManager::defaultManager();
        for (const std::string& entry : folderEntries(KELMORA_BUNDLE_DIR)) {
            if (entry == "Info.plist")
                continue;
            EXPECT_TRUE(
                files.copyItemAtPath(std::string(KELMORA_BUNDLE_DIR) + "/" + entry, folder + "/" + entry));
        }
        auto info = Foundation::PropertyList::fromFile(std::string(KELMORA_BUNDLE_DIR) + "/Info.plist");
        EXPECT_TRUE(info && info->isDictionary());
        Foundation::Dictionary dictionary = info->dictionary();
        changeInfo(dictionary);
        auto written =
            Foundation::PropertyList::toData(Value(dictionary), Foundation::PropertyList::Format::XML);
        EXPECT_TRUE(written && written->writeToFile(folder + "/Info.plist", true));
        Foundation::Bundle::setMainBundlePath(folder);
        return folder;
    }

    Testing::LogCapture log;
    std::shared_ptr<InterfaceLog> interfaceLog = std::make_shared<InterfaceLog>();
    std::vector<std::string> agentCalls;
    std::shared_ptr<AppDelegate> delegate;
};

TEST_F(AppDelegateTest, CleanInstallSeedsTheStoreAndListsAndTheSecondLaunchMigrates)
{
    launch();
    EXPECT_TRUE(log.contains("This is clean install"));
    EXPECT_FALSE(log.contains("Already has DB"));
    EXPECT_EQ(interfaceLog->families, std::vector<DeviceFamily::Kind>{DeviceFamily::Kind::Tablet});

    FileManager& files = FileManager::defaultManager();
    for (const std::string& name : kStoreFiles) {
        std::string path = applicationFolder() + "/" + name;
        EXPECT_TRUE(files.fileExistsAtPath(path)) << name;
        EXPECT_TRUE(files.isExcludedFromBackup(path)) << name;
    }
    EXPECT_EQ(folderEntries(applicationFolder()), kStoreFiles)
        << "nothing but the store is left in the folder";
    auto store = DataStackStore::DS_defaultPersistentStore();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->path(), applicationFolder() + "/Storage.sqlite");
    const int64_t seedShows = StoreTesting::rawInteger(std::string(KELMORA_BUNDLE_DIR) + "/Storage.sqlite",
                                                       "SELECT COUNT(*) FROM Artwork");
    EXPECT_GT(seedShows, 0);
    EXPECT_EQ(StoreTesting::rawInteger(store->path(), "SELECT COUNT(*) FROM Artwork"), seedShows);

    // The genre names of "cats.json" in ascending order reach both filters (after their "All"),
    // and the news of "news_tv.json" the news model.
    auto categories =
        JSONValue(*Foundation::Data::contentsOfFile(std::string(KELMORA_BUNDLE_DIR) + "/cats.json"));
    std::vector<std::string> names;
    for (const auto& [identifier, name] : categories.dictionary())
        names.push_back(name.string());
    std::sort(names.begin(), names.end());
    for (const Foundation::Array& listed :
         {TVShowFilterModel::sharedInstance()->currentGenreFilterDataSet(),
          MovieFilterModel::sharedInstance()->currentGenreFilterDataSet()}) {
        ASSERT_EQ(listed.size(), names.size() + 1);
        for (size_t i = 0; i < names.size(); ++i)
            EXPECT_EQ(listed[i + 1].stringValue(), names[i]);
    }
    auto news =
        JSONValue(*Foundation::Data::contentsOfFile(std::string(KELMORA_BUNDLE_DIR) + "/news_tv.json"));
    ASSERT_TRUE(news.isArray());
    EXPECT_FALSE(news.array().empty());
    EXPECT_EQ(NewsModel::sharedModel()->restoreNews(NewsTypeTV), news.array());

    // No migration on a clean install.
    settleMain();
    auto defaults = Foundation::UserDefaults::standardUserDefaults();
    EXPECT_FALSE(defaults->boolForKey(kFilesMigrationCompletedKey));
    EXPECT_FALSE(log.contains("Files for Languages. Migration completed."));

    log.clear();
    launch();
    EXPECT_TRUE(log.contains("Already has DB"));
    EXPECT_FALSE(log.contains("This is clean install"));
    EXPECT_TRUE(runMainUntil([&] { return defaults->boolForKey(kFilesMigrationCompletedKey); }));
    EXPECT_TRUE(log.contains("Files for Languages. Migration completed."));
    EXPECT_EQ(StoreTesting::rawInteger(store->path(), "SELECT COUNT(*) FROM Artwork"), seedShows);
}

TEST_F(AppDelegateTest, LaunchStartsTheAgentsThenBuildsThePhoneInterfaceInOrder)
{
    System::DeviceProfile::setCurrent(System::DeviceProfile::phone());
    auto parts = std::make_shared<RecordingParts>();
    AppParts::setSharedParts(parts);
    launch();

    EXPECT_EQ(agentCalls, (std::vector<std::string>{
                              "token " + AgentKeys::performanceToken(),
                              "version 1.0.0",
                              "session " + AgentKeys::analyticsApiKey(),
                              "event ios_version " + System::DeviceProfile::phone().systemVersion + " timed",
                          }));
    EXPECT_EQ(interfaceLog->families, std::vector<DeviceFamily::Kind>{DeviceFamily::Kind::Phone});
    EXPECT_EQ(interfaceLog->calls, std::vector<std::string>{"appearance"});
    EXPECT_EQ(parts->calls, (std::vector<std::string>{"movie filter", "downloads", "news"}));
    EXPECT_EQ(delegate->dataModel(), DataModel::sharedModel());
    EXPECT_EQ(AppDelegate::sharedDelegate(), delegate);
    // The agents' keys are secrets.
    for (const std::string& line : log.lines()) {
        EXPECT_EQ(line.find(AgentKeys::performanceToken()), std::string::npos) << line;
        EXPECT_EQ(line.find(AgentKeys::analyticsApiKey()), std::string::npos) << line;
    }
}

TEST_F(AppDelegateTest, TheBlackKeyWindowShowsTheFamilysRootUnderTheStartedSplash)
{
    // Without the toolkit's splash the window is all there is.
    launch();
    auto window = delegate->window();
    ASSERT_TRUE(window);
    EXPECT_FALSE(delegate->splashVC());
    auto family = std::dynamic_pointer_cast<LoggingFamily>(delegate->family());
    ASSERT_TRUE(family && family->root);
    EXPECT_EQ(window->rootViewController(), family->root);
    EXPECT_EQ(UIKit::Application::sharedApplication()->keyWindow(), window);
    EXPECT_FALSE(window->isHidden());
    EXPECT_EQ(window->frame(), UIKit::Screen::mainScreen()->bounds());
    EXPECT_EQ(UIKit::TreeDump::describeView(*window)["backgroundColor"].stringValue(),
              "UIDeviceRGBColorSpace 0 0 0 1");

    LaunchSplashStandIn::install();
    launch();
    auto splash = std::dynamic_pointer_cast<LaunchSplashStandIn>(delegate->splashVC());
    ASSERT_TRUE(splash);
    EXPECT_EQ(splash->delegate, delegate) << "the application delegate hears when it hides";
    EXPECT_EQ(splash->starts, 1);
    EXPECT_TRUE(splash->startedOnTopOfKeyWindow) << "over the root, in the key window";
    auto root = delegate->window()->rootViewController();
    ASSERT_TRUE(root);
    EXPECT_EQ(delegate->window()->subviews().front(), root->view());
}

TEST_F(AppDelegateTest, TheSeedGoesWhereTheStackLooksWhateverTheExecutableIsNamed)
{
    copyBundle([](Foundation::Dictionary& info) { info.set("CFBundleExecutable", Value("KelmoraApp")); });
    launch();
    auto store = DataStackStore::DS_defaultPersistentStore();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->path(), applicationFolder() + "/Storage.sqlite");
    EXPECT_GT(StoreTesting::rawInteger(store->path(), "SELECT COUNT(*) FROM Artwork"), 0)
        << "the stack opened the seed";
    EXPECT_FALSE(FileManager::defaultManager().fileExistsAtPath(Foundation::Sandbox::homeDirectory() +
                                                                "/Library/Application Support/KelmoraApp"));
}

TEST_F(AppDelegateTest, AFailedSeedCopyLeavesNoFilesSoTheNextLaunchInstallsAgain)
{
    std::string bundle = copyBundle([](Foundation::Dictionary&) {});
    std::string journal = bundle + "/Storage.sqlite-wal";
    FileManager::defaultManager().removeItemAtPath(journal);
    ASSERT_EQ(::mkfifo(journal.c_str(), 0600), 0) << "a journal that cannot be copied";
    delegate = std::make_shared<AppDelegate>(recordingAgents());

    EXPECT_TRUE(delegate->exportDataBaseIfNeeded());
    EXPECT_TRUE(folderEntries(applicationFolder()).empty()) << "no partial store, no temporary files";

    // The journal is readable again; a journal of some earlier store lies in the folder.
    FileManager::defaultManager().removeItemAtPath(journal);
    ASSERT_TRUE(FileManager::defaultManager().copyItemAtPath(
        std::string(KELMORA_BUNDLE_DIR) + "/Storage.sqlite-wal", journal));
    ASSERT_TRUE(
        Foundation::Data::fromString("stale").writeToFile(applicationFolder() + "/Storage.sqlite-wal", true));
    log.clear();
    EXPECT_TRUE(delegate->exportDataBaseIfNeeded());
    EXPECT_TRUE(log.contains("This is clean install"));
    EXPECT_EQ(folderEntries(applicationFolder()), kStoreFiles);
    for (const std::string& name : kStoreFiles)
        EXPECT_EQ(Foundation::Data::contentsOfFile(applicationFolder() + "/" + name),
                  Foundation::Data::contentsOfFile(bundle + "/" + name))
            << name;
    EXPECT_FALSE(delegate->exportDataBaseIfNeeded());
    EXPECT_TRUE(log.contains("Already has DB"));
}

TEST_F(AppDelegateTest, AStoreInDocumentsIsAnInstalledStore)
{
    // The stack opens a store in Documents before one in Application Support.
    std::string documents = Foundation::Sandbox::documentsDirectory();
    ASSERT_TRUE(FileManager::defaultManager().createDirectoryAtPath(documents, true));
    ASSERT_TRUE(FileManager::defaultManager().copyItemAtPath(
        std::string(KELMORA_BUNDLE_DIR) + "/Storage.sqlite", documents + "/Storage.sqlite"));
    delegate = std::make_shared<AppDelegate>(recordingAgents());
    EXPECT_FALSE(delegate->exportDataBaseIfNeeded());
    EXPECT_TRUE(log.contains("Already has DB"));
    EXPECT_TRUE(folderEntries(applicationFolder()).empty());
}

TEST_F(AppDelegateTest, TheLaunchMakesItsFamilyCurrentAndRemovingAdsTakesTheSlotAndKeepsTheFlag)
{
    launch();
    interfaceLog->calls.clear();
    ASSERT_NE(delegate->family(), nullptr);
    EXPECT_EQ(DeviceFamily::current(), delegate->family());
    EXPECT_EQ(DeviceFamily::alertTitle(), "Келмора");
    EXPECT_FALSE(delegate->isAdsRemoved());

    AppDelegate::sharedDelegate()->removeADS();

    EXPECT_EQ(interfaceLog->calls, std::vector<std::string>{"remove ad slot"});
    EXPECT_TRUE(delegate->isAdsRemoved());
    EXPECT_TRUE(defaultsOnDisk()["ads_removed"].boolValue());
}

class AppActivationTest : public AppDelegateTest {
protected:
    void startDemo(bool statDataSet)
    {
        Demo::DemoServer::Options options;
        options.shows = 4;
        options.seed = 5;
        options.useStatDataSet = statDataSet;
        options.dataDir = Testing::TestEnvironment::makeTempDir("demo");
        std::string error;
        ASSERT_TRUE(demo.start(options, &error)) << error;
        SettingsManager::setFixedServerURL(demo.addresses().baseURL);
    }
    size_t adCalls(const std::string& operation) const
    {
        auto calls = AdPlacement::sharedManager()->calls();
        return size_t(std::count_if(calls.begin(), calls.end(), [&](const AdPlacement::Call& call) {
            return call.operation == operation;
        }));
    }

    std::shared_ptr<RecordingParts> parts = std::make_shared<RecordingParts>();
    Demo::DemoServer demo;
};

TEST_F(AppActivationTest, ActivationFetchesAlertsAndSettingsAndStartsTheCatalogueUpdate)
{
    startDemo(false);
    AppParts::setSharedParts(parts);
    launch();
    parts->calls.clear();
    delegate->applicationDidBecomeActive();
    EXPECT_EQ(parts->calls, (std::vector<std::string>{"rating prompt", "clean-up"}));

    ASSERT_TRUE(waitForCatalogueUpdate());
    EXPECT_TRUE(SettingsManager::isSettingsReceived());
    EXPECT_TRUE(log.contains("demo: GET /data/alerts.json 200"));
    EXPECT_TRUE(runMainUntil([&] { return adCalls("presentAdsPopoverIfNeeded") == 1; }));
    EXPECT_EQ(parts->count("news wiped"), 0u);
    EXPECT_TRUE(Foundation::UserDefaults::standardUserDefaults()->boolForKey(kHasSuccessfulUpdateKey));
}

TEST_F(AppActivationTest, TheFirstSettingsOfTheOtherDataSetWipeTheSeedCatalogueOnce)
{
    startDemo(true);
    AppParts::setSharedParts(parts);
    launch();
    std::string storePath = DataStackStore::DS_defaultPersistentStore()->path();
    const int64_t seedShows = StoreTesting::rawInteger(storePath, "SELECT COUNT(*) FROM Artwork");
    int statShows = int(demo.statCatalogue().shows().size());
    ASSERT_LT(statShows, seedShows) << "the fixture needs a smaller catalogue than the seed";

    delegate->applicationDidBecomeActive();
    ASSERT_TRUE(waitForCatalogueUpdate());
    EXPECT_EQ(parts->count("news wiped"), 1u);
    EXPECT_EQ(StoreTesting::rawInteger(storePath, "SELECT COUNT(*) FROM Artwork"), statShows)
        << "no show of the seed is left";

    log.clear();
    delegate->applicationDidBecomeActive();
    ASSERT_TRUE(runMainUntil([&] { return log.contains("Update not needed"); }));
    EXPECT_EQ(parts->count("news wiped"), 1u);
    EXPECT_EQ(StoreTesting::rawInteger(storePath, "SELECT COUNT(*) FROM Artwork"), statShows);
}

// A store that cannot be opened is started anew, empty; what the defaults kept about the old
// one's rows goes with it, so the next update fetches the whole catalogue instead of finding it
// "not needed".
TEST_F(AppActivationTest, AStoreStartedAnewForgetsWhatTheOldOneHeldAndFetchesTheWholeCatalogue)
{
    startDemo(false);
    AppParts::setSharedParts(parts);
    launch();
    delegate->applicationDidBecomeActive();
    ASSERT_TRUE(waitForCatalogueUpdate());
    const std::string storePath = DataStackStore::DS_defaultPersistentStore()->path();
    const int shows = int(demo.catalogue().shows().size());
    ASSERT_GE(StoreTesting::rawInteger(storePath, "SELECT COUNT(*) FROM Artwork"), shows);
    UpdateCacheModel::tvShowUpdated(Value(1), Value(1));
    auto defaults = Foundation::UserDefaults::standardUserDefaults();
    ASSERT_TRUE(defaults->stringForKey(kLiteDBLastModifiedKey));
    delegate->applicationWillTerminate();
    delegate.reset();

    // Random bytes in a new file where the store was, its journal gone.
    FileManager& files = FileManager::defaultManager();
    for (const char* suffix : {"", "-wal", "-shm"})
        files.removeItemAtPath(storePath + suffix);
    std::string noise(20000, '\0');
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 2654435761u) >> 13);
    ASSERT_TRUE(Foundation::Data::fromString(noise).writeToFile(storePath, true));

    log.clear();
    launch();
    ASSERT_TRUE(DataStack::storeStartedAnew());
    EXPECT_EQ(StoreTesting::rawInteger(storePath, "SELECT COUNT(*) FROM Artwork"), 0);
    for (const char* key :
         {kLiteDBLastModifiedKey, kAppVersionKey, kHasSuccessfulUpdateKey, kTVShowUpdatesKey})
        EXPECT_TRUE(defaults->objectForKey(key).isNull()) << key;
    EXPECT_TRUE(UpdateCacheModel::needUpdateForTVShowId(Value(1), Value(1)));
    EXPECT_TRUE(defaultsOnDisk()[kLiteDBLastModifiedKey].isNull()) << "forgotten on disk too";

    delegate->applicationDidBecomeActive();
    ASSERT_TRUE(waitForCatalogueUpdate());
    EXPECT_FALSE(log.contains("Update not needed"));
    EXPECT_TRUE(log.contains("demo: GET /data/data_ru.zip 200"));
    EXPECT_EQ(StoreTesting::rawInteger(storePath, "SELECT COUNT(*) FROM Artwork"), shows);
    EXPECT_TRUE(defaults->boolForKey(kHasSuccessfulUpdateKey));
}

// Runs SQL on the store file through a connection of its own, as a broken copy or another
// program would change it.
void changeStoreFile(const std::string& path, const std::string& sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    char* message = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK)
        << (message ? message : "") << " in " << sql;
    sqlite3_free(message);
    sqlite3_close(db);
}

// The store files the folder keeps aside ("Storage.broken-<time>.sqlite").
std::vector<std::string> storesKeptAside()
{
    std::vector<std::string> aside;
    for (const std::string& name : folderEntries(applicationFolder()))
        if (name.starts_with("Storage.broken-") && name.ends_with(".sqlite"))
            aside.push_back(applicationFolder() + "/" + name);
    return aside;
}

// A store that opens without an error but does not hold the catalogue the application kept the
// date of. Each is damaged after a run whose update stored the whole catalogue.
struct DamagedStore {
    const char* name;
    std::function<void(const std::string& store)> damage;
    // What was wrong, as the stack says it; nothing when no store is moved aside.
    const char* reason;
    // What the store kept aside holds, seen through a connection of its own.
    std::function<void(const std::string& aside, int64_t shows)> keptAside;
};

void removeStoreFiles(const std::string& store)
{
    for (const char* suffix : {"", "-wal", "-shm"})
        FileManager::defaultManager().removeItemAtPath(store + suffix);
}

int64_t tablesNamed(const std::string& store, const std::string& table)
{
    return StoreTesting::rawInteger(store, "SELECT COUNT(*) FROM sqlite_master WHERE name = '" + table + "'");
}

const DamagedStore kDamagedStores[] = {
    {"EmptyFile",
     [](const std::string& store) {
         removeStoreFiles(store);
         ASSERT_TRUE(Foundation::Data().writeToFile(store, true));
     },
     "the file holds no store",
     [](const std::string& aside, int64_t) {
         EXPECT_EQ(std::filesystem::file_size(aside), 0u) << "kept as it was";
     }},
    {"DroppedTable", [](const std::string& store) { changeStoreFile(store, "DROP TABLE Artwork"); },
     "the store lacks the table \"Artwork\" that it was written with",
     [](const std::string& aside, int64_t) {
         EXPECT_EQ(tablesNamed(aside, "Artwork"), 0);
         EXPECT_GT(StoreTesting::rawInteger(aside, "SELECT COUNT(*) FROM Category"), 0) << "kept whole";
     }},
    {"DroppedColumn",
     [](const std::string& store) { changeStoreFile(store, "ALTER TABLE Artwork DROP COLUMN title"); },
     "the store lacks the column \"Artwork\".\"title\" that it was written with",
     [](const std::string& aside, int64_t shows) {
         EXPECT_EQ(StoreTesting::rawInteger(aside, "SELECT COUNT(*) FROM Artwork"), shows);
         EXPECT_EQ(StoreTesting::rawInteger(
                       aside, "SELECT COUNT(*) FROM pragma_table_info('Artwork') WHERE name = 'title'"),
                   0);
     }},
    // A newer version of the application opened the home: its model has an entity more.
    {"NewerModelsStore",
     [](const std::string& store) {
         auto newer = CatalogueModel::makeModel();
         newer->addEntity("Review").addAttribute({.name = "text", .type = CoreData::AttributeType::String});
         auto coordinator = CoreData::PersistentStoreCoordinator::create(newer);
         Foundation::ErrorPtr error;
         ASSERT_TRUE(coordinator->addPersistentStore(CoreData::SQLiteStoreType, store,
                                                     DataStackCoordinator::DS_autoMigrationOptions(), &error))
             << (error ? error->description() : "");
     },
     "the store was written by a model this one does not know (a newer one?): the model has no entity "
     "Review",
     [](const std::string& aside, int64_t shows) {
         EXPECT_EQ(StoreTesting::rawInteger(aside, "SELECT COUNT(*) FROM Artwork"), shows);
         EXPECT_EQ(tablesNamed(aside, "Review"), 1);
     }},
    // Every show gone from a store that is whole in its form.
    {"NoShowUnderTheCataloguesDate",
     [](const std::string& store) { changeStoreFile(store, "DELETE FROM Artwork"); },
     "it holds no show, though the catalogue of ",
     [](const std::string& aside, int64_t) {
         EXPECT_EQ(StoreTesting::rawInteger(aside, "SELECT COUNT(*) FROM Artwork"), 0);
         EXPECT_GT(StoreTesting::rawInteger(aside, "SELECT COUNT(*) FROM Category"), 0);
     }},
    // The store went missing, the defaults stayed: the seed is installed as on a clean install,
    // and it holds no catalogue of the date kept.
    {"StoreGone", [](const std::string& store) { removeStoreFiles(store); }, nullptr, nullptr},
};

void PrintTo(const DamagedStore& store, std::ostream* out)
{
    *out << store.name;
}

class DamagedStoreTest : public AppActivationTest, public ::testing::WithParamInterface<DamagedStore> {};

// The application does not take its own word on what the store holds over the store: a store
// damaged where SQLite sees nothing wrong is moved aside and started anew as one that cannot be
// opened is, what the defaults kept about it is forgotten, and the next update fetches the whole
// catalogue. Downloaded files stay as they are.
TEST_P(DamagedStoreTest, IsSaidMovedAsideAndTheNextUpdateFetchesTheWholeCatalogue)
{
    const DamagedStore& c = GetParam();
    startDemo(false);
    AppParts::setSharedParts(parts);
    launch();
    delegate->applicationDidBecomeActive();
    ASSERT_TRUE(waitForCatalogueUpdate());
    const std::string store = applicationFolder() + "/Storage.sqlite";
    const int64_t shows = StoreTesting::rawInteger(store, "SELECT COUNT(*) FROM Artwork");
    ASSERT_GE(shows, int64_t(demo.catalogue().shows().size()));
    auto defaults = Foundation::UserDefaults::standardUserDefaults();
    ASSERT_TRUE(defaults->stringForKey(kLiteDBLastModifiedKey));
    const std::string downloaded =
        DownloadModel::downloadedFilesFolder() + "/" + DownloadModel::downloadedFileName(1, 7);
    ASSERT_TRUE(
        FileManager::defaultManager().createDirectoryAtPath(DownloadModel::downloadedFilesFolder(), true));
    ASSERT_TRUE(Foundation::Data::fromString("a movie").writeToFile(downloaded, true));
    delegate->applicationWillTerminate();
    delegate.reset();
    c.damage(store);
    if (HasFatalFailure())
        return;

    log.clear();
    launch();
    const std::vector<std::string> aside = storesKeptAside();
    if (c.reason) {
        ASSERT_EQ(aside.size(), 1u);
        c.keptAside(aside.front(), shows);
        EXPECT_TRUE(log.contains("DataStack: moved the store")) << c.reason;
        std::optional<DataStack::StoreStartedAnew> anew = DataStack::storeStartedAnew();
        ASSERT_TRUE(anew);
        EXPECT_EQ(anew->path, store);
        EXPECT_EQ(anew->movedTo, aside.front());
        EXPECT_TRUE(anew->reason.starts_with(c.reason)) << anew->reason;
        EXPECT_EQ(StoreTesting::rawInteger(store, "SELECT COUNT(*) FROM Artwork"), 0) << "a new store";
    } else {
        EXPECT_TRUE(aside.empty());
        EXPECT_TRUE(log.contains("This is clean install"));
    }
    EXPECT_TRUE(defaultsOnDisk()[kLiteDBLastModifiedKey].isNull()) << "the catalogue's date is forgotten";

    log.clear();
    delegate->applicationDidBecomeActive();
    ASSERT_TRUE(waitForCatalogueUpdate());
    EXPECT_FALSE(log.contains("Update not needed"));
    EXPECT_TRUE(log.contains("demo: GET /data/data_ru.zip 200"));
    std::string served;
    for (const auto& show : demo.catalogue().shows())
        served += (served.empty() ? "" : ", ") + std::to_string(show.id);
    EXPECT_EQ(StoreTesting::rawInteger(store, "SELECT COUNT(*) FROM Artwork WHERE title IS NOT NULL AND "
                                              "backendId IN (" +
                                                  served + ")"),
              int64_t(demo.catalogue().shows().size()))
        << "every show the server has";
    EXPECT_EQ(Foundation::Data::contentsOfFile(downloaded), Foundation::Data::fromString("a movie"));
    EXPECT_EQ(storesKeptAside(), aside) << "nothing more is moved aside";
}

INSTANTIATE_TEST_SUITE_P(Rows, DamagedStoreTest, ::testing::ValuesIn(kDamagedStores),
                         [](const ::testing::TestParamInfo<DamagedStore>& info) { return info.param.name; });

// A store an earlier model of the application wrote (without the attributes added since) is
// migrated as it opens: its rows stay, the new columns are added, and what the application kept
// about it still holds.
TEST_F(AppDelegateTest, AnEarlierModelsStoreIsMigratedKeepingItsRowsAndWhatTheApplicationKept)
{
    auto current = CatalogueModel::makeModel();
    auto earlier = CoreData::ManagedObjectModel::create();
    for (const CoreData::EntityDescription* entity : current->entities()) {
        auto& copy = earlier->addEntity(entity->name(), entity->managedObjectClassName());
        for (const CoreData::AttributeDescription& attribute : entity->attributes())
            if (entity->name() != Artwork::EntityName ||
                (attribute.name != "year" && attribute.name != "trailer" && attribute.name != "imdbRating"))
                copy.addAttribute(attribute);
        for (const CoreData::RelationshipDescription& relationship : entity->relationships())
            copy.addRelationship(relationship);
    }
    const std::string store = applicationFolder() + "/Storage.sqlite";
    ASSERT_TRUE(FileManager::defaultManager().createDirectoryAtPath(applicationFolder(), true));
    {
        auto coordinator = CoreData::PersistentStoreCoordinator::create(earlier);
        ASSERT_TRUE(coordinator->addPersistentStore(CoreData::SQLiteStoreType, store,
                                                    DataStackCoordinator::DS_autoMigrationOptions()));
        auto context = CoreData::ManagedObjectContext::create(CoreData::ConcurrencyType::Confinement);
        context->setPersistentStoreCoordinator(coordinator);
        for (int id : {11, 12}) {
            auto show = context->insertNewObject(Artwork::EntityName);
            show->setValueForKey("backendId", id);
            show->setValueForKey("type", 1);
            show->setValueForKey("title", "Show " + std::to_string(id));
        }
        ASSERT_TRUE(context->save());
    }
    auto defaults = Foundation::UserDefaults::standardUserDefaults();
    defaults->setObject(Value("Tue, 01 Jan 2030 00:00:00 GMT"), kLiteDBLastModifiedKey);
    defaults->synchronize();

    launch();
    EXPECT_TRUE(log.contains("Already has DB"));
    EXPECT_FALSE(DataStack::storeStartedAnew());
    EXPECT_TRUE(storesKeptAside().empty());
    EXPECT_EQ(StoreTesting::rawRows(store, "SELECT backendId, title FROM Artwork ORDER BY backendId"),
              (std::vector<std::string>{"11|Show 11", "12|Show 12"}));
    EXPECT_EQ(
        StoreTesting::rawInteger(
            store, "SELECT COUNT(*) FROM pragma_table_info('Artwork') WHERE name IN ('year', 'trailer')"),
        2);
    EXPECT_EQ(defaults->stringForKey(kLiteDBLastModifiedKey), "Tue, 01 Jan 2030 00:00:00 GMT");
}

TEST_F(AppActivationTest, AFailedSettingsFetchChecksTheCatalogueButShowsNoAdPopup)
{
    // Settings of an earlier run name a server that is gone.
    startDemo(false);
    std::string gone = demo.addresses().baseURL;
    demo.stop();
    SettingsManager::storeSettings(Foundation::Dictionary{{"srv", Value(gone + "/")}});
    AppParts::setSharedParts(parts);
    launch();

    delegate->applicationDidBecomeActive();
    EXPECT_TRUE(runMainUntil([&] { return log.contains("Check  for update..."); }));
    EXPECT_TRUE(runMainUntil([&] { return !DataModel::sharedModel()->liteUpdateInProgress(); }));
    settleMain();
    EXPECT_EQ(adCalls("presentAdsPopoverIfNeeded"), 0u);
}

TEST_F(AppActivationTest, AFirstLaunchThatCannotReachTheSettingsServerTellsTheCatalogueScreens)
{
    // No settings were ever received and the server refuses the connection.
    startDemo(false);
    demo.stop();
    int failures = 0;
    auto observer = Foundation::NotificationCenter::defaultCenter().addObserver(
        kFirstBaseUpdateFailedNotification, {}, [&](const Foundation::Notification& notification) {
            EXPECT_TRUE(Foundation::Thread::isMainThread());
            EXPECT_TRUE(notification.object.isNull());
            ++failures;
        });
    launch();

    // Once per activation, as long as no update has succeeded.
    for (int activation = 1; activation <= 2; ++activation) {
        delegate->applicationDidBecomeActive();
        EXPECT_TRUE(runMainUntil([&] { return failures == activation; })) << activation;
        settleMain();
        EXPECT_EQ(failures, activation);
    }
    EXPECT_FALSE(SettingsManager::isSettingsReceived());
    EXPECT_FALSE(DataModel::sharedModel()->liteUpdateInProgress());
    EXPECT_FALSE(log.contains("Check  for update..."));
}

} // namespace
