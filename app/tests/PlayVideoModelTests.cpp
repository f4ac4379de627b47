#include "app/AdPlacement.h"
#include "app/Artwork.h"
#include "app/CatalogueModel.h"
#include "app/DownloadModel.h"
#include "app/Episode.h"
#include "app/Language.h"
#include "app/PlayVideoModel.h"
#include "app/PlaybackHost.h"
#include "app/PlaybackProgress.h"
#include "app/tests/CatalogueStackSupport.h"
#include "demo/VideoFile.h"
#include "libs/datastack/DataStack.h"
#include "libs/datastack/DataStackContext.h"
#include "libs/datastack/DataStackSaves.h"
#include "libs/datastack/DataStackStore.h"
#include "libs/datastack/SaveTracker.h"
#include "platform/media/AudioSession.h"
#include "platform/media/MoviePlayerViewController.h"
#include "platform/system/DeviceProfile.h"
#include "testing/HttpServer.h"
#include "testing/ManualClock.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using MediaPlayer::MoviePlaybackState;

namespace {

struct RecordingHost : PlaybackHost {
    bool isApplicationActive() const override { return active; }
    void presentMoviePlayerViewController(
        const std::shared_ptr<MediaPlayer::MoviePlayerViewController>& controller,
        DeviceFamily::Kind family) override
    {
        presented.push_back({controller, family});
    }

    bool active = true;
    std::vector<std::pair<std::shared_ptr<MediaPlayer::MoviePlayerViewController>, DeviceFamily::Kind>>
        presented;
};

struct Stored {
    double initialPlaybackTime;
    double playbackProgress;
};

class PlayVideoModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PlaybackHost::setSharedHost(host);
        storePath = StoreTesting::openCatalogueStack();
        auto context = DataStackContext::DS_defaultContext();
        episode = makeEpisode(7, 754.2);
        language = context->insertNewObject<Language>(Language::EntityName);
        language->setBackendId(77);
        language->setArtworkType(1);
        language->setEpisode(episode);
        DataStackSaves::DS_saveToPersistentStoreAndWait(context);
    }
    void TearDown() override { DataStack::cleanUp(); }

    std::shared_ptr<Episode> makeEpisode(int number, double initialPlaybackTime)
    {
        auto made = DataStackContext::DS_defaultContext()->insertNewObject<Episode>(Episode::EntityName);
        made->setParentId(5);
        made->setSeasonNumber(1);
        made->setEpisodeNumber(number);
        made->setInitialPlaybackTime(initialPlaybackTime);
        return made;
    }

    // A downloaded file of the language: an MP4 header with the duration, as the video site serves.
    std::string download(int32_t type, int32_t id, uint32_t seconds)
    {
        std::string path = DownloadModel::downloadedFilePath(type, id);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        Demo::VideoFile file(16384, seconds);
        std::ofstream(path, std::ios::binary) << file.bytes(0, file.size());
        return path;
    }

    // Waits until every block save asked for so far has reached the file.
    static void flushSaves() { EXPECT_TRUE(DS::SaveTracker::drain(10)); }

    // The episode's row as a second connection reads it from the file.
    Stored stored(int episodeNumber = 7) const
    {
        flushSaves();
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open_v2(storePath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* statement = nullptr;
        std::string sql = "SELECT initialPlaybackTime, playbackProgress FROM Episode WHERE episodeNumber = " +
                          std::to_string(episodeNumber);
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db);
        Stored row{-1, -1};
        if (statement && sqlite3_step(statement) == SQLITE_ROW)
            row = {sqlite3_column_double(statement, 0), sqlite3_column_double(statement, 1)};
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return row;
    }

    void expectStored(double time, double duration, int line) const
    {
        Stored row = stored();
        EXPECT_NEAR(row.initialPlaybackTime, time, 1e-9) << "line " << line;
        EXPECT_NEAR(row.playbackProgress, double(float(time / duration)), 1e-9) << "line " << line;
    }

    std::shared_ptr<MediaPlayer::MoviePlayerController> player() const
    {
        return model->moviePlayer()->moviePlayer();
    }

    static size_t adRequests()
    {
        size_t count = 0;
        for (const auto& call : AdPlacement::sharedManager()->calls())
            count += call.operation == "showFullScreenBanner";
        return count;
    }

    Testing::ManualClock clock;
    std::shared_ptr<RecordingHost> host = std::make_shared<RecordingHost>();
    std::shared_ptr<PlayVideoModel> model = std::make_shared<PlayVideoModel>();
    std::string storePath;
    std::shared_ptr<Episode> episode;
    std::shared_ptr<Language> language;
};

