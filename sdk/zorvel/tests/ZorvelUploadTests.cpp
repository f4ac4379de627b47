#include "sdk/zorvel/ZorvelDataSender.h"
#include "sdk/zorvel/ZorvelDataSenderBlockInfo.h"
#include "sdk/zorvel/ZorvelDataSenderIndex.h"
#include "sdk/zorvel/ZorvelHttpAsyncTask.h"
#include "sdk/zorvel/ZorvelImpl.h"
#include "sdk/zorvel/ZorvelNetworkUtil.h"
#include "sdk/zorvel/ZorvelUtil.h"

#include "platform/foundation/FileManager.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/RunLoop.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/Application.h"
#include "testing/HostileAnswers.h"
#include "testing/HttpServer.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <set>

namespace {

using Foundation::Data;

bool fileExists(const std::string& path)
{
    return Foundation::FileManager::defaultManager().fileExistsAtPath(path);
}

// Runs on the uploader's queue (the facade's session queue) and waits for it.
void onQueue(const std::function<void()>& work)
{
    ZorvelImpl::instance()->queue()->sync(work);
}

bool waitFor(const std::function<bool()>& done)
{
    return Foundation::RunLoop::main().runUntil(done, std::chrono::seconds(10));
}

size_t storedBlocks()
{
    size_t count = 0;
    onQueue([&] {
        count = ZorvelDataSender::instance()
                    ->dataIndex()
                    ->notSentBlocksForDataKey(ZorvelDataSender::dataKey())
                    .size();
    });
    return count;
}

size_t runningTasks()
{
    size_t count = 0;
    onQueue([&] { count = ZorvelDataSender::instance()->runningTasks().size(); });
    return count;
}

// A collector that holds every upload until the test lets it answer.
struct HoldingCollector {
    Testing::HttpServer server;
    std::mutex mutex;
    std::condition_variable released;
    int answers = 0;

    HoldingCollector()
    {
        server.on("POST", "/aas.do", [this](const Testing::HttpRequest&, Testing::HttpResponse& w) {
            std::unique_lock lock(mutex);
            released.wait(lock, [this] { return answers > 0; });
            --answers;
            w.setBody("", "text/plain");
        });
        server.setIdleTimeout(std::chrono::seconds(30));
        EXPECT_TRUE(server.start());
        ZorvelNetworkUtil::setServerURL(server.url("/aas.do"));
    }
    ~HoldingCollector() { release(1000); }
    void release(int count)
    {
        std::lock_guard lock(mutex);
        answers += count;
        released.notify_all();
    }
};

class ZorvelUploadTest : public ::testing::Test {
protected:
    void SetUp() override { ZorvelImpl::instance()->setApiKey("ABCDEFGHIJ0123456789"); }
};

TEST_F(ZorvelUploadTest, NineUploadsRunAndTheTenthWaitsOnDisk)
{
    HoldingCollector collector;
    onQueue([] {
        for (int i = 0; i < 10; ++i)
            ZorvelDataSender::instance()->sendSessionsData(Data::fromString("report " + std::to_string(i)));
    });
    ASSERT_TRUE(waitFor([&] { return collector.server.requestCount() >= 9; }));
    // Give a tenth post the chance to show up, were it sent.
    Foundation::RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(collector.server.requestCount(), 9u);
    EXPECT_EQ(runningTasks(), 9u);
    EXPECT_EQ(storedBlocks(), 10u);

    collector.release(1);
    ASSERT_TRUE(waitFor([&] { return collector.server.requestCount() >= 10; }));
    collector.release(100);
    ASSERT_TRUE(waitFor([&] { return storedBlocks() == 0 && runningTasks() == 0; }));
    Foundation::RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(300));
    // Every report once: a block in flight is never posted again by the passes on the way.
    std::multiset<std::string> bodies;
    for (const auto& request : collector.server.requests())
        bodies.insert(request.body);
    EXPECT_EQ(bodies.size(), 10u);
    EXPECT_EQ(std::set<std::string>(bodies.begin(), bodies.end()).size(), 10u);
    EXPECT_EQ(collector.server.lastRequest()->header("Content-Type"), "application/octet-stream");
    EXPECT_EQ(UIKit::Application::sharedApplication()->backgroundTaskCount(), 0u);
}

