// The blur behind shadows: a Gaussian of a given standard deviation over an A8 surface's
// coverage, approximated by three box blurs each way, in place. Edges blur against transparency.
#pragma once

#include "platform/graphics/Geometry.h"

#include <cairo.h>

namespace CoreGraphics::detail {

// `sigma` in pixels; a blur narrower than one pixel's box leaves the surface as it is.
void blurA8(cairo_surface_t* surface, Float sigma);

} // namespace CoreGraphics::detail
