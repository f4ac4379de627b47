// The options and curves of view animations, with the platform's values.
#pragma once

namespace UIKit {

using ViewAnimationOptions = unsigned;
inline constexpr ViewAnimationOptions ViewAnimationOptionLayoutSubviews = 1u << 0;
inline constexpr ViewAnimationOptions ViewAnimationOptionAllowUserInteraction = 1u << 1;
inline constexpr ViewAnimationOptions ViewAnimationOptionBeginFromCurrentState = 1u << 2;
inline constexpr ViewAnimationOptions ViewAnimationOptionRepeat = 1u << 3;
inline constexpr ViewAnimationOptions ViewAnimationOptionAutoreverse = 1u << 4;
inline constexpr ViewAnimationOptions ViewAnimationOptionShowHideTransitionViews = 1u << 8;
inline constexpr ViewAnimationOptions ViewAnimationOptionCurveEaseInOut = 0u << 16;
inline constexpr ViewAnimationOptions ViewAnimationOptionCurveEaseIn = 1u << 16;
inline constexpr ViewAnimationOptions ViewAnimationOptionCurveEaseOut = 2u << 16;
inline constexpr ViewAnimationOptions ViewAnimationOptionCurveLinear = 3u << 16;
inline constexpr ViewAnimationOptions ViewAnimationOptionTransitionNone = 0u << 20;
inline constexpr ViewAnimationOptions ViewAnimationOptionTransitionFlipFromLeft = 1u << 20;
inline constexpr ViewAnimationOptions ViewAnimationOptionTransitionFlipFromRight = 2u << 20;
inline constexpr ViewAnimationOptions ViewAnimationOptionTransitionCurlUp = 3u << 20;
inline constexpr ViewAnimationOptions ViewAnimationOptionTransitionCurlDown = 4u << 20;
inline constexpr ViewAnimationOptions ViewAnimationOptionTransitionCrossDissolve = 5u << 20;

using ViewAnimationCurve = int;
inline constexpr ViewAnimationCurve ViewAnimationCurveEaseInOut = 0;
inline constexpr ViewAnimationCurve ViewAnimationCurveEaseIn = 1;
inline constexpr ViewAnimationCurve ViewAnimationCurveEaseOut = 2;
inline constexpr ViewAnimationCurve ViewAnimationCurveLinear = 3;

} // namespace UIKit
