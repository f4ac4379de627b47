// What both device families' interfaces share: the black, screen-sized key window with the
// family's root controller in it, and the application's message box. A family derives from it,
// builds its root controllers in setupAppearance and hands the root over with setRoot; the
// launch then shows the window.
//
//     class DeviceFamily_iPad : public InterfaceFamily { void setupAppearance() override; ... };
//
// Main-thread objects.
#pragma once

#include "app/DeviceFamily.h"

#include <memory>
#include <string>

namespace UIKit {
class TabBarController;
class ViewController;
class Window;
} // namespace UIKit

class InterfaceFamily : public DeviceFamily {
public:
    void makeWindow() override;
    void showWindow() override;
    // A message box titled alertTitle() with the message and one cancel button, no delegate.
    void showAlertWithMessage(const std::string& message, const std::string& cancelButtonTitle) override;

    // The application's window (none before makeWindow).
    std::shared_ptr<UIKit::Window> window() const { return m_window; }
    // The controller at the root of the window (none before setupAppearance).
    std::shared_ptr<UIKit::ViewController> rootViewController() const { return m_root; }

protected:
    // Makes the controller the window's root (kept here too, for the family's getters).
    void setRoot(std::shared_ptr<UIKit::ViewController> root);
    // The root screen of the first tab's navigation controller, its view loaded and made
    // fully opaque.
    static void revealFirstTabRoot(const std::shared_ptr<UIKit::TabBarController>& tabs);

private:
    std::shared_ptr<UIKit::Window> m_window;
    std::shared_ptr<UIKit::ViewController> m_root;
};
