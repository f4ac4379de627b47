// The prefetcher: a few low-priority requests at a time in list order, its log lines, a failed
// address counted as skipped, cancelling, and a list already cached answered without recursion.
#include "testing/LogCapture.h"
#include "testing/ManualClock.h"
#include "toolkit/images/WebImageCache.h"
#include "toolkit/images/WebImageManager.h"
#include "toolkit/images/WebImagePrefetcher.h"
#include "toolkit/tests/WebImageTestSupport.h"

#include <gtest/gtest.h>

#include <set>

using namespace WebImageTesting;
using namespace std::chrono_literals;

namespace {

std::vector<Foundation::URL> addresses(const ImageServer& images, const std::vector<std::string>& paths)
{
    std::vector<Foundation::URL> urls;
    for (const auto& path : paths)
        urls.push_back(*images.address(path));
    return urls;
}

std::set<std::string> requestedPaths(ImageServer& images)
{
    std::set<std::string> paths;
    for (const auto& request : images.server().requests())
        paths.insert(request.target);
    return paths;
}

} // namespace

TEST(WebImagePrefetcherTest, FetchesThreeAtATimeInListOrderAndReportsSkippedFailures)
{
    Testing::LogCapture log;
    ImageServer images;
    images.server().on("GET", "/gated/missing.png",
                       [&](const Testing::HttpRequest&, Testing::HttpResponse& w) {
                           images.gate.wait();
                           w.status = 404;
                       });
    auto prefetcher = WebImagePrefetcher::sharedImagePrefetcher();
    EXPECT_EQ(prefetcher->maxConcurrentDownloads(), 3u);
    prefetcher->prefetchURLs(addresses(
        images, {"/gated/0.png", "/gated/missing.png", "/gated/2.png", "/gated/3.png", "/gated/4.png"}));

    ASSERT_TRUE(runMainUntil([&] { return images.server().requestCount() == 3; }));
    settleMain();
    EXPECT_EQ(requestedPaths(images),
              (std::set<std::string>{"/gated/0.png", "/gated/missing.png", "/gated/2.png"}));

    images.gate.open();
    ASSERT_TRUE(runMainUntil([&] { return log.contains("Finished prefetching"); }));
    EXPECT_EQ(images.server().requestCount(), 5u);
    EXPECT_EQ(log.count("Prefetched "), 5u);
    EXPECT_EQ(log.count(" (Failed)"), 1u);
    EXPECT_TRUE(log.contains("Prefetched 5 out of 5"));
    EXPECT_TRUE(log.contains("Finished prefetching (4 successful, 1 skipped, timeElasped "));
    EXPECT_EQ(WebImageCache::sharedImageCache()->memoryCount(), 4u);
}

TEST(WebImagePrefetcherTest, CancellingDropsTheListAndItsRequests)
{
    Testing::LogCapture log;
    ImageServer images;
    auto prefetcher = WebImagePrefetcher::sharedImagePrefetcher();
    prefetcher->prefetchURLs(
        addresses(images, {"/gated/0.png", "/gated/1.png", "/gated/2.png", "/gated/3.png"}));
    ASSERT_TRUE(runMainUntil([&] { return images.server().requestCount() == 3; }));

    prefetcher->cancelPrefetching();
    EXPECT_TRUE(prefetcher->prefetchURLs().empty());
    images.gate.open();
    settleMain(300ms);
    EXPECT_EQ(images.server().requestCount(), 3u);
    EXPECT_FALSE(log.contains("Prefetched"));

    // A new list starts afresh.
    prefetcher->prefetchURLs(addresses(images, {"/img/a.png"}));
    ASSERT_TRUE(runMainUntil([&] { return log.contains("Finished prefetching (1 successful, 0 skipped"); }));
    EXPECT_TRUE(log.contains("Prefetched 1 out of 1"));
}

TEST(WebImagePrefetcherTest, AListAlreadyInMemoryFinishesWithinTheCall)
{
    Testing::LogCapture log;
    Testing::ManualClock clock;
    auto cache = WebImageCache::sharedImageCache();
    std::vector<Foundation::URL> urls;
    for (int i = 0; i < 5000; ++i) {
        urls.push_back(*Foundation::URL::fromString("http://127.0.0.1:1/p/" + std::to_string(i) + ".png"));
        cache->storeImage(imageOf(1, 1), urls.back().absoluteString(), false);
    }
    WebImagePrefetcher::sharedImagePrefetcher()->prefetchURLs(urls);
    EXPECT_TRUE(log.contains("Prefetched 5000 out of 5000"));
    EXPECT_TRUE(log.contains("Finished prefetching (5000 successful, 0 skipped, timeElasped 0.00)"));
}
