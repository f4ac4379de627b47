// The paint pass: what the screen shows, drawn with the Core Graphics context on Cairo. It
// paints a window and every visible window above it (alerts, the keyboard), back to front,
// then the status bar on top, into an opaque picture of the screen's pixel size (its points
// times its scale), after running each window's pending layout. It only reads the tree: the
// frames layout set, the looks views and their layers keep, and each view's drawRect; the one
// thing it changes is the display marks, which it clears on the views it has drawn.
//
// Each view is painted in its superview's space turned into its own bounds space (its centre,
// transform about the centre and bounds origin), in subview order:
//     skipped when hidden or at alpha 0;
//     with alpha below 1 or a layer shadow, the whole view is drawn as one group, composited
//     at its alpha and casting its layer's shadow from everything drawn in it;
//     the background colour (rounded with the layer's corner radius);
//     with clipsToBounds (masksToBounds), a clip to the bounds (rounded) for all that follows;
//     drawRect, with the context current for UIKit's drawing and clipped to the bounds, into
//     a backing store of its own (Context::beginBackingStore), as on the platform: clearing or
//     copying there changes only the view's own drawing, never what lies beneath;
//     the subviews;
//     the layer's border on top, inside the bounds.
//
//     auto png = UIKit::Painter::screenPNG(window); // nothing when no window is given or key
//
// Main thread only.
#pragma once

#include "platform/foundation/Data.h"
#include "platform/graphics/Context.h"

#include <memory>
#include <optional>
#include <vector>

namespace UIKit {

class View;
class Window;

class Painter {
public:
    // The windows a picture of `window` shows: it, then the visible windows above it, back to
    // front. A null window means the screen: every visible window (none while no window is
    // key).
    static std::vector<std::shared_ptr<Window>> shownWindows(std::shared_ptr<Window> window);

    // The screen showing `window` (see shownWindows) and the status bar, unless hidden.
    // Nothing when there is no such window.
    static std::shared_ptr<CoreGraphics::Context> renderScreen(const std::shared_ptr<Window>& window);
    static std::optional<Foundation::Data> screenPNG(const std::shared_ptr<Window>& window);

    // Paints `view` and its subtree into `context`, whose user space is the view's superview's
    // (the screen's for a window). The context is current (GraphicsGetCurrentContext) while
    // the views draw.
    static void paintView(const std::shared_ptr<CoreGraphics::Context>& context, View& view);
    // The status bar in the screen's space: along the top of the interface as the status bar
    // is turned, black, with the carrier (or the device's model), the clock's time and the
    // battery.
    static void paintStatusBar(const std::shared_ptr<CoreGraphics::Context>& context);

private:
    static void paint(CoreGraphics::Context& context, View& view);
};

} // namespace UIKit
