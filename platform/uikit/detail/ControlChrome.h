// The colours the built-in controls draw their own chrome in (rounded-rect buttons, spinners,
// progress tracks, segments): the system's dark-blue family, the same tones the generated art
// uses, so platform chrome and drawn images sit together.
#pragma once

#include "platform/graphics/Color.h"

#include <cstdint>

namespace UIKit::Chrome {

constexpr CoreGraphics::Color rgb(uint32_t value, double alpha = 1)
{
    return {((value >> 16) & 0xFF) / 255.0, ((value >> 8) & 0xFF) / 255.0, (value & 0xFF) / 255.0, alpha};
}

inline constexpr CoreGraphics::Color navy = rgb(0x0F1C35);
inline constexpr CoreGraphics::Color navyRaised = rgb(0x1E3157);
inline constexpr CoreGraphics::Color navyEdge = rgb(0x2B4A80);
inline constexpr CoreGraphics::Color accent = rgb(0x3D8BFF);
inline constexpr CoreGraphics::Color accentLight = rgb(0x8CBCFF);
inline constexpr CoreGraphics::Color accentDark = rgb(0x1F5FD1);
inline constexpr CoreGraphics::Color silverTop = rgb(0xF6F8FC);
inline constexpr CoreGraphics::Color silverBottom = rgb(0xC8D3E4);
inline constexpr CoreGraphics::Color silverEdge = rgb(0x7F8FAA);
inline constexpr CoreGraphics::Color ink = rgb(0x243657);
inline constexpr CoreGraphics::Color spinnerGrey = rgb(0x7A8699);
inline constexpr CoreGraphics::Color white = rgb(0xFFFFFF);

} // namespace UIKit::Chrome
