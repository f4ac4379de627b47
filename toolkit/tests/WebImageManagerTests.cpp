// The image manager and the image-view category against a loopback server: one download per
// address however many views wait, each view's own blocks, cancelling and reuse, every failure
// reaching the requester, the disk cache across a restart, the download notifications and the
// download priorities.
#include "demo/DemoServer.h"
#include "demo/Documents.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Sandbox.h"
#include "platform/network/URLError.h"
#include "platform/network/URLProtocol.h"
#include "platform/system/Crypto.h"
#include "platform/uikit/ImageView.h"
#include "toolkit/images/RemoteImage.h"
#include "toolkit/images/WebImageDownloader.h"
#include "toolkit/images/WebImageManager.h"
#include "toolkit/tests/WebImageTestSupport.h"

#include <gtest/gtest.h>

#include <mutex>
#include <set>

using namespace WebImageTesting;
using namespace std::chrono_literals;
using Testing::HttpResponse;
using ImagePtr = std::shared_ptr<UIKit::Image>;

namespace {

std::shared_ptr<UIKit::ImageView> makeView()
{
    return std::make_shared<UIKit::ImageView>();
}

// What reached one view's blocks.
struct Outcome {
    int successes = 0;
    int failures = 0;
    Foundation::ErrorPtr error;
    WebImageSuccessBlock success()
    {
        return [this](const ImagePtr&) { ++successes; };
    }
    WebImageFailureBlock failure()
    {
        return [this](const Foundation::ErrorPtr& e) {
            ++failures;
            error = e;
        };
    }
    int answers() const { return successes + failures; }
};

// Sees every request the URL loading is asked to load (and takes none): where outside
// addresses would go if the manager handed them on.
class OfferedRequests : public Foundation::URLProtocol {
public:
    using URLProtocol::URLProtocol;
    static bool canInitWithRequest(const Foundation::URLRequestPtr& request)
    {
        std::lock_guard lock(s_mutex);
        auto url = request->url();
        s_schemes.insert(url && url->scheme() ? *url->scheme() : "");
        return false;
    }
    static std::set<std::string> schemes()
    {
        std::lock_guard lock(s_mutex);
        return s_schemes;
    }
    void startLoading() override {}
    void stopLoading() override {}

private:
    static inline std::mutex s_mutex;
    static inline std::set<std::string> s_schemes;
};

} // namespace

TEST(WebImageManagerTest, ViewsWaitingOnOneSlowImageShareOneDownloadAndEachRunsItsOwnBlocks)
{
    ImageServer images;
    std::vector<std::shared_ptr<UIKit::ImageView>> views;
    std::vector<std::string> calls;
    for (int i = 0; i < 3; ++i) {
        auto view = makeView();
        views.push_back(view);
        RemoteImage::setImageWithURL(
            view, images.address("/gated/poster.png"), nullptr,
            [&calls, i, weak = std::weak_ptr(view)](const ImagePtr& image) {
                // The view shows the image before its block runs.
                EXPECT_EQ(weak.lock()->image(), image);
                calls.push_back("success " + std::to_string(i));
            },
            [&calls, i](const Foundation::ErrorPtr&) { calls.push_back("failure " + std::to_string(i)); });
    }
    ASSERT_TRUE(runMainUntil([&] { return images.server().requestCount() > 0; }));
    settleMain();
    images.gate.open();
    ASSERT_TRUE(runMainUntil([&] { return calls.size() == 3; }));
    settleMain();

    // The one that asked last is told first.
    EXPECT_EQ(calls, (std::vector<std::string>{"success 2", "success 1", "success 0"}));
    EXPECT_EQ(images.requestsFor("/gated/poster.png"), 1u);
    ASSERT_TRUE(views[0]->image());
    EXPECT_EQ(views[1]->image(), views[0]->image());
    EXPECT_EQ(views[2]->image(), views[0]->image());
}

