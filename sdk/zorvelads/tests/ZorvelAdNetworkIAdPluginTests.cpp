// The iAd plug-in and its shared link: which plug-in the link's callbacks reach, requests that
// wait for the shared banner or interstitial to load, and the callbacks turned into the ad
// view's operations.

#include "platform/foundation/RunLoop.h"
#include "platform/services/AdNetwork.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/UIKitClasses.h"
#include "platform/uikit/Window.h"
#include "sdk/zorvel/ZorvelUtil.h"
#include "sdk/zorvelads/ZorvelAds.h"
#include "sdk/zorvelads/plugins/IAdLink.h"
#include "sdk/zorvelads/plugins/ZorvelAdNetworkIAdPlugin.h"
#include "sdk/zorvelads/plugins/ZorvelAdNetworkPluginManager.h"
#include "sdk/zorvelads/tests/PluginDoubles.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;
using PluginDoubles::Calls;
using PluginDoubles::RecordingAd;
using PluginDoubles::RecordingDelegate;

namespace IAdPluginTesting {

class IAdPluginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        System::DeviceProfile::setCurrent(System::DeviceProfile::tablet());
        UIKit::registerClasses();
        iAd::AdNetwork::registerClasses();
        ZorvelAdNetworkPluginManager::initNetworks();
        ZorvelAds::setAdDelegate(delegate);
        delegate->rootViewController = std::make_shared<UIKit::ViewController>();
    }

    std::shared_ptr<ZorvelAdNetworkIAdPlugin> plugin()
    {
        return Foundation::Object::create<ZorvelAdNetworkIAdPlugin>();
    }
    std::shared_ptr<RecordingAd> ad(const std::string& space, CoreGraphics::Size size)
    {
        return std::make_shared<RecordingAd>(calls, space, size);
    }
    static bool runUntil(const std::function<bool()>& done)
    {
        return Foundation::RunLoop::main().runUntil(done, 5s);
    }

    std::shared_ptr<IAdLink> link = IAdLink::instance();
    std::shared_ptr<Calls> calls = std::make_shared<Calls>();
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>(calls);
};

TEST_F(IAdPluginTest, TheNewestPluginThenTheOneLastShownIsAttachedUntilCleanUpOrRelease)
{
    iAd::AdNetwork::setDeliversTestAds(true);
    auto first = plugin();
    EXPECT_EQ(link->adViewDelegate(), first);
    auto second = plugin();
    EXPECT_EQ(link->adViewDelegate(), second);

    // The first shows its banner: the link's callbacks reach it again.
    auto shown = ad("Banner", {320, 50});
    link->iADBannerView();
    ASSERT_TRUE(runUntil([&] { return link->iADBannerView()->isBannerLoaded(); }));
    ASSERT_TRUE(first->getAdView("Banner", shown->frameView(), false, shown));
    first->renderAdView("Banner", shown->frameView(), false, shown);
    EXPECT_EQ(link->adViewDelegate(), first);

    // Another space's clean-up leaves it attached; its own space's clean-up does not.
    first->cleanupAdView("Other");
    EXPECT_EQ(link->adViewDelegate(), first);
    first->cleanupAdView("Banner");
    EXPECT_FALSE(link->adViewDelegate());

    // A plug-in that goes detaches itself; one that is not attached leaves the link alone.
    auto third = plugin();
    second.reset();
    EXPECT_EQ(link->adViewDelegate(), third);
    third.reset();
    EXPECT_FALSE(link->adViewDelegate());
    EXPECT_FALSE(link->isAttached(nullptr));
    // With nobody attached, actions are refused.
    EXPECT_FALSE(link->bannerViewActionShouldBegin(link->iADBannerView(), false));
    EXPECT_FALSE(link->interstitialAdActionShouldBegin(nullptr, true));
}

TEST_F(IAdPluginTest, AnInlineRequestWaitsForTheSharedBannerToLoadAndFillsTheParent)
{
    iAd::AdNetwork::setDeliversTestAds(true);
    auto iad = std::dynamic_pointer_cast<ZorvelAdNetworkIAdPlugin>(
        ZorvelAdNetworkPluginManager::getPlugin("iad", "Banner"));
    ASSERT_TRUE(iad);
    auto shown = ad("Banner", {320, 50});
    EXPECT_TRUE(iad->adIsAvailable("Banner", shown->frameView(), 1));
    // The first request only makes the banner.
    EXPECT_FALSE(iad->getAdView("Banner", shown->frameView(), false, shown));
    ASSERT_TRUE(runUntil([&] { return link->iADBannerView()->isBannerLoaded(); }));
    EXPECT_EQ(int(link->iADBannerView()->autoresizingMask()), 18);
    iad->cleanupAdView("Banner");
    auto banner = iad->getAdView("Banner", shown->frameView(), false, shown);
    EXPECT_EQ(banner, link->iADBannerView());
    EXPECT_EQ(*calls, (Calls{"prepare:Banner"}));
    iad->renderAdView("Banner", shown->frameView(), false, shown);
    EXPECT_EQ(banner->superview(), shown->frameView());
    EXPECT_EQ(banner->frame(), (CoreGraphics::Rect{0, 0, 320, 50}));
    EXPECT_EQ(*calls, (Calls{"prepare:Banner", "rendered:Banner"}));
    EXPECT_TRUE(iad->isAdRendered());
}

