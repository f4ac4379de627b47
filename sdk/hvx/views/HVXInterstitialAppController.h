// The splash interstitial shown at application start: covers the application's window with the
// launch image, waits a limited time for an interstitial ad, shows the ad over itself when it
// arrives and gives the window back (its views, in order, and its root controller) when the ad
// is about to be dismissed, fails or the time runs out. It holds itself alive until then.
//
// It hears the interstitial's news as the SDK interstitial delegate of the interstitial's
// delegate manager, before the publisher's own delegate does. On time-out the publisher's
// delegate learns of code 5 and the interstitial is cancelled.
//
// Main-thread object.
#pragma once

#include "platform/foundation/Error.h"
#include "platform/foundation/Timer.h"
#include "platform/uikit/ViewController.h"
#include "sdk/hvx/HVXInterstitialDelegate.h"

#include <memory>
#include <optional>
#include <vector>

namespace UIKit {
class Image;
class ImageView;
class View;
class Window;
} // namespace UIKit
class HVXInterstitial;

class HVXInterstitialAppController
    : public Foundation::Named<HVXInterstitialAppController, "HVXInterstitialAppController",
                               UIKit::ViewController>,
      public HVXInterstitialDelegate {
public:
    // initWithWindow:image:timeout:interstitial: — covers the window at once.
    static std::shared_ptr<HVXInterstitialAppController>
    create(const std::shared_ptr<UIKit::Window>& window, std::shared_ptr<UIKit::Image> image,
           double timeoutSeconds, std::shared_ptr<HVXInterstitial> interstitial);
    HVXInterstitialAppController() = default;
    ~HVXInterstitialAppController() override;

    std::shared_ptr<UIKit::ViewController> originalRootViewController() const
    {
        return m_originalRootViewController;
    }

    // As the SDK interstitial delegate.
    void interstitialDidReceiveAd(const std::shared_ptr<HVXInterstitial>& interstitial) override;
    void interstitialDidFailToReceiveAdWithError(const std::shared_ptr<HVXInterstitial>& interstitial,
                                                 const Foundation::ErrorPtr& error) override;
    void interstitialWillDismissScreen(const std::shared_ptr<HVXInterstitial>& interstitial) override;
    void timeout();
    void removeSelfAsDelegate();
    void restoreWindowAndRelease();

    bool shouldAutorotateToInterfaceOrientation(UIKit::InterfaceOrientation orientation) const override;
    bool shouldAutorotate() const override { return true; }
    UIKit::InterfaceOrientationMask supportedInterfaceOrientations() const override;

private:
    std::shared_ptr<HVXInterstitial> m_interstitial;
    std::weak_ptr<UIKit::Window> m_window;
    std::optional<std::vector<std::shared_ptr<UIKit::View>>> m_storedUserViews;
    std::shared_ptr<UIKit::ImageView> m_imageView;
    std::shared_ptr<Foundation::Timer> m_timeout;
    bool m_hideStatusBar = false;
    std::shared_ptr<UIKit::ViewController> m_originalRootViewController;
    std::shared_ptr<HVXInterstitialAppController> m_hold;
};