TEST_F(ZorvelUploadTest, EveryAnswerDeletesTheBlockAndNoAnswerKeepsIt)
{
    struct Case {
        const char* name;
        std::function<void(Testing::HttpResponse&)> answer;
        size_t blocksLeft;
    } cases[] = {
        {"200", [](Testing::HttpResponse& w) { w.setBody("ok"); }, 0},
        {"500", [](Testing::HttpResponse& w) { w.status = 500; }, 0},
        {"drop", [](Testing::HttpResponse& w) { w.drop(); }, 1},
    };
    for (const auto& c : cases) {
        Testing::HttpServer server;
        server.on("POST", "/aas.do",
                  [&](const Testing::HttpRequest&, Testing::HttpResponse& w) { c.answer(w); });
        ASSERT_TRUE(server.start());
        ZorvelNetworkUtil::setServerURL(server.url("/aas.do"));
        std::string path;
        onQueue([&] {
            ZorvelDataSender::instance()->sendSessionsData(Data::fromString(c.name));
            path = ZorvelDataSender::instance()
                       ->dataIndex()
                       ->notSentBlocksForDataKey(ZorvelDataSender::dataKey())
                       .back()
                       ->filePath();
        });
        ASSERT_TRUE(waitFor([&] { return runningTasks() == 0 && server.requestCount() > 0; })) << c.name;
        EXPECT_EQ(storedBlocks(), c.blocksLeft) << c.name;
        EXPECT_EQ(fileExists(path), c.blocksLeft > 0) << c.name;
        onQueue([] {
            auto sender = ZorvelDataSender::instance();
            for (const auto& block :
                 sender->dataIndex()->notSentBlocksForDataKey(ZorvelDataSender::dataKey()))
                sender->removeStoredDataWithIdentifier(block->identifier());
        });
    }
}

TEST_F(ZorvelUploadTest, ARefusedConnectionStartsNoRetransmissionPass)
{
    Testing::HttpServer refused;
    ASSERT_TRUE(refused.start());
    std::string refusedURL = refused.url("/aas.do");
    refused.stop();
    Testing::HttpServer collector;
    collector.on("POST", "/aas.do",
                 [](const Testing::HttpRequest&, Testing::HttpResponse& w) { w.setBody(""); });
    ASSERT_TRUE(collector.start());

    onQueue([] { ZorvelDataSender::instance()->storeData(Data::fromString("waiting")); });
    ZorvelNetworkUtil::setServerURL(refusedURL);
    onQueue([] { ZorvelDataSender::instance()->sendSessionsData(Data::fromString("refused")); });
    ASSERT_TRUE(waitFor([&] { return runningTasks() == 0; }));
    ZorvelNetworkUtil::setServerURL(collector.url("/aas.do"));
    Foundation::RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(collector.requestCount(), 0u);
    EXPECT_EQ(storedBlocks(), 2u);

    // The network coming back resends both.
    ZorvelNetworkUtil::applyRawStatus(1);
    Foundation::NotificationCenter::defaultCenter().post(ZorvelNetworkStatusChangedNotification);
    ASSERT_TRUE(waitFor([&] { return storedBlocks() == 0 && runningTasks() == 0; }));
    EXPECT_EQ(collector.requestCount(), 2u);
}

