// The image cache on its own: the memory bound, the file names and the scale rule of files,
// what the application's notifications do (memory warning, background, termination), the
// clean-up by age and the size query, and decoding ahead of drawing.
#include "platform/foundation/Clock.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Thread.h"
#include "platform/uikit/Application.h"
#include "testing/TestEnvironment.h"
#include "toolkit/images/ForceDecode.h"
#include "toolkit/images/WebImageCache.h"
#include "toolkit/images/WebImageDecoder.h"
#include "toolkit/tests/WebImageTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace WebImageTesting;
using Foundation::FileManager;

namespace {

std::shared_ptr<WebImageCache> makeCache()
{
    return WebImageCache::create(Testing::TestEnvironment::makeTempDir("images") + "/ImageCache");
}

std::string keyOf(int i)
{
    return "http://127.0.0.1/posters/" + std::to_string(i) + ".png";
}

void writeFile(const std::string& path, const std::string& bytes)
{
    ASSERT_TRUE(FileManager::defaultManager().createFileAtPath(path, dataOf(bytes)));
}

void setAge(const std::string& path, double seconds)
{
    Foundation::Dictionary attributes;
    attributes.set(Foundation::FileModificationDate,
                   Foundation::Value(Foundation::Date(Foundation::Clock::now() - seconds)));
    ASSERT_TRUE(FileManager::defaultManager().setAttributes(attributes, path));
}

} // namespace

TEST(WebImageCacheTest, MemoryStaysWithinItsBoundAndDropsTheLeastRecentlyUsedFirst)
{
    auto cache = makeCache();
    size_t oneImage = 4 * 4 * 4;
    cache->setMemoryLimit(100 * oneImage);
    for (int i = 0; i < 2000; ++i) {
        cache->storeImage(imageOf(4, 4), keyOf(i), false);
        // Poster 0 stays in use all along.
        EXPECT_TRUE(cache->imageFromKey(keyOf(0), false));
        ASSERT_LE(cache->memoryCost(), cache->memoryLimit());
    }
    EXPECT_EQ(cache->memoryCount(), 100u);
    EXPECT_TRUE(cache->imageFromKey(keyOf(1999), false));
    EXPECT_TRUE(cache->imageFromKey(keyOf(1901), false));
    EXPECT_FALSE(cache->imageFromKey(keyOf(1900), false));
    EXPECT_FALSE(cache->imageFromKey(keyOf(1), false));

    // An image larger than the whole bound is not kept; a smaller bound drops the oldest.
    cache->storeImage(imageOf(64, 64), keyOf(5000), false);
    EXPECT_FALSE(cache->imageFromKey(keyOf(5000), false));
    cache->setMemoryLimit(10 * oneImage);
    EXPECT_EQ(cache->memoryCount(), 10u);
    EXPECT_TRUE(cache->imageFromKey(keyOf(1999), false));
    EXPECT_EQ(WebImageCache::sharedImageCache()->memoryLimit(), WebImageCache::DefaultMemoryLimit);
}

TEST(WebImageCacheTest, FilesAreNamedByTheMD5OfTheKeyAndReadWithTheScaleOfTheAddress)
{
    auto cache = makeCache();
    EXPECT_EQ(cache->cachePathForKey("http://127.0.0.1/posters/1.png"),
              cache->diskCachePath() + "/1003c09e687954260d965c11735be708");

    struct Case {
        std::string key;
        double scale;
    };
    const Case cases[] = {
        {"http://127.0.0.1/poster@2x.png", 2},
        {"http://127.0.0.1/poster.png", 1},
        {"http://127.0.0.1/poster@2x.jpeg", 2},
        {"http://127.0.0.1/poster@2x.png?v=1", 1},
        {"a@2x.png", 2},
        {"b@2x.pn", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        writeFile(cache->cachePathForKey(c.key), pngBytes(4, 4));
        auto image = cache->imageFromKey(c.key);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->scale(), c.scale);
        EXPECT_EQ(image->size().width, 4 / c.scale);
    }
    // Bytes that are no image are no image.
    writeFile(cache->cachePathForKey(keyOf(7)), "GIF89a");
    EXPECT_FALSE(cache->imageFromKey(keyOf(7)));
    EXPECT_FALSE(cache->imageFromKey(""));
}

