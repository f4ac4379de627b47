// The tablet's catalogue-update panel: a rounded box with a caption and a progress bar that
// slides in from the left edge while the catalogue update imports and slides out when it is
// done. A nib makes it (at the place it shows at); the application delegate's hub drives it.
// While it is shown the idle-timer guard keeps the screen awake.
//
//     panel->show(true, true);
//     panel->updateProgress(0.4f);   // 1.0 slides it out
//
// Main-thread objects.
#pragma once

#include "platform/foundation/Outlet.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/ProgressView.h"
#include "platform/uikit/View.h"

#include <memory>

class UpdateDBView : public Foundation::Named<UpdateDBView, "UpdateDBView", UIKit::View> {
public:
    // Where the panel stands while hidden: only x moves.
    static constexpr double offScreenX = -100;

    UpdateDBView() = default;

    // Rounded (radius 5, masked); remembers the nib's position and starts off-screen at once.
    void initWithCoder() override;

    Foundation::Outlet<UIKit::Label> progressLabel{this, "progressLabel"};
    Foundation::Outlet<UIKit::ProgressView> progressBar{this, "progressBar"};
    float initialX() const { return m_initialX; }

    // Tells the idle-timer guard first, then moves to the nib's x (shown) or off-screen,
    // keeping y and size; animated over 0.5 s.
    void show(bool show, bool animated);
    // The bar at `progress`; exactly 1.0 also slides the panel out.
    void updateProgress(float progress);
    void resetProgress();

private:
    float m_initialX = 0;
    float m_initialY = 0;
};
