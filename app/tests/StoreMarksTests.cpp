// The user's marks read from a store moved aside: what the file still holds is read, and what it
// cannot give (the file, a table, a column) is said, never taken for "no marks".
#include "app/CatalogueModel.h"
#include "app/DownloadModel.h"
#include "app/StoreMarks.h"
#include "app/tests/CatalogueStoreTestSupport.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Path.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

// Named, so that the application's test files can share a unity build.
namespace StoreMarksTesting {

using ::testing::HasSubstr;
using namespace CatalogueTest;

void runSQL(const std::string& path, const std::string& sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    char* message = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK)
        << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
}

class StoreMarksTest : public CatalogueStoreTest {
protected:
    void SetUp() override
    {
        CatalogueModel::registerBundleModel();
        CatalogueStoreTest::SetUp();
        // Two favourites and a downloaded voice-over of an episode, closed in the file.
        for (int32_t id : {11, 12}) {
            auto show = insert<Artwork>();
            show->setBackendId(id);
            show->setType(1);
            show->setInFavorite(true);
        }
        auto episode = insert<Episode>();
        episode->setParentId(11);
        episode->setSeasonNumber(1);
        episode->setEpisodeNumber(3);
        auto voiceOver = insert<Language>();
        voiceOver->setBackendId(501);
        voiceOver->setArtworkType(1);
        voiceOver->setAlreadyDownloaded(true);
        voiceOver->setEpisode(episode);
        save();
        context.reset();
    }
};

TEST_F(StoreMarksTest, WhatTheFileCannotGiveIsSaidAndWhatItCanIsRead)
{
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> damage;
        const char* summary;
        std::vector<const char*> unread; // a part of each clause, in order
    };
    const Case cases[] = {
        {"whole", [](const std::string&) {}, "2 favourites and 1 downloaded voice-over", {}},
        {"the queue's table dropped",
         [](const std::string& path) { runSQL(path, "DROP TABLE Download"); },
         "2 favourites and 1 downloaded voice-over",
         {"the download queue: no such table: Download"}},
        {"the favourites' column dropped",
         [](const std::string& path) { runSQL(path, "ALTER TABLE Artwork DROP COLUMN inFavorite"); },
         "1 downloaded voice-over",
         {"the column Artwork.inFavorite is gone"}},
        {"the voice-overs' table dropped, a file left",
         [](const std::string& path) {
             runSQL(path, "DROP TABLE Language");
             std::string file = DownloadModel::downloadedFilePath(1, 501);
             Foundation::FileManager::defaultManager().createDirectoryAtPath(
                 Foundation::deletingLastPathComponent(file), true);
             std::ofstream(file) << "mp4";
         },
         "2 favourites",
         {"the downloaded voice-overs: no such table: Language",
          "each of the 1 downloaded file on the device"}},
        {"cut to 100 bytes",
         [](const std::string& path) { std::filesystem::resize_file(path, 100); },
         "no marks",
         {"the favourites, watch-later marks and show positions: database disk image is malformed",
          "the episode positions: database disk image is malformed",
          "the downloaded voice-overs: database disk image is malformed",
          "the download queue: database disk image is malformed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string copy = path + "." + std::to_string(&c - cases) + ".sqlite";
        Foundation::FileManager::defaultManager().removeItemAtPath(DownloadModel::downloadedFilesFolder());
        ASSERT_TRUE(Foundation::FileManager::defaultManager().copyItemAtPath(path, copy));
        c.damage(copy);
        StoreMarks marks = StoreMarks::readFrom(copy);
        EXPECT_EQ(marks.summary(), c.summary);
        ASSERT_EQ(marks.unread().size(), c.unread.size()) << ::testing::PrintToString(marks.unread());
        for (size_t i = 0; i < c.unread.size(); ++i)
            EXPECT_THAT(marks.unread()[i], HasSubstr(c.unread[i]));
    }
}

} // namespace StoreMarksTesting
