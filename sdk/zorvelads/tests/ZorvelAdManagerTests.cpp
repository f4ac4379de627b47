// The ad manager with ads whose preparation is a double and units put into the cache by hand:
// when a prepared ad is shown (the delegate's two questions, refreshes, an alert key window,
// a current ad that cannot be refreshed), quiet refreshes, the refresh timer, units taken for an
// ad that shows several, the mode a time-out gives and the "requested" and "unfilled" logs.
#include "platform/foundation/Clock.h"
#include "platform/foundation/MainLoopDriving.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/network/NetworkReachability.h"
#include "platform/runtime/Class.h"
#include "platform/uikit/AlertOverlayWindow.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/View.h"
#include "sdk/zorvel/ZorvelNetworkUtil.h"
#include "sdk/zorvel/ZorvelReachability.h"
#include "sdk/zorvelads/ZorvelAdCache.h"
#include "sdk/zorvelads/ZorvelAdEvent.h"
#include "sdk/zorvelads/ZorvelAds.h"
#include "testing/HttpServer.h"

#include "sdk/zorvelads/tests/AdEventDoubles.h"
#include "sdk/zorvelads/tests/AdManagerDoubles.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace AdManagerTesting {

using namespace AdManagerDoubles;
using ViewPtr = std::shared_ptr<UIKit::View>;

struct ManagerTest : ::testing::Test {
    Testing::HttpServer server;
    std::shared_ptr<ZorvelAdManager> manager = std::make_shared<ZorvelAdManager>();
    std::shared_ptr<Recorder> delegate = std::make_shared<Recorder>();
    std::shared_ptr<AdEventDoubles::Calls> calls = std::make_shared<AdEventDoubles::Calls>();
    std::shared_ptr<AdEventDoubles::Operations> operations =
        std::make_shared<AdEventDoubles::Operations>(calls);
    ViewPtr container = std::make_shared<UIKit::View>(CoreGraphics::Rect{0, 0, 320, 480});

    void SetUp() override
    {
        using SystemConfiguration::NetworkReachability;
        NetworkReachability::setOverride(NetworkReachability::FlagsReachable);
        // Every unit the tests hand the manager comes with a spare, so that taking it never
        // starts the cache's silent refill: no fetch may still run when the process exits.
        server.on("POST", "/v5/getAds.do", [](const Testing::HttpRequest&, Testing::HttpResponse&) {});
        ASSERT_TRUE(server.start());
        ZorvelNetworkUtil::setAdServerUrl(server.url("/v5/getAds.do"));
        manager->setAdFactory(testAdFactory());
        ZorvelAdManager::slot().install(manager);
        ZorvelAdOperations::slot().install(operations);
        ZorvelAds::setAdDelegate(delegate);
    }
    void TearDown() override
    {
        EXPECT_EQ(server.requestCount(), 0u);
        ZorvelAdOperations::slot().install(nullptr);
        ZorvelAds::setAdDelegate(nullptr);
    }
    // Puts the unit into the cache with a spare behind it.
    static void cache(const std::string& space, const std::string& guid, int32_t binding = 2,
                      const std::string& format = "inline")
    {
        ZorvelAdCache::addAdUnit(unit(space, guid, binding, format), space);
        ZorvelAdCache::addAdUnit(unit(space, "spare"), space);
    }
    static void drain(const std::string& space)
    {
        while (ZorvelAdCache::cachedAdUnitForSpace(space, true)) {
        }
    }
    // A pending ad of the space, prepared from a cached unit with mode 2 and told ready; the
    // delegate's lines so far are cleared.
    std::shared_ptr<TestAd> pendingAd(const std::string& space, const std::string& guid,
                                      const std::string& format = "inline")
    {
        drain(space);
        cache(space, guid, 2, format);
        auto ad = std::dynamic_pointer_cast<TestAd>(manager->prepareAdForSpace(space, container, 2));
        EXPECT_TRUE(ad);
        Foundation::runMainLoopUntilIdle();
        delegate->lines.clear();
        return ad;
    }
    // An ad made current in the space, rendered and in the container.
    std::shared_ptr<TestAd> currentAd(const std::string& space, const std::string& guid)
    {
        auto ad = pendingAd(space, guid);
        ad->setNotificationFlag(3);
        EXPECT_TRUE(manager->displayAd(ad));
        delegate->lines.clear();
        return ad;
    }
    std::vector<std::pair<std::optional<std::string>, int32_t>> logged() const
    {
        std::vector<std::pair<std::optional<std::string>, int32_t>> events;
        for (const auto& entry : operations->logged)
            events.emplace_back(entry.guid, entry.event->eventId());
        return events;
    }
};

