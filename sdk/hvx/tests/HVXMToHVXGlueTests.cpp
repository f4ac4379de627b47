#include "MediationFixtures.h"

#include "sdk/hvx/HVXBannerView.h"
#include "sdk/hvx/HVXBannerViewDelegate.h"
#include "sdk/hvx/HVXInterstitial.h"
#include "sdk/hvx/HVXInterstitialDelegate.h"
#include "sdk/hvx/mediation/HVXMAdManager.h"
#include "sdk/hvx/mediation/HVXMConfig.h"
#include "sdk/hvx/mediation/HVXMediationClasses.h"
#include "sdk/hvx/mediation/detail/HVXMToHVXGlue.h"
#include "sdk/hvx/requests/HVXSlot.h"
#include "sdk/hvx/support/HVXMacros.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/UIKitClasses.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"
#include "testing/LogCapture.h"
#include "testing/ManualClock.h"

#include <gtest/gtest.h>

using namespace Foundation;
using namespace MediationFixtures;

namespace {

class BannerEvents : public HVXBannerViewDelegate {
public:
    std::vector<std::string> events;
    ErrorPtr lastError;
    void adViewDidReceiveAd(const std::shared_ptr<HVXBannerView>&) override { events.push_back("received"); }
    void adViewDidFailToReceiveAdWithError(const std::shared_ptr<HVXBannerView>&,
                                           const ErrorPtr& error) override
    {
        lastError = error;
        events.push_back("failed " + std::to_string(error->code()));
    }
    void adViewWillPresentScreen(const std::shared_ptr<HVXBannerView>&) override
    {
        events.push_back("willPresent");
    }
    void adViewWillLeaveApplication(const std::shared_ptr<HVXBannerView>&) override
    {
        events.push_back("willLeave");
    }
};

std::string entry(const std::string& id, const std::string& act)
{
    return R"({"id": ")" + id + R"(", "adapters": ["ScriptedAdapter"], "data": {"act": ")" + act + R"("}})";
}

class HVXMToHVXGlueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UIKit::registerClasses();
        registerMediationClasses();
        registerScriptedAdapter();
        window = std::make_shared<UIKit::Window>(CoreGraphics::Rect{0, 0, 768, 1024});
        banner = HVXBannerView::initWithAdSize(kHVXAdSizeLeaderboard);
        window->addSubview(banner);
        banner->setAdUnitID("glue_unit");
        banner->setDelegate(events);
        slot = banner->slot();
        ASSERT_TRUE(slot->adMediationGlue());
        slot->setIsMediating(true);
    }

    std::shared_ptr<HVXMToHVXGlue> glue() const
    {
        return std::dynamic_pointer_cast<HVXMToHVXGlue>(slot->adMediationGlue());
    }

    Testing::ManualClock clock;
    std::shared_ptr<UIKit::Window> window;
    std::shared_ptr<HVXBannerView> banner;
    std::shared_ptr<HVXSlot> slot;
    std::shared_ptr<BannerEvents> events = std::make_shared<BannerEvents>();
};

TEST_F(HVXMToHVXGlueTest, TheWinnersViewIsTheBannersAdAndTheSlotIsReady)
{
    slot->processMediationResponse(R"({"ad_type": "leaderboard", "ad_networks": [)" + entry("n1", "nofill") +
                                   "," + entry("n2", "deliver") + "]}");
    Testing::ManualClock::runMainPending(); // the network after a failure is asked on a later turn
    EXPECT_EQ(events->events, std::vector<std::string>{"received"});
    EXPECT_EQ(slot->state(), HVXSlot::StateReady);
    auto winner = ScriptedAdapter::last();
    EXPECT_EQ(winner->view->superview(), banner);
    EXPECT_EQ(slot->mediatedAdView(), winner->view);
    EXPECT_EQ(slot->adNetworkClassName(), "ScriptedAdapter");
    ASSERT_TRUE(winner->askedSize);
    EXPECT_TRUE(HVXAdSizeEqualToSize(*winner->askedSize, kHVXAdSizeLeaderboard));
}

TEST_F(HVXMToHVXGlueTest, NoNetworkDeliveringFailsTheSlotWithNine)
{
    slot->processMediationResponse(R"({"ad_type": "leaderboard", "ad_networks": [)" + entry("n1", "fail") +
                                   "]}");
    Testing::ManualClock::runMainPending(); // the no-fill report follows the failure on a later turn
    EXPECT_EQ(events->events, std::vector<std::string>{"failed 9"});
    EXPECT_EQ(slot->state(), HVXSlot::StateFailed);
}

TEST_F(HVXMToHVXGlueTest, ASlotThatCancelledMediatesAgain)
{
    slot->processMediationResponse(R"({"ad_type": "leaderboard", "ad_networks": [)" + entry("n1", "silent") +
                                   "]}");
    ASSERT_TRUE(glue()->mediationManager()->requestInProgress());
    slot->cancelPendingActions();
    slot->processMediationResponse(R"({"ad_type": "leaderboard", "ad_networks": [)" + entry("n2", "deliver") +
                                   "]}");
    EXPECT_EQ(events->events, std::vector<std::string>{"received"});
    EXPECT_EQ(slot->state(), HVXSlot::StateReady);
    clock.advanceAndRun(11);
    EXPECT_EQ(events->events, std::vector<std::string>{"received"})
        << "the cancelled turn's time-out is gone";
}

