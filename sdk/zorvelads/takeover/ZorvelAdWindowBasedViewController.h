// The full-screen controller of a web takeover shown without a parent view controller, and of
// every video takeover: the ad's view goes into a window of its own above the status bar (one
// TapDetectingWindow for all controllers of this class), which becomes the key window until
// removeWindow gives the key role back to the window that had it. The ad's view fills the main
// screen and follows the status bar's orientation; a video on a phone is shown in landscape
// only, and a video on a tablet is never turned.
//
//     auto controller = ZorvelAdWindowBasedViewController::initWithAd(ad); // on screen
//     controller->loadAd(otherAd);                                        // same window
//     controller->removeWindow();
//
// Main-thread object.
#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/ViewController.h"
#include "sdk/zorvelads/takeover/IZorvelAdViewController.h"
#include "sdk/zorvelads/takeover/TapDetectingWindow.h"

#include <memory>
#include <string>

class ZorvelAdFrame;

class ZorvelAdWindowBasedViewController
    : public Foundation::Named<ZorvelAdWindowBasedViewController, "ZorvelAdWindowBasedViewController",
                               UIKit::ViewController>,
      public IZorvelAdViewController {
public:
    static std::shared_ptr<ZorvelAdWindowBasedViewController> initWithAd(const std::shared_ptr<ZorvelAd>& ad);
    ~ZorvelAdWindowBasedViewController() override;

    // Makes the class's window unless it exists.
    void createWindow();
    // Shows the current ad view in the window, makes the window key and visible.
    void loadAd();
    void loadAd(const std::shared_ptr<ZorvelAd>& ad) override;
    // Gives the key role back and lets the class's window go; only undoes what exists.
    void removeWindow() override;
    // The class's window, while there is one.
    static std::shared_ptr<TapDetectingWindow> window();

    void adjustToOrientation(UIKit::InterfaceOrientation orientation);
    void adjustToCurrentStatusBarOrientation();
    // Each device rotation.
    void didRotateToInterfaceOrientation();

    // Never set by the controller's own operations.
    std::shared_ptr<ZorvelAd> ad() const override { return m_ad; }
    std::shared_ptr<UIKit::View> adView() const override { return m_adView; }
    const std::shared_ptr<ZorvelAdFrame>& adFrame() const { return m_adFrame; }
    const std::string& previousOrientation() const { return m_previousOrientation; }

private:
    void take(const std::shared_ptr<ZorvelAd>& ad);
    void adjustForLoading();

    std::shared_ptr<ZorvelAd> m_ad;
    std::shared_ptr<ZorvelAdFrame> m_adFrame;
    std::shared_ptr<UIKit::View> m_adView;
    std::string m_previousOrientation;
    Foundation::NotificationCenter::Observer m_rotationObserver;
    bool m_generatingOrientation = false;
};
