// What both device families' interfaces share: the root controller the application's window
// shows once setupAppearance has built it, and the application's message box. A family derives
// from it, builds its root controllers in setupAppearance and hands the root over with setRoot.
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
} // namespace UIKit

class InterfaceFamily : public DeviceFamily {
public:
    // A message box titled alertTitle() with the message and one cancel button, no delegate.
    void showAlertWithMessage(const std::string& message, const std::string& cancelButtonTitle) override;

    // None before setupAppearance.
    std::shared_ptr<UIKit::ViewController> rootViewController() const override { return m_root; }

protected:
    void setRoot(std::shared_ptr<UIKit::ViewController> root) { m_root = std::move(root); }
    // The root screen of the first tab's navigation controller, its view loaded and made
    // fully opaque.
    static void revealFirstTabRoot(const std::shared_ptr<UIKit::TabBarController>& tabs);
    // The root screen of the first tab's navigation controller, its view loaded, asked by
    // selector to show the first unread server alert ("showCurrentServerAlert").
    static void showCurrentServerAlertOnFirstTabRoot(const std::shared_ptr<UIKit::TabBarController>& tabs);
    // The root screen of the first tab's navigation controller; none before the tabs exist.
    static std::shared_ptr<UIKit::ViewController>
    firstTabRoot(const std::shared_ptr<UIKit::TabBarController>& tabs);

private:
    std::shared_ptr<UIKit::ViewController> m_root;
};
