// What a box paints besides its colour and border, as Chromium paints it: its shadows (outer ones
// beneath the box and outside its border box, inset ones inside its padding box, each of the
// rounded shape the box has, grown by its spread and blurred as the canvas blurs a shadow), its
// background layers (a picture or a gradient each, the last beneath, sized by background-size,
// placed in the padding box by background-position and repeated by background-repeat over the
// border box), and its text's shadows beneath the text.
#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/webkit/detail/LaidOut.h"

#include <vector>

namespace CoreGraphics {
class Context;
class TextLayout;
} // namespace CoreGraphics

namespace WebKit::detail {

// How large `size` (in the context's user space) is in the device's pixels, whole.
CoreGraphics::Size devicePixels(const CoreGraphics::Context& context, CoreGraphics::Size size);

// The box's outer or inset shadows; `rect` is its border box, `radius` its corners'.
void paintBoxShadows(CoreGraphics::Context& context, const CoreGraphics::Rect& rect, const LaidOut::Look& box,
                     CoreGraphics::Float radius, bool inset);
// The background's layers over `area` (the border box, or the whole canvas for the root's
// background), placed in `positioning` (the padding box, or the root's), within the corners of
// `radius`.
void paintBackgroundLayers(CoreGraphics::Context& context, const CoreGraphics::Rect& area,
                           const CoreGraphics::Rect& positioning, const LaidOut::Look& box,
                           CoreGraphics::Float radius);
// The text's shadows, the last beneath the others.
void paintTextShadows(CoreGraphics::Context& context, const CoreGraphics::TextLayout& text,
                      CoreGraphics::Point origin, const std::vector<CssShadow>& shadows);
// The box with what its outer shadows cover (what the painter must not skip as out of sight).
CoreGraphics::Rect inkBounds(const CoreGraphics::Rect& rect, const LaidOut::Look& box);

} // namespace WebKit::detail
