// The import of an unpacked archive's documents into the store: field conversions, genre links
// that only ever grow, shows that stay when a later archive drops them, and the failure path of
// a save that does not reach the store.
#include "app/tests/DataModelTestSupport.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/UserDefaults.h"
#include "testing/LogCapture.h"

using namespace DataModelTesting;
using Foundation::Value;

namespace {

class DataModelImportTest : public DataModelTest {
protected:
    // Writes the documents where the archive is unpacked, parses them and imports them.
    void import(const std::string& cats, const std::string& shows, const std::string& news = "[]")
    {
        std::string folder = DataModel::unpackedFolderPath();
        Foundation::FileManager::defaultManager().createDirectoryAtPath(folder, true);
        for (const auto& [name, text] :
             {std::pair{"cats.json", cats}, {"tv_lite.json", shows}, {"news_tv.json", news}})
            ASSERT_TRUE(Foundation::Data::fromString(text).writeToFile(folder + "/" + name, true));
        ASSERT_TRUE(model->parseUpdateDate());
        model->saveToCoreData();
        ASSERT_TRUE(model->savingInProgress());
        // A save held up by a busy store fails only after the store's own wait for the lock.
        ASSERT_TRUE(ServerTesting::runMainUntil([&] { return !model->savingInProgress(); },
                                                std::chrono::seconds(30)));
    }

    std::vector<std::string> shows() const
    {
        return rawRows("SELECT backendId, active, title, rating, seasonsCount, hasZeroSeason FROM Artwork "
                       "ORDER BY backendId");
    }
};

TEST_F(DataModelImportTest, FieldsAreConvertedAndGenreLinksOnlyGrow)
{
    import(
        R"({"3": "Драма", "7": "Комедия", "9": "Триллер"})",
        R"([{"id": 1, "active": 1, "title": "Первый", "rating": 8.9, "seasons": "12", "zero_season": "true",
                "cats": "3#7"},
               {"id": "2", "active": "0", "title": "Второй", "rating": "6", "seasons": 3, "zero_season": 0,
                "cats": "3##7#"},
               17,
               {"id": 3, "active": 1, "title": "Старое имя", "cats": 9},
               {"id": 3, "active": 1, "title": "Третий", "rating": 5.5, "cats": "9#42"}])");
    EXPECT_EQ(shows(),
              (std::vector<std::string>{"1|1|Первый|8|12|1", "2|0|Второй|6|3|0", "3|1|Третий|5|0|0"}));
    EXPECT_EQ(genresByShow(), (std::map<std::string, std::string>{{"1", "3,7"}, {"2", "3,7"}, {"3", "9"}}));
    // Every written row moved the panel on: three genres and four show entries (the duplicate counts).
    std::vector<float> progress = family->progressList();
    ASSERT_EQ(progress.size(), 7u);
    EXPECT_FLOAT_EQ(progress.front(), 1.0f / 8.0f);
    EXPECT_FALSE(family->offMainThread);

    // A later archive: show 1 loses genre 7 on the server and show 2 is gone from it.
    import(R"({"3": "Драма", "7": "Комедия"})",
           R"([{"id": 1, "active": 0, "title": "Первый", "rating": 9, "seasons": 13, "cats": "3"}])");
    EXPECT_EQ(shows(),
              (std::vector<std::string>{"1|0|Первый|9|13|0", "2|0|Второй|6|3|0", "3|1|Третий|5|0|0"}));
    EXPECT_EQ(genresByShow(), (std::map<std::string, std::string>{{"1", "3,7"}, {"2", "3,7"}, {"3", "9"}}));
    EXPECT_EQ(count("SELECT count(*) FROM Category"), 3);
    ASSERT_EQ(handOff->tvGenres.size(), 2u);
    EXPECT_EQ(handOff->tvGenres.back(), (Foundation::Array{Value("Драма"), Value("Комедия")}));
}

// The show pages list a row per season: a count past any series' length is stored at the bound,
// as number or text, and a real count is kept.
TEST_F(DataModelImportTest, ASeasonCountIsBoundedWhereItIsImported)
{
    import(R"({})", R"([{"id": 1, "seasons": 2147483647}, {"id": 2, "seasons": "1000000"},
                        {"id": 3, "seasons": 1000}, {"id": 4, "seasons": 999}, {"id": 5, "seasons": -3}])");
    EXPECT_EQ(rawRows("SELECT backendId, seasonsCount FROM Artwork ORDER BY backendId"),
              (std::vector<std::string>{"1|1000", "2|1000", "3|1000", "4|999", "5|-3"}));
}

TEST_F(DataModelImportTest, AnEmptyShowListEndsTheRunAfterTheGenres)
{
    Testing::LogCapture log;
    import(R"({"1": "Драма"})", "[]", R"([{"id": 1, "date": "2013-08-30", "text": "Новая серия"}])");
    EXPECT_EQ(count("SELECT count(*) FROM Category"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM Artwork"), 0);
    EXPECT_EQ(log.count("saveCategories"), 1u);
    ASSERT_EQ(handOff->news.size(), 1u);
    EXPECT_EQ(handOff->news.front()->size(), 1u);
    EXPECT_TRUE(Foundation::UserDefaults::standardUserDefaults()->boolForKey(kHasSuccessfulUpdateKey));
}

TEST_F(DataModelImportTest, ASaveThatCannotReachTheStoreEndsTheRunWithoutRecordingIt)
{
    // Another connection holds the store's write lock for longer than the store waits for it.
    sqlite3* blocker = nullptr;
    ASSERT_EQ(sqlite3_open(storePath.c_str(), &blocker), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(blocker, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    model->setModifiedDate("Mon, 01 Jan 2024 00:00:00 GMT");
    import(R"({"1": "Драма"})", R"([{"id": 1, "active": 1, "title": "Первый", "cats": "1"}])");
    sqlite3_exec(blocker, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(blocker);

    EXPECT_EQ(count("SELECT count(*) FROM Category"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM Artwork"), 0);
    auto defaults = Foundation::UserDefaults::standardUserDefaults();
    EXPECT_FALSE(defaults->stringForKey(kLiteDBLastModifiedKey));
    EXPECT_FALSE(defaults->stringForKey(kAppVersionKey));
    EXPECT_FALSE(defaults->boolForKey(kHasSuccessfulUpdateKey));
    EXPECT_TRUE(handOff->tvGenres.empty());
    EXPECT_EQ(family->panelCalls(), std::vector<std::string>{"panel hidden"});
    EXPECT_EQ(firstUpdateFailures, 1);
    EXPECT_FALSE(model->liteUpdateInProgress());
}

} // namespace