TEST(WebImageManagerTest, AReusedViewShowsOnlyItsNewAddressWhileASharedDownloadGoesOnForTheOtherView)
{
    ImageServer images;
    auto manager = WebImageManager::sharedManager();
    auto reused = makeView();
    auto other = makeView();
    Outcome first, second, otherOutcome;
    RemoteImage::setImageWithURL(reused, images.address("/gated/a.png"), nullptr, first.success(),
                                 first.failure());
    RemoteImage::setImageWithURL(other, images.address("/gated/a.png"), nullptr, otherOutcome.success(),
                                 otherOutcome.failure());
    ASSERT_TRUE(runMainUntil([&] { return images.server().requestCount() > 0; }));
    settleMain();

    // Reused twice in a row: the middle address is cancelled while its cache lookup still runs.
    RemoteImage::setImageWithURL(reused, images.address("/img/never.png"));
    RemoteImage::setImageWithURL(reused, images.address("/img/b.png"), nullptr, second.success(),
                                 second.failure());
    images.gate.open();
    ASSERT_TRUE(runMainUntil([&] { return second.answers() == 1 && otherOutcome.answers() == 1; }));
    settleMain();

    EXPECT_EQ(first.answers(), 0);
    EXPECT_EQ(second.successes, 1);
    EXPECT_EQ(otherOutcome.successes, 1);
    EXPECT_EQ(reused->image(), manager->imageWithURL(images.address("/img/b.png")));
    EXPECT_EQ(other->image(), manager->imageWithURL(images.address("/gated/a.png")));
    EXPECT_EQ(images.requestsFor("/gated/a.png"), 1u);
    EXPECT_EQ(images.requestsFor("/img/never.png"), 0u);
}

TEST(WebImageManagerTest, EveryFailureReachesTheRequesterAndLeavesThePlaceholder)
{
    ImageServer images;
    std::string png = pngBytes(4, 4);
    images.server().on("GET", "/missing.png",
                       [](const Testing::HttpRequest&, HttpResponse& w) { w.status = 404; });
    images.server().on("GET", "/text.png", [](const Testing::HttpRequest&, HttpResponse& w) {
        w.setBody("<html>not an image</html>", "image/png");
    });
    images.server().on("GET", "/broken.png", [png](const Testing::HttpRequest&, HttpResponse& w) {
        w.setBody(png.substr(0, 40), "image/png");
    });
    images.server().on("GET", "/dropped.png", [](const Testing::HttpRequest&, HttpResponse& w) { w.drop(); });

    enum class Error { Status404, None, Connection, Unsupported, BadURL };
    struct Case {
        std::string address;
        Error error;
        // Requests the server sees after the address was asked for twice.
        size_t requestsAfterTwoAsks;
    };
    const Case cases[] = {
        {images.url("/missing.png"), Error::Status404, 2},
        // Bytes that make no image put the address on the failed list: the second ask fails at
        // once, without a download.
        {images.url("/text.png"), Error::None, 1},
        {images.url("/broken.png"), Error::None, 1},
        {images.url("/dropped.png"), Error::Connection, 2},
        {"file:///etc/hosts", Error::Unsupported, 0},
        {"ftp://127.0.0.1/poster.png", Error::Unsupported, 0},
        {"data:image/png;base64,iVBORw0KGgo=", Error::Unsupported, 0},
        // Catalogue text that makes no address still ends the request.
        {images.url("/posters/a b.png"), Error::BadURL, 0},
        {images.url("/постеры/1.png"), Error::BadURL, 0},
        {"", Error::BadURL, 0},
    };
    Foundation::URLProtocol::registerClass(Foundation::URLProtocol::classOf<OfferedRequests>());
    auto placeholder = imageOf(2, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        images.server().clearRequests();
        for (int ask = 0; ask < 2; ++ask) {
            auto view = makeView();
            Outcome outcome;
            RemoteImage::setImageWithURL(view, c.address, placeholder, outcome.success(), outcome.failure());
            ASSERT_TRUE(runMainUntil([&] { return outcome.answers() > 0; }));
            settleMain(50ms);
            EXPECT_EQ(outcome.failures, 1);
            EXPECT_EQ(outcome.successes, 0);
            EXPECT_EQ(view->image(), placeholder);
            switch (c.error) {
            case Error::Status404:
                ASSERT_TRUE(outcome.error);
                EXPECT_EQ(outcome.error->domain(), Foundation::URLErrorDomain);
                EXPECT_EQ(outcome.error->code(), 404);
                break;
            case Error::None:
                EXPECT_FALSE(outcome.error);
                break;
            case Error::Connection:
                ASSERT_TRUE(outcome.error);
                EXPECT_EQ(outcome.error->domain(), Foundation::URLErrorDomain);
                break;
            case Error::Unsupported:
                ASSERT_TRUE(outcome.error);
                EXPECT_EQ(outcome.error->code(), Foundation::URLErrorUnsupportedURL);
                break;
            case Error::BadURL:
                ASSERT_TRUE(outcome.error);
                EXPECT_EQ(outcome.error->domain(), Foundation::URLErrorDomain);
                EXPECT_EQ(outcome.error->code(), Foundation::URLErrorBadURL);
                break;
            }
        }
        EXPECT_EQ(images.server().requestCount(), c.requestsAfterTwoAsks);
    }
    // Other addresses never reach the URL loading, whatever protocol might take them there.
    EXPECT_EQ(OfferedRequests::schemes(), std::set<std::string>{"http"});

    // Asking to retry fetches an address on the failed list again.
    images.server().clearRequests();
    auto requester = std::make_shared<RecordingRequester>();
    WebImageManager::sharedManager()->downloadWithURL(images.address("/text.png"), requester,
                                                      WebImageRetryFailed);
    ASSERT_TRUE(runMainUntil([&] { return requester->answers() > 0; }));
    EXPECT_EQ(requester->failedURLs, std::vector<std::string>{images.url("/text.png")});
    EXPECT_EQ(images.requestsFor("/text.png"), 1u);

    // A requester asking with text that makes no address hears of it too (there is no address
    // to name in the long form).
    auto tile = std::make_shared<RecordingRequester>();
    WebImageManager::sharedManager()->downloadWithURL(images.url("/posters/a b.png"), tile);
    ASSERT_EQ(tile->errors.size(), 1u);
    ASSERT_TRUE(tile->errors[0]);
    EXPECT_EQ(tile->errors[0]->code(), Foundation::URLErrorBadURL);
    EXPECT_TRUE(tile->failedURLs.empty());
}

