// Progress: the sizes announced, the byte amounts and the fractions a request sends its
// receivers, its queue and its blocks, for downloads, resumed downloads, uploads and a
// HEAD request made for a download.
#include "libs/http/HttpRequest.h"
#include "libs/http/tests/HttpRequestTestSupport.h"
#include "testing/HttpServer.h"
#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace Foundation;
using namespace HttpRequestTesting;
using Testing::HttpResponse;
using Testing::HttpServer;
using ServerRequest = Testing::HttpRequest;

namespace {

constexpr uint64_t kLength = 1000000;

class HttpRequestProgressTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Slow enough for several status checks (every 0.25 s) on the way.
        server.on("GET", "/video", [](const ServerRequest& r, HttpResponse& w) {
            w.setGeneratedBody(kLength, HttpResponse::patternGenerator());
            w.applyRange(r);
            w.setThrottle(100000, std::chrono::milliseconds(60));
        });
        ASSERT_TRUE(server.start());
    }

    // Every fraction that follows a byte report is the bytes so far over the total (the
    // first report of a resumed download already counts the bytes on disk).
    static void expectFractionsFollowTheBytes(const Recorder& r, int64_t total)
    {
        int64_t soFar = 0;
        size_t amount = 0, fraction = 0;
        bool afterBytes = false;
        for (const auto& event : r.events) {
            if (event == "receivedBytes") {
                soFar += r.receivedAmounts.at(amount++);
                afterBytes = true;
            } else if (event == "progress") {
                if (afterBytes) {
                    EXPECT_FLOAT_EQ(r.fractions.at(fraction), float(double(soFar) / double(total)));
                }
                ++fraction;
                afterBytes = false;
            }
        }
        EXPECT_EQ(soFar, total);
    }

    HttpServer server;
};

TEST_F(HttpRequestProgressTest, ADownloadAnnouncesItsSizeOnceAndCountsUpToIt)
{
    auto receiver = std::make_shared<Recorder>();
    auto queue = std::make_shared<Recorder>();
    auto request = HttpRequest::requestWithURL(urlOf(server.url("/video")));
    request->setDelegate(receiver);
    request->setDownloadProgressDelegate(receiver);
    request->setQueue(queue);
    uint64_t blockBytes = 0, blockTotal = 0;
    request->setBytesReceivedBlock([&](uint64_t size, uint64_t total) {
        blockBytes += size;
        blockTotal = total;
    });
    request->startAsynchronous();
    ASSERT_TRUE(runUntilDone(*receiver));

    EXPECT_EQ(receiver->downloadSizes, (std::vector<int64_t>{int64_t(kLength)}));
    EXPECT_EQ(queue->downloadSizes, (std::vector<int64_t>{int64_t(kLength)}));
    EXPECT_GE(receiver->receivedAmounts.size(), 2u) << "several samples on the way";
    EXPECT_EQ(receiver->sum(receiver->receivedAmounts), int64_t(kLength));
    EXPECT_EQ(queue->sum(queue->receivedAmounts), int64_t(kLength));
    EXPECT_EQ(blockBytes, kLength);
    EXPECT_EQ(blockTotal, kLength);
    ASSERT_FALSE(receiver->fractions.empty());
    EXPECT_EQ(receiver->fractions.front(), 0.0f) << "reset at the start";
    EXPECT_EQ(receiver->fractions.back(), 1.0f);
    expectFractionsFollowTheBytes(*receiver, int64_t(kLength));
    EXPECT_EQ(queue->events.front(), "started");
    EXPECT_EQ(queue->events.back(), "finished");
    EXPECT_FALSE(receiver->offMainThread);
}

