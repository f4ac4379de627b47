#include "sdk/hvx/statistics/HVXClickTrackerCollection.h"
#include "sdk/hvx/statistics/detail/HVXClickTracker.h"
#include "sdk/hvx/support/HVXNetworkUtilities.h"

#include "platform/foundation/RunLoop.h"
#include "platform/uikit/Application.h"
#include "testing/HttpServer.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

using namespace Foundation;

namespace {

class HVXClickTrackerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HVXNetworkUtilities::setUserAgentString("KelmoraTest/1.0 (SDK)");
        server.onPrefix("GET", "/t/", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
            w.setBody("ok", "text/plain");
        });
        server.on("GET", "/store", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
            w.status = 302;
            w.headers.set("Location", "itms-apps://itunes.example/app/id1");
        });
        server.on("GET", "/stall", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            w.setBody("late", "text/plain");
        });
        ASSERT_TRUE(server.start());
    }

    bool drain(const std::shared_ptr<HVXClickTrackerCollection>& collection)
    {
        return RunLoop::main().runUntil([&] { return collection->trackerCount() == 0; },
                                        std::chrono::seconds(5));
    }

    Testing::HttpServer server;
};

TEST_F(HVXClickTrackerTest, ThreeURLsMakeThreeGetsAndTheCollectionEmpties)
{
    auto collection = std::make_shared<HVXClickTrackerCollection>();
    collection->trackURLs(Array{server.url("/t/1"), server.url("/t/2"), 7, "not a url", server.url("/t/3")});
    EXPECT_EQ(collection->trackerCount(), 3u);
    EXPECT_TRUE(drain(collection));
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    std::set<std::string> paths;
    for (const auto& request : requests) {
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.header("User-Agent"), "KelmoraTest/1.0 (SDK)");
        paths.insert(request.path);
    }
    EXPECT_EQ(paths, (std::set<std::string>{"/t/1", "/t/2", "/t/3"}));
    EXPECT_EQ(UIKit::Application::sharedApplication()->backgroundTaskCount(), 0u);
}

struct Outcome : HVXClickTrackerDelegate {
    int redirects = 0;
    int failures = 0;
    std::optional<URL> url;
    void trackerDidRedirect(HVXClickTracker&, const std::optional<URL>& to) override
    {
        ++redirects;
        url = to;
    }
    void trackerDidFailWithError(HVXClickTracker&, const ErrorPtr&) override { ++failures; }
};

TEST_F(HVXClickTrackerTest, AStoreRedirectIsTrackedWithoutRequestingIt)
{
    auto outcome = std::make_shared<Outcome>();
    auto tracker = std::make_shared<HVXClickTracker>();
    tracker->setDelegate(outcome);
    tracker->trackURL(URL::fromString(server.url("/store")));
    RunLoop::main().runUntil([&] { return tracker->hasTracked(); }, std::chrono::seconds(5));
    RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(outcome->redirects, 1);
    EXPECT_EQ(outcome->failures, 0);
    ASSERT_TRUE(tracker->trackingURL());
    EXPECT_EQ(tracker->trackingURL()->absoluteString(), "itms-apps://itunes.example/app/id1");
    EXPECT_EQ(server.requestCount(), 1u);
}

TEST_F(HVXClickTrackerTest, A404FailsOnceAndIsDroppedWithoutRetry)
{
    auto outcome = std::make_shared<Outcome>();
    auto tracker = std::make_shared<HVXClickTracker>();
    tracker->setDelegate(outcome);
    tracker->trackURL(URL::fromString(server.url("/missing")));
    RunLoop::main().runUntil([&] { return tracker->hasTracked(); }, std::chrono::seconds(5));
    EXPECT_EQ(outcome->failures, 1);
    EXPECT_EQ(outcome->redirects, 0);

    auto collection = std::make_shared<HVXClickTrackerCollection>();
    collection->trackURL(URL::fromString(server.url("/missing")));
    EXPECT_TRUE(drain(collection));
    RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(server.requestCount(), 2u);
}

TEST_F(HVXClickTrackerTest, TrackersResetByExpiryOrWithoutURLAreDropped)
{
    auto collection = std::make_shared<HVXClickTrackerCollection>();
    collection->trackURL(std::nullopt);
    EXPECT_EQ(collection->trackerCount(), 0u);
    collection->trackURL(URL::fromString(server.url("/stall")));
    ASSERT_EQ(collection->trackerCount(), 1u);
    RunLoop::main().runUntil([&] { return server.requestCount() == 1; }, std::chrono::seconds(5));
    ASSERT_EQ(server.requestCount(), 1u);
    UIKit::Application::sharedApplication()->expireBackgroundTasks();
    EXPECT_TRUE(drain(collection));
    EXPECT_EQ(UIKit::Application::sharedApplication()->backgroundTaskCount(), 0u);
}

} // namespace
