// The asset cache: a download written under the SHA-1 of its URL and served from there
// synchronously afterwards, failures that write nothing, and the age of the cache folder.
#include "sdk/tamblet/TambletDownloadManager.h"

#include "platform/foundation/Date.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Thread.h"
#include "testing/HttpServer.h"
#include "testing/MainLoopHeartbeat.h"
#include "testing/ManualClock.h"
#include "testing/MemoryPeak.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

using namespace Foundation;

namespace {

struct AssetOutcome {
    bool done = false;
    std::optional<Data> data;
    std::shared_ptr<TambletAnalyticsEventAsset> event;
};

class TambletDownloadManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.on("GET", "/asset.png", [](const Testing::HttpRequest&, Testing::HttpResponse& response) {
            response.setBody("PNG bytes", "image/png");
        });
        for (int status : {404, 500})
            server.on("GET", "/" + std::to_string(status),
                      [status](const Testing::HttpRequest&, Testing::HttpResponse& response) {
                          response.status = status;
                          response.setBody("<html>error page</html>", "text/html");
                      });
        ASSERT_TRUE(server.start());
    }

    AssetOutcome request(const std::string& url)
    {
        AssetOutcome outcome;
        TambletDownloadManager::sharedManager()->dataFromURL(
            url, [&outcome](const std::optional<Data>& data,
                            const std::shared_ptr<TambletAnalyticsEventAsset>& event) {
                outcome = {true, data, event};
            });
        return outcome;
    }
    AssetOutcome download(const std::string& url)
    {
        AssetOutcome outcome = request(url);
        EXPECT_FALSE(outcome.done) << "a download completes later, on the main queue";
        RunLoop::main().runUntil([&] { return outcome.done; }, std::chrono::seconds(10));
        return outcome;
    }
    static std::string fileFor(const std::string& url)
    {
        return Sandbox::cachesDirectory() + "/TambletAds/" + TambletDownloadManager::sha1(url);
    }

    Testing::HttpServer server;
};

} // namespace

TEST_F(TambletDownloadManagerTest, ADownloadIsKeptAndServedFromItsFileBeforeTheCallReturns)
{
    std::string url = server.url("/asset.png");
    AssetOutcome first = download(url);
    ASSERT_TRUE(first.done);
    EXPECT_EQ(first.data, Data::fromString("PNG bytes"));
    EXPECT_EQ(first.event->url(), url);
    EXPECT_FALSE(first.event->isError());
    EXPECT_TRUE(first.event->end());
    ASSERT_TRUE(
        RunLoop::main().runUntil([&] { return FileManager::defaultManager().fileExistsAtPath(fileFor(url)); },
                                 std::chrono::seconds(5)));

    AssetOutcome second = request(url);
    EXPECT_TRUE(second.done) << "served from the file at once";
    EXPECT_EQ(second.data, Data::fromString("PNG bytes"));
    EXPECT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(TambletDownloadManager::sha1(url).size(), 40u);
}

// What a completion holds (a fetcher, its unit, the unit's event group) goes on the main thread,
// even while the download's operation outlives it on the queue's worker.
TEST_F(TambletDownloadManagerTest, TheCompletionGoesOnTheMainThreadWhoeverHoldsTheOperation)
{
    auto manager = TambletDownloadManager::sharedManager();
    std::optional<bool> diedOnMain;
    std::weak_ptr<int> watched;
    bool done = false;
    manager->queue()->setSuspended(true);
    {
        std::shared_ptr<int> unit(new int(1), [&diedOnMain](int* p) {
            diedOnMain = Thread::isMainThread();
            delete p;
        });
        watched = unit;
        manager->dataFromURL(
            server.url("/asset.png"),
            [unit, &done](const std::optional<Data>&, const std::shared_ptr<TambletAnalyticsEventAsset>&) {
                done = true;
            });
    }
    std::vector<std::shared_ptr<Operation>> held = manager->queue()->operations();
    ASSERT_EQ(held.size(), 1u);
    manager->queue()->setSuspended(false);
    held.front()->waitUntilFinished();
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return done && watched.expired(); }, std::chrono::seconds(10)))
        << "the finished operation still holds the completion";
    EXPECT_EQ(diedOnMain, std::optional<bool>(true));
}

