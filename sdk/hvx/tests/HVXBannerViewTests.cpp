#include "sdk/hvx/HVXBannerView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/runtime/Class.h"
#include "platform/uikit/UIKitClasses.h"
#include "platform/uikit/ViewController.h"
#include "sdk/hvx/HVXBannerViewDelegate.h"
#include "sdk/hvx/HVXClasses.h"
#include "sdk/hvx/HVXHosts.h"
#include "sdk/hvx/HVXInterstitial.h"
#include "sdk/hvx/HVXRequestError.h"
#include "sdk/hvx/bridge/HVXWebView.h"
#include "sdk/hvx/requests/HVXAdType.h"
#include "sdk/hvx/requests/HVXRequestPrivate.h"
#include "sdk/hvx/requests/HVXSlot.h"
#include "sdk/hvx/support/HVXDelegateManager.h"
#include "testing/HttpServer.h"
#include "testing/LogCapture.h"
#include "testing/ManualClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace Foundation;
using namespace std::chrono_literals;

namespace {

class RecordingBannerDelegate : public Object, public HVXBannerViewDelegate {
public:
    void adViewDidReceiveAd(const std::shared_ptr<HVXBannerView>& view) override
    {
        received.push_back(view);
        onMain = Thread::isMainThread();
    }
    void adViewDidFailToReceiveAdWithError(const std::shared_ptr<HVXBannerView>&,
                                           const ErrorPtr& error) override
    {
        failures.push_back(error);
        onMain = Thread::isMainThread();
    }
    std::vector<std::shared_ptr<HVXBannerView>> received;
    std::vector<ErrorPtr> failures;
    std::atomic<bool> onMain = false;
};

TEST(HVXBannerViewTest, OnlyAValidSizeMakesABannerViewOfThatSize)
{
    Testing::LogCapture log;
    EXPECT_FALSE(HVXBannerView::initWithAdSize(HVXAdSize{{100, 100}, 0}));
    EXPECT_TRUE(
        log.contains("<Harlund> Unable to set adSize property with HVXAdSize: {100, 100}, 0. Please use one "
                     "of the standard ad sizes"));

    auto custom =
        HVXBannerView::initWithAdSize(HVXAdSizeFromCGSize(CGSize{100, 100}), CoreGraphics::Point{10, 20});
    ASSERT_TRUE(custom);
    EXPECT_EQ(custom->frame(), (CoreGraphics::Rect{10, 20, 100, 100}));
    EXPECT_EQ(custom->slot()->webView()->superview(), custom);

    // An invalid size never reaches the slot: the view keeps its size and type.
    auto type = custom->slot()->adType();
    custom->setAdSize(HVXAdSize{{50, 50}, 0});
    EXPECT_EQ(custom->slot()->adType(), type);
    EXPECT_EQ(custom->frame().size.width, 100);

    custom->setAlpha(0.5);
    EXPECT_EQ(custom->alpha(), 1);
    custom->setAlpha(0);
    EXPECT_EQ(custom->alpha(), 0);
}

TEST(HVXBannerViewTest, AFrameOfAnotherSizeChangesTheAdTypeAndReloadsALoadedRequest)
{
    Testing::ManualClock clock;
    // The script's host answers nothing: a request stays at the script.
    Testing::HttpServer stalled;
    stalled.setStallAfterAccept(true);
    ASSERT_TRUE(stalled.start());
    HVXHosts::set(HVXHosts::allAt("https://127.0.0.1:" + std::to_string(stalled.port()), ".127.0.0.1"));

    auto banner = HVXBannerView::initWithAdSize(kHVXAdSizeBanner);
    auto root = std::make_shared<UIKit::ViewController>();
    banner->setRootViewController(root);
    auto slot = banner->slot();
    auto type = slot->adType();
    banner->setFrame(CoreGraphics::Rect{0, 10, 320, 50});
    EXPECT_EQ(slot->adType(), type); // the same size: the same type, nothing reloaded
    EXPECT_EQ(slot->state(), HVXSlot::StateIdle);

    banner->loadRequest(HVXRequest::request());
    ASSERT_EQ(slot->state(), HVXSlot::StateStarted);
    banner->setFrame(CoreGraphics::Rect{0, 10, 468, 60});
    EXPECT_TRUE(HVXAdSizeEqualToSize(banner->adSize(), kHVXAdSizeFullBanner));
    EXPECT_EQ(slot->state(), HVXSlot::StateStarted); // cancelled and started again
    EXPECT_EQ(HVXJavaScriptController::sharedInstance()->pendingDelegateCount() +
                  HVXJavaScriptController::sharedInstance()->delegateCount(),
              1u);
    slot->cancelPendingActions();
    HVXJavaScriptController::clear();
    HVXHosts::reset();
}

TEST(HVXBannerViewTest, LoadingWithoutARootViewControllerFailsWithCodeZero)
{
    Testing::LogCapture log;
    auto banner = HVXBannerView::initWithAdSize(kHVXAdSizeBanner);
    auto delegate = std::make_shared<RecordingBannerDelegate>();
    banner->setDelegate(delegate);
    banner->loadRequest(HVXRequest::request());
    ASSERT_EQ(delegate->failures.size(), 1u);
    EXPECT_EQ(delegate->failures[0]->code(), kHVXErrorInvalidRequest);
    EXPECT_TRUE(delegate->onMain);
    EXPECT_TRUE(log.contains(
        "Must set the rootViewController property of HVXBannerView before calling loadRequest:"));
    EXPECT_EQ(banner->slot()->state(), HVXSlot::StateIdle);
}

TEST(HVXBannerViewTest, ACallbackFromAWorkerReachesTheDelegateOnMainBeforeTheCallReturns)
{
    auto banner = HVXBannerView::initWithAdSize(kHVXAdSizeBanner);
    auto delegate = std::make_shared<RecordingBannerDelegate>();
    banner->setDelegate(delegate);
    std::atomic<bool> returned = false;
    std::atomic<bool> receivedBeforeReturn = false;
    std::thread worker([&] {
        banner->slot()->delegateManager()->didReceiveAd();
        receivedBeforeReturn = !delegate->received.empty();
        returned = true;
    });
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return returned.load(); }, 5s));
    worker.join();
    EXPECT_TRUE(receivedBeforeReturn);
    EXPECT_TRUE(delegate->onMain);
    ASSERT_EQ(delegate->received.size(), 1u);
    EXPECT_EQ(delegate->received[0], banner);

    // A delegate that went away is told nothing.
    delegate.reset();
    banner->slot()->delegateManager()->didReceiveAd();
}

