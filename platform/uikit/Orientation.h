// Interface and device orientations in the platform's numbering, which the system's code
// compares as plain integers (1 portrait, 2 upside down, 3 landscape right, 4 landscape left;
// the device adds 0 unknown, 5 face up, 6 face down), the orientation masks of
// supportedInterfaceOrientations, and the transform that turns a window's root view for an
// interface orientation.
#pragma once

#include "platform/graphics/Geometry.h"

namespace UIKit {

using InterfaceOrientation = int;
inline constexpr InterfaceOrientation InterfaceOrientationPortrait = 1;
inline constexpr InterfaceOrientation InterfaceOrientationPortraitUpsideDown = 2;
inline constexpr InterfaceOrientation InterfaceOrientationLandscapeRight = 3;
inline constexpr InterfaceOrientation InterfaceOrientationLandscapeLeft = 4;

using DeviceOrientation = int;
inline constexpr DeviceOrientation DeviceOrientationUnknown = 0;
inline constexpr DeviceOrientation DeviceOrientationPortrait = 1;
inline constexpr DeviceOrientation DeviceOrientationPortraitUpsideDown = 2;
inline constexpr DeviceOrientation DeviceOrientationLandscapeLeft = 3;
inline constexpr DeviceOrientation DeviceOrientationLandscapeRight = 4;
inline constexpr DeviceOrientation DeviceOrientationFaceUp = 5;
inline constexpr DeviceOrientation DeviceOrientationFaceDown = 6;

using InterfaceOrientationMask = unsigned;
inline constexpr InterfaceOrientationMask InterfaceOrientationMaskPortrait = 1u << 1;
inline constexpr InterfaceOrientationMask InterfaceOrientationMaskPortraitUpsideDown = 1u << 2;
inline constexpr InterfaceOrientationMask InterfaceOrientationMaskLandscapeRight = 1u << 3;
inline constexpr InterfaceOrientationMask InterfaceOrientationMaskLandscapeLeft = 1u << 4;
inline constexpr InterfaceOrientationMask InterfaceOrientationMaskLandscape =
    InterfaceOrientationMaskLandscapeLeft | InterfaceOrientationMaskLandscapeRight;
inline constexpr InterfaceOrientationMask InterfaceOrientationMaskAll =
    InterfaceOrientationMaskPortrait | InterfaceOrientationMaskPortraitUpsideDown |
    InterfaceOrientationMaskLandscape;
inline constexpr InterfaceOrientationMask InterfaceOrientationMaskAllButUpsideDown =
    InterfaceOrientationMaskPortrait | InterfaceOrientationMaskLandscape;

inline constexpr bool isValidInterfaceOrientation(int o)
{
    return o >= InterfaceOrientationPortrait && o <= InterfaceOrientationLandscapeLeft;
}
inline constexpr bool isLandscape(InterfaceOrientation o)
{
    return o == InterfaceOrientationLandscapeLeft || o == InterfaceOrientationLandscapeRight;
}
inline constexpr InterfaceOrientationMask maskOf(InterfaceOrientation o)
{
    return isValidInterfaceOrientation(o) ? 1u << o : 0;
}

// The root view's turn for the orientation, with exact quarter turns (so frames stay whole
// numbers): a quarter turn clockwise for landscape right, anticlockwise for landscape left, a
// half turn upside down.
inline CoreGraphics::AffineTransform transformForOrientation(InterfaceOrientation o)
{
    switch (o) {
    case InterfaceOrientationLandscapeRight:
        return {0, 1, -1, 0, 0, 0};
    case InterfaceOrientationLandscapeLeft:
        return {0, -1, 1, 0, 0, 0};
    case InterfaceOrientationPortraitUpsideDown:
        return {-1, 0, 0, -1, 0, 0};
    default:
        return {};
    }
}

} // namespace UIKit
