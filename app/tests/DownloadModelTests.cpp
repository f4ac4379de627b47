// The download queue as a state machine against a loopback file server: adding, the order of
// the waiting line, pause and resume with Range, a dropped connection, a relaunch that resumes
// the stored download, the size check of a finished file, free space, removal, progress and
// the library flags. Files are checked on disk, rows in the store through a connection of its
// own, "download_info" in the user defaults as written to disk.
#include "app/Artwork.h"
#include "app/CatalogueModel.h"
#include "app/DeviceFamily.h"
#include "app/Download.h"
#include "app/DownloadModel.h"
#include "app/Episode.h"
#include "app/Language.h"
#include "app/tests/CatalogueStackSupport.h"
#include "app/tests/RawRows.h"
#include "app/tests/ServerTestSupport.h"
#include "libs/datastack/DataStack.h"
#include "libs/datastack/DataStackContext.h"
#include "libs/datastack/DataStackObject.h"
#include "libs/datastack/DataStackStore.h"
#include "libs/datastack/JCFetchRequest.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "testing/HttpServer.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <sstream>

using Foundation::Dictionary;
using Foundation::FileManager;
using Foundation::Value;
using ServerTesting::runMainUntil;
using ServerTesting::settleMain;

namespace {

constexpr int64_t Reserve = DownloadModel::FreeSpaceReserve;

struct QueueFamily : ServerTesting::RecordingFamily {
    void selectTabWithIndex(int index) override { note("tab " + std::to_string(index)); }
};

struct Bar : HttpProgressDelegate {
    void setProgress(float progress) override { values.push_back(progress); }
    std::vector<float> values;
};

struct QueueScreen : DownloadModelDelegate {
    void progressDidChanged(float progress) override { values.push_back(progress); }
    std::vector<float> values;
};

std::string fileContents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

uint64_t fileSize(const std::string& path)
{
    auto attributes = FileManager::defaultManager().attributesOfItemAtPath(path);
    return attributes ? (*attributes)[Foundation::FileSize].unsignedLongLongValue() : 0;
}

// The interface's text for a key.
std::string L(const char* key)
{
    return Foundation::localizedString(key);
}

bool exists(const std::string& path)
{
    return FileManager::defaultManager().fileExistsAtPath(path);
}

class DownloadModelTest : public ::testing::Test {
protected:
    // Episode 5 of season 2 of show 10 has voice-overs 1234 and 1235 (and 1236, 1237 for the
    // longer queues); movie 20 has voice-over 77.
    void SetUp() override
    {
        DeviceFamily::setCurrent(family);
        storePath = StoreTesting::openCatalogueStack();
        ASSERT_FALSE(storePath.empty());
        DataStack::saveWithBlockAndWait([](const DataStack::Context& context) {
            auto show = context->insertNewObject<Artwork>(Artwork::EntityName);
            show->setBackendId(10);
            show->setType(1);
            show->setTitle("Подмена");
            auto episode = context->insertNewObject<Episode>(Episode::EntityName);
            episode->setParentId(10);
            episode->setSeasonNumber(2);
            episode->setEpisodeNumber(5);
            for (int32_t id : {1234, 1235, 1236, 1237}) {
                auto language = context->insertNewObject<Language>(Language::EntityName);
                language->setBackendId(id);
                language->setArtworkType(1);
                language->setEpisode(episode);
            }
            auto movie = context->insertNewObject<Artwork>(Artwork::EntityName);
            movie->setBackendId(20);
            movie->setType(0);
            auto voice = context->insertNewObject<Language>(Language::EntityName);
            voice->setBackendId(77);
            voice->setArtworkType(0);
            voice->setArtwork(movie);
        });
        for (const char* name : {kSuccessfulDownloadNotification, kSuccessfulEpisodeDownloadNotification,
                                 kSuccessfulRemoveNotification, kSuccessfulEpisodeRemoveNotification})
            observers.push_back(Foundation::NotificationCenter::defaultCenter().addObserver(
                name, {}, [this](const Foundation::Notification& n) {
                    posted.push_back({n.name, n.object});
                }));
        ASSERT_TRUE(server.start());
    }