TEST_F(HVXMToHVXGlueTest, TheConfigurationMustSuitTheRequestedType)
{
    auto interstitial = HVXAdType::interstitialAdType();
    auto leaderboard = HVXAdType::bannerAdTypeForSize(kHVXAdSizeLeaderboard);
    struct Case {
        std::shared_ptr<HVXAdType> requested;
        const char* adType;
        int64_t code; // -1: mediates
        std::string text;
    } cases[] = {
        {nullptr, "banner", 0, "Invalid requested HVXAdType: (null)."},
        {interstitial, "banner", 10,
         "Unable to request an interstitial when mediation configuration was for kHVXAdSizeBanner."},
        {leaderboard, "interstitial", 10,
         "Unable to request kHVXAdSizeLeaderboard when mediation configuration was for an interstitial."},
        {HVXAdType::bannerAdTypeForSize(kHVXAdSizeInvalid), "banner", 10,
         "Unable to request ad with invalid size: " + stringFromHVXAdSize(kHVXAdSizeInvalid) + "."},
        {interstitial, "interstitial", -1, ""},
        {leaderboard, "leaderboard", -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.adType);
        auto config =
            HVXMConfig::create("u", HVXMacros::readJsonIntoDictionary(
                                        std::string(R"({"ad_networks": [], "ad_type": ")") + c.adType + "\"}")
                                        .value());
        ErrorPtr error = glue()->requestAdWithType(c.requested, config);
        if (c.code < 0) {
            EXPECT_FALSE(error);
            continue;
        }
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), c.code);
        EXPECT_EQ(error->localizedDescription(), c.text);
    }
}

TEST_F(HVXMToHVXGlueTest, AnUnknownTypeIsReplacedAndASizeMismatchIsOnlyAWarning)
{
    Testing::LogCapture log;
    slot->processMediationResponse(R"({"ad_type": "tower", "ad_networks": [)" + entry("n1", "deliver") +
                                   "]}");
    EXPECT_TRUE(
        log.contains("<Harlund> Warning: mediated ad type is unknown or invalid. Resetting type to HVXAdType "
                     "banner with size: kHVXAdSizeLeaderboard."));
    EXPECT_EQ(events->events, std::vector<std::string>{"received"});

    banner->setAdSize(kHVXAdSizeBanner, false);
    slot->processMediationResponse(R"({"ad_type": "leaderboard", "ad_networks": [)" + entry("n2", "deliver") +
                                   "]}");
    EXPECT_TRUE(
        log.contains("<Harlund> Warning (banner size mismatch): Attempting to request kHVXAdSizeBanner but "
                     "mediation configuration was for kHVXAdSizeLeaderboard."));
    EXPECT_EQ(events->events.size(), 2u);
}

TEST_F(HVXMToHVXGlueTest, AnUnreadableBodyFailsWithSeven)
{
    slot->processMediationResponse("{not json");
    EXPECT_EQ(events->events, std::vector<std::string>{"failed 7"});
    EXPECT_EQ(slot->state(), HVXSlot::StateFailed);
}

TEST_F(HVXMToHVXGlueTest, FullScreenAndLeavingReachTheSlotWithTheirNotifications)
{
    int presented = 0;
    auto observer = NotificationCenter::defaultCenter().addObserver(
        "kAdModalViewControllerWillPresentFullScreen", {}, [&](const Notification&) { ++presented; });
    slot->processMediationResponse(R"({"ad_type": "leaderboard", "ad_networks": [)" + entry("n1", "deliver") +
                                   "]}");
    auto adapter = ScriptedAdapter::last();
    adapter->connector()->adapterWillPresentFullScreenModal(*adapter);
    adapter->connector()->adapterWillLeaveApplication(*adapter);
    EXPECT_EQ(presented, 1);
    EXPECT_EQ(events->events, (std::vector<std::string>{"received", "willPresent", "willLeave"}));
    EXPECT_EQ(slot->slotStats()->parameters().value_or(Dictionary{})["pclb"], Value(1));
}

class InterstitialEvents : public HVXInterstitialDelegate {
public:
    std::vector<std::string> events;
    void interstitialDidReceiveAd(const std::shared_ptr<HVXInterstitial>&) override
    {
        events.push_back("received");
    }
    void interstitialWillPresentScreen(const std::shared_ptr<HVXInterstitial>&) override
    {
        events.push_back("willPresent");
    }
};

TEST_F(HVXMToHVXGlueTest, AMediatedInterstitialIsPresentedThroughItsAdapter)
{
    auto interstitial = Object::create<HVXInterstitial>();
    auto interstitialEvents = std::make_shared<InterstitialEvents>();
    interstitial->setDelegate(interstitialEvents);
    auto own = interstitial->slot();
    own->setIsMediating(true);
    own->processMediationResponse(R"({"ad_type": "interstitial", "ad_networks": [)" + entry("n1", "deliver") +
                                  "]}");
    auto adapter = ScriptedAdapter::last();
    ASSERT_TRUE(adapter);
    EXPECT_EQ(interstitialEvents->events, std::vector<std::string>{"received"});
    EXPECT_EQ(own->mediatedInterstitial(), adapter->interstitialObject);
    EXPECT_TRUE(interstitial->isReady());
    interstitial->presentFromRootViewController(std::make_shared<UIKit::ViewController>());
    EXPECT_EQ(adapter->presented, 1);
    EXPECT_EQ(interstitialEvents->events, (std::vector<std::string>{"received", "willPresent"}));
}

} // namespace
