// The device's screen, answered from the current device profile: its bounds in points (the
// portrait size: 768 x 1024 on the tablet, 320 x 480 or 320 x 568 on the phone), its scale, and
// the application frame, the bounds less the status bar where the status bar is shown (20
// points along the edge that is the top of the interface), and the pixel size of its current mode.
#pragma once

#include "platform/foundation/Object.h"
#include "platform/graphics/Geometry.h"

#include <memory>
#include <vector>

namespace UIKit {

class Screen : public Foundation::Named<Screen, "UIScreen"> {
public:
    static constexpr double StatusBarHeight = 20;

    static std::shared_ptr<Screen> mainScreen();
    static std::vector<std::shared_ptr<Screen>> screens() { return {mainScreen()}; }

    CoreGraphics::Rect bounds() const;
    double scale() const;
    CoreGraphics::Rect applicationFrame() const;
    // The size in pixels of the mode the screen shows: the portrait bounds times the scale
    // (640 x 960 on a phone at scale 2).
    CoreGraphics::Size currentModeSize() const;
};

} // namespace UIKit