TEST(WebImageCacheTest, ALookupAnswersAMemoryHitAtOnceAndAFileDecodedOnTheMainThreadLater)
{
    auto cache = makeCache();
    struct Recorder : WebImageCacheDelegate {
        void imageCacheDidFindImage(WebImageCache&, const std::shared_ptr<UIKit::Image>& image,
                                    const std::string& key, const Foundation::Value& userInfo) override
        {
            found.push_back({key, userInfo.integerValue()});
            onMainThread = onMainThread && Foundation::Thread::isMainThread();
            images.push_back(image);
        }
        void imageCacheDidNotFindImageForKey(WebImageCache&, const std::string& key,
                                             const Foundation::Value& userInfo) override
        {
            missing.push_back({key, userInfo.integerValue()});
        }
        std::vector<std::pair<std::string, int64_t>> found, missing;
        std::vector<std::shared_ptr<UIKit::Image>> images;
        bool onMainThread = true;
    };
    auto recorder = std::make_shared<Recorder>();
    cache->storeImage(imageOf(4, 4), keyOf(1), false);
    writeFile(cache->cachePathForKey(keyOf(2)), pngBytes(4, 4));

    cache->queryDiskCacheForKey(keyOf(1), recorder, Foundation::Value(1));
    cache->queryDiskCacheForKey("", recorder, Foundation::Value(3));
    EXPECT_EQ(recorder->found.size(), 1u);
    EXPECT_EQ(recorder->missing.size(), 1u);
    cache->queryDiskCacheForKey(keyOf(2), recorder, Foundation::Value(2));
    cache->queryDiskCacheForKey(keyOf(4), recorder, Foundation::Value(4));
    EXPECT_EQ(recorder->found.size(), 1u);
    ASSERT_TRUE(runMainUntil([&] { return recorder->found.size() + recorder->missing.size() == 4; }));

    using Answer = std::pair<std::string, int64_t>;
    EXPECT_EQ(recorder->found, (std::vector<Answer>{{keyOf(1), 1}, {keyOf(2), 2}}));
    EXPECT_EQ(recorder->missing, (std::vector<Answer>{{"", 3}, {keyOf(4), 4}}));
    EXPECT_TRUE(recorder->onMainThread);
    // The file's image entered memory.
    EXPECT_EQ(cache->imageFromKey(keyOf(2), false), recorder->images[1]);
}

TEST(WebImageCacheTest, AMemoryWarningOrTheBackgroundEmptiesMemoryAndDropsQueuedWritesButKeepsFiles)
{
    for (const char* notification : {UIKit::ApplicationDidReceiveMemoryWarningNotification,
                                     UIKit::ApplicationDidEnterBackgroundNotification}) {
        SCOPED_TRACE(notification);
        auto cache = makeCache();
        cache->storeImage(imageOf(4, 4), dataOf(pngBytes(4, 4)), keyOf(1), true);
        ASSERT_TRUE(runMainUntil([&] {
            return FileManager::defaultManager().fileExistsAtPath(cache->cachePathForKey(keyOf(1)));
        }));

        cache->cacheInQueue()->setSuspended(true);
        cache->storeImage(imageOf(4, 4), keyOf(2));
        Foundation::NotificationCenter::defaultCenter().post(notification);
        cache->cacheInQueue()->setSuspended(false);
        cache->cacheInQueue()->waitUntilAllOperationsAreFinished();

        EXPECT_EQ(cache->memoryCount(), 0u);
        EXPECT_FALSE(cache->imageFromKey(keyOf(2)));
        EXPECT_TRUE(cache->imageFromKey(keyOf(1)));
    }
}

