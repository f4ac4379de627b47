// The shell's tour in-process against the built-in demo server, by touch on the screens of each
// device family: the whole road ends with the file and the rows it claims (checked against the
// demo's own catalogue and the store file), and a tour that cannot go on stops at the failing
// step with its reason.
#include "tools/kelmora/Endpoints.h"
#include "tools/kelmora/ShellFamily.h"
#include "tools/kelmora/TourJob.h"

#include "app/AlertsModel.h"
#include "app/DataModel.h"
#include "app/DownloadModel.h"
#include "app/SettingsManager.h"
#include "demo/DemoServer.h"
#include "demo/VideoFile.h"
#include "libs/datastack/DataStackStore.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/network/TrustSettings.h"
#include "platform/system/DeviceProfile.h"
#include "testing/TestEnvironment.h"
#include "testing/demo/DemoPeer.h"
#include "toolkit/ToolkitClasses.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The families the shell runs: its own, whose message boxes end the tour as failed.
void installTourFamilies(const std::shared_ptr<TourJob>& tour)
{
    ShellFamily::install([weak = std::weak_ptr<TourJob>(tour)](const std::string& message) {
        if (auto tour = weak.lock())
            tour->fail("the application showed the message \"" + message + "\"");
    });
}

class TourJobTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Foundation::Bundle::setMainBundlePath(KELMORA_BUNDLE_DIR);
        Toolkit::registerClasses();
        ASSERT_TRUE(Testing::startDemoPeer(demo, {.shows = 12, .seed = 3}));
        // The application and its agents at the demo's addresses, as the shell puts them, so
        // no agent asks DNS for its vendor's name.
        endpoints = Endpoints::forDemo(demo);
        endpoints.install();
    }

    std::shared_ptr<TourJob> makeTour(double timeLimit = 0)
    {
        TourJob::Options options;
        options.agents = endpoints.agents();
        options.watchSeconds = 5;
        options.timeLimitSeconds = timeLimit;
        options.print = [this](const std::string& line) { lines.push_back(line); };
        auto tour = std::make_shared<TourJob>(options);
        installTourFamilies(tour);
        return tour;
    }

    // One row of the store file, read on a connection of its own.
    static std::vector<double> storeRow(const std::string& sql)
    {
        sqlite3* db = nullptr;
        std::string path = DataStackStore::DS_defaultLocalStoreUrl().path();
        EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db);
        std::vector<double> row;
        if (statement && sqlite3_step(statement) == SQLITE_ROW)
            for (int column = 0; column < sqlite3_column_count(statement); ++column)
                row.push_back(sqlite3_column_double(statement, column));
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return row;
    }

    Demo::DemoServer demo;
    Endpoints endpoints;
    std::vector<std::string> lines;
};

struct TourFamily {
    const char* name;
    bool tablet;
    const char* showPage;
};

void PrintTo(const TourFamily& family, std::ostream* out)
{
    *out << family.name;
}

class TourRoadTest : public TourJobTest, public ::testing::WithParamInterface<TourFamily> {};

