// Bodies: kept in memory, handed to a receiver, or downloaded to a file through a temporary
// file that is resumed (only where the server's range answer fits the file), inflated when
// gzip-encoded (at the end or on the way) and moved into place.
#include "libs/http/HttpDataCompressor.h"
#include "libs/http/HttpRequest.h"
#include "libs/http/tests/HttpRequestTestSupport.h"
#include "platform/foundation/FileManager.h"
#include "testing/HttpServer.h"
#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

using namespace Foundation;
using namespace HttpRequestTesting;
using Testing::HttpResponse;
using Testing::HttpServer;
using ServerRequest = Testing::HttpRequest;

namespace {

constexpr uint64_t kVideoLength = 1000000;

std::string fileContents(const std::string& path)
{
    auto data = Data::contentsOfFile(path);
    return data ? data->toString() : std::string("<missing>");
}

bool exists(const std::string& path)
{
    return FileManager::defaultManager().fileExistsAtPath(path);
}

void writeFile(const std::string& path, const std::string& contents)
{
    ASSERT_TRUE(Data::fromString(contents).writeToFile(path, false));
}

class HttpRequestDownloadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = Testing::TestEnvironment::makeTempDir("downloads");
        destination = folder + "/video.mp4";
        temporary = destination + ".download";
        // A video with Range support; the first answers can be told to break off.
        server.on("GET", "/video", [this](const ServerRequest& r, HttpResponse& w) {
            w.setGeneratedBody(kVideoLength, HttpResponse::patternGenerator(), "video/mp4");
            w.applyRange(r);
            if (dropsLeft.fetch_sub(1) > 0)
                w.dropAfterBodyBytes(dropAfter);
        });
        server.on("GET", "/stall-video", [](const ServerRequest&, HttpResponse& w) {
            w.setGeneratedBody(kVideoLength, HttpResponse::patternGenerator(), "video/mp4");
            w.stallAfterBodyBytes(200000);
        });
        ASSERT_TRUE(server.start());
    }

    std::shared_ptr<HttpRequest> download(const std::string& path, bool resume = true)
    {
        recorder = std::make_shared<Recorder>();
        auto request = HttpRequest::requestWithURL(urlOf(server.url(path)));
        request->setDelegate(recorder);
        request->setDownloadProgressDelegate(recorder);
        request->setDownloadDestinationPath(destination);
        request->setTemporaryFileDownloadPath(temporary);
        request->setAllowResumeForFileDownloads(resume);
        request->startAsynchronous();
        EXPECT_TRUE(runUntilDone(*recorder));
        return request;
    }

    static std::string video() { return HttpResponse::patternBytes(0, kVideoLength); }

    HttpServer server;
    std::string folder, destination, temporary;
    std::atomic<int> dropsLeft{0};
    uint64_t dropAfter = 300000;
    std::shared_ptr<Recorder> recorder;
};

TEST_F(HttpRequestDownloadTest, ADownloadGoesThroughTheTemporaryFileIntoPlace)
{
    writeFile(destination, "an older file");
    auto request = download("/video", false);
    ASSERT_EQ(recorder->finished, 1);
    EXPECT_EQ(fileContents(destination), video());
    EXPECT_FALSE(exists(temporary));
    EXPECT_FALSE(request->temporaryFileDownloadPath());
    EXPECT_FALSE(request->responseData()) << "the body is in the file, not in memory";
    EXPECT_TRUE(FileManager::defaultManager().isExcludedFromBackup(destination));
    EXPECT_EQ(request->contentLength(), kVideoLength);
    EXPECT_EQ(request->totalBytesRead(), kVideoLength);
}

TEST_F(HttpRequestDownloadTest, WithoutATemporaryPathOneIsMadeInTheTemporaryFolder)
{
    recorder = std::make_shared<Recorder>();
    auto request = HttpRequest::requestWithURL(urlOf(server.url("/video")));
    request->setDelegate(recorder);
    request->setDownloadDestinationPath(destination);
    request->startAsynchronous();
    ASSERT_TRUE(runUntilDone(*recorder));
    EXPECT_EQ(fileContents(destination), video());
    EXPECT_TRUE(
        FileManager::defaultManager().contentsOfDirectoryAtPath(FileManager::temporaryDirectory())->empty());
}

TEST_F(HttpRequestDownloadTest, ADroppedTransferContinuesWhereTheFileEnds)
{
    dropsLeft = 1;
    auto request = download("/video");
    ASSERT_EQ(recorder->finished, 1);
    EXPECT_EQ(recorder->failed, 0);
    EXPECT_EQ(fileContents(destination), video());
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_FALSE(requests[0].headers.has("Range"));
    ASSERT_TRUE(requests[1].headers.has("Range"));
    EXPECT_NE(requests[1].header("Range"), "bytes=0-");
    EXPECT_EQ(recorder->fractions.back(), 1.0f);
}

