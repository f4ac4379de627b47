// The public interface, cache and ad manager against the demo's ad server (which reads every
// request with its own copy of the protocol), with ads whose preparation is a double: calls
// made before the set-up ends are replayed with their targeting, and what the delegate hears for each mode
// (fetch-and-display 0, fetch 2, refresh 3, a wait of 1000 ms) when the server fills the
// space, has nothing for it or fails; every "unfilled" goes into the one log without GUID.
#include "demo/zorvelads/AdServer.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/View.h"
#include "sdk/zorvel/ZorvelFileCache.h"
#include "sdk/zorvel/ZorvelImpl.h"
#include "sdk/zorvelads/AdLogManager.h"
#include "sdk/zorvelads/ZorvelAdCache.h"
#include "sdk/zorvelads/ZorvelAdEvent.h"
#include "sdk/zorvelads/ZorvelAdLog.h"
#include "sdk/zorvelads/ZorvelAds.h"
#include "sdk/zorvelads/ZorvelAdsImpl.h"
#include "testing/demo/DemoPeer.h"

#include "sdk/zorvelads/tests/AdManagerDoubles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace AdManagerDemoTesting {

using namespace AdManagerDoubles;
using Demo::ZorvelAds::AdServer;

class ManagerDemoTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Testing::startDemoPeer(m_demo, {}));
        ZorvelImpl::instance()->setupForApiKey("DEMOKEY");
        ZorvelFileCache::createInstanceWithApiKey("DEMOKEY", "115");
        install();
        ZorvelAds::setAdDelegate(delegate);
    }
    void TearDown() override
    {
        ZorvelAds::setAdDelegate(nullptr);
        ZorvelImpl::instance()->queue()->sync([] {});
    }
    // A fresh manager making test ads.
    void install()
    {
        manager = std::make_shared<ZorvelAdManager>();
        manager->setAdFactory(testAdFactory());
        ZorvelAdManager::slot().install(manager);
    }
    static bool until(const std::function<bool()>& done)
    {
        return Foundation::RunLoop::main().runUntil(done, std::chrono::seconds(10));
    }
    static void settle(std::chrono::milliseconds time)
    {
        Foundation::RunLoop::main().runUntil([] { return false; }, time);
    }
    AdServer& peer() { return m_demo.peer<AdServer>(); }
    size_t asked() { return peer().exchangesFor("ads").size(); }

    Demo::DemoServer m_demo;
    std::shared_ptr<ZorvelAdManager> manager;
    std::shared_ptr<Recorder> delegate = std::make_shared<Recorder>();
    std::shared_ptr<UIKit::View> container =
        std::make_shared<UIKit::View>(CoreGraphics::Rect{0, 0, 320, 480});
};

TEST_F(ManagerDemoTest, FetchesMadeBeforeTheSetUpEndsAreReplayedWithTheirTargeting)
{
    ZorvelAds::setKeywordsForTargeting(Foundation::Dictionary{{"genre", "drama"}});
    ZorvelAds::enableTestAds(true);
    ZorvelAds::fetchAdForSpace("Banner", {{0, 0}, {320, 50}}, 2);
    ZorvelAds::fetchAdForSpace("Takeover", {{0, 0}, {320, 480}}, 5);
    EXPECT_FALSE(ZorvelAdsImpl::instance()->isStateInitialized());
    EXPECT_EQ(asked(), 0u);

    // The two fetches run side by side: their answers may come in either order.
    ASSERT_TRUE(until([&] { return delegate->lines.size() >= 2; }));
    std::sort(delegate->lines.begin(), delegate->lines.end());
    EXPECT_EQ(delegate->lines, (Lines{"receive Banner", "receive Takeover"}));
    EXPECT_TRUE(ZorvelAds::adReadyForSpace("Banner"));
    EXPECT_TRUE(ZorvelAds::adReadyForSpace("Takeover"));
    // Each unit taken was its space's last: the cache refills both silently.
    ASSERT_TRUE(until([&] {
        return asked() == 4 && ZorvelAdCache::cacheCount("Banner") == 1 &&
               ZorvelAdCache::cacheCount("Takeover") == 1;
    }));

    std::vector<Demo::ZorvelAds::Exchange> exchanges = peer().exchangesFor("ads");
    const int64_t session =
        int64_t(std::trunc(ZorvelImpl::instance()->startTime()->timeIntervalSince1970() * 1000));
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(exchanges[i].request) << exchanges[i].problem;
        const Demo::ZorvelAds::AdRequestFields& fields = *exchanges[i].request;
        const bool banner = fields.adSpaceName == "Banner";
        EXPECT_TRUE(banner || fields.adSpaceName == "Takeover") << fields.adSpaceName;
        EXPECT_EQ(fields.apiKey, "DEMOKEY");
        EXPECT_EQ(fields.sessionId, session);
        EXPECT_EQ(fields.bindings, (std::vector<int32_t>{1, 2, 3, 4, 5}));
        EXPECT_FALSE(fields.refresh);
        EXPECT_TRUE(fields.testDevice);
        EXPECT_EQ(fields.keywords, (std::vector<std::pair<std::string, std::string>>{{"genre", "drama"}}));
        EXPECT_EQ(fields.adspacePlacement, banner ? 2 : 5);
        EXPECT_EQ(fields.viewWidth, 320);
        EXPECT_EQ(fields.viewHeight, banner ? 50 : 480);
    }
}

