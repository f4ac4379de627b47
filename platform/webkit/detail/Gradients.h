// CSS gradients: read from the function a value names them with, and painted as the image of a
// box they fill. A linear gradient runs along a line through the box's centre at its angle, as long
// as the box's corners need (towards a corner, at the angle that box's diagonal gives); the
// -webkit- form's corners run from corner to corner. A radial one grows from its centre to the
// ending shape its size keyword or radii give (an ellipse drawn as a circle scaled). The old
// -webkit-gradient runs between its two points (and circles). Stops without a place share the room
// between their neighbours, a place before the one above it is moved up to it, and colours blend
// premultiplied, as Chromium blends them, so a stop that is transparent does not darken its
// neighbours.
#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/webkit/detail/CssTokenizer.h"
#include "platform/webkit/detail/PaintValues.h"

#include <optional>
#include <vector>

namespace CoreGraphics {
class Context;
}

namespace WebKit::detail {

// The gradient a function component (linear-gradient(…) and the rest, with its arguments) gives;
// nothing for another function or one not valid.
std::optional<CssGradient> gradientOf(const std::vector<CssToken>& function);

// Paints the gradient as the image of `box`, within the context's clip (beyond the box it goes
// on as its end colours); its currentcolor stops are of the colour they were read with.
void paintGradient(CoreGraphics::Context& context, const CssGradient& gradient,
                   const CoreGraphics::Rect& box);

} // namespace WebKit::detail
