#include "sdk/hvx/HVXInterstitial.h"

#include "demo/DemoServer.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/network/TrustSettings.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"
#include "sdk/hvx/HVXHosts.h"
#include "sdk/hvx/HVXInterstitialDelegate.h"
#include "sdk/hvx/HVXRequest.h"
#include "sdk/hvx/HVXRequestError.h"
#include "sdk/hvx/bridge/HVXNotificationCenter.h"
#include "sdk/hvx/bridge/HVXWebView.h"
#include "sdk/hvx/bridge/HVXWebViewDelegate.h"
#include "sdk/hvx/requests/HVXSlot.h"
#include "sdk/hvx/tests/HVXDemoPeer.h"
#include "sdk/hvx/views/detail/HVXViewController.h"
#include "testing/HttpServer.h"
#include "testing/LogCapture.h"
#include "testing/ManualClock.h"

#include <gtest/gtest.h>

using namespace Foundation;
using namespace std::chrono_literals;

namespace {

class RecordingInterstitialDelegate : public Object, public HVXInterstitialDelegate {
public:
    void interstitialDidFailToReceiveAdWithError(const std::shared_ptr<HVXInterstitial>&,
                                                 const ErrorPtr& error) override
    {
        failures.push_back(error);
    }
    void interstitialDidReceiveAd(const std::shared_ptr<HVXInterstitial>&) override { ++received; }
    void interstitialWillPresentScreen(const std::shared_ptr<HVXInterstitial>&) override
    {
        events.push_back("willPresent");
    }
    void interstitialWillDismissScreen(const std::shared_ptr<HVXInterstitial>&) override
    {
        events.push_back("willDismiss");
    }
    void interstitialDidDismissScreen(const std::shared_ptr<HVXInterstitial>&) override
    {
        events.push_back("didDismiss");
    }
    std::vector<std::string> events;
    int received = 0;
    std::vector<ErrorPtr> failures;
};

class HVXInterstitialTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(HVXTesting::startDemoPeer(server));
        interstitial = Object::create<HVXInterstitial>();
        interstitial->setAdUnitID("interstitial_test");
        interstitial->setDelegate(delegate);
    }
    void TearDown() override
    {
        HVXJavaScriptController::clear();
        HVXHosts::reset();
        CFNetwork::TrustSettings::setExtraTrustedCAFiles({});
    }
    static void settle()
    {
        for (int i = 0; i < 20; ++i)
            Testing::ManualClock::runMainPending();
    }

    Testing::ManualClock clock;
    Demo::DemoServer server;
    std::shared_ptr<RecordingInterstitialDelegate> delegate =
        std::make_shared<RecordingInterstitialDelegate>();
    std::shared_ptr<HVXInterstitial> interstitial;
    std::shared_ptr<UIKit::ViewController> root = std::make_shared<UIKit::ViewController>();
};

TEST_F(HVXInterstitialTest, ItsOwnPageLoadDoesNotCancelTheLoadingInterstitial)
{
    auto slot = interstitial->slot();
    std::shared_ptr<HVXWebView> web = slot->webView();
    int actions = 0;
    auto observer = HVXNotificationCenter::defaultCenter().addObserver(
        HVXWebViewDelegate::DidReceiveWebActionNotification, Value(web),
        [&](const Notification&) { ++actions; });

    interstitial->loadRequest(HVXRequest::request());
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return web->didReceiveLoadEvent(); }, 10s));
    settle();
    // The creative's first load was offered as a web action; the interstitial still gets ready.
    EXPECT_GT(actions, 0);
    EXPECT_TRUE(interstitial->isReady());
    EXPECT_EQ(delegate->received, 1);
    EXPECT_TRUE(delegate->failures.empty());
}

