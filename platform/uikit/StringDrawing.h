// NSString's UIKit drawing and measuring (sizeWithFont:…, drawInRect:withFont:…,
// drawAtPoint:withFont:…) for UTF-8 text. Sizes are answered rounded up to whole points, as
// the platform answers them; drawing goes into the current context (GraphicsContext.h) in its
// fill colour, at unrounded positions, and answers the size drawn.
//
// A height limit allows as many whole lines as fit in it, at least one; the line-break mode
// decides what happens at the width (TextLayout.h).
#pragma once

#include "platform/graphics/TextLayout.h"
#include "platform/uikit/Font.h"

#include <string_view>

namespace UIKit {

using LineBreakMode = CoreGraphics::LineBreakMode;
using TextAlignment = CoreGraphics::TextAlignment;

// A width or height at or beyond this is no limit (callers pass CGFLOAT_MAX and the like).
inline constexpr Float UnlimitedTextExtent = 1e7;

// One line.
CoreGraphics::Size sizeWithFont(std::string_view text, const Font& font);
// One line within `width` (sizeWithFont:forWidth:lineBreakMode:).
CoreGraphics::Size sizeWithFont(std::string_view text, const Font& font, Float width, LineBreakMode mode);
// Lines within the width, as many as the height allows (sizeWithFont:constrainedToSize:…).
CoreGraphics::Size sizeWithFont(std::string_view text, const Font& font, CoreGraphics::Size constrainedToSize,
                                LineBreakMode mode = LineBreakMode::WordWrap);

// One line, its box's top left at `point`.
CoreGraphics::Size drawAtPoint(std::string_view text, CoreGraphics::Point point, const Font& font);
CoreGraphics::Size drawAtPoint(std::string_view text, CoreGraphics::Point point, Float width,
                               const Font& font, LineBreakMode mode);
// Lines within the rectangle, aligned within its width.
CoreGraphics::Size drawInRect(std::string_view text, const CoreGraphics::Rect& rect, const Font& font,
                              LineBreakMode mode = LineBreakMode::WordWrap,
                              TextAlignment alignment = TextAlignment::Left);

} // namespace UIKit