TEST(WebImageManagerTest, ANilAddressShowsThePlaceholderAndStartsNothing)
{
    ImageServer images;
    auto view = makeView();
    view->setImage(imageOf(3, 3));
    auto placeholder = imageOf(2, 2);
    Outcome outcome;
    RemoteImage::setImageWithURL(view, std::nullopt, placeholder, outcome.success(), outcome.failure());
    settleMain();
    EXPECT_EQ(view->image(), placeholder);
    EXPECT_EQ(outcome.answers(), 0);
    EXPECT_EQ(images.server().requestCount(), 0u);
}

TEST(WebImageManagerTest, TheDiskCacheServesANewManagerOverTheSameFolderWithoutARequest)
{
    ImageServer images;
    std::string address = images.url("/img/poster.png");
    auto shared = WebImageManager::sharedManager();
    auto first = std::make_shared<RecordingRequester>();
    shared->downloadWithURL(address, first);
    ASSERT_TRUE(runMainUntil([&] { return first->answers() > 0; }));
    ASSERT_EQ(first->images.size(), 1u);

    // The file is named by the MD5 of the address and holds the bytes as downloaded.
    auto cache = shared->imageCache();
    std::string path = cache->cachePathForKey(address);
    EXPECT_EQ(path, cache->diskCachePath() + "/" + System::Crypto::md5Hex(address));
    EXPECT_EQ(cache->diskCachePath(), Foundation::Sandbox::cachesDirectory() + "/ImageCache");
    ASSERT_TRUE(
        runMainUntil([&] { return Foundation::FileManager::defaultManager().fileExistsAtPath(path); }));
    EXPECT_EQ(Foundation::FileManager::defaultManager().contentsAtPath(path), dataOf(pngBytes(4, 4)));

    auto relaunched = WebImageManager::create(WebImageCache::create(cache->diskCachePath()));
    auto second = std::make_shared<RecordingRequester>();
    relaunched->downloadWithURL(address, second);
    ASSERT_TRUE(runMainUntil([&] { return second->answers() > 0; }));
    ASSERT_EQ(second->images.size(), 1u);
    EXPECT_EQ(second->images[0]->CGImage().width(), 4);

    // Now in memory too: answered within the call.
    auto third = std::make_shared<RecordingRequester>();
    relaunched->downloadWithURL(address, third);
    EXPECT_EQ(third->images.size(), 1u);
    EXPECT_EQ(images.requestsFor("/img/poster.png"), 1u);
}

