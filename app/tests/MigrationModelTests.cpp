// The one-time migration of downloaded voice-overs: library titles and dates filled in where
// missing, the done flag set only once the changes are in the store, nothing when done.
#include "app/MigrationModel.h"
#include "app/tests/DefaultStoreTestSupport.h"
#include "app/tests/ServerTestSupport.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/UserDefaults.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

namespace {

constexpr const char* kCompletedLine = "Files for Languages. Migration completed.";

class MigrationModelTest : public StoreTesting::DefaultStoreTest {
protected:
    // The flag as the user defaults hold it, and as synchronised to their file.
    bool migrationDone() const
    {
        bool stored =
            Foundation::UserDefaults::standardUserDefaults()->boolForKey(kFilesMigrationCompletedKey);
        EXPECT_EQ(stored, ServerTesting::defaultsOnDisk()[kFilesMigrationCompletedKey].boolValue());
        return stored;
    }

    // Runs the migrations and waits until the flag is set (true) or the save has failed (false).
    bool migrate()
    {
        bool failed = false;
        DataStack::setErrorHandlerTarget(
            std::make_shared<Foundation::Object>(),
            [&failed](Foundation::Object&, const Foundation::ErrorPtr&) { failed = true; });
        MigrationModel::sharedModel()->runMigrationMethods();
        bool finished = runMainUntil([&] { return failed || migrationDone(); });
        // The completion of a failed save comes after the error.
        ServerTesting::settleMain();
        DataStack::setErrorHandlerTarget(nullptr, nullptr);
        EXPECT_TRUE(finished) << "the migration neither saved nor failed";
        return !failed;
    }

    // Runs one statement on a connection of its own (the store's file seen from outside).
    void execute(const std::string& sql)
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(storePath.c_str(), &db), SQLITE_OK);
        char* message = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK)
            << (message ? message : "");
        sqlite3_free(message);
        sqlite3_close(db);
    }

    std::vector<std::string> languages()
    {
        return rawRows(
            "SELECT backendId, artworkTitle, downloadedDate IS NOT NULL FROM Language ORDER BY backendId");
    }

    Testing::LogCapture log;
};

TEST_F(MigrationModelTest, DownloadedVoiceOversGetTheirMissingTitleAndOneDate)
{
    auto show = addArtwork(7, 1, "Тёмный лес");
    auto secondSeason = addLanguage(show, 1, true);
    secondSeason->episode()->setSeasonNumber(2);
    auto titled = addLanguage(show, 2, true);
    titled->setArtworkTitle(std::string("Своё название"));
    Foundation::Date earlier(1000);
    titled->setDownloadedDate(earlier);
    addLanguage(show, 3, true);
    addLanguage(show, 4, false);
    saveToStore();

    auto keptDate = rawRows("SELECT downloadedDate FROM Language WHERE backendId = 2");
    EXPECT_TRUE(migrate());
    EXPECT_TRUE(migrationDone());
    EXPECT_TRUE(log.contains(kCompletedLine));
    EXPECT_EQ(languages(), (std::vector<std::string>{"1|Тёмный лес - Сезон 2|1", "2|Своё название|1",
                                                     "3|Тёмный лес - Сезон 1|1", "4|NULL|0"}));
    EXPECT_EQ(rawRows("SELECT COUNT(DISTINCT downloadedDate) FROM Language WHERE backendId IN (1, 3)"),
              std::vector<std::string>{"1"})
        << "one date for the whole launch";
    EXPECT_EQ(rawRows("SELECT downloadedDate FROM Language WHERE backendId = 2"), keptDate);
}

TEST_F(MigrationModelTest, AFailedSaveLeavesTheMigrationToTheNextLaunch)
{
    auto show = addArtwork(7, 1, "Тёмный лес");
    addLanguage(show, 1, true);
    saveToStore();
    execute("CREATE TRIGGER refuse BEFORE UPDATE ON Language BEGIN SELECT RAISE(ABORT, 'read-only'); END");

    EXPECT_FALSE(migrate());
    EXPECT_FALSE(migrationDone());
    EXPECT_FALSE(log.contains(kCompletedLine));
    EXPECT_EQ(languages(), std::vector<std::string>{"1|NULL|0"});

    // The next launch, with a store that takes the changes.
    execute("DROP TRIGGER refuse");
    context.reset();
    DataStack::cleanUp();
    DataStack::setupAutoMigratingCoreDataStack();
    EXPECT_TRUE(migrate());
    EXPECT_TRUE(migrationDone());
    EXPECT_TRUE(log.contains(kCompletedLine));
    EXPECT_EQ(languages(), std::vector<std::string>{"1|Тёмный лес - Сезон 1|1"});
}

TEST_F(MigrationModelTest, ADoneMigrationChangesNothing)
{
    auto show = addArtwork(7, 1, "Тёмный лес");
    addLanguage(show, 1, true);
    saveToStore();
    auto defaults = Foundation::UserDefaults::standardUserDefaults();
    defaults->setBool(true, kFilesMigrationCompletedKey);
    defaults->synchronize();

    migrate();
    EXPECT_EQ(languages(), std::vector<std::string>{"1|NULL|0"});
    EXPECT_FALSE(log.contains(kCompletedLine));
}

} // namespace
