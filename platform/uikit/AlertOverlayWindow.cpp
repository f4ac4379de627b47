#include "platform/uikit/AlertOverlayWindow.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Screen.h"

#include <cmath>

namespace UIKit {

AlertOverlayWindow::AlertOverlayWindow() : Named(Screen::mainScreen()->bounds())
{
    setWindowLevel(WindowLevelAlert);
    setBackgroundColor(Color::colorWithWhite(0, 0.4));
    Foundation::NotificationCenter::defaultCenter().addObserver(
        this, ApplicationDidChangeStatusBarOrientationNotification, {},
        [this](const Foundation::Notification&) { setNeedsLayout(); });
}

AlertOverlayWindow::~AlertOverlayWindow()
{
    Foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

void AlertOverlayWindow::layoutSubviews()
{
    InterfaceOrientation orientation = Application::sharedApplication()->statusBarOrientation();
    Rect area = bounds();
    Size interface = isLandscape(orientation) ? Size{area.height(), area.width()} : area.size;
    for (const auto& subview : subviews()) {
        Size size = subview->sizeThatFits(interface);
        subview->setTransform(transformForOrientation(orientation));
        subview->setBounds({0, 0, size.width, size.height});
        // Whole points, so the box's edges fall on pixels.
        Size onScreen = isLandscape(orientation) ? Size{size.height, size.width} : size;
        subview->setCenter({std::round(area.midX() - onScreen.width / 2) + onScreen.width / 2,
                            std::round(area.midY() - onScreen.height / 2) + onScreen.height / 2});
    }
}

} // namespace UIKit
