// What the ad views ask of the screen: the device's idiom, its orientation as the status bar
// shows it, and the device's screen size in points.
#pragma once

#include "platform/uikit/Application.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/Window.h"

#include <numbers>

namespace CdScreen {

inline bool isTablet()
{
    return UIKit::Device::currentDevice()->userInterfaceIdiom() == UIKit::UserInterfaceIdiom::Pad;
}

// The status bar's orientation is landscape right or left.
inline bool isLandscape()
{
    const UIKit::InterfaceOrientation orientation =
        UIKit::Application::sharedApplication()->statusBarOrientation();
    return orientation == UIKit::InterfaceOrientationLandscapeRight ||
           orientation == UIKit::InterfaceOrientationLandscapeLeft;
}

inline CoreGraphics::Rect mainScreenBounds()
{
    return UIKit::Screen::mainScreen()->bounds();
}

// The device's screen in points, upright: a phone 320 by 480 (568 when taller), a tablet 768 by
// 1024.
inline CoreGraphics::Size deviceScreenSize(bool tablet)
{
    if (tablet)
        return {768, 1024};
    return {320, mainScreenBounds().height() > 480 ? 568.0 : 480.0};
}

// The screen's width as the user holds it: the long side in landscape.
inline double screenWidthInOrientation()
{
    const CoreGraphics::Size size = deviceScreenSize(isTablet());
    return isLandscape() ? size.height : size.width;
}

// Where a banner is aligned again after a rotation or a close: its holder's bounds. A holder
// that spans the screen (the kit's own full-width frame, in either orientation) may not have
// turned with the screen yet, so it counts as wide as the screen is now; a narrower slot keeps
// its own width, or the ad would be centred across the screen and pushed out of it.
inline CoreGraphics::Rect realignmentContainer(const std::shared_ptr<UIKit::View>& holder)
{
    CoreGraphics::Rect container = holder ? holder->bounds() : CoreGraphics::Rect{};
    const CoreGraphics::Size screen = deviceScreenSize(isTablet());
    if (!holder || container.width() == screen.width || container.width() == screen.height)
        container.size.width = screenWidthInOrientation();
    return container;
}

// The view is among its superview's subviews (it has a superview that still holds it).
inline bool isInSuperview(const UIKit::View& view)
{
    auto parent = view.superview();
    if (!parent)
        return false;
    for (const auto& subview : parent->subviews())
        if (subview.get() == &view)
            return true;
    return false;
}

// The view's window, or the key window while it is in none.
inline std::shared_ptr<UIKit::Window> hostWindow(const UIKit::View& view)
{
    std::shared_ptr<UIKit::Window> host = view.window();
    return host ? host : UIKit::Application::sharedApplication()->keyWindow();
}

// How a view filling a window of `bounds` turns with the status bar: the rotation it takes and
// the frame it keeps beside the bar.
struct StatusBarLayout {
    double rotation = 0;
    CoreGraphics::Rect area;
};

inline StatusBarLayout underStatusBar(const CoreGraphics::Rect& bounds)
{
    auto application = UIKit::Application::sharedApplication();
    const CoreGraphics::Rect bar = application->statusBarFrame();
    const CoreGraphics::Float x = bounds.origin.x, y = bounds.origin.y, w = bounds.width(),
                              h = bounds.height();
    switch (application->statusBarOrientation()) {
    case UIKit::InterfaceOrientationLandscapeLeft:
        return {-std::numbers::pi / 2, {x + bar.width(), y, w - bar.width(), h}};
    case UIKit::InterfaceOrientationLandscapeRight:
        return {std::numbers::pi / 2, {x, y, w - bar.width(), h}};
    case UIKit::InterfaceOrientationPortraitUpsideDown:
        return {std::numbers::pi, {x, y, w, h - bar.height()}};
    default:
        return {0, {x, y + bar.height(), w, h - bar.height()}};
    }
}

} // namespace CdScreen