TEST_F(HVXInterstitialTest, OnlyAReadyInterstitialPresentsAndOnlyOnce)
{
    Testing::LogCapture log;
    auto slot = interstitial->slot();
    interstitial->presentFromRootViewController(root);
    EXPECT_TRUE(log.contains("Cannot present interstitial.  It is not ready."));
    EXPECT_FALSE(interstitial->hasBeenUsed());

    slot->setState(HVXSlot::StateReady);
    ASSERT_TRUE(interstitial->isReady());
    std::shared_ptr<HVXWebView> web = slot->webView();
    interstitial->presentFromRootViewController(root);
    EXPECT_TRUE(interstitial->hasBeenUsed());
    EXPECT_FALSE(slot->webView()); // handed to the full-screen controller

    // Shown, a web action without a name (a navigation of the ad) ends the request.
    slot->setState(HVXSlot::StateRendering);
    HVXNotificationCenter::defaultCenter().post(HVXWebViewDelegate::DidReceiveWebActionNotification,
                                                Value(web),
                                                Dictionary{{"u", Value("https://127.0.0.1/next")}});
    EXPECT_EQ(slot->state(), HVXSlot::StateIdle);

    for (int again = 0; again < 2; ++again) {
        if (again == 0)
            interstitial->presentFromRootViewController(root);
        else
            interstitial->loadRequest(HVXRequest::request());
        ASSERT_EQ(delegate->failures.size(), size_t(again + 1));
        EXPECT_EQ(delegate->failures.back()->code(), kHVXErrorInterstitialAlreadyUsed);
        EXPECT_EQ(slot->state(), HVXSlot::StateIdle); // failed, then cancelled
    }
}

TEST_F(HVXInterstitialTest, AReadyInterstitialPresentsFullScreenClosesAndThenRefusesWithCodeSix)
{
    auto window = std::make_shared<UIKit::Window>(CoreGraphics::Rect{0, 0, 768, 1024});
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    interstitial->loadRequest(HVXRequest::request());
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return interstitial->isReady(); }, 10s));

    interstitial->presentFromRootViewController(root);
    clock.advanceAndRun(1);
    auto screen = std::dynamic_pointer_cast<HVXViewController>(root->presentedViewController());
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->view()->frame().size.height, 1024);
    screen->relinquishScreen();
    clock.advanceAndRun(1);
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"willPresent", "willDismiss", "didDismiss"}));

    interstitial->presentFromRootViewController(root);
    ASSERT_EQ(delegate->failures.size(), 1u);
    EXPECT_EQ(delegate->failures[0]->code(), kHVXErrorInterstitialAlreadyUsed);
    EXPECT_EQ(delegate->failures[0]->localizedDescription(),
              "Request Error: Will not send request because interstitial object has been used.");
}

TEST_F(HVXInterstitialTest, TheApplicationOpenInterstitialTimesOutWithCodeFiveAfterItsTimeOut)
{
    // A script host that never answers: no ad arrives in time.
    Testing::HttpServer stalled;
    stalled.setStallAfterAccept(true);
    ASSERT_TRUE(stalled.start());
    HVXHosts::set(HVXHosts::allAt("https://127.0.0.1:" + std::to_string(stalled.port()), ".127.0.0.1"));
    auto window = std::make_shared<UIKit::Window>(CoreGraphics::Rect{0, 0, 768, 1024});
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    struct Case {
        std::optional<double> stored; // "applicationTimeout"
        double seconds;
    } cases[] = {{std::nullopt, 5}, {2.0, 2}};
    for (const Case& c : cases) {
        auto defaults = UserDefaults::standardUserDefaults();
        if (c.stored)
            defaults->setObject(Value(*c.stored), "applicationTimeout");
        auto splash = Object::create<HVXInterstitial>();
        auto heard = std::make_shared<RecordingInterstitialDelegate>();
        splash->setDelegate(heard);
        splash->loadAndDisplayRequest(HVXRequest::request(), window, nullptr);
        EXPECT_EQ(splash->slot()->state(), HVXSlot::StateStarted);
        clock.advanceAndRun(c.seconds - 0.1);
        EXPECT_TRUE(heard->failures.empty()) << c.seconds;
        clock.advanceAndRun(0.1);
        ASSERT_EQ(heard->failures.size(), 1u) << c.seconds;
        EXPECT_EQ(heard->failures[0]->code(), kHVXErrorTimeout);
        EXPECT_EQ(splash->slot()->state(), HVXSlot::StateShutDown);
    }

    Testing::LogCapture log;
    UserDefaults::standardUserDefaults()->setObject(Value(0.0), "applicationTimeout");
    auto refused = Object::create<HVXInterstitial>();
    refused->loadAndDisplayRequest(HVXRequest::request(), window, nullptr);
    EXPECT_TRUE(log.contains("Interstitial has zero timeout.  Not displaying."));
    EXPECT_EQ(refused->slot()->state(), HVXSlot::StateIdle);
    HVXJavaScriptController::clear();
}

} // namespace
