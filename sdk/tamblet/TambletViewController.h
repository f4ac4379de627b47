// The windowed banner's screen: puts the banner view into an overlay window of its own along the
// bottom edge of the interface (or where the banner's frame asks), places that window for the
// interface orientation and the status bar, follows rotations, and makes the window key and
// visible again every 0.1 s while no full-screen ad is up. The ad comes in and goes with the
// model's show and close animations; the end of the close animation hides the window.
#pragma once

#include "platform/foundation/Timer.h"
#include "platform/uikit/ViewController.h"
#include "sdk/tamblet/TambletBannerView.h"
#include "sdk/tamblet/TambletWindow.h"

#include <memory>
#include <optional>
#include <vector>

class TambletViewController
    : public Foundation::Named<TambletViewController, "TambletViewController", UIKit::ViewController> {
public:
    static constexpr double TimerInterval = 0.1;

    void show();
    void hide();
    void startTimer();
    void stopTimer();
    void repeatingTimerSelector();

    // Places the view and the window for the orientation (interface coordinates start below the
    // status bar); a requested width or height under the minimum is raised to it.
    void updateAccordingToOrientation(UIKit::InterfaceOrientation orientation);
    // The window's frame on the screen for an interface rectangle.
    static CoreGraphics::Rect getUIWindowFrameAccordingToOrientation(UIKit::InterfaceOrientation orientation,
                                                                     const CoreGraphics::Rect& frame,
                                                                     bool considerStatusBar);
    static float defaultBannerHeight();
    static float minimumBannerHeight();
    static float minimumBannerWidth();

    void viewDidAppear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(UIKit::InterfaceOrientation orientation) const override;
    bool shouldAutorotate() const override { return true; }
    UIKit::InterfaceOrientationMask supportedInterfaceOrientations() const override;
    void willRotateToInterfaceOrientation(UIKit::InterfaceOrientation orientation, double duration) override;
    void didRotateFromInterfaceOrientation(UIKit::InterfaceOrientation fromInterfaceOrientation) override;

    const std::optional<std::vector<int>>& orientations() const { return m_orientations; }
    void setOrientations(std::optional<std::vector<int>> orientations)
    {
        m_orientations = std::move(orientations);
    }
    const CoreGraphics::Rect& frame() const { return m_frame; }
    void setFrame(const CoreGraphics::Rect& frame) { m_frame = frame; }
    const std::shared_ptr<TambletBannerView>& adView() const { return m_adView; }
    void setAdView(std::shared_ptr<TambletBannerView> view) { m_adView = std::move(view); }
    const std::shared_ptr<TambletWindow>& adWindow() const { return m_adWindow; }
    const std::shared_ptr<Foundation::Timer>& repeatingTimer() const { return m_repeatingTimer; }

private:
    std::optional<std::vector<int>> m_orientations;
    CoreGraphics::Rect m_frame = CoreGraphics::Rect::null();
    std::shared_ptr<TambletBannerView> m_adView;
    std::shared_ptr<TambletWindow> m_adWindow;
    std::shared_ptr<Foundation::Timer> m_repeatingTimer;
};
