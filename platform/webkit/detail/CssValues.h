// A CSS colour as pages write it, for the style properties and presentational attributes.
#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"

#include <optional>
#include <string_view>

namespace WebKit::detail {

// A colour as pages write it: a CSS colour name, #rgb, #rrggbb, rgb(…), rgba(…), hsl(…) or
// hsla(…); "transparent" is clear. Nothing for anything else.
std::optional<CoreGraphics::Color> parseCssColor(std::string_view text);

} // namespace WebKit::detail