    void TearDown() override
    {
        FileManager::setFileSystemFreeSizeLimit(std::nullopt);
        model.reset();
        server.stop();
        DataStack::cleanUp();
    }

    // Serves `size` bytes of the test pattern at the path, honouring Range; `shape` can throttle
    // or cut the answer of a given attempt (0 is the first).
    std::string serve(const std::string& path, uint64_t size,
                      std::function<void(Testing::HttpResponse&, int attempt)> shape = {})
    {
        auto attempts = std::make_shared<std::atomic<int>>(0);
        server.on("GET", path, [=](const Testing::HttpRequest& request, Testing::HttpResponse& response) {
            response.setGeneratedBody(size, Testing::HttpResponse::patternGenerator(), "video/mp4");
            response.applyRange(request);
            int attempt = (*attempts)++;
            if (shape)
                shape(response, attempt);
        });
        return server.url(path);
    }
    static void slow(Testing::HttpResponse& response, int)
    {
        response.setThrottle(16 * 1024, std::chrono::milliseconds(40));
    }
    // Keeps a small transfer under way for the whole test: a finished transfer no longer makes
    // the queue busy, even before its finish reaches the main thread.
    static void held(Testing::HttpResponse& response, int)
    {
        response.setThrottle(256, std::chrono::seconds(10));
    }

    bool add(int32_t id, const std::string& url, int64_t size, int32_t type = 1)
    {
        return model->addFileToQueue(type, id, url, "Title " + std::to_string(id), "http://127.0.0.1/p.jpg",
                                     size);
    }

    // The queue in createDate order, each row as "<languageId> <state>".
    std::vector<std::string> queueRows() const
    {
        std::vector<std::string> rows;
        for (const std::string& row :
             rawRows("SELECT languageId, isWaiting, isPaused FROM Download ORDER BY createDate")) {
            std::string id = row.substr(0, row.find('|'));
            std::string flags = row.substr(row.find('|') + 1);
            rows.push_back(id + (flags.rfind("0|", 0) == 0 ? " running"
                                 : flags == "1|1"          ? " paused"
                                                           : " waiting"));
        }
        return rows;
    }
    double storedProgress(int32_t id) const
    {
        auto rows = rawRows("SELECT storedProgress FROM Download WHERE languageId = " + std::to_string(id));
        return rows.empty() ? -1.0 : std::stod(rows.front());
    }
    std::vector<std::string> rawRows(const std::string& sql) const
    {
        return StoreTesting::rawRows(storePath, sql);
    }
    std::optional<Dictionary> storedDownloadInfo() const
    {
        Dictionary defaults = ServerTesting::defaultsOnDisk();
        const Value& info = defaults[kDownloadInfoKey];
        return info.isDictionary() ? std::optional<Dictionary>(info.dictionary()) : std::nullopt;
    }
    std::shared_ptr<Language> language(int32_t id) const
    {
        return JCFetchRequest<Language>::fetchOneObjectWithPredicate(
            CoreData::Predicate::predicateWithFormat("backendId == %d", id),
            DataStackContext::DS_defaultContext());
    }
    std::vector<std::string> alerts() const
    {
        std::vector<std::string> texts;
        for (const auto& message : family->messageList())
            texts.push_back(message.message + " / " + message.cancelButtonTitle);
        return texts;
    }
    bool downloaded(int32_t id)
    {
        return runMainUntil(
            [&] {
                for (const auto& [name, object] : posted)
                    if (name == kSuccessfulDownloadNotification && object.dictionary()["id"].intValue() == id)
                        return true;
                return false;
            },
            std::chrono::seconds(20));
    }
    bool rangeAsked(size_t requestIndex, const std::string& range)
    {
        if (!server.waitForRequests(requestIndex + 1, std::chrono::seconds(10)))
            return false;
        EXPECT_EQ(server.requests().at(requestIndex).header("Range"), range);
        return server.requests().at(requestIndex).header("Range") == range;
    }
    static std::string pattern(uint64_t size) { return Testing::HttpResponse::patternBytes(0, size); }
    static std::string finalPath(int32_t id, int32_t type = 1)
    {
        return DownloadModel::downloadedFilePath(type, id);
    }
    static std::string partPath(int32_t id, int32_t type = 1)
    {
        return DownloadModel::temporaryFilePath(type, id);
    }
    static void writeFile(const std::string& path, const std::string& bytes)
    {
        FileManager::defaultManager().createDirectoryAtPath(DownloadModel::downloadedFilesFolder(), true);
        std::ofstream(path, std::ios::binary) << bytes;
    }