TEST_F(HttpRequestDownloadTest, AFailedDownloadIsResumedByTheNextRequest)
{
    dropsLeft = 2;
    auto first = download("/video");
    ASSERT_EQ(recorder->failed, 1);
    EXPECT_EQ(first->error()->code(), HttpRequestConnectionFailureError);
    EXPECT_FALSE(exists(destination));
    ASSERT_TRUE(exists(temporary));
    uint64_t partial = fileContents(temporary).size();
    EXPECT_GT(partial, 0u);
    EXPECT_EQ(fileContents(temporary), HttpResponse::patternBytes(0, partial));

    server.clearRequests();
    auto second = download("/video");
    ASSERT_EQ(recorder->finished, 1);
    EXPECT_EQ(server.lastRequest()->header("Range"), "bytes=" + std::to_string(partial) + "-");
    EXPECT_EQ(second->responseStatusCode(), 206);
    EXPECT_EQ(fileContents(destination), video());
    EXPECT_FALSE(exists(temporary));
    // The size announced is the whole video; the first fraction counts what was on disk.
    EXPECT_EQ(recorder->downloadSizes, (std::vector<int64_t>{int64_t(kVideoLength)}));
    ASSERT_FALSE(recorder->fractions.empty());
    EXPECT_EQ(recorder->sum(recorder->receivedAmounts), int64_t(kVideoLength));
}

TEST_F(HttpRequestDownloadTest, AnUnsatisfiableRangeRestartsTheDownloadInsteadOfAppending)
{
    // A partial file as long as the video (the server answers 416 "bytes */N"), and one that
    // is longer than the video: neither may get the 416 answer appended or moved into place.
    for (uint64_t partial : {kVideoLength, kVideoLength + 10}) {
        server.clearRequests();
        writeFile(temporary, std::string(partial, 'x'));
        auto request = download("/video");
        ASSERT_EQ(recorder->finished, 1) << partial;
        EXPECT_EQ(request->responseStatusCode(), 200);
        EXPECT_EQ(fileContents(destination), video()) << partial;
        EXPECT_FALSE(exists(temporary));
        auto requests = server.requests();
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[0].header("Range"), "bytes=" + std::to_string(partial) + "-");
        EXPECT_FALSE(requests[1].headers.has("Range"));
    }
}

TEST_F(HttpRequestDownloadTest, OnlyARangeThatStartsWhereTheFileEndsIsAppended)
{
    std::string partial = HttpResponse::patternBytes(0, 1000);
    struct Case {
        std::string name;
        std::function<void(const ServerRequest&, HttpResponse&)> answer;
        std::string expected;           // the destination afterwards ("" : none)
        std::string temporaryAfterward; // "" : gone
    };
    std::vector<Case> cases = {
        {"whole body again",
         [](const ServerRequest&, HttpResponse& w) { w.setBody(HttpResponse::patternBytes(0, 5000)); },
         HttpResponse::patternBytes(0, 5000), ""},
        {"range elsewhere, then the whole body",
         [](const ServerRequest& r, HttpResponse& w) {
             if (r.headers.has("Range")) {
                 w.status = 206;
                 w.headers.set("Content-Range", "bytes 0-99/5000");
                 w.setBody(HttpResponse::patternBytes(0, 100));
             } else {
                 w.setBody(HttpResponse::patternBytes(0, 5000));
             }
         },
         HttpResponse::patternBytes(0, 5000), ""},
        {"error page",
         [](const ServerRequest&, HttpResponse& w) {
             w.status = 503;
             w.setBody("come back later");
         },
         "", partial},
    };
    for (const auto& c : cases) {
        server.on("GET", "/resource", c.answer);
        FileManager::defaultManager().removeItemAtPath(destination);
        writeFile(temporary, partial);
        auto request = download("/resource");
        ASSERT_EQ(recorder->finished, 1) << c.name;
        if (c.expected.empty()) {
            EXPECT_FALSE(exists(destination)) << c.name;
            EXPECT_EQ(request->responseString(), "come back later") << c.name;
        } else {
            EXPECT_EQ(fileContents(destination), c.expected) << c.name;
        }
        if (c.temporaryAfterward.empty())
            EXPECT_FALSE(exists(temporary)) << c.name;
        else
            EXPECT_EQ(fileContents(temporary), c.temporaryAfterward) << c.name;
    }
}

