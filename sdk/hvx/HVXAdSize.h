// The size of an ad: a fixed size in points plus flag bits (custom, full width, skinny,
// landscape, automatic height), the standard constants the publisher picks from, and the plain
// functions that convert a size to the size to lay out (reading the device idiom and the main
// screen for full-width sizes), test it, name it and read a served size such as "320x50".
#pragma once

#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <string>

using CGSize = CoreGraphics::Size;

struct HVXAdSize {
    CGSize size;
    uint32_t flags = 0;
};

// Flag bits.
inline constexpr uint32_t HVXAdSizeFlagCustom = 1;
inline constexpr uint32_t HVXAdSizeFlagFullWidth = 2;
inline constexpr uint32_t HVXAdSizeFlagSkinny = 4;
inline constexpr uint32_t HVXAdSizeFlagLandscape = 8;
inline constexpr uint32_t HVXAdSizeFlagAutoHeight = 16;

// The type encoding of a boxed size.
inline constexpr const char* HVXAdSizeTypeEncoding = "{HVXAdSize={CGSize=ff}I}";

inline constexpr HVXAdSize kHVXAdSizeInvalid{{-1, -1}, 0};
inline constexpr HVXAdSize kHVXAdSizeBanner{{320, 50}, 0};
inline constexpr HVXAdSize kHVXAdSizeMediumRectangle{{300, 250}, 0};
inline constexpr HVXAdSize kHVXAdSizeFullBanner{{468, 60}, 0};
inline constexpr HVXAdSize kHVXAdSizeLeaderboard{{728, 90}, 0};
inline constexpr HVXAdSize kHVXAdSizeSkyscraper{{120, 600}, 0};
inline constexpr HVXAdSize kHVXAdSizeSmartBannerPortrait{{0, 0}, 0x12};
inline constexpr HVXAdSize kHVXAdSizeSmartBannerLandscape{{0, 0}, 0x1a};
inline constexpr HVXAdSize kHVXAdSizeSmartBannerSkinnyPortrait{{0, 0}, 0x16};
inline constexpr HVXAdSize kHVXAdSizeSmartBannerSkinnyLandscape{{0, 0}, 0x1e};

// The standard record of that width and height (flags 0), else a custom size (flags 1).
HVXAdSize HVXAdSizeFromCGSize(CGSize size);
// The size to lay out; full-width sizes follow the device idiom and the main screen.
CGSize CGSizeFromHVXAdSize(HVXAdSize adSize);
// Width, height and flags all equal.
bool HVXAdSizeEqualToSize(HVXAdSize a, HVXAdSize b);
bool HVXAdSizeIsFullWidth(HVXAdSize adSize);
bool HVXAdSizeIsAutoHeight(HVXAdSize adSize);
// The smart-banner size for an idiom (0 phone, 1 tablet) and the portrait screen size.
CGSize HVXSmartBannerSize(HVXAdSize adSize, int idiom, double screenWidth, double screenHeight);
// One of the five fixed sizes with flags 0.
bool HVXAdSizeIsStandard(HVXAdSize adSize);
// Standard, or one of the four smart-banner constants.
bool HVXAdSizeIsKnown(HVXAdSize adSize);
// Custom, standard or smart.
bool isHVXAdSizeValid(HVXAdSize adSize);
// The constant's name ("kHVXAdSizeBanner") or a descriptive text.
std::string stringFromHVXAdSize(HVXAdSize adSize);
// "320x50" gives 320 x 50; only a lower-case "x" separates; anything else gives 0 x 0.
CGSize HVXAdSizeFromHeaderString(const std::string& text);