    std::shared_ptr<QueueFamily> family = std::make_shared<QueueFamily>();
    std::string storePath;
    Testing::HttpServer server;
    std::shared_ptr<DownloadModel> model;
    std::vector<Foundation::NotificationCenter::Observer> observers;
    std::vector<std::pair<std::string, Value>> posted;
};

TEST_F(DownloadModelTest, FinishedEpisodeFileIsMovedIntoPlaceMarkedAndAnnounced)
{
    model = DownloadModel::create();
    const uint64_t size = 300 * 1024;
    const std::string url = serve("/e/1234.mp4", size);
    ASSERT_TRUE(add(1234, url, size));
    EXPECT_EQ(queueRows(), std::vector<std::string>{"1234 running"});
    ASSERT_TRUE(storedDownloadInfo());
    EXPECT_EQ(*storedDownloadInfo(), DownloadModel::downloadKey(1, 1234));
    EXPECT_EQ(family->callList(), std::vector<std::string>{"tab 3"});

    ASSERT_TRUE(downloaded(1234));
    const std::string path =
        Foundation::Sandbox::libraryDirectory() + "/Artworks/ea135e06cd37ab7e304e1dc440c93ea2.mp4";
    EXPECT_EQ(finalPath(1234), path);
    EXPECT_EQ(partPath(1234), path + ".download");
    EXPECT_TRUE(fileContents(path) == pattern(size));
    EXPECT_FALSE(exists(path + ".download"));
    EXPECT_TRUE(queueRows().empty());
    EXPECT_FALSE(storedDownloadInfo());
    EXPECT_EQ(model->currentProgress(), 0.0f);
    EXPECT_TRUE(alerts().empty());

    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].first, kSuccessfulEpisodeDownloadNotification);
    EXPECT_EQ(
        posted[0].second,
        Value(Dictionary{{"parentId", Value(10)}, {"episodeNumber", Value(5)}, {"seasonNumber", Value(2)}}));
    EXPECT_EQ(posted[1].first, kSuccessfulDownloadNotification);
    EXPECT_EQ(posted[1].second,
              Value(Dictionary{{"type", Value(1)}, {"id", Value(1234)}, {"url", Value(url)}}));
    auto rows = rawRows("SELECT alreadyDownloaded, artworkTitle, downloadedDate IS NOT NULL FROM Language "
                        "WHERE backendId = 1234");
    EXPECT_EQ(rows, std::vector<std::string>{"1|Подмена - Сезон 2|1"});
}

TEST_F(DownloadModelTest, MovieFileIsMarkedWithoutTheEpisodeNotification)
{
    model = DownloadModel::create();
    const std::string url = serve("/m/77.mp4", 4096);
    ASSERT_TRUE(add(77, url, 4096, 0));
    ASSERT_TRUE(downloaded(77));
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].second,
              Value(Dictionary{{"type", Value(0)}, {"id", Value(77)}, {"url", Value(url)}}));
    EXPECT_TRUE(language(77)->alreadyDownloaded());
    EXPECT_EQ(fileSize(finalPath(77, 0)), 4096u);
}

TEST_F(DownloadModelTest, AddingRefusesIncompleteAndDuplicateEntries)
{
    model = DownloadModel::create();
    const std::string url = serve("/e/1234.mp4", 1024, held);
    ASSERT_TRUE(add(1234, url, 1024));
    struct Case {
        int32_t type;
        int32_t id;
        std::string url;
        std::vector<std::string> alerts;
    } cases[] = {
        {1, 0, url, {}},
        {1, 1235, "", {}},
        {1, 1234, url + "?again", {L("Episode in queue") + " / OK"}},
    };
    for (const Case& c : cases) {
        family->messages.clear();
        EXPECT_FALSE(model->addFileToQueue(c.type, c.id, c.url, "t", "p", 1024)) << c.id << " " << c.url;
        EXPECT_EQ(alerts(), c.alerts) << c.id << " " << c.url;
    }
    // The same voice-over id of another artwork type is another download.
    EXPECT_TRUE(add(1234, url, 1024, 0));
    EXPECT_EQ(queueRows(), (std::vector<std::string>{"1234 running", "1234 waiting"}));
}

