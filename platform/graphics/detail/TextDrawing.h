// What the drawing context needs of a text layout: painting its visible lines with the
// context's current source, and the box its glyphs may cover.
#pragma once

#include "platform/graphics/Geometry.h"

#include <cairo.h>

namespace CoreGraphics {
class TextLayout;
}

namespace CoreGraphics::detail {

// The layout's visible lines, the top left of its box at `origin` (user space).
void showTextLayout(cairo_t* cr, const TextLayout& layout, Point origin);
// The user-space box of the visible lines' glyphs and line boxes together.
Rect textInkBox(const TextLayout& layout, Point origin);

} // namespace CoreGraphics::detail
