// A store that cannot be used at launch: damaged where SQLite sees it or only where the
// application's own records contradict it, moved aside and started anew, with what the
// application kept about the old store forgotten and the user's own marks carried over.
#include "app/tests/AppLaunchTestSupport.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Path.h"

#include <gmock/gmock.h>

#include <fstream>

using namespace AppLaunchTesting;

namespace {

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

} // namespace
namespace {

// The user's marks are the user's alone: a store moved aside though only its (empty) download
// queue's table was lost keeps its favourites, an episode's position and a downloaded voice-over,
// which go back on the same show, episode and voice-over once the catalogue is back; the
// downloaded file stays on disk, linked again.
TEST_F(AppActivationTest, TheUsersMarksSurviveAStoreMovedAsideAndGoBackWithTheCatalogue)
{
    startDemo(false);
    AppParts::setSharedParts(parts);
    launch();
    delegate->applicationDidBecomeActive();
    ASSERT_TRUE(waitForCatalogueUpdate());
    const std::string storePath = DataStackStore::DS_defaultPersistentStore()->path();
    const auto& shows = demo.catalogue().shows();
    ASSERT_GE(shows.size(), 3u);
    delegate->applicationWillTerminate();
    delegate.reset();

    // As the application writes them: dates are seconds since 2001, an episode's voice-over
    // hangs on the episode's row.
    const long long show = static_cast<long long>(shows[1].id);
    const int voiceOver = 777001;
    changeStoreFile(
        storePath,
        Foundation::format(
            "UPDATE Artwork SET inFavorite = 1, favoriteDate = 400000000.5 WHERE backendId IN (%lld, %lld, "
            "%lld);"
            "INSERT INTO Episode (_pk, parentId, seasonNumber, episodeNumber, title, initialPlaybackTime) "
            "VALUES ((SELECT coalesce(max(_pk), 0) + 1 FROM Episode), %lld, 1, 2, 'Second', 812.5);"
            "INSERT INTO Language (_pk, backendId, artworkType, isActive, languageName, alreadyDownloaded, "
            "downloadedDate, artworkTitle, episode) VALUES ((SELECT coalesce(max(_pk), 0) + 1 FROM "
            "Language), "
            "%d, 1, 1, 'RU', 1, 400000100.0, 'Show - Season 1', (SELECT max(_pk) FROM Episode));"
            "DROP TABLE Download;",
            static_cast<long long>(shows[0].id), show, static_cast<long long>(shows[2].id), show, voiceOver));
    const std::string file = DownloadModel::downloadedFilePath(1, voiceOver);
    ASSERT_TRUE(FileManager::defaultManager().createDirectoryAtPath(
        Foundation::deletingLastPathComponent(file), true));
    {
        std::ofstream(file, std::ios::binary) << "mp4";
    }
    std::filesystem::resize_file(file, 9 << 20);

    log.clear();
    launch();
    ASSERT_TRUE(DataStack::storeStartedAnew());
    ASSERT_TRUE(delegate->marksRead());
    EXPECT_EQ(delegate->marksRead()->summary(),
              "3 favourites, 1 saved position, 1 downloaded voice-over and 1 downloaded file");
    EXPECT_THAT(delegate->marksRead()->unread(),
                ::testing::ElementsAre(::testing::HasSubstr("the download queue: no such table: Download")));

    delegate->applicationDidBecomeActive();
    ASSERT_TRUE(waitForCatalogueUpdate());
    EXPECT_EQ(StoreTesting::rawInteger(storePath, "SELECT COUNT(*) FROM Artwork WHERE inFavorite = 1 AND "
                                                  "favoriteDate = 400000000.5"),
              3);
    EXPECT_EQ(StoreTesting::rawInteger(storePath,
                                       Foundation::format("SELECT COUNT(*) FROM Episode WHERE parentId "
                                                          "= %lld AND seasonNumber = 1 AND episodeNumber "
                                                          "= 2 AND initialPlaybackTime = 812.5",
                                                          show)),
              1);
    EXPECT_EQ(StoreTesting::rawInteger(
                  storePath,
                  Foundation::format("SELECT COUNT(*) FROM Language AS l JOIN Episode AS e ON l.episode = "
                                     "e._pk WHERE l.backendId = %d AND l.alreadyDownloaded = 1 AND "
                                     "l.downloadedDate = 400000100.0 AND e.parentId = %lld",
                                     voiceOver, show)),
              1);
    EXPECT_TRUE(FileManager::defaultManager().fileExistsAtPath(file)) << "the file is linked again, not lost";
    EXPECT_FALSE(FileManager::defaultManager().fileExistsAtPath(StoreMarks::keptPath())) << "put back once";
}

} // namespace