TEST_F(DownloadModelTest, RowsAddedWhileATransferRunsWaitWithoutASpaceCheckAndRunInOrder)
{
    model = DownloadModel::create();
    const uint64_t size = 256 * 1024;
    const std::string first = serve("/e/1234.mp4", size, slow);
    const std::string second = serve("/e/1235.mp4", size);
    const std::string third = serve("/e/1236.mp4", size);
    ASSERT_TRUE(add(1234, first, size));

    // A full disk does not matter yet: the space is measured when the row's turn comes.
    FileManager::setFileSystemFreeSizeLimit(0);
    ASSERT_TRUE(add(1235, second, size));
    ASSERT_TRUE(add(1236, third, size));
    EXPECT_TRUE(alerts().empty());
    EXPECT_EQ(queueRows(), (std::vector<std::string>{"1234 running", "1235 waiting", "1236 waiting"}));
    FileManager::setFileSystemFreeSizeLimit(std::nullopt);

    ASSERT_TRUE(downloaded(1236));
    EXPECT_TRUE(fileContents(finalPath(1235)) == pattern(size));
    EXPECT_TRUE(fileContents(finalPath(1236)) == pattern(size));
    std::vector<std::string> paths;
    for (const auto& request : server.requests())
        paths.push_back(request.path);
    EXPECT_EQ(paths, (std::vector<std::string>{"/e/1234.mp4", "/e/1235.mp4", "/e/1236.mp4"}));
    EXPECT_TRUE(queueRows().empty());
    EXPECT_FALSE(storedDownloadInfo());
}

TEST_F(DownloadModelTest, PauseKeepsTheProgressAndResumeAsksForTheRestWithRange)
{
    model = DownloadModel::create();
    auto bar = std::make_shared<Bar>();
    auto screen = std::make_shared<QueueScreen>();
    model->setDelegate(screen);
    const uint64_t size = 512 * 1024;
    const std::string url = serve("/e/1234.mp4", size, [](Testing::HttpResponse& response, int attempt) {
        if (attempt == 0)
            slow(response, attempt);
    });
    ASSERT_TRUE(add(1234, url, size));
    EXPECT_FALSE(model->setProgressForUrl(url, 1235, bar));
    EXPECT_FALSE(model->setProgressForUrl(url + "?x", 1234, bar));
    EXPECT_TRUE(model->setProgressForUrl(url, 1234, bar));
    ASSERT_TRUE(runMainUntil([&] { return model->currentProgress() > 0; }));
    EXPECT_FALSE(bar->values.empty());
    EXPECT_FALSE(screen->values.empty());

    model->setPauseForDownload(DownloadModel::downloadKey(1, 1234));
    const double progress = storedProgress(1234);
    EXPECT_GT(progress, 0.0);
    EXPECT_LT(progress, 1.0);
    EXPECT_EQ(queueRows(), std::vector<std::string>{"1234 paused"});
    EXPECT_EQ(model->currentProgress(), 0.0f);
    EXPECT_FALSE(model->nowDownloadInfo());
    EXPECT_FALSE(storedDownloadInfo());
    ASSERT_TRUE(server.waitForNoOpenConnections(std::chrono::seconds(5)));
    settleMain();
    const uint64_t partial = fileSize(partPath(1234));
    EXPECT_GT(partial, 0u);
    EXPECT_LT(partial, size);
    EXPECT_EQ(server.requestCount(), 1u);
    EXPECT_FALSE(exists(finalPath(1234)));

    model->startDownload(DownloadModel::downloadKey(1, 1234));
    EXPECT_FLOAT_EQ(model->currentProgress(), float(progress));
    EXPECT_EQ(queueRows(), std::vector<std::string>{"1234 running"});
    EXPECT_EQ(*storedDownloadInfo(), DownloadModel::downloadKey(1, 1234));
    ASSERT_TRUE(rangeAsked(1, "bytes=" + std::to_string(partial) + "-"));
    ASSERT_TRUE(downloaded(1234));
    EXPECT_TRUE(fileContents(finalPath(1234)) == pattern(size));
}