TEST(HVXBannerViewTest, TheIdlePlugInMakesTheAdClassesByName)
{
    UIKit::registerClasses();
    HVX::registerClasses();
    auto banner =
        std::dynamic_pointer_cast<HVXBannerView>(Runtime::classNamed("HVXBannerView")->instantiate());
    ASSERT_TRUE(banner);
    ASSERT_TRUE(banner->slot());
    banner->setFrame(CoreGraphics::Rect{0, 0, 728, 90});
    EXPECT_TRUE(HVXAdSizeEqualToSize(banner->adSize(), kHVXAdSizeLeaderboard));
    EXPECT_TRUE(Runtime::classNamed("HVXBannerView")->isSubclassOf("UIView"));
    EXPECT_TRUE(Runtime::classNamed("HVXBannerView")->instancesRespondToSelector("loadRequest:"));

    auto interstitial =
        std::dynamic_pointer_cast<HVXInterstitial>(Runtime::classNamed("HVXInterstitial")->instantiate());
    ASSERT_TRUE(interstitial);
    EXPECT_TRUE(interstitial->slot()->adType()->isInterstitial());
    EXPECT_TRUE(
        Runtime::classNamed("HVXInterstitial")->instancesRespondToSelector("presentFromRootViewController:"));
    EXPECT_TRUE(
        std::dynamic_pointer_cast<HVXRequestPrivate>(Runtime::classNamed("HVXRequest")->instantiate()));
}

} // namespace