TEST_F(TambletDownloadManagerTest, OnlyA2xxBodyOfAnHttpOrHttpsLinkIsAnAsset)
{
    std::string local = Sandbox::cachesDirectory() + "/secret.txt";
    ASSERT_TRUE(Data::fromString("local file").writeToFile(local, true));
    for (const std::string& url :
         {server.url("/404"), server.url("/500"), "file://" + local,
          server.url("/asset.png").replace(0, 4, "ftp"),
          "http://127.0.0.1:" + std::to_string(Testing::HttpServer::closedPort()) + "/asset.png"}) {
        SCOPED_TRACE(url);
        AssetOutcome outcome = download(url);
        ASSERT_TRUE(outcome.done);
        EXPECT_FALSE(outcome.data);
        EXPECT_EQ(outcome.event->errorMessage(), "Donwloaded asset nil");
        EXPECT_EQ(outcome.event->errorReason(), "Asset nil");
        RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(50));
        EXPECT_FALSE(FileManager::defaultManager().fileExistsAtPath(fileFor(url))) << "nothing is written";
    }
}

TEST_F(TambletDownloadManagerTest, AnAnswerPastTheBodyLimitIsNoAssetAndCostsLittle)
{
    server.on("GET", "/huge.png", [](const Testing::HttpRequest&, Testing::HttpResponse& response) {
        response.setGeneratedBody(64 * 1024 * 1024, Testing::HttpResponse::patternGenerator(), "image/png");
    });
    std::string url = server.url("/huge.png");
    Testing::MemoryPeak peak;
    Testing::MainLoopHeartbeat heartbeat;
    AssetOutcome outcome = download(url);
    ASSERT_TRUE(outcome.done);
    EXPECT_FALSE(outcome.data);
    EXPECT_FALSE(FileManager::defaultManager().fileExistsAtPath(fileFor(url)));
    std::printf("hostile asset of 64 MiB: peak growth %.1f MB, longest main-loop stall %.3f s\n",
                peak.growthMb(), heartbeat.longestStall().count());
    EXPECT_LT(peak.growthMb(), 16 + Testing::MemoryPeak::allocatorAllowanceMb());
}

TEST(TambletDownloadManagerCacheTest, AFolder14DaysOldIsEmptiedAndOne13DaysOldKept)
{
    std::string folder = Sandbox::cachesDirectory() + "/TambletAds";
    for (int days : {13, 14}) {
        SCOPED_TRACE(days);
        auto& files = FileManager::defaultManager();
        files.removeItemAtPath(folder);
        ASSERT_TRUE(files.createDirectoryAtPath(folder, true));
        ASSERT_TRUE(Data::fromString("kept?").writeToFile(folder + "/asset", true));
        double created =
            files.attributesOfItemAtPath(folder)->find(FileCreationDate)->date().timeIntervalSince1970();
        Testing::ManualClock clock(created + days * 86400.0);
        auto manager = std::make_shared<TambletDownloadManager>();
        EXPECT_EQ(manager->cachePath(), folder);
        EXPECT_EQ(files.fileExistsAtPath(folder + "/asset"), days == 13);
    }
}

TEST(TambletDownloadManagerCacheTest, APlainFileInPlaceOfTheFolderIsReplaced)
{
    std::string folder = Sandbox::cachesDirectory() + "/TambletAds";
    ASSERT_TRUE(Data::fromString("x").writeToFile(folder, true));
    bool isDirectory = false;
    EXPECT_TRUE(
        FileManager::defaultManager().fileExistsAtPath(TambletDownloadManager().cachePath(), isDirectory) &&
        isDirectory);
}