TEST_F(DownloadModelTest, APauseBeforeTheFirstReportStoresWhatThePartialFileHolds)
{
    model = DownloadModel::create();
    const uint64_t size = 400 * 1024;
    // A quarter of the file is on disk from an earlier transfer; the server has not answered yet,
    // so no progress has been reported when the user pauses.
    writeFile(partPath(1234), pattern(size / 4));
    const std::string url =
        serve("/e/1234.mp4", size, [](Testing::HttpResponse& response, int) { response.stall(); });
    ASSERT_TRUE(add(1234, url, size));
    ASSERT_TRUE(server.waitForRequests(1, std::chrono::seconds(10)));
    model->setPauseForDownload(DownloadModel::downloadKey(1, 1234));
    EXPECT_EQ(queueRows(), std::vector<std::string>{"1234 paused"});
    EXPECT_DOUBLE_EQ(storedProgress(1234), 0.25);
    ASSERT_TRUE(server.waitForNoOpenConnections(std::chrono::seconds(5)));
}

TEST_F(DownloadModelTest, DroppedConnectionPausesTheRowAndResumesFromThePartialFile)
{
    model = DownloadModel::create();
    const uint64_t size = 200 * 1024;
    const uint64_t cut = 64 * 1024;
    const std::string url = serve("/e/1234.mp4", size, [=](Testing::HttpResponse& response, int attempt) {
        // The request library tries once more on a fresh connection by itself.
        if (attempt == 0)
            response.dropAfterBodyBytes(cut);
        else if (attempt == 1)
            response.drop();
    });
    const std::string other = serve("/e/1235.mp4", 1024);
    ASSERT_TRUE(add(1234, url, size));
    ASSERT_TRUE(add(1235, other, 1024));

    ASSERT_TRUE(runMainUntil([&] { return !family->messageList().empty(); }));
    EXPECT_EQ(alerts(), std::vector<std::string>{L("Connection problem") + " / " + L("Cancel")});
    EXPECT_EQ(queueRows(), (std::vector<std::string>{"1234 paused", "1235 waiting"}));
    EXPECT_FALSE(storedDownloadInfo());
    // A failure is not retried, and the next row does not start until the user acts.
    settleMain();
    EXPECT_EQ(server.requestCount(), 2u);
    EXPECT_EQ(fileSize(partPath(1234)), cut);

    model->startDownload(DownloadModel::downloadKey(1, 1234));
    ASSERT_TRUE(rangeAsked(2, "bytes=" + std::to_string(cut) + "-"));
    ASSERT_TRUE(downloaded(1234));
    EXPECT_TRUE(fileContents(finalPath(1234)) == pattern(size));
    // The finish picks the waiting row.
    ASSERT_TRUE(downloaded(1235));
}

TEST_F(DownloadModelTest, RelaunchResumesTheStoredDownloadFromItsPartialFileAndOnlyThatOne)
{
    const uint64_t size = 128 * 1024;
    const uint64_t partial = 40000;
    const std::string url = serve("/e/1235.mp4", size);
    const std::string older = serve("/e/1234.mp4", 2048);
    DataStack::saveWithBlockAndWait([&](const DataStack::Context& context) {
        auto waiting = context->insertNewObject<Download>(Download::EntityName);
        waiting->setArtworkType(1);
        waiting->setLanguageId(1234);
        waiting->setFileUrl(older);
        waiting->setFileSize(2048);
        waiting->setIsWaiting(true);
        waiting->setCreateDate(Foundation::Date::now());
        auto running = context->insertNewObject<Download>(Download::EntityName);
        running->setArtworkType(1);
        running->setLanguageId(1235);
        running->setFileUrl(url);
        running->setFileSize(int64_t(size));
        running->setIsWaiting(false);
        running->setStoredProgress(0.25);
        running->setCreateDate(Foundation::Date::now());
    });
    writeFile(partPath(1235), pattern(partial));
    auto defaults = Foundation::UserDefaults::standardUserDefaults();
    defaults->setObject(Value(DownloadModel::downloadKey(1, 1235)), kDownloadInfoKey);
    defaults->synchronize();

    model = DownloadModel::create();
    EXPECT_FLOAT_EQ(model->currentProgress(), 0.25f);
    ASSERT_TRUE(rangeAsked(0, "bytes=" + std::to_string(partial) + "-"));
    EXPECT_EQ(server.requests().at(0).path, "/e/1235.mp4");
    ASSERT_TRUE(downloaded(1235));
    EXPECT_TRUE(fileContents(finalPath(1235)) == pattern(size));
    // The other waiting row comes next, not before.
    ASSERT_TRUE(downloaded(1234));
    EXPECT_EQ(server.requests().at(1).path, "/e/1234.mp4");
}

