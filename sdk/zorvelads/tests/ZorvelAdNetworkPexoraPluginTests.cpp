// The Pexora plug-in: its size table, its refusals, the banner SDK's callbacks turned into the
// ad view's operations, and a banner served by the banner SDK's demo peer into a network frame.

#include "demo/DemoServer.h"
#include "demo/hvx/AdServer.h"
#include "demo/hvx/BannerCreatives.h"
#include "platform/foundation/RunLoop.h"
#include "platform/runtime/Class.h"
#include "platform/runtime/Messages.h"
#include "platform/runtime/Properties.h"
#include "platform/uikit/TouchDriver.h"
#include "platform/uikit/UIKitClasses.h"
#include "platform/uikit/Window.h"
#include "platform/webview/WebView.h"
#include "sdk/hvx/HVXClasses.h"
#include "sdk/hvx/bridge/HVXBannerWebViewDelegate.h"
#include "sdk/hvx/tests/HVXDemoPeer.h"
#include "sdk/zorvel/ZorvelUtil.h"
#include "sdk/zorvelads/ZorvelAdManager.h"
#include "sdk/zorvelads/ZorvelAdOperations.h"
#include "sdk/zorvelads/ZorvelAds.h"
#include "sdk/zorvelads/plugins/ZorvelAdNetworkPexoraPlugin.h"
#include "sdk/zorvelads/plugins/ZorvelAdNetworkPluginManager.h"
#include "sdk/zorvelads/tests/AdEventDoubles.h"
#include "sdk/zorvelads/tests/PluginDoubles.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;
using PluginDoubles::Calls;
using PluginDoubles::RecordingAd;
using PluginDoubles::RecordingDelegate;

namespace PexoraPluginTesting {

class PexoraPluginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UIKit::registerClasses();
        HVX::registerClasses();
        ZorvelAdNetworkPluginManager::initNetworks();
        ZorvelAds::setAdDelegate(delegate);
        delegate->rootViewController = std::make_shared<UIKit::ViewController>();
    }

    std::shared_ptr<ZorvelAdNetworkPexoraPlugin> plugin(const std::string& space = "Banner")
    {
        return std::dynamic_pointer_cast<ZorvelAdNetworkPexoraPlugin>(
            ZorvelAdNetworkPluginManager::getPlugin("pexora", space));
    }
    std::shared_ptr<RecordingAd> ad(const std::string& space, CoreGraphics::Size size)
    {
        return std::make_shared<RecordingAd>(calls, space, size);
    }

    std::shared_ptr<Calls> calls = std::make_shared<Calls>();
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>(calls);
};

TEST_F(PexoraPluginTest, TheBannerTakesTheFirstPexoraSizeTheParentHoldsCentredInIt)
{
    struct Case {
        CoreGraphics::Size parent;
        CoreGraphics::Size banner;
    };
    const Case cases[] = {
        {{320, 50}, {320, 50}},     {{728, 90}, {728, 90}},   {{1024, 768}, {728, 90}},
        {{500, 70}, {468, 60}},     {{310, 260}, {300, 250}}, {{300, 100}, {0, 0}},
        {{320.9, 50.9}, {320, 50}}, {{320, 0}, {320, 0}},     {{319, 249}, {0, 0}},
    };
    auto pexora = plugin();
    ASSERT_TRUE(pexora);
    for (const Case& c : cases) {
        auto parent = std::make_shared<UIKit::View>(CoreGraphics::Rect{{0, 0}, c.parent});
        EXPECT_EQ(pexora->getBannerDimensions(parent), c.banner) << c.parent.width << "x" << c.parent.height;
    }

    // The banner is centred in a tall parent, made by name and given the unit and controller.
    auto shown = ad("Banner", {320, 480});
    auto banner = pexora->getAdView("Banner", shown->frameView(), false, shown);
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->className(), "HVXBannerView");
    EXPECT_EQ(banner, pexora->currentBanner());
    EXPECT_EQ(banner->frame(), (CoreGraphics::Rect{0, 215, 320, 50}));
    EXPECT_EQ(int(banner->autoresizingMask()), 45);
    EXPECT_EQ(Runtime::valueForKey(*banner, "adUnitID").string(), "pexora-unit");

    // Too small a parent: refused before anything is made.
    auto small = ad("Small", {300, 100});
    EXPECT_FALSE(plugin("Small")->getAdView("Small", small->frameView(), false, small));
}

