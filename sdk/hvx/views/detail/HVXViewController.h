// The base of the ad SDK's full-screen screens (the web-app controller, the in-app browser, the
// publisher toolbar): presents itself modally over a controller the application (or another of
// these) supplies, keeps itself alive while it is up, hides the status bar and keeps the screen
// awake, tells the slot's delegate manager that a screen will be presented, will be dismissed
// and was dismissed, posts "kAdModalViewControllerWillPresentFullScreen" and
// "kAdModalViewControllerDidDismissFullScreen" (which every slot observes), dismisses itself
// when the application returns to the foreground, and limits the orientations it turns to.
//
// Only the *first* controller (whose presenter is none of these) speaks to the delegate
// manager before presentation and dismissal and touches the status bar and the idle timer; a
// browser opened from an expanded ad does not. didDismissScreen is sent once, when the
// dismissal's transition has completed.
//
//     auto browser = Foundation::Object::create<HVXBrowserController>();
//     browser->setSlot(slot); browser->setDelegateManager(manager);
//     browser->presentFromViewController(rootController);
//     ...
//     browser->relinquishScreen();
//
// Main-thread object.
#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/ViewController.h"
#include "sdk/hvx/views/detail/HVXViewControllerPrivate.h"

#include <cstdint>
#include <memory>

class HVXDelegateManager;
class HVXSlotInterface;

inline constexpr const char* kAdModalViewControllerWillPresentFullScreen =
    "kAdModalViewControllerWillPresentFullScreen";
inline constexpr const char* kAdModalViewControllerDidDismissFullScreen =
    "kAdModalViewControllerDidDismissFullScreen";

class HVXViewController
    : public Foundation::Named<HVXViewController, "HVXViewController", UIKit::ViewController> {
public:
    // initWithPrivate: (a plain companion when none is given).
    explicit HVXViewController(std::shared_ptr<HVXViewControllerPrivate> companion = nullptr);
    ~HVXViewController() override;

    // The companion ("private").
    const std::shared_ptr<HVXViewControllerPrivate>& privateData() const { return m_private; }
    virtual bool shouldDismissOnAppClose() { return true; }
    // The presenting controller.
    std::shared_ptr<UIKit::ViewController> parent() const { return presentingViewController(); }
    // Made on first read when none was set.
    std::shared_ptr<HVXDelegateManager> delegateManager() const;
    void setDelegateManager(std::shared_ptr<HVXDelegateManager> manager);
    int32_t supportedOrientations() const { return m_private->m_supportedOrientations; }
    // 0 keeps the code it has.
    void setSupportedOrientations(int32_t code);
    bool statusBarWasHidden() const { return m_private->m_statusBarWasHidden; }
    void setStatusBarWasHidden(bool hidden) { m_private->m_statusBarWasHidden = hidden; }
    // Between the controller's appearance and its disappearance.
    bool viewDidAppear() const { return m_private->m_viewDidAppear; }
    std::shared_ptr<HVXSlotInterface> slot() const { return m_private->m_slot; }
    void setSlot(std::shared_ptr<HVXSlotInterface> slot) { m_private->m_slot = std::move(slot); }
    bool isFirstHVXViewController() const;

    // A view the size of the whole screen: these screens hide the status bar.
    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    bool prefersStatusBarHidden() const { return true; }
    bool shouldAutorotateToInterfaceOrientation(UIKit::InterfaceOrientation orientation) const override;
    bool shouldAutorotate() const override { return true; }
    UIKit::InterfaceOrientationMask supportedInterfaceOrientations() const override;

    void restoreStatusBar();
    void hideStatusBar();
    void ensureStatusBarHidden();
    void appDidEnterForeground();

    // Nothing but a publisher log line for no controller.
    void presentFromViewController(const std::shared_ptr<UIKit::ViewController>& controller);
    virtual void relinquishScreen();

    // relinquishScreen ran: the controller is being dismissed or is gone from the screen.
    bool isRelinquished() const { return m_relinquished; }

protected:
    void presentSelfFrom(const std::shared_ptr<UIKit::ViewController>& controller);

private:
    void sendDidDismissScreen();

    std::shared_ptr<HVXViewControllerPrivate> m_private;
    // The hold taken at presentation, dropped by relinquishScreen.
    std::shared_ptr<HVXViewController> m_hold;
    Foundation::NotificationCenter::Observer m_foregroundObserver;
    bool m_sentDidDismiss = false;
    bool m_relinquished = false;
};
