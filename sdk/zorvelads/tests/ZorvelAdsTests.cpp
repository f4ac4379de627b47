// The ad SDK's public interface on the main thread after an analytics session has started:
// calls made before the set-up ends are replayed in order, then run at once; wrong arguments,
// an unreachable network, an ad not ready and an alert key window reach the delegate with their
// codes and texts; show's time-out as the manager gets it; the targeting the request builder
// reads (copies under the lock, the test switch) and the error class.
#include "platform/foundation/Format.h"
#include "platform/foundation/RunLoop.h"
#include "platform/network/NetworkReachability.h"
#include "platform/uikit/View.h"
#include "platform/uikit/ViewController.h"
#include "sdk/zorvel/Zorvel.h"
#include "sdk/zorvel/ZorvelImpl.h"
#include "sdk/zorvel/ZorvelNetworkUtil.h"
#include "sdk/zorvel/ZorvelSharedData.h"
#include "sdk/zorvelads/ZorvelAd.h"
#include "sdk/zorvelads/ZorvelAdDelegate.h"
#include "sdk/zorvelads/ZorvelAdError.h"
#include "sdk/zorvelads/ZorvelAdManagement.h"
#include "sdk/zorvelads/ZorvelAdProperties.h"
#include "sdk/zorvelads/ZorvelAdSources.h"
#include "sdk/zorvelads/ZorvelAds.h"
#include "sdk/zorvelads/ZorvelAdsImpl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

struct ManagerDouble : ZorvelAdManagement {
    std::vector<std::string> calls;
    std::shared_ptr<ZorvelAd> pending;
    std::shared_ptr<ZorvelAd> current;
    std::shared_ptr<UIKit::View> lastContainer;
    std::shared_ptr<ZorvelAd> shown = std::make_shared<ZorvelAd>();

    void initialize(const std::shared_ptr<UIKit::ViewController>& rvc) override
    {
        calls.push_back(rvc ? "initialize" : "initialize nil");
    }
    void setupDefaultsForAdSpace(const std::string& space, int32_t size) override
    {
        calls.push_back(Foundation::format("size %@ %d", space, size));
    }
    AdPtr prepareAdForSpace(const std::string& space, const ViewPtr& container, int32_t mode) override
    {
        lastContainer = container;
        calls.push_back(Foundation::format("prepare %@ %d", space, mode));
        return nullptr;
    }
    AdPtr fetchPendingAdForSpace(const std::string&) override { return pending; }
    bool displayAd(const AdPtr& ad) override
    {
        calls.push_back("display " + ad->adSpace());
        return true;
    }
    bool isAdAvailableForSpace(const std::string& space, const ViewPtr&, int64_t timeout) override
    {
        calls.push_back(Foundation::format("available %@ %lld", space, (long long)timeout));
        return true;
    }
    AdPtr showNewAdForSpace(const std::string& space, const ViewPtr&, int64_t timeout) override
    {
        calls.push_back(Foundation::format("show %@ %lld", space, (long long)timeout));
        return shown;
    }
    AdPtr adForSpace(const std::string&) override { return current; }
    void deRegisterAdForSpace(const std::string& space) override { calls.push_back("deregister " + space); }
};

struct DelegateRecorder : ZorvelAdDelegate {
    std::vector<std::string> calls;
    std::vector<ErrorPtr> errors;
    void record(const char* what, const std::string& space, const ErrorPtr& error)
    {
        errors.push_back(error);
        calls.push_back(Foundation::format("%@ %@ %lld %@", what, space,
                                           (long long)(error ? error->code() : 0),
                                           error ? error->localizedDescription() : std::string()));
    }
    void spaceDidFailToReceiveAd(const std::string& space, const ErrorPtr& error) override
    {
        record("receive", space, error);
    }
    void spaceDidFailToRender(const std::string& space, const ErrorPtr& error) override
    {
        record("render", space, error);
    }
};

struct AdsTest : ::testing::Test {
    std::shared_ptr<ManagerDouble> manager = std::make_shared<ManagerDouble>();
    std::shared_ptr<DelegateRecorder> delegate = std::make_shared<DelegateRecorder>();
    std::shared_ptr<UIKit::View> view = std::make_shared<UIKit::View>();

    void SetUp() override
    {
        using SystemConfiguration::NetworkReachability;
        NetworkReachability::setOverride(NetworkReachability::FlagsReachable);
        ZorvelNetworkUtil::setAdServerHost("127.0.0.1");
        Zorvel::startSession("ABCDEFGHIJ0123456789");
        ZorvelAdManagement::slot().install(manager);
        ZorvelAds::setAdDelegate(delegate);
    }
    // The session's queue is drained so that nothing of it runs while the process exits.
    void TearDown() override
    {
        ZorvelImpl::instance()->queue()->sync([] {});
    }
    static void finishSetup()
    {
        ASSERT_TRUE(Foundation::RunLoop::main().runUntil(
            [] { return ZorvelAdsImpl::instance()->isStateInitialized(); }, std::chrono::seconds(10)));
    }
};