TEST_F(HttpRequestProgressTest, AResumedDownloadStartsItsFractionsAtWhatIsOnDisk)
{
    std::string folder = Testing::TestEnvironment::makeTempDir("progress");
    ASSERT_TRUE(
        Data::fromString(HttpResponse::patternBytes(0, 400000)).writeToFile(folder + "/v.download", false));
    auto receiver = std::make_shared<Recorder>();
    auto request = HttpRequest::requestWithURL(urlOf(server.url("/video")));
    request->setDelegate(receiver);
    request->setDownloadProgressDelegate(receiver);
    request->setDownloadDestinationPath(folder + "/v");
    request->setTemporaryFileDownloadPath(folder + "/v.download");
    request->setAllowResumeForFileDownloads(true);
    request->startAsynchronous();
    ASSERT_TRUE(runUntilDone(*receiver));

    EXPECT_EQ(server.lastRequest()->header("Range"), "bytes=400000-");
    EXPECT_EQ(request->contentLength(), 600000u);
    EXPECT_EQ(receiver->downloadSizes, (std::vector<int64_t>{int64_t(kLength)}));
    ASSERT_FALSE(receiver->receivedAmounts.empty());
    EXPECT_GE(receiver->receivedAmounts.front(), 400000) << "the first report includes the bytes on disk";
    EXPECT_EQ(receiver->sum(receiver->receivedAmounts), int64_t(kLength));
    ASSERT_FALSE(receiver->fractions.empty());
    EXPECT_GE(receiver->fractions.front(), 0.4f);
    EXPECT_EQ(receiver->fractions.back(), 1.0f);
    expectFractionsFollowTheBytes(*receiver, int64_t(kLength));
}

TEST_F(HttpRequestProgressTest, ASmallUploadReportsItsBytesWithoutABufferCorrection)
{
    server.on("POST", "/upload", [](const ServerRequest&, HttpResponse& w) { w.setBody("thanks"); });
    auto receiver = std::make_shared<Recorder>();
    auto request = HttpRequest::requestWithURL(urlOf(server.url("/upload")));
    request->setDelegate(receiver);
    request->setUploadProgressDelegate(receiver);
    request->appendPostData(Data::fromString(std::string(100, 'u')));
    request->startAsynchronous();
    ASSERT_TRUE(runUntilDone(*receiver));
    EXPECT_EQ(receiver->uploadSizes, (std::vector<int64_t>{100}));
    EXPECT_EQ(receiver->sentAmounts, (std::vector<int64_t>{100}));
    EXPECT_EQ(request->uploadBufferSize(), 0u);
    EXPECT_EQ(receiver->fractions.front(), 0.0f);
    EXPECT_EQ(receiver->fractions.back(), 1.0f);
    EXPECT_EQ(server.lastRequest()->bodyLength, 100u);
}

TEST_F(HttpRequestProgressTest, ARequestStartedAgainWithdrawsTheBytesItSent)
{
    std::atomic<int> arrivals{0};
    server.on("POST", "/flaky-upload", [&](const ServerRequest&, HttpResponse& w) {
        if (arrivals.fetch_add(1) == 0) {
            // Long enough for the status check to see the body go out, then the connection breaks.
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
            w.drop();
        } else {
            w.setBody("stored");
        }
    });
    auto receiver = std::make_shared<Recorder>();
    auto request = HttpRequest::requestWithURL(urlOf(server.url("/flaky-upload")));
    request->setDelegate(receiver);
    request->setUploadProgressDelegate(receiver);
    request->appendPostData(Data::fromString(std::string(5000, 'u')));
    request->startAsynchronous();
    ASSERT_TRUE(runUntilDone(*receiver));
    ASSERT_EQ(receiver->finished, 1);
    EXPECT_EQ(receiver->sentAmounts, (std::vector<int64_t>{5000, -5000, 5000}));
    EXPECT_EQ(receiver->uploadSizes, (std::vector<int64_t>{5000, 5000}));
    // The fraction goes back to 0 when the bytes are withdrawn, and ends at 1.
    auto one = std::find(receiver->fractions.begin(), receiver->fractions.end(), 1.0f);
    ASSERT_NE(one, receiver->fractions.end());
    EXPECT_NE(std::find(one, receiver->fractions.end(), 0.0f), receiver->fractions.end());
    EXPECT_EQ(receiver->fractions.back(), 1.0f);
}

