// The values bars take for their look: the bar style, the metrics a background image is given
// for (UIBarMetrics) and where a toolbar stands (UIToolbarPosition).
#pragma once

namespace UIKit {

enum class BarStyle : int { Default = 0, Black = 1, BlackOpaque = 1, BlackTranslucent = 2 };

enum class BarMetrics : int { Default = 0, LandscapePhone = 1 };

enum class ToolbarPosition : int { Any = 0, Bottom = 1, Top = 2 };

} // namespace UIKit