TEST_F(ManagerDemoTest, EachModeTellsTheDelegateWhatItsRulesSayForAFilledAnEmptyAndAFailedFetch)
{
    ASSERT_TRUE(until([] { return ZorvelAdsImpl::instance()->isStateInitialized(); }));
    enum class Mode { FetchAndDisplay, Fetch, Refresh, Wait, WaitCached };
    enum class Server { Fills, Empty, Fails };
    struct Row {
        Mode mode;
        Server server;
        Lines lines;
        bool shown;      // an ad of the space is current and in the container afterwards
        size_t unfilled; // "unfilled" events logged by the call
    };
    const Row rows[] = {
        {Mode::FetchAndDisplay,
         Server::Fills,
         {"receive Banner", "should Banner 1", "interstitial Banner 0"},
         true,
         0},
        {Mode::FetchAndDisplay,
         Server::Empty,
         {"failReceive Nothing 104", "failRender Nothing 104"},
         false,
         0},
        {Mode::FetchAndDisplay, Server::Fails, {"failReceive Banner 117", "failRender Banner 104"}, false, 0},
        {Mode::Fetch, Server::Fills, {"receive Banner"}, false, 1},
        {Mode::Fetch, Server::Empty, {"failReceive Nothing 104"}, false, 1},
        {Mode::Fetch, Server::Fails, {"failReceive Banner 117"}, false, 1},
        {Mode::Refresh, Server::Fills, {}, true, 1},
        {Mode::Refresh, Server::Empty, {}, false, 1},
        {Mode::Refresh, Server::Fails, {}, false, 1},
        {Mode::Wait,
         Server::Fills,
         {"failReceive Banner -", "failRender Banner 104", "receive Banner"},
         false,
         1},
        {Mode::Wait,
         Server::Empty,
         {"failReceive Nothing -", "failRender Nothing 104", "failReceive Nothing 104"},
         false,
         1},
        {Mode::Wait,
         Server::Fails,
         {"failReceive Banner -", "failRender Banner 104", "failReceive Banner 117"},
         false,
         1},
        {Mode::WaitCached,
         Server::Fills,
         {"receive Banner", "should Banner 1", "interstitial Banner 0"},
         true,
         0},
    };
    size_t unfilled = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "mode " << int(row.mode) << ", server " << int(row.server));
        install();
        delegate->lines.clear();
        const std::string space = row.server == Server::Empty ? "Nothing" : "Banner";
        if (row.mode == Mode::WaitCached) {
            ZorvelAdCache::refreshCache(container);
            ASSERT_TRUE(until([] { return ZorvelAdCache::cacheCount("Banner") == 1; }));
        }
        std::shared_ptr<TestAd> old;
        if (row.mode == Mode::Refresh) {
            old = std::make_shared<TestAd>();
            old->setAdSpace(space);
            old->addAdUnit(unit(space, "old"));
            old->setAdRendered(true);
            ASSERT_TRUE(manager->registerAd(old, space));
            container->addSubview(old);
        }
        if (row.server == Server::Fails)
            peer().setNext("ads", "500");
        const size_t before = asked();

        switch (row.mode) {
        case Mode::FetchAndDisplay:
            ZorvelAds::fetchAndDisplayAdForSpace(space, container, 1);
            break;
        case Mode::Fetch:
            ZorvelAds::fetchAdForSpace(space, {{0, 0}, {320, 50}}, 1);
            break;
        case Mode::Refresh:
            manager->refreshActiveAdSpace(space, container);
            break;
        case Mode::Wait:
            EXPECT_FALSE(ZorvelAds::showAdForSpace(space, container, 1, 1000));
            break;
        case Mode::WaitCached:
            EXPECT_TRUE(ZorvelAds::showAdForSpace(space, container, 1, 1000));
            break;
        }
        unfilled += row.unfilled;

        // The fetch (none for a cached unit) and, when a unit was taken, the cache's silent refill.
        const bool filled = row.server == Server::Fills;
        const size_t exchanges = (row.mode == Mode::WaitCached ? 0 : 1) + (filled ? 1 : 0);
        ASSERT_TRUE(until([&] {
            return asked() == before + exchanges && delegate->lines.size() >= row.lines.size() &&
                   (!filled || ZorvelAdCache::cacheCount(space) == 1);
        })) << testing::PrintToString(delegate->lines);
        settle(std::chrono::milliseconds(200));
        EXPECT_EQ(delegate->lines, row.lines);
        auto current = manager->adForSpace(space);
        const bool shown = current && current != old;
        EXPECT_EQ(shown, row.shown);
        if (shown) {
            EXPECT_EQ(current->superview(), container);
            EXPECT_TRUE(
                AdLogManager::instance()->getAdLog(current->activeAdUnit()->curAdFrame()->adLogGUID()))
                << "the shown ad's request is logged";
        }
        if (old) {
            EXPECT_EQ(old->superview() == nullptr, row.shown)
                << "a refresh replaces the old ad only with a new one";
            manager->deRegisterAdForSpace(space);
        }
        while (ZorvelAdCache::cachedAdUnitForSpace(space, true)) {
        }
        while (ZorvelAdCache::cachedAdUnitForSpace("Takeover", true)) {
        }
    }

    // Every "unfilled" went into the one log without GUID, none replaced by the next.
    std::shared_ptr<ZorvelAdLog> log = AdLogManager::instance()->getAdLog(std::nullopt);
    ASSERT_TRUE(log);
    size_t logged = 0;
    for (const auto& event : log->adEvents())
        logged += event->eventId() == ZorvelAdEvent::Unfilled;
    EXPECT_EQ(logged, unfilled);
}

} // namespace AdManagerDemoTesting