TEST_F(DownloadModelTest, FileOfTheWrongSizeIsDeletedUnmarkedAndTheNextRowStarts)
{
    model = DownloadModel::create();
    const std::string shortFile = serve("/e/1234.mp4", 1000);
    const std::string next = serve("/e/1235.mp4", 1024, slow);
    ASSERT_TRUE(add(1234, shortFile, 1001));
    ASSERT_TRUE(add(1235, next, 1024));

    ASSERT_TRUE(runMainUntil([&] { return !family->messageList().empty(); }));
    EXPECT_EQ(alerts(),
              std::vector<std::string>{L("Sorry, but this file is not available now. Try again later.") +
                                       " / " + L("Cancel")});
    EXPECT_FALSE(exists(finalPath(1234)));
    EXPECT_FALSE(exists(partPath(1234)));
    EXPECT_FALSE(language(1234)->alreadyDownloaded());
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(queueRows(), std::vector<std::string>{"1235 running"});
    EXPECT_EQ(*storedDownloadInfo(), DownloadModel::downloadKey(1, 1235));
    ASSERT_TRUE(downloaded(1235));
}

TEST_F(DownloadModelTest, TransferThatLeavesNoFileIsRemovedWithItsPart)
{
    // A resumed transfer answered with an error page keeps the partial file and writes nothing.
    server.on("GET", "/e/gone.mp4", [](const Testing::HttpRequest&, Testing::HttpResponse& response) {
        response.status = 404;
        response.setBody("gone");
    });
    writeFile(partPath(1234), "part");
    model = DownloadModel::create();
    ASSERT_TRUE(add(1234, server.url("/e/gone.mp4"), 1000));
    ASSERT_TRUE(add(1235, serve("/e/1235.mp4", 1024), 1024));
    ASSERT_TRUE(runMainUntil([&] { return !family->messageList().empty(); }));
    EXPECT_EQ(alerts(), std::vector<std::string>{L("Error!\nFile cannot be saved!") + " / " + L("Cancel")});
    EXPECT_EQ(server.requests().at(0).header("Range"), "bytes=4-");
    EXPECT_FALSE(exists(partPath(1234)));
    EXPECT_FALSE(exists(finalPath(1234)));
    ASSERT_TRUE(downloaded(1235));
    EXPECT_TRUE(queueRows().empty());
}

TEST_F(DownloadModelTest, AddingWithSpaceShortLeavesTheRowWaitingPaused)
{
    model = DownloadModel::create();
    const uint64_t size = 4096;
    const std::string url = serve("/e/1234.mp4", size);
    FileManager::setFileSystemFreeSizeLimit(uint64_t(Reserve));
    ASSERT_TRUE(add(1234, url, size));
    EXPECT_EQ(alerts(), std::vector<std::string>{L("Free space") + " / OK"});
    EXPECT_EQ(queueRows(), std::vector<std::string>{"1234 paused"});
    EXPECT_FALSE(storedDownloadInfo());
    EXPECT_FALSE(model->nowDownloadInfo());
    settleMain();
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_TRUE(exists(DownloadModel::downloadedFilesFolder()));

    // Still short: the row is left as it is; with room it runs.
    model->startDownload(DownloadModel::downloadKey(1, 1234));
    EXPECT_EQ(queueRows(), std::vector<std::string>{"1234 paused"});
    EXPECT_EQ(alerts().size(), 2u);
    FileManager::setFileSystemFreeSizeLimit(std::nullopt);
    model->startDownload(DownloadModel::downloadKey(1, 1234));
    ASSERT_TRUE(downloaded(1234));
}