TEST_F(PlayVideoModelTest, ResumesWhereTheUserStoppedAndSavesEveryFiveSecondsWhilePlaying)
{
    std::string path = download(1, 77, 1800);
    model->setViewedEpisodeAsDefault(language->episode());
    model->playDownloadedLanguage(language);
    Testing::ManualClock::runMainPending();

    ASSERT_EQ(host->presented.size(), 1u);
    EXPECT_EQ(host->presented[0].first, model->moviePlayer());
    EXPECT_EQ(host->presented[0].second, DeviceFamily::Kind::Tablet);
    EXPECT_EQ(player()->contentURL()->path(), path);
    EXPECT_EQ(player()->movieSourceType(), MediaPlayer::MovieSourceType::File);
    EXPECT_TRUE(player()->allowsAirPlay());
    EXPECT_EQ(AVFoundation::AudioSession::sharedInstance()->category(),
              AVFoundation::AudioSessionCategoryPlayback);
    EXPECT_EQ(player()->playbackState(), MoviePlaybackState::Playing);
    EXPECT_DOUBLE_EQ(player()->currentPlaybackTime(), 754.2);

    clock.advanceAndRun(5);
    expectStored(759.2, 1800, __LINE__);
    clock.advanceAndRun(5);
    expectStored(764.2, 1800, __LINE__);

    // In the background the ticks write nothing; back in the foreground they go on.
    host->active = false;
    clock.advanceAndRun(20);
    expectStored(764.2, 1800, __LINE__);
    host->active = true;
    clock.advanceAndRun(5);
    expectStored(789.2, 1800, __LINE__);
    EXPECT_EQ(adRequests(), 0u);
}

TEST_F(PlayVideoModelTest, APhoneOnAnOlderSystemPresentsFromItsTabsWithThePlayersOwnAudio)
{
    System::DeviceProfile phone = System::DeviceProfile::phone();
    phone.systemVersion = "5.1";
    System::DeviceProfile::setCurrent(phone);
    download(1, 77, 1800);
    model->setViewedEpisodeAsDefault(episode);
    model->playDownloadedLanguage(language);
    ASSERT_EQ(host->presented.size(), 1u);
    EXPECT_EQ(host->presented[0].second, DeviceFamily::Kind::Phone);
    EXPECT_FALSE(player()->useApplicationAudioSession());
    EXPECT_EQ(AVFoundation::AudioSession::sharedInstance()->category(),
              AVFoundation::AudioSessionCategorySoloAmbient);
}

TEST_F(PlayVideoModelTest, PausingSavesOnceAndTheTimerThenWaitsForPlayback)
{
    download(1, 77, 1800);
    model->setViewedEpisodeAsDefault(episode);
    model->playDownloadedLanguage(language);
    clock.advanceAndRun(7);
    player()->pause();
    Testing::ManualClock::runMainPending();
    expectStored(761.2, 1800, __LINE__);

    // Marks the row, so that any save after the pause shows.
    DataStack::saveWithBlockAndWait([&](const DataStack::Context& context) {
        context->existingObjectWithID(*episode->objectID(), nullptr)
            ->setValueForKey("initialPlaybackTime", 1.0);
    });
    clock.advanceAndRun(30);
    EXPECT_DOUBLE_EQ(stored().initialPlaybackTime, 1.0);

    // Playing again saves at once, and the timer's ticks (every 5 seconds since the start) go on.
    player()->play();
    Testing::ManualClock::runMainPending();
    expectStored(761.2, 1800, __LINE__);
    clock.advanceAndRun(5);
    expectStored(764.2, 1800, __LINE__);
}

TEST_F(PlayVideoModelTest, TheEndSavesThePositionStopsTheTimerAndAsksForAnAd)
{
    struct Case {
        const char* name;
        bool done; // the user's Done a second before the end, else the movie's own end
        double time;
        double progress;
    };
    const Case cases[] = {
        {"to the very end", false, 0, 1.0},
        {"Done one second earlier", true, 299, double(float(299.0 / 300))},
    };
    download(1, 77, 300);
    size_t ads = 0;
    for (const Case& c : cases) {
        episode->setInitialPlaybackTime(200);
        model->setViewedEpisodeAsDefault(episode);
        model->playDownloadedLanguage(language);
        clock.advanceAndRun(99);
        if (c.done) {
            model->moviePlayer()->done();
            Testing::ManualClock::runMainPending();
        } else {
            clock.advanceAndRun(1);
        }
        Stored row = stored();
        EXPECT_NEAR(row.initialPlaybackTime, c.time, 1e-9) << c.name;
        EXPECT_NEAR(row.playbackProgress, c.progress, 1e-9) << c.name;
        EXPECT_EQ(adRequests(), ++ads) << c.name;
        EXPECT_EQ(AdPlacement::sharedManager()->calls().back().operation, "showFullScreenBanner");

        // The timer has stopped: a mark written now stays.
        DataStack::saveWithBlockAndWait([&](const DataStack::Context& context) {
            context->existingObjectWithID(*episode->objectID(), nullptr)
                ->setValueForKey("initialPlaybackTime", 2.0);
        });
        clock.advanceAndRun(30);
        EXPECT_DOUBLE_EQ(stored().initialPlaybackTime, 2.0) << c.name;
    }
}