TEST_F(HttpRequestDownloadTest, ACancelledDownloadKeepsItsPartialFileOnlyWhenItCanResume)
{
    for (bool resume : {true, false}) {
        FileManager::defaultManager().removeItemAtPath(temporary);
        recorder = std::make_shared<Recorder>();
        auto request = HttpRequest::requestWithURL(urlOf(server.url("/stall-video")));
        request->setDelegate(recorder);
        request->setDownloadDestinationPath(destination);
        request->setTemporaryFileDownloadPath(temporary);
        request->setAllowResumeForFileDownloads(resume);
        request->startAsynchronous();
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return request->totalBytesRead() >= 200000; },
                                             std::chrono::seconds(10)));
        request->cancel();
        ASSERT_TRUE(runUntilDone(*recorder));
        EXPECT_EQ(exists(temporary), resume);
        EXPECT_FALSE(exists(destination));
    }
}

class HttpRequestGzipTest : public HttpRequestDownloadTest {
protected:
    void SetUp() override
    {
        HttpRequestDownloadTest::SetUp();
        body = HttpResponse::patternBytes(0, 400000);
        server.on("GET", "/gzip", [this](const ServerRequest&, HttpResponse& w) {
            w.setBody(body, "text/plain");
            w.setGzip();
        });
        // A gzip body whose end is missing, though the exchange itself completes.
        auto whole = HttpDataCompressor::compressData(Data::fromString(body));
        truncated = whole->toString().substr(0, whole->length() - 12);
        server.on("GET", "/truncated", [this](const ServerRequest&, HttpResponse& w) {
            w.headers.set("Content-Encoding", "gzip");
            w.setBody(truncated, "text/plain");
        });
    }

    std::shared_ptr<HttpRequest> fetch(const std::string& path, bool deferred, bool toFile)
    {
        recorder = std::make_shared<Recorder>();
        auto request = HttpRequest::requestWithURL(urlOf(server.url(path)));
        request->setDelegate(recorder);
        request->setShouldWaitToInflateCompressedResponses(deferred);
        if (toFile) {
            request->setDownloadDestinationPath(destination);
            request->setTemporaryFileDownloadPath(temporary);
        }
        request->startAsynchronous();
        EXPECT_TRUE(runUntilDone(*recorder));
        return request;
    }

    std::string body;
    std::string truncated;
};

TEST_F(HttpRequestGzipTest, GzipBodiesAreInflatedAtTheEndOrOnTheWay)
{
    for (bool deferred : {true, false}) {
        auto inMemory = fetch("/gzip", deferred, false);
        ASSERT_EQ(recorder->finished, 1);
        EXPECT_TRUE(inMemory->isResponseCompressed());
        EXPECT_EQ(inMemory->responseData()->toString(), body) << deferred;
        EXPECT_EQ(inMemory->rawResponseData()->length() == body.size(), !deferred)
            << "deferred keeps the compressed body, on the way keeps the inflated one";

        writeFile(destination, "an older file");
        auto toFile = fetch("/gzip", deferred, true);
        ASSERT_EQ(recorder->finished, 1) << deferred;
        EXPECT_EQ(fileContents(destination), body) << deferred;
        EXPECT_FALSE(exists(temporary));
        EXPECT_FALSE(toFile->temporaryUncompressedDataDownloadPath());
        EXPECT_TRUE(FileManager::defaultManager()
                        .contentsOfDirectoryAtPath(FileManager::temporaryDirectory())
                        ->empty());
    }
}

TEST_F(HttpRequestGzipTest, ACutGzipBodyIsNoFinishedDownload)
{
    for (bool deferred : {true, false}) {
        writeFile(destination, "an older file");
        auto request = fetch("/truncated", deferred, true);
        EXPECT_EQ(recorder->failed, 1) << deferred;
        ASSERT_TRUE(request->error());
        EXPECT_EQ(request->error()->code(), HttpRequestCompressionError) << deferred;
        EXPECT_EQ(fileContents(destination), "an older file") << deferred;
        EXPECT_TRUE(FileManager::defaultManager()
                        .contentsOfDirectoryAtPath(FileManager::temporaryDirectory())
                        ->empty());
    }
    auto inMemory = fetch("/truncated", true, false);
    EXPECT_EQ(recorder->finished, 1);
    EXPECT_FALSE(inMemory->responseData()) << "inflating the whole body fails";
    auto streaming = fetch("/truncated", false, false);
    EXPECT_EQ(recorder->failed, 1);
    EXPECT_EQ(streaming->error()->code(), HttpRequestCompressionError);
}

