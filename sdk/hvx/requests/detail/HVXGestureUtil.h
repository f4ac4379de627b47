// The facts the request-signal routine reads about the interface and the network: the
// reachability flags of the default route, a view's class chain ("UIButton:UIControl:UIView:
// UIResponder:NSObject", cut to a maximum) and a pre-order walk of the key window's visible
// views with their rectangles.
#pragma once

#include "platform/foundation/Value.h"

#include <cstdint>
#include <memory>
#include <string>

namespace UIKit {
class View;
}

class HVXGestureUtil {
public:
    HVXGestureUtil() = delete;

    // The flags of the IPv4 zero address into *flags (untouched when no reference can be made).
    static void reachability(uint32_t* flags);
    static std::string viewInheritenceHierarchy(const std::shared_ptr<UIKit::View>& view, size_t maxSize);
    // {"ViewName", "x", "y", "w", "h"} per visible view of the key window, a view before its
    // subviews; the subviews of a view whose class chain equals `stop` are left out.
    static Foundation::Array walkViews(const std::string& stop);
};

// 1 after reading the flags into a non-null pointer, else 0.
int32_t HVXReachabilityFlags(uint32_t* flags);
Foundation::Array HVXWalkViews(const std::string& stop);
// Width and height in pixels of the main screen's current mode, truncated and non-negative.
void HVXMainScreenModeSize(int32_t size[2]);
// Minutes east of UTC plus 1440 (1440 is UTC itself).
int32_t HVXTimeZoneOffsetMinutes();