TEST_P(TourRoadTest, TheWholeRoadEndsWithTheDownloadedFileAndTheSavedPosition)
{
    System::DeviceProfile::setCurrent(GetParam().tablet ? System::DeviceProfile::tablet()
                                                        : System::DeviceProfile::phone());
    auto tour = makeTour();
    ASSERT_TRUE(tour->run()) << tour->failure();
    const TourJob::Outcome outcome = tour->outcome();
    tour->terminate();

    // Every step, in order, one line each.
    ASSERT_EQ(tour->results().size(), TourJob::steps().size());
    for (size_t i = 0; i < TourJob::steps().size(); ++i) {
        EXPECT_EQ(tour->results()[i].step, TourJob::steps()[i].name);
        EXPECT_THAT(lines[i], ::testing::MatchesRegex(std::string("tour: ") + TourJob::steps()[i].name +
                                                      " ok [0-9]+ ms \\(.+\\)"));
    }
    EXPECT_EQ(lines.back().rfind("tour: done in ", 0), 0u);
    // The steps by touch found the family's screens.
    EXPECT_THAT(tour->results()[3].detail, ::testing::StartsWith(GetParam().showPage));
    EXPECT_THAT(tour->results()[6].detail, ::testing::StartsWith(std::string("QueueViewController_") +
                                                                 (GetParam().tablet ? "iPad" : "iPhone")));
    EXPECT_THAT(tour->results()[8].detail, ::testing::StartsWith(std::string("MyLibraryViewController_") +
                                                                 (GetParam().tablet ? "iPad" : "iPhone")));
    // The playback's end brought up the store-promotion full-screen ad, which resume closed by touch.
    EXPECT_THAT(tour->results()[10].detail, ::testing::EndsWith("the store-promotion full-screen ad is up"));

    // The file is the demo site's file of that voice-over, byte for byte at both ends.
    auto place = demo.catalogue().episode(outcome.showId, outcome.seasonNumber, outcome.episodeNumber);
    ASSERT_TRUE(place);
    const Demo::Catalogue::VoiceOver* voice = nullptr;
    for (const auto& candidate : place->episode->voiceOvers)
        if (candidate.id == outcome.languageId)
            voice = &candidate;
    ASSERT_TRUE(voice);
    size_t best = 0;
    for (size_t i = 1; i < voice->fileSizes.size(); ++i)
        if (voice->fileSizes[i] >= Demo::Catalogue::UsableFileSize)
            best = i;
    EXPECT_NE(outcome.fileUrl.find(std::string(".") + Demo::Catalogue::SizeTags[best] + ".mp4"),
              std::string::npos);
    std::string path = DownloadModel::downloadedFilePath(1, outcome.languageId);
    EXPECT_EQ(outcome.downloadedPath, path);
    ASSERT_EQ(std::filesystem::file_size(path), voice->fileSizes[best]);
    Demo::VideoFile expected(voice->fileSizes[best], place->episode->durationSeconds);
    std::ifstream file(path, std::ios::binary);
    std::string head(4096, '\0'), tail(4096, '\0');
    file.read(head.data(), std::streamsize(head.size()));
    file.seekg(-std::streamoff(tail.size()), std::ios::end);
    file.read(tail.data(), std::streamsize(tail.size()));
    EXPECT_EQ(head, expected.bytes(0, head.size()));
    EXPECT_EQ(tail, expected.bytes(expected.size() - tail.size(), tail.size()));
    EXPECT_FALSE(std::filesystem::exists(path + ".download"));

    // The store file: the voice-over downloaded, the queue empty, and the position of the last
    // playback (at least the watched 5 seconds) with its fraction of the episode's duration.
    EXPECT_EQ(storeRow("SELECT alreadyDownloaded FROM Language WHERE backendId = " +
                       std::to_string(outcome.languageId)),
              std::vector<double>{1});
    EXPECT_EQ(storeRow("SELECT COUNT(*) FROM Download"), std::vector<double>{0});
    auto position = storeRow("SELECT initialPlaybackTime, playbackProgress FROM Episode WHERE parentId = " +
                             std::to_string(outcome.showId) +
                             " AND seasonNumber = " + std::to_string(outcome.seasonNumber) +
                             " AND episodeNumber = " + std::to_string(outcome.episodeNumber));
    ASSERT_EQ(position.size(), 2u);
    EXPECT_GE(position[0], 5.0);
    EXPECT_NEAR(position[0], outcome.savedPosition, 1e-9);
    EXPECT_NEAR(position[1], position[0] / place->episode->durationSeconds, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Families, TourRoadTest,
                         ::testing::Values(TourFamily{"tablet", true, "TVShowItemViewController_iPad"},
                                           TourFamily{"phone", false, "TVShowItemViewController_iPhone"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each case in a process of its own (a fresh home and fresh singletons).
struct FailureCase {
    const char* name;
    bool storeExists;
    bool interruptOnceSettingsArrive;
    double timeLimit;
    const char* failedStep; // null: whichever step the time ran out in
    const char* reason;
};

void PrintTo(const FailureCase& c, std::ostream* out)
{
    *out << c.name;
}

class TourFailureTest : public TourJobTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(TourFailureTest, StopsAtTheFailingStepWithItsReason)
{
    const FailureCase& c = GetParam();
    if (c.storeExists) {
        std::string store = DataStackStore::DS_defaultLocalStoreUrl().path();
        std::filesystem::create_directories(std::filesystem::path(store).parent_path());
        std::ofstream(store) << "";
    }
    TourJob::Options options;
    options.agents = endpoints.agents();
    options.timeLimitSeconds = c.timeLimit;
    if (c.interruptOnceSettingsArrive)
        options.interrupted = [] { return SettingsManager::isSettingsReceived(); };
    options.print = [this](const std::string& line) { lines.push_back(line); };
    auto tour = std::make_shared<TourJob>(options);
    installTourFamilies(tour);
    EXPECT_FALSE(tour->run());
    // A launched application still has the alerts fetch and the catalogue update under way on
    // other threads; they end before the process does (its exit would pull shared state from
    // under them).
    if (tour->results().front().ok)
        Foundation::RunLoop::main().runUntil(
            [] {
                return !AlertsModel::sharedModel()->appAlerts().empty() &&
                       !DataModel::sharedModel()->liteUpdateInProgress();
            },
            std::chrono::seconds(20));
    tour->terminate();

    ASSERT_FALSE(tour->results().empty());
    const TourJob::Result& last = tour->results().back();
    if (c.failedStep) {
        EXPECT_EQ(last.step, c.failedStep);
    }
    EXPECT_FALSE(last.ok);
    EXPECT_NE(last.detail.find(c.reason), std::string::npos) << last.detail;
    EXPECT_EQ(tour->failure(), last.step + ": " + last.detail);
    EXPECT_EQ(lines.back().rfind("tour: " + last.step + " FAILED after ", 0), 0u) << lines.back();
    // The steps before it succeeded, and none after it ran.
    for (size_t i = 0; i + 1 < tour->results().size(); ++i)
        EXPECT_TRUE(tour->results()[i].ok) << tour->results()[i].step;
    EXPECT_EQ(last.step, TourJob::steps()[tour->results().size() - 1].name);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TourFailureTest,
    ::testing::Values(FailureCase{"HomeWithAStore", true, false, 0, "install",
                                  "starts from a clean install: give --home a new folder"},
                      FailureCase{"Interrupted", false, true, 0, "settings", "interrupted"},
                      FailureCase{"TimeLimit", false, false, 0.3, nullptr, "time limit of 0.3 s ran out"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

} // namespace
