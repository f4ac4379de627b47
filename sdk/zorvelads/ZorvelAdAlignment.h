// The alignment letters of an ad space's layout ("t", "m", "b" vertically; "l", "c", "r"
// horizontally; anything else "unknown") and where an ad of a size sits in its container: left,
// right or centred, top, bottom or in the middle, unrounded and unclamped (an ad wider than its
// container gets a negative x). Network plug-ins place their own views with the same rule.
//
//     CoreGraphics::Rect place = ZorvelAdAlignment::getBoundsForAdVertical("b", "c", ad, container);
#pragma once

#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class ZorvelAdAlignment {
public:
    enum Alignment : int32_t { Top, Middle, Bottom, Left, Centre, Right, Unknown };

    ZorvelAdAlignment() = delete;

    static const std::vector<std::string>& adAlignmentArrayInstance();
    static std::string adAlignmentEnumToString(int32_t alignment);
    // The letter's position in the table; Unknown for none or a text not in it.
    static int32_t adAlignmentStringToEnum(const std::optional<std::string>& letter);
    static CoreGraphics::Rect getBoundsForAdVertical(const std::optional<std::string>& vertical,
                                                     const std::optional<std::string>& horizontal,
                                                     const CoreGraphics::Rect& adFrame,
                                                     const CoreGraphics::Rect& viewContainerFrame);
    static CoreGraphics::Rect getBoundsForAdTypeVertical(int32_t vertical, int32_t horizontal,
                                                         const CoreGraphics::Rect& adFrame,
                                                         const CoreGraphics::Rect& viewContainerFrame);
};
