// The full-screen controller of an MRAID page shown without a parent view controller, and of
// every MRAID expansion (ZorvelAdViewState): the ad's view is the controller's own view, the
// root of a window of its own two levels above the status bar (one TapDetectingWindow for all
// controllers of this class), which is key until removeWindow gives the key role back. It stays
// in portrait, its view filling the main screen.
//
// Main-thread object.
#pragma once

#include "platform/uikit/ViewController.h"
#include "sdk/zorvelads/takeover/IZorvelAdViewController.h"
#include "sdk/zorvelads/takeover/TapDetectingWindow.h"

#include <memory>

class ZorvelAdWindowBasedMraidViewController
    : public Foundation::Named<ZorvelAdWindowBasedMraidViewController,
                               "ZorvelAdWindowBasedMraidViewController", UIKit::ViewController>,
      public IZorvelAdViewController {
public:
    static std::shared_ptr<ZorvelAdWindowBasedMraidViewController>
    initWithAd(const std::shared_ptr<ZorvelAd>& ad);
    ~ZorvelAdWindowBasedMraidViewController() override;

    // The controller's view is the ad's view.
    void loadView() override;
    // Makes the class's window unless it exists, with this controller at its root.
    void createWindow();
    // The window watches the ad's view and becomes key and visible.
    void loadAd();
    // Shows another ad view in its place.
    void loadAd(const std::shared_ptr<ZorvelAd>& ad) override;
    void removeWindow() override;
    static std::shared_ptr<TapDetectingWindow> window();

    std::shared_ptr<ZorvelAd> ad() const override { return m_ad; }
    std::shared_ptr<UIKit::View> adView() const override { return m_adView; }

    bool shouldAutorotateToInterfaceOrientation(UIKit::InterfaceOrientation orientation) const override;
    UIKit::InterfaceOrientationMask supportedInterfaceOrientations() const override;
    bool shouldAutorotate() const override { return false; }
    void didRotateFromInterfaceOrientation(UIKit::InterfaceOrientation fromInterfaceOrientation) override;

private:
    void fitToScreen();

    std::shared_ptr<ZorvelAd> m_ad;
    std::shared_ptr<UIKit::View> m_adView;
};