using Calls = std::vector<std::string>;

TEST_F(AdsTest, CallsBeforeTheSetUpEndsAreReplayedInOrderThenRunAtOnce)
{
    auto rvc = std::make_shared<UIKit::ViewController>();
    ZorvelAds::fetchAdForSpace("A", {{0, 0}, {320, 50}}, 7);
    ZorvelAds::initialize(rvc);
    ZorvelAds::initialize(nullptr); // refused, never queued
    ZorvelAds::removeAdFromSpace("A");
    ZorvelAds::fetchAndDisplayAdForSpace("B", view, 9);
    ZorvelAds::fetchAdForSpace("", {}, 1);
    // Not initialised yet: show answers 102 to both callbacks at once.
    EXPECT_FALSE(ZorvelAds::showAdForSpace("C", view, 1, 2000));
    EXPECT_TRUE(manager->calls.empty());
    EXPECT_EQ(delegate->calls, (Calls{"receive C 102 ZorvelAds: Network not reachable",
                                      "render C 102 ZorvelAds: Network not reachable"}));
    rvc.reset(); // the capture keeps its arguments alive
    manager->current = std::make_shared<ZorvelAd>();
    manager->current->setAdSpace("A");

    finishSetup();
    EXPECT_EQ(manager->calls,
              (Calls{"size A 7", "prepare A 2", "initialize", "deregister A", "size B 9", "show B 0"}));
    ASSERT_TRUE(manager->lastContainer);
    EXPECT_EQ(manager->lastContainer->frame().size.width, 320);
    EXPECT_EQ(manager->current->notificationFlag(), -1);
    EXPECT_EQ(delegate->calls.back(), "receive  101 ZorvelAds: invalid space [] passed in");

    manager->calls.clear();
    ZorvelAds::fetchAdForSpace("D", {}, 3);
    EXPECT_EQ(manager->calls, (Calls{"size D 3", "prepare D 2"}));
}

TEST_F(AdsTest, ShowHandsTheManagerANormalisedTimeOut)
{
    finishSetup();
    for (auto [given, handed] : std::vector<std::pair<int64_t, int64_t>>{
             {250, 1000}, {1, 1000}, {999, 1000}, {1000, 1000}, {4500, 4500}, {0, 0}, {-5, 0}}) {
        manager->calls.clear();
        EXPECT_TRUE(ZorvelAds::showAdForSpace("S", view, 4, given));
        EXPECT_EQ(manager->calls, (Calls{"size S 4", Foundation::format("show S %lld", (long long)handed)}));
    }
    manager->shown = nullptr;
    EXPECT_FALSE(ZorvelAds::showAdForSpace("S", view, 4, 1000));
    EXPECT_TRUE(delegate->calls.empty());
}

