// Painting a laid-out page, and finding what it paints on top at a point. Both walk the paint
// order the stacking pass wrote: boxes paint their background (filling the whole canvas for the
// root's or the body's) and border, pictures fill their content box, frames show an outline,
// controls draw their look, text runs their glyphs with underline and line-through; each within
// the clip of what holds it, and not at all when visibility:hidden. The hit test takes the last
// piece painted under the point, blocks counting over their whole box.
#pragma once

#include "platform/webkit/Layout.h"
#include "platform/webkit/detail/LaidOut.h"

namespace CoreGraphics {
class Context;
}

namespace WebKit::detail {

// Draws the page at the context's origin in page coordinates; only what lies within the
// context's clip is drawn. Canvas elements show what `canvases` gives for them.
void paintLaidOut(const LaidOut& tree, CoreGraphics::Context& context,
                  const Layout::CanvasSource& canvases = {});
// The element painted on top at `point` (page coordinates), or null.
const Element* elementPaintedAt(const LaidOut& tree, CoreGraphics::Point point);

} // namespace WebKit::detail