TEST_F(DownloadModelTest, FreeSpaceMustExceedTheMissingBytesPlusTheReserve)
{
    model = DownloadModel::create();
    auto row = DataStackObject<Download>::DS_createInContext(DataStackContext::DS_defaultContext());
    row->setArtworkType(1);
    row->setLanguageId(1234);
    row->setFileSize(10000);
    struct Case {
        uint64_t partial;
        int64_t free;
        bool enough;
    } cases[] = {
        {0, 10000 + Reserve, false},
        {0, 10000 + Reserve + 1, true},
        {4000, 6000 + Reserve, false},
        {4000, 6000 + Reserve + 1, true},
        {0, 0, false},
    };
    for (const Case& c : cases) {
        if (c.partial)
            writeFile(partPath(1234), std::string(c.partial, 'x'));
        else
            FileManager::defaultManager().removeItemAtPath(partPath(1234));
        FileManager::setFileSystemFreeSizeLimit(uint64_t(c.free));
        family->messages.clear();
        EXPECT_EQ(model->determineFreeSpace(row), c.enough) << c.partial << " " << c.free;
        EXPECT_EQ(alerts().size(), c.enough ? 0u : 1u);
    }
}

TEST_F(DownloadModelTest, PausingARowWithoutATransferKeepsItAndTheRunningOne)
{
    model = DownloadModel::create();
    const std::string running = serve("/e/1234.mp4", 128 * 1024, slow);
    ASSERT_TRUE(add(1234, running, 128 * 1024));
    ASSERT_TRUE(add(1235, serve("/e/1235.mp4", 1024), 1024));
    ASSERT_TRUE(runMainUntil([&] { return model->currentProgress() > 0; }));

    model->setPauseForDownload(DownloadModel::downloadKey(1, 1235));
    EXPECT_EQ(queueRows(), (std::vector<std::string>{"1234 running", "1235 paused"}));
    EXPECT_EQ(storedProgress(1235), 0.0);
    EXPECT_GT(model->currentProgress(), 0.0f);
    EXPECT_EQ(*storedDownloadInfo(), DownloadModel::downloadKey(1, 1234));
    ASSERT_TRUE(downloaded(1234));
    // The paused row is part of the waiting line.
    ASSERT_TRUE(downloaded(1235));
}

TEST_F(DownloadModelTest, RemovalCancelsTheTransferDeletesItsPartAndPicksTheOldestWaitingRow)
{
    model = DownloadModel::create();
    const uint64_t size = 512 * 1024;
    auto firstSlow = [](Testing::HttpResponse& response, int attempt) {
        if (attempt == 0)
            slow(response, attempt);
    };
    ASSERT_TRUE(add(1234, serve("/e/1234.mp4", size, slow), size));
    ASSERT_TRUE(add(1235, serve("/e/1235.mp4", size, firstSlow), size));
    ASSERT_TRUE(add(1236, serve("/e/1236.mp4", size), size));
    ASSERT_TRUE(runMainUntil([&] { return exists(partPath(1234)) && model->currentProgress() > 0; }));

    model->removeDownload(DownloadModel::downloadKey(1, 1234));
    EXPECT_EQ(queueRows(), (std::vector<std::string>{"1235 running", "1236 waiting"}));
    EXPECT_EQ(*storedDownloadInfo(), DownloadModel::downloadKey(1, 1235));
    ASSERT_TRUE(server.waitForRequests(2, std::chrono::seconds(10)));
    EXPECT_EQ(server.requests().at(1).path, "/e/1235.mp4");
    settleMain();
    EXPECT_FALSE(exists(partPath(1234)));
    EXPECT_FALSE(exists(finalPath(1234)));

    // Pausing the running row and removing a waiting one picks the oldest waiting or paused
    // row: the one just paused, which goes on from its partial file.
    ASSERT_TRUE(runMainUntil([&] { return model->currentProgress() > 0; }));
    model->setPauseForDownload(DownloadModel::downloadKey(1, 1235));
    ASSERT_TRUE(server.waitForNoOpenConnections(std::chrono::seconds(5)));
    settleMain();
    const uint64_t partial = fileSize(partPath(1235));
    ASSERT_GT(partial, 0u);
    model->removeDownload(DownloadModel::downloadKey(1, 1236));
    EXPECT_EQ(rawRows("SELECT languageId, isWaiting, isPaused FROM Download"),
              std::vector<std::string>{"1235|0|1"})
        << "a picked row runs and keeps isPaused";
    EXPECT_EQ(*storedDownloadInfo(), DownloadModel::downloadKey(1, 1235));
    ASSERT_TRUE(rangeAsked(2, "bytes=" + std::to_string(partial) + "-"));
    ASSERT_TRUE(downloaded(1235));
    EXPECT_TRUE(fileContents(finalPath(1235)) == pattern(size));
    EXPECT_EQ(server.requestCount(), 3u);
}