TEST_F(IAdPluginTest, ATakeoverNeedsAPadALoadedInterstitialAndAController)
{
    iAd::AdNetwork::setDeliversTestAds(true);
    auto iad = plugin();
    auto full = ad("Full", {768, 1024});
    EXPECT_FALSE(iad->getAdView("Full", full->frameView(), true, full));
    ASSERT_TRUE(link->iADInterstitial());
    ASSERT_TRUE(runUntil([&] { return link->iADInterstitial()->isLoaded(); }));
    iad->cleanupAdView("Full");
    EXPECT_EQ(iad->getAdView("Full", full->frameView(), true, full), full->frameView());
    iad->renderAdView("Full", full->frameView(), true, full);
    EXPECT_EQ(*calls, (Calls{"prepare:Full", "rendered:Full"}));

    // Not loaded when shown: a render failure without an error.
    link->cleanupInterstitial();
    calls->clear();
    iad->renderAdView("Full", full->frameView(), true, full);
    EXPECT_EQ(*calls, (Calls{"renderFailed:Full|-1|1"}));

    // No controller anywhere.
    delegate->rootViewController.reset();
    iad->cleanupAdView("Full");
    ZorvelUtil::setDebugLogEnabled(true);
    Testing::LogCapture log;
    EXPECT_FALSE(iad->getAdView("Full", full->frameView(), true, full));
    EXPECT_TRUE(log.contains("Root View Controller not passed. Can not show iAd takeover"));
}

TEST_F(IAdPluginTest, OnAPhoneThereIsNoInterstitialAndWithoutTheFrameworkNoAd)
{
    System::DeviceProfile::setCurrent(System::DeviceProfile::phone());
    link->setDebugLogEnabled(true);
    Testing::LogCapture log;
    auto iad = plugin();
    auto full = ad("Full", {320, 480});
    EXPECT_FALSE(iad->getAdView("Full", full->frameView(), true, full));
    EXPECT_TRUE(log.contains("Device is not an iPad. Can not server interstitial."));
    EXPECT_FALSE(link->iADInterstitial());

    iAd::AdNetwork::unregisterClasses();
    EXPECT_FALSE(iad->adIsAvailable("Banner", full->frameView(), 1));
    EXPECT_TRUE(
        log.contains("ADBannerView not found. Please ensure iAdFramework is referenced and enabled."));
}

TEST_F(IAdPluginTest, TheLinksCallbacksBecomeTheAttachedPluginsOperations)
{
    auto iad = plugin();
    auto inlineAd = ad("Banner", {320, 50});
    auto full = ad("Full", {768, 1024});
    link->iADBannerView();
    link->iADInterstitial();
    iad->getAdView("Banner", inlineAd->frameView(), false, inlineAd);
    iad->getAdView("Full", full->frameView(), true, full);
    calls->clear();
    auto banner = link->iADBannerView();
    auto error = iAd::AdNetwork::inventoryUnavailableError();
    struct Case {
        const char* what;
        std::function<void()> callback;
        Calls heard;
    };
    const Case cases[] = {
        {"banner action in the app",
         [&] { EXPECT_TRUE(link->bannerViewActionShouldBegin(banner, false)); },
         {"click:Banner", "willExpand:Banner"}},
        {"banner action leaving",
         [&] { EXPECT_TRUE(link->bannerViewActionShouldBegin(banner, true)); },
         {"click:Banner", "willLeave:Banner"}},
        {"banner action over", [&] { link->bannerViewActionDidFinish(banner); }, {"didCollapse:Banner"}},
        {"interstitial action leaving",
         [&] { EXPECT_TRUE(link->interstitialAdActionShouldBegin(nullptr, true)); },
         {"click:Full", "willLeave:Full"}},
        {"interstitial action over", [&] { link->interstitialAdActionDidFinish(nullptr); }, {"closed:Full"}},
        {"interstitial unloaded",
         [&] { link->interstitialAdDidUnload(nullptr); },
         {"willDismiss:Full|1", "closed:Full"}},
        {"interstitial failed",
         [&] { link->interstitialAdDidFailWithError(nullptr, error); },
         {"renderFailed:Full|3|1"}},
        {"banner failed",
         [&] { link->bannerViewDidFailToReceiveAdWithError(banner, error); },
         {"renderFailed:Banner|3|1"}},
        // The banner's failure let the plug-in go: nothing reaches it any more.
        {"after the banner failed", [&] { link->bannerViewActionDidFinish(banner); }, {}},
    };
    for (const Case& c : cases) {
        calls->clear();
        c.callback();
        EXPECT_EQ(*calls, c.heard) << c.what;
    }
    EXPECT_FALSE(link->iADInterstitial() == nullptr); // made again on demand

    // A failure after the ad was shown closes it instead.
    auto shownPlugin = plugin();
    iAd::AdNetwork::setDeliversTestAds(true);
    banner->refresh();
    ASSERT_TRUE(runUntil([&] { return banner->isBannerLoaded(); }));
    ASSERT_TRUE(shownPlugin->getAdView("Banner", inlineAd->frameView(), false, inlineAd));
    shownPlugin->renderAdView("Banner", inlineAd->frameView(), false, inlineAd);
    EXPECT_EQ(banner->superview(), inlineAd->frameView());
    calls->clear();
    link->bannerViewDidFailToReceiveAdWithError(banner, error);
    EXPECT_EQ(*calls, (Calls{"errorAfterRendered:Banner"}));
    EXPECT_FALSE(banner->superview());
}

} // namespace IAdPluginTesting