TEST_F(ZorvelUploadTest, StoredBlocksGoAgainAfterARestartAndOldKeysArePurged)
{
    // What a killed run left: the index with two blocks of this key and one of an old key.
    auto index = std::make_shared<ZorvelDataSenderIndex>();
    auto current = ZorvelDataSender::dataKey();
    std::vector<std::string> files;
    for (const char* body : {"first", "second", "old key"}) {
        auto block = ZorvelDataSenderBlockInfo::initWithData(Data::fromString(body));
        ASSERT_TRUE(block);
        files.push_back(block->filePath());
        index->addBlockInfo(block, std::string(body) == "old key" ? std::optional<std::string>("Data_1_115")
                                                                  : current);
    }
    Testing::HttpServer collector;
    collector.on("POST", "/aas.do",
                 [](const Testing::HttpRequest&, Testing::HttpResponse& w) { w.setBody(""); });
    ASSERT_TRUE(collector.start());
    ZorvelNetworkUtil::setServerURL(collector.url("/aas.do"));

    onQueue([] { ZorvelDataSender::instance(); });
    ASSERT_TRUE(waitFor([&] { return collector.requestCount() == 2 && runningTasks() == 0; }));
    // Both go out at once, so they may arrive in either order; the old key's block never goes.
    std::multiset<std::string> bodies;
    for (const auto& request : collector.requests())
        bodies.insert(request.body);
    EXPECT_EQ(bodies, (std::multiset<std::string>{"first", "second"}));
    for (const auto& file : files)
        EXPECT_FALSE(fileExists(file)) << file;
    auto reread = ZorvelDataSenderIndex::instantiatedIndex();
    EXPECT_EQ(reread->indexMap().count("Data_1_115"), 0u);
}

TEST_F(ZorvelUploadTest, OnlyTheNewestFiftyBlocksRemain)
{
    auto index = std::make_shared<ZorvelDataSenderIndex>();
    std::vector<std::string> files;
    for (int i = 0; i < 51; ++i) {
        auto block = ZorvelDataSenderBlockInfo::initWithData(Data::fromString(std::to_string(i)));
        files.push_back(block->filePath());
        index->addBlockInfo(block, std::string("Data_7_115"));
    }
    EXPECT_FALSE(index->discardOutdatedBlocksForDataKey(std::string()));
    EXPECT_TRUE(index->discardOutdatedBlocksForDataKey(std::string("Data_7_115")));
    auto blocks =
        ZorvelDataSenderIndex::instantiatedIndex()->notSentBlocksForDataKey(std::string("Data_7_115"));
    ASSERT_EQ(blocks.size(), 50u);
    EXPECT_EQ(blocks.front()->data()->toString(), "1");
    EXPECT_FALSE(fileExists(files[0]));
    EXPECT_TRUE(fileExists(files[1]));
    EXPECT_FALSE(index->discardOutdatedBlocksForDataKey(std::string("Data_7_115")));
    EXPECT_TRUE(index->notSentBlocksForDataKey(std::nullopt).empty());
}

TEST_F(ZorvelUploadTest, AnUndecodableIndexStartsEmptyAndDeletesNothing)
{
    auto block = ZorvelDataSenderBlockInfo::initWithData(Data::fromString("ad log"));
    ASSERT_TRUE(Data::fromString("not an archive").writeToFile(ZorvelDataSenderIndex::filePath(), true));
    auto index = ZorvelDataSenderIndex::instantiatedIndex();
    EXPECT_TRUE(index->indexMap().empty());
    index->setupForCurrentDataKey(std::string("Data_7_115"));
    EXPECT_TRUE(fileExists(block->filePath()));
}

TEST_F(ZorvelUploadTest, BlocksWithoutAnIdentifierAreDropped)
{
    ZorvelDataSenderIndex::registerForArchiving();
    auto good = std::make_shared<ZorvelDataSenderBlockInfo>("ID", 3, Foundation::Date(5));
    auto bad = std::make_shared<ZorvelDataSenderBlockInfo>("", 3, Foundation::Date(5));
    auto data = Foundation::KeyedArchiver::archivedDataWithRootObject(
        Foundation::Value(Foundation::Array{Foundation::Value(good), Foundation::Value(bad)}));
    ASSERT_TRUE(data);
    auto read = Foundation::KeyedUnarchiver::unarchiveObjectWithData(*data);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->count(), 2u);
    EXPECT_TRUE(read->at(1).isNull());
    auto block = read->at(0).objectAs<ZorvelDataSenderBlockInfo>();
    EXPECT_EQ(block->identifier(), "ID");
    EXPECT_EQ(block->dataSize(), 3u);
    EXPECT_EQ(block->description(), "Block [ID, 1970-01-01 00:00:05 +0000]");
}

