// How the bars and their buttons look when no image of the caller's replaces them: the
// application's dark-blue bands (black for the black styles, shaded from the tint colour when
// one is set), bordered buttons as lighter rounded bodies (the done style in the accent blue,
// the back button pointing left), and count badges as red-orange capsules. One family with
// the images the build draws.
#pragma once

#include "platform/graphics/Context.h"
#include "platform/uikit/BarStyle.h"
#include "platform/uikit/Color.h"

#include <optional>
#include <string_view>

namespace UIKit::detail {

struct BarLook {
    BarStyle style = BarStyle::Default;
    std::optional<Color> tint;
    friend bool operator==(const BarLook&, const BarLook&) = default;
};

// Which edge of a band carries the accent line: the one facing the content.
enum class BarEdge { Top, Bottom };

void drawBarBackground(CoreGraphics::Context& context, const CoreGraphics::Rect& bounds, const BarLook& look,
                       BarEdge contentEdge);

enum class ButtonShape { Bordered, Done, Back };
void drawButtonBody(CoreGraphics::Context& context, const CoreGraphics::Rect& rect, const BarLook& look,
                    ButtonShape shape, bool highlighted);

// A capsule at least as wide as it is high, its right edge and top at `topRight`.
CoreGraphics::Rect badgeRect(std::string_view text, CoreGraphics::Point topRight);
void drawBadge(CoreGraphics::Context& context, std::string_view text, CoreGraphics::Point topRight);

// One line of bold text centred in `rect` (truncated at its tail), in `color` with the bars'
// dark shadow a point above it.
void drawBarText(CoreGraphics::Context& context, std::string_view text, const CoreGraphics::Rect& rect,
                 CoreGraphics::Float fontSize, const Color& color);
// The size drawBarText needs for the text on one line.
CoreGraphics::Size barTextSize(std::string_view text, CoreGraphics::Float fontSize);

} // namespace UIKit::detail
