// Where a view sits on the screen, for the request parameter "ad_pos": its rectangle in screen
// coordinates and whether any of it lies on the application frame.
#pragma once

#include "platform/foundation/Value.h"

#include <memory>
#include <optional>

namespace UIKit {
class Screen;
class View;
} // namespace UIKit

class HVXViewUtilities {
public:
    HVXViewUtilities() = delete;
    // {"x", "y", "width", "height", "visible"}; nothing for a view without a superview or a window.
    static std::optional<Foundation::Dictionary> positionOf(const std::shared_ptr<UIKit::View>& view,
                                                            const std::shared_ptr<UIKit::Screen>& screen);
};