TEST_F(ManagerTest, APreparedAdIsShownOnlyWhenTheDelegateAndTheSpaceAllowIt)
{
    struct Case {
        const char* what;
        std::optional<bool> forType, interstitial;
        std::string format;
        int32_t mode;
        std::function<void(ZorvelAdManager&, const std::shared_ptr<TestAd>&)> before;
        bool shown;
        Lines lines;
    };
    const auto none = [](ZorvelAdManager&, const std::shared_ptr<TestAd>&) {};
    const Case cases[] = {
        {"neither question answered", {}, {}, "inline", 2, none, true, {"should S 1", "interstitial S 0"}},
        {"a takeover is type 2 and interstitial",
         {},
         {},
         "takeover",
         2,
         none,
         true,
         {"should S 2", "interstitial S 1"}},
        {"yes for its type, no as interstitial",
         true,
         false,
         "inline",
         2,
         none,
         false,
         {"should S 1", "interstitial S 0"}},
        {"no for its type, the other unanswered",
         false,
         {},
         "inline",
         2,
         none,
         false,
         {"should S 1", "interstitial S 0"}},
        {"no for its type, yes as interstitial",
         false,
         true,
         "inline",
         2,
         none,
         true,
         {"should S 1", "interstitial S 0"}},
        {"a refresh asks nothing", false, false, "inline", 3, none, true, {}},
        {"no longer pending",
         {},
         {},
         "inline",
         2,
         [](ZorvelAdManager& m, const std::shared_ptr<TestAd>& ad) { m.removePendingAd(ad); },
         false,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        manager->deRegisterAdForSpace("S");
        auto ad = pendingAd("S", "g", c.format);
        delegate->forType = c.forType;
        delegate->interstitial = c.interstitial;
        ad->setNotificationFlag(c.mode);
        c.before(*manager, ad);
        EXPECT_EQ(manager->displayAd(ad), c.shown);
        EXPECT_EQ(delegate->lines, c.lines);
        EXPECT_EQ(manager->adForSpace("S") == ad, c.shown);
        EXPECT_EQ(ad->superview() == container, c.shown);
        EXPECT_EQ(ad->renders, c.shown ? 1 : 0);
        EXPECT_TRUE(manager->pendingAds().empty()) << "shown or refused, it leaves the pending list";
    }
}

TEST_F(ManagerTest, ACurrentAdRendersAgainAndOneThatCannotBeRefreshedStays)
{
    auto current = currentAd("S", "old");
    EXPECT_TRUE(manager->displayAd(current));
    EXPECT_EQ(current->renders, 2);
    EXPECT_TRUE(delegate->lines.empty());

    current->refreshable = false;
    auto next = pendingAd("S", "new");
    EXPECT_FALSE(manager->displayAd(next));
    EXPECT_EQ(manager->adForSpace("S"), current);
    EXPECT_EQ(manager->pendingAds(), std::vector<ZorvelAdManager::AdPtr>{next});

    // Replaced, the old ad goes without telling the delegate; the request is logged.
    current->refreshable = true;
    operations->logged.clear();
    EXPECT_TRUE(manager->displayAd(next));
    EXPECT_EQ(manager->adForSpace("S"), next);
    EXPECT_EQ(current->superview(), nullptr);
    EXPECT_EQ(current->notificationFlag(), 3);
    EXPECT_EQ(delegate->lines, (Lines{"should S 1", "interstitial S 0"}));
    EXPECT_EQ(logged(), (std::vector<std::pair<std::optional<std::string>, int32_t>>{
                            {"new", ZorvelAdEvent::Requested}, {"old", ZorvelAdEvent::AdClosed}}));
    EXPECT_TRUE(operations->logged[0].event->toBeSent());

    // Removed by the application (mode -1), it tells the delegate.
    next->setNotificationFlag(-1);
    manager->deRegisterAdForSpace("S");
    EXPECT_EQ(delegate->lines, (Lines{"should S 1", "interstitial S 0", "willDismiss S", "didDismiss S"}));
    EXPECT_FALSE(manager->adForSpace("S"));
}

TEST_F(ManagerTest, UnderAnAlertOnlyARefreshIsShown)
{
    // The system's alert window class is known to the run time, as on a device.
    Runtime::registerClass<UIKit::AlertOverlayWindow>();
    auto alert = std::make_shared<UIKit::AlertView>("", "up", std::weak_ptr<UIKit::AlertViewDelegate>(),
                                                    std::string("OK"));
    alert->show();
    auto asked = pendingAd("S", "g");
    EXPECT_FALSE(manager->displayAd(asked));
    ASSERT_EQ(delegate->lines.size(), 1u);
    EXPECT_EQ(delegate->lines[0], "failRender S 116");
    asked->setNotificationFlag(3);
    EXPECT_TRUE(manager->displayAd(asked));
    alert->dismissWithClickedButtonIndex(0, false);
}

TEST_F(ManagerTest, AFailedRefreshIsQuietWhileTheCurrentAdIsRendered)
{
    auto current = currentAd("S", "old");
    drain("S");
    cache("S", "bad", TestAd::FailingBinding);
    EXPECT_FALSE(manager->showNewAdForSpace("S", container, 3));
    EXPECT_TRUE(delegate->lines.empty());

    // Asked for by the application, the same failure is told.
    drain("S");
    cache("S", "bad", TestAd::FailingBinding);
    EXPECT_FALSE(manager->showNewAdForSpace("S", container, 2000));
    EXPECT_EQ(delegate->lines, (Lines{"failReceive S 107"}));
    EXPECT_EQ(manager->adForSpace("S"), current);
    EXPECT_TRUE(manager->pendingAds().empty());
}

TEST_F(ManagerTest, TheRefreshTimerRunsOnlyForTheCurrentAdsGuidAndReplacesItQuietly)
{
    Foundation::Clock::installManual();
    auto current = currentAd("S", "shown");
    manager->delayNewAdForSpace("S", std::string("other"), container, 30);
    EXPECT_FALSE(manager->timerForSpace("S"));

    manager->delayNewAdForSpace("S", std::string("shown"), container, 30);
    auto timer = manager->timerForSpace("S");
    ASSERT_TRUE(timer && timer->isValid());
    drain("S");
    cache("S", "fresh");
    Foundation::advanceManualClockAndRun(30);
    Foundation::runMainLoopUntilIdle();
    ASSERT_TRUE(manager->adForSpace("S"));
    EXPECT_TRUE(manager->adForSpace("S")->isGuidActive(std::string("fresh")));
    EXPECT_EQ(current->superview(), nullptr);
    EXPECT_TRUE(delegate->lines.empty()) << testing::PrintToString(delegate->lines);
    EXPECT_FALSE(timer->isValid()) << "deregistering the space stops its timer";
    Foundation::Clock::uninstallManual();
}

TEST_F(ManagerTest, UnitsForAnAdThatShowsSeveralNeedAllButOne)
{
    struct Case {
        int cached, minimum, maximum;
        std::optional<size_t> taken;
    };
    for (const Case& c : {Case{2, 3, 5, 2}, Case{1, 3, 5, std::nullopt}, Case{4, 1, 3, 3}, Case{2, 1, 0, 0},
                          Case{0, 0, 5, 0}}) {
        SCOPED_TRACE(testing::Message() << c.cached << " cached, " << c.minimum << ".." << c.maximum);
        drain("W");
        for (int i = 0; i < c.cached; ++i)
            ZorvelAdCache::addAdUnit(unit("W", "w" + std::to_string(i)), "W");
        auto units = manager->fetchAdUnitsForSpace("W", c.minimum, c.maximum);
        ASSERT_EQ(units.has_value(), c.taken.has_value());
        if (!units)
            continue;
        ASSERT_EQ(units->size(), *c.taken);
        if (!units->empty()) {
            EXPECT_EQ(units->front()->curAdFrame()->adLogGUID(), "w0") << "oldest first";
        }
        EXPECT_EQ(ZorvelAdCache::cacheCount("W"), size_t(c.cached) - *c.taken);
    }
}

TEST_F(ManagerTest, ATimeOutBeyond32BitsNeverReadsAsAnotherMode)
{
    const int32_t most = std::numeric_limits<int32_t>::max();
    for (auto [timeout, mode] : {std::pair<int64_t, int32_t>{4294967299LL, most},
                                 {2, 2},
                                 {1000, 1000},
                                 {-1, -1},
                                 {std::numeric_limits<int64_t>::min(), std::numeric_limits<int32_t>::min()}})
        EXPECT_EQ(ZorvelAdManager::modeForTimeout(timeout), mode) << timeout;

    // A unit that came for a wait of 4,294,967,299 ms is a late unit of a long wait, not a
    // silent refresh: the delegate hears of it and it is not shown.
    cache("S", "late");
    manager->adsAvailableForSpace("S", container, 4294967299LL);
    Foundation::runMainLoopUntilIdle();
    EXPECT_EQ(delegate->lines, (Lines{"receive S"}));
    EXPECT_FALSE(manager->adForSpace("S"));
    ASSERT_TRUE(manager->fetchPendingAdForSpace("S"));
    EXPECT_EQ(manager->fetchPendingAdForSpace("S")->notificationFlag(), most);
}

TEST_F(ManagerTest, WithoutNetworkNothingIsAskedOfTheCache)
{
    ZorvelNetworkUtil::applyRawStatus(0);
    EXPECT_FALSE(manager->prepareAdForSpace("S", container, 2));
    EXPECT_FALSE(manager->showNewAdForSpace("S", container, 0));
    EXPECT_EQ(delegate->lines, (Lines{"failReceive S 102", "failReceive S 102", "failRender S 102"}));
    EXPECT_EQ(server.requestCount(), 0u);
    ZorvelNetworkUtil::applyRawStatus(ZorvelReachability::ReachableViaWiFi);
}

TEST_F(ManagerTest, TheActiveGuidIsAskedOfEveryCurrentAd)
{
    currentAd("A", "a");
    currentAd("B", "b");
    EXPECT_TRUE(manager->isGuidActive(std::string("b")));
    EXPECT_FALSE(manager->isGuidActive(std::string("c")));
    EXPECT_FALSE(manager->isGuidActive(std::string()));
    manager->setupDefaultsForAdSpace("", 4);
    manager->setupDefaultsForAdSpace("A", 4);
    EXPECT_TRUE(manager->isTestAdSpace("A"));
    EXPECT_FALSE(manager->isTestAdSpace(""));
    EXPECT_EQ(manager->adSizeForTestAdSpace("A"), 4);
    EXPECT_EQ(manager->adSizeForTestAdSpace("B"), 0);
}

} // namespace AdManagerTesting