TEST_F(PexoraPluginTest, ARequestIsRefusedWithoutSizeUnitOrController)
{
    ZorvelUtil::setDebugLogEnabled(true);
    Testing::LogCapture log;
    auto shown = ad("Banner", {320, 50});

    delegate->pexoraId.reset();
    EXPECT_FALSE(plugin("A")->getAdView("A", shown->frameView(), false, shown));
    EXPECT_TRUE(log.contains("ZorvelTavrin: must supply tavrinPexoraPublisherID in delegate for Pexora ads"));

    delegate->pexoraId = "unit";
    delegate->rootViewController.reset();
    EXPECT_FALSE(plugin("B")->getAdView("B", shown->frameView(), true, shown));
    EXPECT_TRUE(log.contains("ZorvelTavrin: must supply viewController for Pexora ads"));
    // The ad view's own controller is enough for a request.
    shown->viewController = std::make_shared<UIKit::ViewController>();
    EXPECT_TRUE(plugin("C")->getAdView("C", shown->frameView(), true, shown));

    ZorvelAds::setAdDelegate(nullptr);
    EXPECT_FALSE(plugin("D")->getAdView("D", shown->frameView(), false, shown));
    ZorvelAds::setAdDelegate(delegate);
}

// Classes once found stay found, so the banner SDK is taken away before anything looks.
TEST_F(PexoraPluginTest, WithoutTheBannerSDKsClassesTheNetworkIsAvailableButEveryRequestIsRefused)
{
    ZorvelUtil::setDebugLogEnabled(true);
    Testing::LogCapture log;
    Runtime::unregisterClass("HVXBannerView");
    Runtime::unregisterClass("HVXRequest");
    auto shown = ad("Banner", {320, 50});
    auto absent = plugin("E");
    EXPECT_TRUE(absent->adIsAvailable("E", shown->frameView(), 1));
    EXPECT_FALSE(absent->getAdView("E", shown->frameView(), false, shown));
    EXPECT_FALSE(absent->getAdView("E", shown->frameView(), true, shown));
    EXPECT_FALSE(absent->currentBanner());
    EXPECT_FALSE(absent->currentInterstitial());
    EXPECT_TRUE(
        log.contains("HVXBannerView not found. Please ensure pexora framework is referenced and enabled."));
    EXPECT_TRUE(
        log.contains("HVXRequest not found. Please ensure pexora framework is referenced and enabled."));
    EXPECT_FALSE(ZorvelAdNetworkPexoraPlugin::pexoraEnabled());

    // The ad view's network frame fails with 108 and reports nothing itself.
    shown->addAdUnit(PluginDoubles::networkUnit("pexora", false));
    calls->clear();
    Foundation::ErrorPtr error;
    EXPECT_FALSE(shown->loadAdFrame(shown->activeAdUnit()->curAdFrame(), &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 108);
    EXPECT_EQ(*calls, (Calls{"renderFailed:Banner|108|0"}));
}

TEST_F(PexoraPluginTest, ASecondTakeoverWaitsForTheFirstsCleanUpAndGetsANewInterstitial)
{
    auto pexora = plugin();
    auto first = ad("Full", {768, 1024});
    ASSERT_TRUE(pexora->getAdView("Full", first->frameView(), true, first));
    auto interstitial = pexora->currentInterstitial();
    ASSERT_TRUE(interstitial);
    EXPECT_EQ(interstitial->className(), "HVXInterstitial");
    auto second = ad("Full", {768, 1024});
    EXPECT_FALSE(pexora->getAdView("Full", second->frameView(), true, second));
    pexora->cleanupAdView("Full");
    ASSERT_TRUE(pexora->getAdView("Full", second->frameView(), true, second));
    EXPECT_NE(pexora->currentInterstitial(), interstitial);
}

TEST_F(PexoraPluginTest, TheBannerSDKsCallbacksBecomeTheAdViewsOperations)
{
    auto pexora = plugin();
    auto inlineAd = ad("Banner", {320, 50});
    auto takeover = ad("Full", {768, 1024});
    ASSERT_TRUE(pexora->getAdView("Banner", inlineAd->frameView(), false, inlineAd));
    ASSERT_TRUE(pexora->getAdView("Full", takeover->frameView(), true, takeover));
    auto error = Foundation::Error::create("HVXRequestErrorDomain", 3, {});
    auto send = [&](const char* selector, bool withError = false) {
        Foundation::Array arguments{Foundation::Value()};
        if (withError)
            arguments.push_back(Foundation::Value(error));
        ASSERT_TRUE(Runtime::perform(*pexora, selector, arguments)) << selector;
    };
    struct Case {
        const char* selector;
        bool withError;
        Calls heard;
    };
    const Case cases[] = {
        {"adViewDidReceiveAd:", false, {"prepare:Banner"}},
        {"adView:didFailToReceiveAdWithError:", true, {"renderFailed:Banner|3|1"}},
        {"adViewWillPresentScreen:", false, {"willExpand:Banner", "click:Banner"}},
        {"adViewDidDismissScreen:", false, {"didCollapse:Banner"}},
        {"adViewWillLeaveApplication:", false, {"click:Banner", "willLeave:Banner", "closed:Banner"}},
        {"interstitialDidReceiveAd:", false, {"prepare:Full"}},
        {"interstitial:didFailToReceiveAdWithError:", true, {"renderFailed:Full|3|1"}},
        {"interstitialWillDismissScreen:", false, {"willDismiss:Full|1"}},
        {"interstitialDidDismissScreen:", false, {"closed:Full"}},
        {"interstitialWillLeaveApplication:", false, {"click:Full", "willLeave:Full", "closed:Full"}},
        // Once shown, a failure closes the ad instead.
        {"interstitialWillPresentScreen:", false, {"rendered:Full"}},
        {"interstitial:didFailToReceiveAdWithError:", true, {"errorAfterRendered:Full"}},
        {"adView:didFailToReceiveAdWithError:", true, {"errorAfterRendered:Banner"}},
    };
    for (const Case& c : cases) {
        calls->clear();
        send(c.selector, c.withError);
        EXPECT_EQ(*calls, c.heard) << c.selector;
    }

    // Shown inline: the banner goes into the parent and the ad view hears it rendered.
    calls->clear();
    pexora->renderAdView("Banner", inlineAd->frameView(), false, inlineAd);
    EXPECT_EQ(pexora->currentBanner()->superview(), inlineAd->frameView());
    EXPECT_EQ(*calls, (Calls{"rendered:Banner"}));
    EXPECT_TRUE(pexora->isAdRendered());
}

// The banner SDK's demo peer serves the network frame's banner; a tap on it is the frame's click.
TEST_F(PexoraPluginTest, ABannerFromTheBannerSDKsPeerIsShownInTheNetworkFrameAndATapOnItIsItsClick)
{
    Demo::DemoServer server;
    ASSERT_TRUE(HVXTesting::startDemoPeer(server));
    auto calls = std::make_shared<AdEventDoubles::Calls>();
    auto operations = std::make_shared<AdEventDoubles::Operations>(calls);
    ZorvelAdOperations::slot().install(operations);
    delegate->pexoraId = Demo::Ads::PhoneBannerUnit; // a banner that links to its landing page
    auto window = std::make_shared<UIKit::Window>(CoreGraphics::Rect{0, 0, 320, 480});
    window->setRootViewController(delegate->rootViewController);
    window->makeKeyAndVisible();
    auto shown = ZorvelAd::initWithViewContainer(window, "Banner");
    window->addSubview(shown);
    shown->addAdUnit(PluginDoubles::networkUnit("Pexora", false));
    shown->setDisplayWhenReady(true);
    ASSERT_TRUE(ZorvelAdManager::instance()->registerAd(shown, "Banner"));

    Foundation::ErrorPtr error;
    ASSERT_TRUE(shown->loadAdFrame(shown->activeAdUnit()->curAdFrame(), &error));
    auto pexora = std::dynamic_pointer_cast<ZorvelAdNetworkPexoraPlugin>(shown->networkPlugin());
    ASSERT_TRUE(pexora);
    ASSERT_TRUE(Foundation::RunLoop::main().runUntil([&] { return pexora->isAdRendered(); }, 10s));
    ASSERT_TRUE(shown->webView());
    EXPECT_EQ(pexora->currentBanner()->superview(), shown->webView());
    EXPECT_EQ(shown->webView()->superview(), shown);
    EXPECT_TRUE(shown->adRendered());
    ASSERT_EQ(operations->logged.size(), 1u);
    EXPECT_EQ(operations->logged[0].event->eventName(), "rendered");
    EXPECT_EQ(*this->calls, (Calls{"didReceive:Banner"}));

    auto& ads = server.peer<Demo::Ads::AdServer>();
    std::vector<Demo::Ads::Exchange> seen = ads.exchangesFor(Demo::Ads::AdServer::AdPath);
    ASSERT_EQ(seen.size(), 1u);
    ASSERT_TRUE(seen[0].adRequest);
    EXPECT_EQ(seen[0].adRequest->parameters["slotname"].string(), Demo::Ads::PhoneBannerUnit);

    // A tap on the banner opens its landing page over the application: the frame's click. The
    // SDK takes no touch as a click until its banner has been shown for a moment, as a person's
    // tap would come: wait that out first, or a fast machine taps too soon.
    Foundation::RunLoop::main().runUntil(
        [] { return false; },
        std::chrono::duration_cast<std::chrono::milliseconds>(
            2 * std::chrono::duration<double>(HVXBannerWebViewDelegate::MinimumClickDelay)));
    this->calls->clear();
    auto tapped = UIKit::TouchDriver().tapView(pexora->currentBanner());
    ASSERT_TRUE(tapped.ok) << tapped.message;
    ASSERT_TRUE(Foundation::RunLoop::main().runUntil([&] { return operations->logged.size() >= 2; }, 10s));
    EXPECT_EQ(operations->logged[1].event->eventName(), "clicked");
    EXPECT_EQ(*this->calls, (Calls{"willExpand:Banner", "didClick:Banner"}));
    EXPECT_TRUE(delegate->rootViewController->presentedViewController());

    // Removing the ad lets the banner go quiet.
    shown->removeAd();
    EXPECT_FALSE(pexora->adContainer());
    ZorvelAdOperations::slot().install(nullptr);
    HVXTesting::stopDemoPeer();
}

// A takeover frame of the network: the banner SDK's interstitial is asked of its demo peer,
// shown over the application once loaded, and closed by the person's tap, which the frame hears
// as its ad's close.
TEST_F(PexoraPluginTest, AnInterstitialFromTheBannerSDKsPeerIsTheTakeoverFramesAdUntilItIsClosed)
{
    Demo::DemoServer server;
    ASSERT_TRUE(HVXTesting::startDemoPeer(server));
    auto opCalls = std::make_shared<AdEventDoubles::Calls>();
    auto operations = std::make_shared<AdEventDoubles::Operations>(opCalls);
    ZorvelAdOperations::slot().install(operations);
    delegate->pexoraId = Demo::Ads::InterstitialUnit;
    auto window = std::make_shared<UIKit::Window>(CoreGraphics::Rect{0, 0, 768, 1024});
    window->setRootViewController(delegate->rootViewController);
    window->makeKeyAndVisible();
    auto shown = ZorvelAd::initWithViewContainer(window, "Full");
    shown->addAdUnit(PluginDoubles::networkUnit("pexora", true));
    shown->setDisplayWhenReady(true);
    ASSERT_TRUE(ZorvelAdManager::instance()->registerAd(shown, "Full"));
    auto eventNames = [&] {
        std::vector<std::string> names;
        for (const auto& logged : operations->logged)
            names.push_back(logged.event->eventName());
        return names;
    };

    Foundation::ErrorPtr error;
    ASSERT_TRUE(shown->loadAdFrame(shown->activeAdUnit()->curAdFrame(), &error));
    auto pexora = std::dynamic_pointer_cast<ZorvelAdNetworkPexoraPlugin>(shown->networkPlugin());
    ASSERT_TRUE(pexora);
    ASSERT_TRUE(pexora->currentInterstitial());
    EXPECT_FALSE(pexora->currentBanner());
    ASSERT_TRUE(Foundation::RunLoop::main().runUntil([&] { return pexora->isAdRendered(); }, 10s));
    auto screen = delegate->rootViewController->presentedViewController();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->view()->frame().size, (CoreGraphics::Size{768, 1024}));
    EXPECT_EQ(eventNames(), (std::vector<std::string>{"rendered"}));
    EXPECT_EQ(*calls, (Calls{"didReceive:Full"}));
    // A takeover does not put the ad view's web view anywhere.
    EXPECT_FALSE(shown->webView() && shown->webView()->superview());

    auto& ads = server.peer<Demo::Ads::AdServer>();
    std::vector<Demo::Ads::Exchange> seen = ads.exchangesFor(Demo::Ads::AdServer::AdPath);
    ASSERT_EQ(seen.size(), 1u);
    ASSERT_TRUE(seen[0].adRequest);
    EXPECT_EQ(seen[0].adRequest->parameters["slotname"].string(), Demo::Ads::InterstitialUnit);

    // The person closes it once it is up: the application hears it go, the frame its close.
    ASSERT_TRUE(Foundation::RunLoop::main().runUntil(
        [&] { return screen->appearance() == UIKit::ViewController::Appearance::Appeared; }, 5s));
    calls->clear();
    auto tapped = UIKit::TouchDriver().tapLabel("Close Advertisement");
    ASSERT_TRUE(tapped.ok) << tapped.message;
    ASSERT_TRUE(Foundation::RunLoop::main().runUntil(
        [&] {
            return !delegate->rootViewController->presentedViewController() && operations->logged.size() >= 3;
        },
        10s));
    // No rule answers "adWillClose", so the takeover goes with its full-screen view: the ad is
    // removed from its space (the network's dismissal, then the ad view's own).
    EXPECT_EQ(eventNames(), (std::vector<std::string>{"rendered", "adWillClose", "adClosed"}));
    EXPECT_EQ(*calls, (Calls{"willDismiss:Full|1", "willDismiss:Full|1"}));
    EXPECT_FALSE(ZorvelAdManager::instance()->adForSpace("Full"));

    shown->removeAd();
    EXPECT_FALSE(pexora->adContainerInterstitial());
    ZorvelAdOperations::slot().install(nullptr);
    HVXTesting::stopDemoPeer();
}

} // namespace PexoraPluginTesting
