// The bits of UIPopoverArrowDirection: which ways a popover's arrow may point (a mask of the
// permitted ones) or points (one of them, or unknown before it is placed).
#pragma once

#include <climits>

namespace UIKit {

using PopoverArrowDirection = unsigned;
inline constexpr PopoverArrowDirection PopoverArrowDirectionUp = 1u << 0;
inline constexpr PopoverArrowDirection PopoverArrowDirectionDown = 1u << 1;
inline constexpr PopoverArrowDirection PopoverArrowDirectionLeft = 1u << 2;
inline constexpr PopoverArrowDirection PopoverArrowDirectionRight = 1u << 3;
inline constexpr PopoverArrowDirection PopoverArrowDirectionAny =
    PopoverArrowDirectionUp | PopoverArrowDirectionDown | PopoverArrowDirectionLeft |
    PopoverArrowDirectionRight;
inline constexpr PopoverArrowDirection PopoverArrowDirectionUnknown = UINT_MAX;

} // namespace UIKit