TEST_F(ZorvelUploadTest, ExpiredBackgroundTimeEndsTheUploadsTask)
{
    HoldingCollector collector;
    onQueue([] { ZorvelDataSender::instance()->sendSessionsData(Data::fromString("held")); });
    ASSERT_TRUE(waitFor([&] { return collector.server.requestCount() == 1; }));
    auto application = UIKit::Application::sharedApplication();
    EXPECT_EQ(application->backgroundTaskCount(), 1u);
    application->expireBackgroundTasks();
    EXPECT_EQ(application->backgroundTaskCount(), 0u);
    // The upload's own end later finds the task ended: nothing more happens.
    collector.release(1);
    ASSERT_TRUE(waitFor([&] { return runningTasks() == 0; }));
    EXPECT_EQ(application->backgroundTaskCount(), 0u);

    // A pause's task (the facade's) ends the same way.
    auto task = ZorvelImpl::registerBackgoundTask();
    EXPECT_NE(task, UIKit::BackgroundTaskInvalid);
    application->expireBackgroundTasks();
    EXPECT_EQ(application->backgroundTaskCount(), 0u);
    ZorvelImpl::unregisterBackgoundTask(task);
}

class ZorvelUploadHostileTest : public testing::TestWithParam<Testing::HostileCase> {
protected:
    void SetUp() override { ZorvelImpl::instance()->setApiKey("ABCDEFGHIJ0123456789"); }
};

// A collector whose answer never ends well: the upload fails as on any connection error, so the
// report stays on disk for the next pass, and the answer costs neither memory nor the main loop.
TEST_P(ZorvelUploadHostileTest, TheUploadFailsAndKeepsItsReport)
{
    const Testing::HostileCase& hostile = GetParam();
    Testing::LogCapture log;
    Testing::HttpServer collector;
    Testing::serveHostile(collector, "/aas.do", hostile.answer, "text/plain");
    ASSERT_TRUE(collector.start());
    ZorvelNetworkUtil::setServerURL(collector.url("/aas.do"));

    Testing::HostileRun run(hostile);
    onQueue([] { ZorvelDataSender::instance()->sendSessionsData(Data::fromString("report")); });
    ASSERT_TRUE(run.waitUntil([&] { return collector.requestCount() > 0 && runningTasks() == 0; },
                              ZorvelHttpAsyncTask::TotalTimeLimit));
    EXPECT_EQ(storedBlocks(), 1u);
    EXPECT_TRUE(log.contains(run.limitLogLine(ZorvelHttpAsyncTask::TotalTimeLimit)));
    run.expectWithin(32, 0.1, std::string("analytics upload: ") + hostile.name);
}

INSTANTIATE_TEST_SUITE_P(Answers, ZorvelUploadHostileTest, testing::ValuesIn(Testing::hostileCases()),
                         [](const auto& info) { return Testing::hostileCaseName(info.param); });

TEST(ZorvelImplTest, NoBackgroundTasksWithoutMultitasking)
{
    auto profile = System::DeviceProfile::phone();
    profile.multitaskingSupported = false;
    System::DeviceProfile::setCurrent(profile);
    EXPECT_FALSE(ZorvelImpl::instance()->isBackgroundSupported());
    EXPECT_EQ(ZorvelImpl::registerBackgoundTask(), UIKit::BackgroundTaskInvalid);
    ZorvelImpl::unregisterBackgoundTask(UIKit::BackgroundTaskInvalid);
    EXPECT_EQ(UIKit::Application::sharedApplication()->backgroundTaskCount(), 0u);
}

} // namespace
