// The application's start-up, activation and hub: the seed store of a clean install and the
// second launch, the agents' start, the device family it makes current, the settings handler
// against the demo server, and the ad-free flag.
#include "app/tests/AppLaunchTestSupport.h"

using namespace AppLaunchTesting;

namespace {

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
