// The ad cache against the demo's ad server: the refresh asks for every space and files the
// units under their own, the caps of what was served travel back with the next request (views
// counted through the cap manager), and a cached unit's silent refill asks for its space.
#include "demo/zorvelads/AdServer.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/View.h"
#include "sdk/zorvel/ZorvelImpl.h"
#include "sdk/zorvelads/ZorvelAdCache.h"
#include "sdk/zorvelads/ZorvelFreqCapManager.h"
#include "testing/demo/DemoPeer.h"

#include <gtest/gtest.h>

namespace {

TEST(ZorvelAdCacheDemoTest, RefreshFillsEverySpaceAndTheNextRequestReportsTheCountedCaps)
{
    Demo::DemoServer demo;
    ASSERT_TRUE(Testing::startDemoPeer(demo, {}));
    ZorvelImpl::instance()->setupForApiKey("DEMOKEY");
    auto& peer = demo.peer<Demo::ZorvelAds::AdServer>();
    auto container = std::make_shared<UIKit::View>(CoreGraphics::Rect{0, 0, 320, 50});
    auto until = [](const std::function<bool()>& done) {
        return Foundation::RunLoop::main().runUntil(done, std::chrono::seconds(10));
    };

    ZorvelAdCache::refreshCache(container);
    ASSERT_TRUE(until([] { return ZorvelAdCache::cacheCount("Banner") == 1; }));
    EXPECT_EQ(ZorvelAdCache::cacheCount("Takeover"), 1u);
    ASSERT_TRUE(ZorvelFreqCapManager::getFreqCapInfo("demo-banner"));
    ZorvelFreqCapManager::updateViewCount("demo-banner");

    // The last cached unit is handed out at once; its silent refill asks for the space.
    EXPECT_TRUE(ZorvelAdCache::adUnitForSpace("Banner", container, 0, true, nullptr));
    ASSERT_TRUE(until([&] { return peer.exchangesFor("ads").size() == 2; }));
    ASSERT_TRUE(until([] { return ZorvelAdCache::cacheCount("Banner") == 1; }));

    std::vector<Demo::ZorvelAds::Exchange> exchanges = peer.exchangesFor("ads");
    ASSERT_TRUE(exchanges[0].request && exchanges[1].request);
    EXPECT_TRUE(exchanges[0].request->refresh);
    EXPECT_EQ(exchanges[0].request->adSpaceName, "");
    EXPECT_TRUE(exchanges[0].request->frequencyCapInfos.empty());
    EXPECT_FALSE(exchanges[1].request->refresh);
    EXPECT_EQ(exchanges[1].request->adSpaceName, "Banner");
    bool reported = false;
    for (const auto& cap : exchanges[1].request->frequencyCapInfos)
        if (cap.idHash == "demo-banner") {
            reported = true;
            EXPECT_EQ(cap.views, 1);
            EXPECT_EQ(cap.newCap, 5);
        }
    EXPECT_TRUE(reported);
}

} // namespace
