#include "sdk/hvx/HVXInterstitial.h"

#include "demo/DemoServer.h"
#include "platform/foundation/RunLoop.h"
#include "platform/network/TrustSettings.h"
#include "platform/uikit/ViewController.h"
#include "sdk/hvx/HVXHosts.h"
#include "sdk/hvx/HVXInterstitialDelegate.h"
#include "sdk/hvx/HVXNotificationCenter.h"
#include "sdk/hvx/HVXRequest.h"
#include "sdk/hvx/HVXRequestError.h"
#include "sdk/hvx/HVXSlot.h"
#include "sdk/hvx/HVXWebView.h"
#include "sdk/hvx/HVXWebViewDelegate.h"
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
    int received = 0;
    std::vector<ErrorPtr> failures;
};

class HVXInterstitialTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Demo::DemoServer::Options options;
        options.shows = 1;
        auto started = server.start(options);
        ASSERT_TRUE(started);
        CFNetwork::TrustSettings::setExtraTrustedCAFiles({started->caFile});
        HVXHosts::set(HVXHosts::allAt(started->tlsBaseURL, ".127.0.0.1"));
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

} // namespace