TEST_F(DownloadModelTest, RemovingAKeyWithoutARowDeletesOnlyItsTemporaryFile)
{
    model = DownloadModel::create();
    writeFile(partPath(1234), "part");
    writeFile(finalPath(1234), "done");
    model->removeDownload(DownloadModel::downloadKey(1, 1234));
    EXPECT_FALSE(exists(partPath(1234)));
    EXPECT_EQ(fileContents(finalPath(1234)), "done");
}

TEST_F(DownloadModelTest, PauseOfEverythingQueuedKeepsEachProgress)
{
    model = DownloadModel::create();
    const uint64_t size = 512 * 1024;
    ASSERT_TRUE(add(1234, serve("/e/1234.mp4", size, slow), size));
    ASSERT_TRUE(add(1235, serve("/e/1235.mp4", size), size));
    ASSERT_TRUE(runMainUntil([&] { return model->currentProgress() > 0; }));
    model->setPauseForCurrentDownload();
    EXPECT_EQ(queueRows(), (std::vector<std::string>{"1234 paused", "1235 waiting"}));
    EXPECT_GT(storedProgress(1234), 0.0);
    EXPECT_FALSE(storedDownloadInfo());
    // A second pause has no transfer to pause and keeps what was stored.
    const double kept = storedProgress(1234);
    model->setPauseForCurrentDownload();
    EXPECT_EQ(storedProgress(1234), kept);
}

TEST_F(DownloadModelTest, ProgressReportsMoveTheBoundBarAndReachTheDelegate)
{
    model = DownloadModel::create();
    auto bar = std::make_shared<Bar>();
    auto screen = std::make_shared<QueueScreen>();
    model->setActiveProgressView(bar);
    model->setDelegate(screen);
    model->setProgress(0.3f);
    model->setProgress(0.0f);
    EXPECT_FLOAT_EQ(model->currentProgress(), 0.3f);
    EXPECT_EQ(bar->values, (std::vector<float>{0.3f, 0.3f}));
    EXPECT_EQ(screen->values, (std::vector<float>{0.3f, 0.0f}));
}

TEST(DownloadLibraryFlags, RemovalLowersTheCountOrTakesTheArtworkOutOfTheLibrary)
{
    CatalogueModel::registerBundleModel();
    DataStack::setupCoreDataStackWithInMemoryStore();
    struct Case {
        int32_t count;
        bool watchLater;
        bool inFavorite;
        int32_t countAfter;
        bool inFavoriteAfter;
    } cases[] = {
        {3, false, false, 2, true},
        {2, false, false, 1, true},
        {2, true, false, 1, true},
        {1, false, true, 0, false},
        {0, false, true, 0, false},
        // Kept to watch later: the flag is left as it was.
        {1, true, true, 0, true},
        {0, true, false, 0, false},
    };
    for (const Case& c : cases) {
        auto artwork = DataStackObject<Artwork>::DS_createInContext(DataStackContext::DS_defaultContext());
        artwork->setInFavoriteCount(c.count);
        artwork->setIsWatchLater(c.watchLater);
        artwork->setInFavorite(c.inFavorite);
        DownloadModel::applyLibraryFlagsOnRemoval(*artwork);
        EXPECT_EQ(artwork->inFavoriteCount(), c.countAfter) << c.count << c.watchLater;
        EXPECT_EQ(artwork->inFavorite(), c.inFavoriteAfter) << c.count << c.watchLater;
    }
    DataStack::cleanUp();
}

} // namespace
