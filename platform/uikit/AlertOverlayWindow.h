// The window an alert is shown in: screen-sized, at the alert window level, its background
// dimming everything below, with the alert centred and turned with the interface. Code that
// asks whether an alert is up compares the key window's class with the platform's private
// alert window class, "_UIAlertOverlayWindow"; this window answers that name as our documented
// equivalent. AlertView makes one for each showing.
#pragma once

#include "platform/uikit/Window.h"

namespace UIKit {

class AlertOverlayWindow : public Foundation::Named<AlertOverlayWindow, "_UIAlertOverlayWindow", Window> {
public:
    AlertOverlayWindow();
    ~AlertOverlayWindow() override;

    // Each subview (the alert) at its fitting size, centred, turned with the interface.
    void layoutSubviews() override;
};

} // namespace UIKit
