// The few CSS values the page layout reads from inline styles and presentational attributes:
// colours and lengths in pixels.
#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"

#include <optional>
#include <string_view>

namespace WebKit::detail {

// A colour as pages write it: a basic colour name, #rgb, #rrggbb, rgb(…) or rgba(…);
// "transparent" is clear. Nothing for anything else.
std::optional<CoreGraphics::Color> parseCssColor(std::string_view text);

// The colour among the words of a `background` shorthand ("#fff url(x.png) no-repeat").
std::optional<CoreGraphics::Color> colorInBackground(std::string_view shorthand);

// A length in pixels: "320px", "320" (as attributes and quirky styles write it) or, when
// `percentOf` is given, "50%" of it. Nothing for other units, negative or unreadable values.
std::optional<CoreGraphics::Float>
parseCssLength(std::string_view text, std::optional<CoreGraphics::Float> percentOf = std::nullopt);

} // namespace WebKit::detail