TEST_F(HttpRequestProgressTest, AClearedReceiverGetsNoneOfTheReportsOnTheirWay)
{
    auto receiver = std::make_shared<Recorder>();
    auto delegate = std::make_shared<Recorder>();
    auto request = HttpRequest::requestWithURL(urlOf(server.url("/video")));
    request->setDelegate(delegate);
    request->setDownloadProgressDelegate(receiver);
    request->startAsynchronous();
    for (int i = 0; i < 4000 && !request->isFinished(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(request->isFinished());
    request->setDownloadProgressDelegate(std::weak_ptr<HttpProgressDelegate>());
    ASSERT_TRUE(runUntilDone(*delegate));
    EXPECT_TRUE(receiver->events.empty());
    EXPECT_EQ(delegate->finished, 1);
}

// Progress goes to the receivers and blocks a request has when the progress is measured: one
// set later gets none of what was measured before it (here the whole upload and download,
// over before anyone listens), as a cleared one gets none of what is on its way.
TEST_F(HttpRequestProgressTest, AReceiverOrBlockSetAfterTheProgressWasMeasuredGetsNoneOfIt)
{
    server.on("POST", "/upload", [](const ServerRequest&, HttpResponse& w) { w.setBody("thanks"); });
    auto receiver = std::make_shared<Recorder>();
    auto delegate = std::make_shared<Recorder>();
    auto request = HttpRequest::requestWithURL(urlOf(server.url("/upload")));
    request->setDelegate(delegate);
    request->appendPostData(Data::fromString(std::string(5000, 'u')));
    request->startAsynchronous();
    for (int i = 0; i < 4000 && !request->isFinished(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(request->isFinished());
    request->setUploadProgressDelegate(receiver);
    request->setDownloadProgressDelegate(receiver);
    int blockCalls = 0;
    request->setBytesSentBlock([&](uint64_t, uint64_t) { ++blockCalls; });
    request->setBytesReceivedBlock([&](uint64_t, uint64_t) { ++blockCalls; });
    request->setUploadSizeIncrementedBlock([&](int64_t) { ++blockCalls; });
    request->setDownloadSizeIncrementedBlock([&](int64_t) { ++blockCalls; });
    ASSERT_TRUE(runUntilDone(*delegate));
    EXPECT_EQ(delegate->finished, 1);
    EXPECT_EQ(server.lastRequest()->bodyLength, 5000u);
    EXPECT_TRUE(receiver->events.empty());
    EXPECT_EQ(blockCalls, 0);
}

TEST_F(HttpRequestProgressTest, AHeadRequestAnnouncesTheSizeForItsMainRequestAndReportsNothingOfItsOwn)
{
    auto queue = std::make_shared<Recorder>();
    auto delegate = std::make_shared<Recorder>();
    auto main = HttpRequest::requestWithURL(urlOf(server.url("/video")));
    main->setDelegate(delegate);
    main->setQueue(queue);
    auto head = main->HEADRequest();
    EXPECT_EQ(head->requestMethod(), "HEAD");
    EXPECT_EQ(head->mainRequest(), main);
    head->setQueue(queue);
    head->startAsynchronous();
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return head->isFinished(); }, std::chrono::seconds(10)));
    settle();
    EXPECT_EQ(server.lastRequest()->method, "HEAD");
    EXPECT_EQ(queue->downloadSizes, (std::vector<int64_t>{int64_t(kLength)}));
    EXPECT_EQ(main->contentLength(), kLength);
    EXPECT_EQ(std::count(queue->events.begin(), queue->events.end(), "started"), 0);
    EXPECT_EQ(std::count(queue->events.begin(), queue->events.end(), "finished"), 0);
    EXPECT_TRUE(delegate->events.empty());

    // The failure of a HEAD request is its main request's.
    server.on("GET", "/gone", [](const ServerRequest&, HttpResponse& w) { w.drop(); });
    auto failingMain = HttpRequest::requestWithURL(urlOf(server.url("/gone")));
    auto failingDelegate = std::make_shared<Recorder>();
    failingMain->setDelegate(failingDelegate);
    auto failingHead = failingMain->HEADRequest();
    failingHead->startAsynchronous();
    ASSERT_TRUE(runUntilDone(*failingDelegate));
    EXPECT_EQ(failingDelegate->failed, 1);
    ASSERT_TRUE(failingMain->error());
    EXPECT_EQ(failingMain->error()->code(), HttpRequestConnectionFailureError);
}

} // namespace