TEST_F(PlayVideoModelTest, AMovieOrAFailedFilePlaysWithoutSavingAndStillAsksForTheAd)
{
    // A movie's language: no episode, nothing restored or saved.
    auto movie = DataStackContext::DS_defaultContext()->insertNewObject<Language>(Language::EntityName);
    movie->setBackendId(12);
    movie->setArtworkType(0);
    download(0, 12, 60);
    model->setViewedEpisodeAsDefault(movie->episode());
    model->playDownloadedLanguage(movie);
    Testing::ManualClock::runMainPending();
    EXPECT_DOUBLE_EQ(player()->currentPlaybackTime(), 0);
    clock.advanceAndRun(70);
    EXPECT_EQ(player()->playbackState(), MoviePlaybackState::Stopped);
    EXPECT_EQ(adRequests(), 1u);
    EXPECT_NEAR(stored().initialPlaybackTime, 754.2, 1e-9);

    // An episode whose file is gone: the player's error ends playback without a save.
    model->setViewedEpisodeAsDefault(episode);
    model->playDownloadedLanguage(language);
    clock.advanceAndRun(30);
    EXPECT_EQ(adRequests(), 2u);
    EXPECT_NEAR(stored().initialPlaybackTime, 754.2, 1e-9);
    EXPECT_EQ(host->presented.size(), 2u);
}

TEST_F(PlayVideoModelTest, StreamsOnlyWebAddresses)
{
    Demo::VideoFile file(200000, 90);
    Testing::HttpServer server;
    server.on("GET", "/v.mp4", [&](const Testing::HttpRequest& request, Testing::HttpResponse& response) {
        response.setBody(file.bytes(0, file.size()), "video/mp4");
        response.applyRange(request);
    });
    ASSERT_TRUE(server.start());

    episode->setInitialPlaybackTime(30);
    model->setViewedEpisodeAsDefault(episode);
    model->streamVideoByURL(server.url("/v.mp4"));
    EXPECT_EQ(player()->movieSourceType(), MediaPlayer::MovieSourceType::Unknown);
    ASSERT_TRUE(Foundation::RunLoop::main().runUntil(
        [&] { return player()->playbackState() == MoviePlaybackState::Playing; }, std::chrono::seconds(10)));
    EXPECT_DOUBLE_EQ(player()->duration(), 90);
    clock.advanceAndRun(5);
    expectStored(35, 90, __LINE__);

    for (const char* address : {"file:///etc/passwd", "javascript:alert(1)", "not an address"}) {
        model->streamVideoByURL(address);
        EXPECT_FALSE(player()->contentURL()) << address;
    }
}

// Block saves may finish in any order; the position asked for last stays.
TEST_F(PlayVideoModelTest, AnOlderPositionNeverOverwritesANewerOne)
{
    auto other = makeEpisode(8, 0);
    DataStackSaves::DS_saveToPersistentStoreAndWait(DataStackContext::DS_defaultContext());
    auto older = PlaybackProgress::saveBlock(episode, 0.1f, 180);
    auto otherEpisode = PlaybackProgress::saveBlock(other, 0.3f, 540);
    auto newer = PlaybackProgress::saveBlock(episode, 0.2f, 360);
    DataStack::saveWithBlockAndWait(newer);
    DataStack::saveWithBlockAndWait(older);
    DataStack::saveWithBlockAndWait(otherEpisode);
    EXPECT_NEAR(stored(7).initialPlaybackTime, 360, 1e-9);
    EXPECT_NEAR(stored(7).playbackProgress, double(0.2f), 1e-9);
    EXPECT_NEAR(stored(8).initialPlaybackTime, 540, 1e-9) << "each object has its own order";
}

// The popup's view plays a movie through the same helper: the movie's position is restored
// and saved by the same rule as an episode's.
TEST_F(PlayVideoModelTest, AViewedMovieKeepsItsOwnPosition)
{
    auto movie = DataStackContext::DS_defaultContext()->insertNewObject<Artwork>(Artwork::EntityName);
    movie->setBackendId(900);
    movie->setType(0);
    movie->setInitialPlaybackTime(30);
    DataStackSaves::DS_saveToPersistentStoreAndWait(DataStackContext::DS_defaultContext());
    std::string path = download(0, 901, 600);
    model->setArtworkType(0);
    model->setViewedEpisode(episode);
    model->setViewedMovie(movie);
    model->watchMovie(path, false);
    Testing::ManualClock::runMainPending();
    EXPECT_DOUBLE_EQ(player()->currentPlaybackTime(), 30);

    clock.advanceAndRun(5);
    EXPECT_NEAR(stored().initialPlaybackTime, 754.2, 1e-9); // the episode is left alone
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(storePath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT initialPlaybackTime FROM Artwork WHERE backendId = 900", -1, &statement,
                       nullptr);
    ASSERT_TRUE(statement && sqlite3_step(statement) == SQLITE_ROW);
    EXPECT_NEAR(sqlite3_column_double(statement, 0), 35, 1e-9);
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

} // namespace