TEST_F(HttpRequestDownloadTest, ContentLengthIsADecimalCount)
{
    for (std::string header : {"010", "0x10"}) {
        server.on("GET", "/length", [header](const ServerRequest&, HttpResponse& w) {
            w.headers.set("Content-Length", header);
            w.setBody(std::string(header == "010" ? 10 : 0, 'a'));
        });
        recorder = std::make_shared<Recorder>();
        auto request = HttpRequest::requestWithURL(urlOf(server.url("/length")));
        request->setDelegate(recorder);
        request->setDownloadProgressDelegate(recorder);
        request->startAsynchronous();
        ASSERT_TRUE(runUntilDone(*recorder));
        EXPECT_EQ(request->contentLength(), header == "010" ? 10u : 0u) << header;
        if (header == "010") {
            EXPECT_EQ(recorder->downloadSizes, (std::vector<int64_t>{10}));
        }
    }
}

TEST_F(HttpRequestDownloadTest, AReceiverThatTakesTheDataGetsTheBodyAndNothingIsKept)
{
    recorder = std::make_shared<Recorder>();
    recorder->takesData = true;
    auto request = HttpRequest::requestWithURL(urlOf(server.url("/video")));
    request->setDelegate(recorder);
    request->setDownloadDestinationPath(destination);
    request->startAsynchronous();
    ASSERT_TRUE(runUntilDone(*recorder));
    EXPECT_EQ(recorder->data.toString(), video());
    EXPECT_FALSE(exists(destination));
    EXPECT_FALSE(recorder->offMainThread);
}

TEST_F(HttpRequestDownloadTest, AnEmptyAnswerMakesAnEmptyFile)
{
    server.on("GET", "/empty", [](const ServerRequest&, HttpResponse& w) { w.setBody("", "video/mp4"); });
    for (bool namedTemporary : {true, false}) {
        writeFile(destination, "an older file");
        recorder = std::make_shared<Recorder>();
        auto request = HttpRequest::requestWithURL(urlOf(server.url("/empty")));
        request->setDelegate(recorder);
        request->setDownloadDestinationPath(destination);
        if (namedTemporary)
            request->setTemporaryFileDownloadPath(temporary);
        request->startAsynchronous();
        ASSERT_TRUE(runUntilDone(*recorder));
        EXPECT_EQ(recorder->finished, 1) << namedTemporary;
        EXPECT_FALSE(request->error()) << request->error()->localizedDescription();
        EXPECT_EQ(fileContents(destination), "") << namedTemporary;
        EXPECT_FALSE(exists(temporary));
        EXPECT_TRUE(FileManager::defaultManager()
                        .contentsOfDirectoryAtPath(FileManager::temporaryDirectory())
                        ->empty());
    }
}

TEST_F(HttpRequestDownloadTest, AMoveThatFailsLeavesTheOlderFileInPlace)
{
    // The temporary file vanishes while the body arrives: at the end there is nothing to move.
    server.on("GET", "/vanishing", [this](const ServerRequest&, HttpResponse& w) {
        w.setGeneratedBody(300000, [this](uint64_t offset, char* out, size_t length) {
            if (offset > 0) {
                for (int i = 0; i < 500 && !exists(temporary); ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                FileManager::defaultManager().removeItemAtPath(temporary);
            }
            std::fill(out, out + length, 'v');
        });
        w.setThrottle(65536, std::chrono::milliseconds(10));
    });
    writeFile(destination, "an older file");
    auto request = download("/vanishing", false);
    EXPECT_EQ(recorder->failed, 1);
    ASSERT_TRUE(request->error());
    EXPECT_EQ(request->error()->code(), HttpRequestFileError);
    EXPECT_EQ(fileContents(destination), "an older file");
    EXPECT_EQ(FileManager::defaultManager().contentsOfDirectoryAtPath(folder)->size(), 1u)
        << "nothing set aside is left behind";
}

TEST_F(HttpRequestDownloadTest, WithoutALengthTheLengthIsWhatWasRead)
{
    server.on("GET", "/chunked", [](const ServerRequest&, HttpResponse& w) {
        w.setBody(std::string(70000, 'c'));
        w.setChunked(1000);
    });
    recorder = std::make_shared<Recorder>();
    auto request = HttpRequest::requestWithURL(urlOf(server.url("/chunked")));
    request->setDelegate(recorder);
    request->setDownloadProgressDelegate(recorder);
    request->startAsynchronous();
    ASSERT_TRUE(runUntilDone(*recorder));
    EXPECT_EQ(request->contentLength(), 70000u);
    EXPECT_EQ(request->responseData()->length(), 70000u);
    // One unit of size and one of progress; the whole fraction only at the end.
    EXPECT_EQ(recorder->downloadSizes, (std::vector<int64_t>{1}));
    EXPECT_EQ(recorder->receivedAmounts, (std::vector<int64_t>{1}));
    EXPECT_EQ(recorder->fractions.back(), 1.0f);
    EXPECT_FALSE(request->showAccurateProgress());
}

} // namespace
