// What the full-screen and opener tests share: a window with a plain root controller, the
// manual clock, a delegate manager whose banner, purchase and opener delegates write one
// journal, the full-screen notifications in the same journal, and a slot that only answers.
#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"
#include "sdk/hvx/HVXBannerViewDelegate.h"
#include "sdk/hvx/HVXInAppPurchaseDelegate.h"
#include "sdk/hvx/requests/HVXSlotInterface.h"
#include "sdk/hvx/statistics/HVXSlotStatistics.h"
#include "sdk/hvx/support/HVXDelegateManager.h"
#include "sdk/hvx/views/detail/HVXInAppPurchase.h"
#include "sdk/hvx/views/detail/HVXOpenerDelegate.h"
#include "sdk/hvx/views/detail/HVXViewController.h"
#include "testing/ManualClock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace HVXTesting {

struct Journal : HVXBannerViewDelegate, HVXInAppPurchaseDelegate, HVXOpenerDelegate {
    std::vector<std::string> events;
    void adViewWillPresentScreen(const std::shared_ptr<HVXBannerView>&) override
    {
        events.push_back("willPresent");
    }
    void adViewWillDismissScreen(const std::shared_ptr<HVXBannerView>&) override
    {
        events.push_back("willDismiss");
    }
    void adViewDidDismissScreen(const std::shared_ptr<HVXBannerView>&) override
    {
        events.push_back("didDismiss");
    }
    void adViewWillLeaveApplication(const std::shared_ptr<HVXBannerView>&) override
    {
        events.push_back("willLeave");
    }
    void didReceiveInAppPurchase(const std::shared_ptr<HVXInAppPurchase>& purchase) override
    {
        events.push_back("purchase " + purchase->productID() + " x" + std::to_string(purchase->quantity()));
    }
    void didOpenInApplication() override { events.push_back("openedInApp"); }
    void didLeaveApplication() override { events.push_back("leftApp"); }
};

// Answers what the full-screen controllers and the opener read of a slot.
struct TestSlot : Foundation::Object, HVXSlotInterface {
    std::shared_ptr<HVXSlotStatistics> stats = std::make_shared<HVXSlotStatistics>();
    std::shared_ptr<HVXDelegateManager> manager;
    std::vector<Foundation::URL> clickURLs;
    std::string unitID = "unit-1";
    bool mraid = false;

    int state() const override { return 6; }
    void setState(int) override {}
    double timeLastLoaded() const override { return 0; }
    std::shared_ptr<HVXWebView> webView() const override { return nullptr; }
    bool isInterstitial() const override { return false; }
    std::shared_ptr<HVXDelegateManager> delegateManager() const override { return manager; }
    std::shared_ptr<HVXSlotStatistics> slotStats() const override { return stats; }
    int32_t supportedOrientations() const override { return 1; }
    Foundation::Array pendingTrackingURLs() const override { return {}; }
    std::shared_ptr<HVXRequest> request() const override { return nullptr; }
    bool isMRAID() const override { return mraid; }
    void setIsMRAID(bool value) override { mraid = value; }
    std::vector<Foundation::URL> pendingClickURLs() const override { return clickURLs; }
    const std::string& adUnitID() const override { return unitID; }
    void didReceiveAd() override {}
    void didFailToReceiveAdWithError(const Foundation::ErrorPtr&) override {}
    void didReceiveAppEvent(const std::string&, const std::optional<std::string>&) override {}
};

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_shared<UIKit::Window>(CoreGraphics::Rect{0, 0, 768, 1024});
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        manager->setBannerDelegate(journal);
        manager->setInAppPurchaseDelegate(journal);
        slot->manager = manager;
        for (const char* name :
             {kAdModalViewControllerWillPresentFullScreen, kAdModalViewControllerDidDismissFullScreen})
            observers.push_back(Foundation::NotificationCenter::defaultCenter().addObserver(
                name, {}, [this](const Foundation::Notification& note) {
                    journal->events.push_back(note.name == kAdModalViewControllerWillPresentFullScreen
                                                  ? "notify willPresent"
                                                  : "notify didDismiss");
                }));
    }

    template <class T> std::shared_ptr<T> screen(int32_t orientations = 1)
    {
        auto controller = Foundation::Object::create<T>();
        controller->setDelegateManager(manager);
        controller->setSlot(slot);
        controller->setSupportedOrientations(orientations);
        return controller;
    }

    // Past any presentation or dismissal and the 0.6 s appearance call.
    void settle() { clock.advanceAndRun(1); }

    Testing::ManualClock clock;
    std::shared_ptr<UIKit::ViewController> root = std::make_shared<UIKit::ViewController>();
    std::shared_ptr<UIKit::Window> window;
    std::shared_ptr<Journal> journal = std::make_shared<Journal>();
    std::shared_ptr<HVXDelegateManager> manager = std::make_shared<HVXDelegateManager>();
    std::shared_ptr<TestSlot> slot = std::make_shared<TestSlot>();
    std::vector<Foundation::NotificationCenter::Observer> observers;
};

} // namespace HVXTesting
