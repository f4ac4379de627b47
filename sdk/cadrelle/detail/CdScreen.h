// What the ad views ask of the screen: the device's idiom, its orientation as the status bar
// shows it, and the device's screen size in points.
#pragma once

#include "platform/uikit/Application.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Screen.h"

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

} // namespace CdScreen