TEST(WebImageManagerTest, EachDownloadPostsOneStartAndOneStopNotification)
{
    ImageServer images;
    images.server().on("GET", "/missing.png",
                       [](const Testing::HttpRequest&, HttpResponse& w) { w.status = 404; });
    int starts = 0;
    int stops = 0;
    auto& center = Foundation::NotificationCenter::defaultCenter();
    auto startObserver =
        center.addObserver(WebImageDownloadStartNotification, {}, [&](const Foundation::Notification& n) {
            EXPECT_TRUE(n.object.isNull());
            ++starts;
        });
    auto stopObserver =
        center.addObserver(WebImageDownloadStopNotification, {}, [&](const Foundation::Notification& n) {
            EXPECT_TRUE(n.object.isNull());
            ++stops;
        });
    auto manager = WebImageManager::sharedManager();

    struct Case {
        const char* path;
        bool cancel;
    };
    for (Case c : {Case{"/img/a.png", false}, Case{"/missing.png", false}, Case{"/gated/c.png", true}}) {
        SCOPED_TRACE(c.path);
        starts = stops = 0;
        auto requester = std::make_shared<RecordingRequester>();
        manager->downloadWithURL(images.address(c.path), requester);
        if (c.cancel) {
            ASSERT_TRUE(runMainUntil([&] { return starts == 1; }));
            EXPECT_EQ(stops, 0);
            manager->cancelForDelegate(requester);
        } else {
            ASSERT_TRUE(runMainUntil([&] { return requester->answers() > 0; }));
        }
        settleMain(50ms);
        EXPECT_EQ(starts, 1);
        EXPECT_EQ(stops, 1);
    }
}

TEST(WebImageManagerTest, OnlyHighPriorityDownloadsLoadWhileTheUserScrolls)
{
    ImageServer images;
    auto manager = WebImageManager::sharedManager();
    auto high = std::make_shared<RecordingRequester>();
    auto low = std::make_shared<RecordingRequester>();
    manager->downloadWithURL(images.address("/img/high.png"), high, 0);
    manager->downloadWithURL(images.address("/img/low.png"), low, WebImageLowPriority);

    auto& loop = Foundation::RunLoop::main();
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (high->answers() == 0 && std::chrono::steady_clock::now() < deadline)
        loop.runInMode(Foundation::TrackingRunLoopMode, 0.05, false);
    for (int i = 0; i < 10; ++i)
        loop.runInMode(Foundation::TrackingRunLoopMode, 0.02, false);
    EXPECT_EQ(high->images.size(), 1u);
    EXPECT_EQ(low->answers(), 0u);

    ASSERT_TRUE(runMainUntil([&] { return low->answers() > 0; }));
    EXPECT_EQ(low->images.size(), 1u);
}

TEST(WebImageManagerTest, PostersBannersAndStillsComeFromTheDemoServer)
{
    Demo::DemoServer demo;
    Demo::DemoServer::Options options;
    options.shows = 3;
    options.seed = 7;
    auto addresses = demo.start(options);
    ASSERT_TRUE(addresses);
    const auto& show = demo.catalogue().shows().front();
    std::vector<std::string> urls = {
        Demo::Documents::posterURL(addresses->baseURL, show.id),
        Demo::Documents::bannerURL(addresses->baseURL, show.id),
        Demo::Documents::thumbnailURL(addresses->baseURL, show.id, show.seasons.back().number, 1),
    };
    std::vector<std::shared_ptr<UIKit::ImageView>> views;
    int successes = 0;
    for (const auto& url : urls) {
        views.push_back(makeView());
        RemoteImage::setImageWithURL(
            views.back(), Foundation::URL::fromString(url), [&](const ImagePtr&) { ++successes; },
            [](const Foundation::ErrorPtr& error) {
                ADD_FAILURE() << (error ? error->description() : "no image");
            });
    }
    ASSERT_TRUE(runMainUntil([&] { return successes == 3; }));
    for (const auto& view : views) {
        ASSERT_TRUE(view->image());
        EXPECT_GT(view->image()->CGImage().width(), 0);
    }
}