// A disk worker or a decoder still at work when the process tears down would meet statics being
// destroyed: termination drops the work still waiting and waits for the work running.
TEST(WebImageCacheTest, TerminationDropsWaitingDiskAndDecodingWorkAndWaitsForTheRunningWork)
{
    auto cache = WebImageCache::sharedImageCache();
    auto decoder = WebImageDecoder::sharedImageDecoder();
    const int running = 1 + WebImageDecoder::MaxConcurrentDecodes;
    std::atomic<int> started = 0, finished = 0, ranAfterward = 0;
    Gate gate;
    auto work = [&] {
        ++started;
        gate.wait();
        ++finished;
    };
    cache->cacheOutQueue()->addOperationWithBlock(work);
    cache->cacheOutQueue()->addOperationWithBlock([&] { ++ranAfterward; });
    for (int i = 0; i < WebImageDecoder::MaxConcurrentDecodes; ++i)
        decoder->imageDecodingQueue()->addOperationWithBlock(work);
    decoder->imageDecodingQueue()->addOperationWithBlock([&] { ++ranAfterward; });
    ASSERT_TRUE(runMainUntil([&] { return started == running; }));

    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        gate.open();
    });
    UIKit::Application::sharedApplication()->terminate();
    EXPECT_EQ(finished, running);
    EXPECT_EQ(cache->cacheOutQueue()->operationCount(), 0u);
    EXPECT_EQ(decoder->imageDecodingQueue()->operationCount(), 0u);
    opener.join();
    cache->cacheOutQueue()->waitUntilAllOperationsAreFinished();
    decoder->imageDecodingQueue()->waitUntilAllOperationsAreFinished();
    EXPECT_EQ(ranAfterward, 0);
}

TEST(WebImageCacheTest, TerminationDeletesFilesSevenDaysOldOrOlderAndTheSizeCountsEveryFile)
{
    auto cache = makeCache();
    struct Case {
        int key;
        double age;
        bool kept;
    };
    const Case cases[] = {
        {1, 0, true},
        {2, WebImageCache::MaxCacheAge - 60, true},
        {3, WebImageCache::MaxCacheAge, false},
        {4, 30 * 86400, false},
    };
    for (const Case& c : cases) {
        writeFile(cache->cachePathForKey(keyOf(c.key)), std::string(size_t(100 * c.key), 'x'));
        setAge(cache->cachePathForKey(keyOf(c.key)), c.age);
    }
    EXPECT_EQ(cache->getSize(), 1000);

    Foundation::NotificationCenter::defaultCenter().post(UIKit::ApplicationWillTerminateNotification);
    for (const Case& c : cases)
        EXPECT_EQ(FileManager::defaultManager().fileExistsAtPath(cache->cachePathForKey(keyOf(c.key))),
                  c.kept)
            << c.key;
    EXPECT_EQ(cache->getSize(), 300);

    cache->storeImage(imageOf(4, 4), keyOf(1), false);
    cache->removeImageForKey(keyOf(1));
    EXPECT_FALSE(cache->imageFromKey(keyOf(1)));
    EXPECT_EQ(cache->getSize(), 200);
    cache->clearDisk();
    EXPECT_EQ(cache->getSize(), 0);
    EXPECT_TRUE(FileManager::defaultManager().fileExistsAtPath(cache->diskCachePath()));
}

TEST(WebImageCacheTest, AnImageStoredWithoutItsBytesIsWrittenAsJpeg)
{
    auto cache = makeCache();
    cache->storeImage(imageOf(8, 8, 0xff0000), keyOf(1));
    cache->cacheInQueue()->waitUntilAllOperationsAreFinished();
    auto bytes = FileManager::defaultManager().contentsAtPath(cache->cachePathForKey(keyOf(1)));
    ASSERT_TRUE(bytes);
    ASSERT_GE(bytes->length(), 3u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes->bytes()), 3), "\xff\xd8\xff");
}

TEST(WebImageCacheTest, DecodingAheadOfDrawingKeepsPixelsAndScale)
{
    auto source = UIKit::Image::imageWithCGImage(imageOf(3, 2, 0x40c080)->CGImage(), 2);
    auto decoded = ForceDecode::decodedImageWithImage(source);
    ASSERT_TRUE(decoded);
    EXPECT_NE(decoded, source);
    EXPECT_EQ(decoded->scale(), 2);
    EXPECT_EQ(decoded->imageOrientation(), UIKit::ImageOrientation::Up);
    ASSERT_EQ(decoded->CGImage().width(), 3);
    ASSERT_EQ(decoded->CGImage().height(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(decoded->CGImage().pixel(x, y), source->CGImage().pixel(x, y));
    EXPECT_FALSE(ForceDecode::decodedImageWithImage(nullptr));
}