TEST_F(AdsTest, FailuresReachTheDelegateWithTheirCodesAndTexts)
{
    finishSetup();
    const std::string invalidView = "ZorvelAds: invalid space [S] or view [(null)] passed in";
    const std::string unreachable = "ZorvelAds: Network not reachable";
    struct Case {
        const char* name;
        std::function<void(AdsTest&)> call;
        Calls heard;
    };
    const std::vector<Case> cases = {
        {"fetch and display without a view",
         [](AdsTest&) { ZorvelAds::fetchAndDisplayAdForSpace("S", nullptr, 1); },
         {"receive S 101 " + invalidView, "render S 101 " + invalidView}},
        {"show without a view",
         [](AdsTest&) { EXPECT_FALSE(ZorvelAds::showAdForSpace("S", nullptr, 1, 0)); },
         {"receive S 101 " + invalidView, "render S 101 " + invalidView}},
        {"available without a view",
         [](AdsTest&) { EXPECT_FALSE(ZorvelAds::isAdAvailableForSpace("S", nullptr, 1, 0)); },
         {"receive S 101 " + invalidView}},
        {"fetch unreachable",
         [](AdsTest&) {
             ZorvelNetworkUtil::applyRawStatus(0);
             ZorvelAds::fetchAdForSpace("S", {}, 1);
         },
         {"receive S 102 " + unreachable}},
        {"fetch and display unreachable",
         [](AdsTest& t) {
             ZorvelNetworkUtil::applyRawStatus(0);
             ZorvelAds::fetchAndDisplayAdForSpace("S", t.view, 1);
         },
         {"receive S 102 " + unreachable, "render S 102 " + unreachable}},
        {"display not ready",
         [](AdsTest& t) { ZorvelAds::displayAdForSpace("S", t.view); },
         {"render S 115 ZorvelAds: Ad is not ready for display for space [S]"}},
        {"display modally not ready",
         [](AdsTest&) {
             ZorvelAds::displayAdForSpaceModally("S", std::make_shared<UIKit::ViewController>());
         },
         {"render S 115 ZorvelAds: Ad is not ready for display for space [S]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delegate->calls.clear();
        delegate->errors.clear();
        ZorvelNetworkUtil::applyRawStatus(2);
        c.call(*this);
        EXPECT_EQ(delegate->calls, c.heard);
        for (const auto& error : delegate->errors)
            EXPECT_TRUE(error && error->domain() == "ZorvelAds");
        if (delegate->errors.size() == 2) {
            EXPECT_NE(delegate->errors[0], delegate->errors[1]);
        }
    }
    EXPECT_TRUE(manager->calls.empty());
}

TEST_F(AdsTest, AReadyAdIsShownInTheGivenView)
{
    finishSetup();
    manager->pending = std::make_shared<ZorvelAd>();
    manager->pending->setAdSpace("S");
    EXPECT_FALSE(ZorvelAds::adReadyForSpace("S"));
    manager->pending->setReadyForDisplay(true);
    EXPECT_TRUE(ZorvelAds::adReadyForSpace("S"));
    EXPECT_FALSE(ZorvelAds::adReadyForSpace(""));
    ZorvelAds::displayAdForSpace("S", view);
    EXPECT_EQ(manager->pending->parentView(), view);
    EXPECT_EQ(manager->calls, Calls{"display S"});
    EXPECT_TRUE(delegate->calls.empty());
}

TEST(ZorvelAdErrorTest, ErrorsCarryTheDomainCodeAndDescription)
{
    for (auto [code, text] : std::vector<std::pair<uint32_t, std::string>>{
             {101, Foundation::format(ZorvelAdError::InvalidSpaceText, "S")},
             {103, Foundation::format(ZorvelAdError::AlreadyLoadingText, "S")},
             {116, Foundation::format(ZorvelAdError::KeyWindowIsAlertText, "S", "W")}}) {
        auto error = ZorvelAdError::adErrorWithCode(code, text);
        EXPECT_EQ(error->domain(), "ZorvelAds");
        EXPECT_EQ(error->code(), code);
        EXPECT_EQ(error->localizedDescription(), text);
    }
    EXPECT_EQ(Foundation::format(ZorvelAdError::AlreadyLoadingText, "S"),
              "A thread is already loading ads. Request for ads in space S can not be fulfilled right now.");
    EXPECT_EQ(Foundation::format(ZorvelAdError::KeyWindowIsAlertText, "S", "W"),
              "ZorvelAds: space [S] cannot be displayed on current key window [W]");
}

TEST_F(AdsTest, CookiesAndKeywordsAreReplacedClearedAndReadAsCopies)
{
    finishSetup();
    auto sources = ZorvelAdSources::current();
    ZorvelAds::setUserCookies(Foundation::Dictionary{{"a", "1"}});
    ZorvelAds::setUserCookies(std::nullopt);
    EXPECT_EQ(sources->userCookies(), (Foundation::Dictionary{{"a", "1"}}));
    ZorvelSharedData::instance()->storeHollinUserID("u-42");
    EXPECT_EQ(sources->userCookies(), (Foundation::Dictionary{{"a", "1"}, {"hollinUserId", "u-42"}}));
    ZorvelSharedData::instance()->storeHollinUserID(std::nullopt);
    ZorvelAds::clearUserCookies();
    EXPECT_TRUE(sources->userCookies().empty());

    ZorvelAds::setKeywordsForTargeting(Foundation::Dictionary{{"genre", "drama"}});
    ZorvelAds::setKeywordsForTargeting(std::nullopt);
    Foundation::Dictionary sent = sources->keywords();
    ZorvelAds::setKeywordsForTargeting(Foundation::Dictionary{{"genre", "comedy"}, {"year", "2012"}});
    EXPECT_EQ(sent, (Foundation::Dictionary{{"genre", "drama"}}));
    EXPECT_EQ(ZorvelAdProperties::keywordValueForKey("year"), "2012");
    EXPECT_EQ(ZorvelAdProperties::keywordsKeys(), (std::vector<std::string>{"genre", "year"}));
    ZorvelAds::clearKeywords();
    EXPECT_TRUE(sources->keywords().empty());

    EXPECT_FALSE(sources->isTestDevice());
    ZorvelAds::enableTestAds(true);
    EXPECT_TRUE(sources->isTestDevice());
}

// The request builder reads the targeting on the cache's queue while the application replaces
// it on the main thread: each read is a whole copy of one version.
TEST_F(AdsTest, TargetingReadOffTheMainThreadWhileItIsReplacedIsAlwaysWhole)
{
    finishSetup();
    auto sources = ZorvelAdSources::current();
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!stop) {
            Foundation::Dictionary seen = sources->keywords();
            if (!seen.empty() && seen.keys().size() != 8)
                ++torn;
            (void)sources->isTestDevice();
        }
    });
    for (int round = 0; round < 2000; ++round) {
        Foundation::Dictionary keywords;
        for (int i = 0; i < 8; ++i)
            keywords.set(Foundation::format("k%d", i), Foundation::format("value %d of round %d", i, round));
        ZorvelAds::setKeywordsForTargeting(keywords);
        if (round == 1000)
            ZorvelAds::enableTestAds(true);
    }
    stop = true;
    reader.join();
    EXPECT_EQ(torn, 0);
}

} // namespace
