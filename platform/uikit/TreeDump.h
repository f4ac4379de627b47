// The view-tree dump: what a picture of a window shows (the same windows the paint pass draws,
// Painter::shownWindows), as data and as JSON, after the same layout pass. Per view: its class,
// the nib it came from, its frame in its window's coordinates, alpha, hidden, tag, accessibility
// label, background colour, what the view says about itself (View::describe: text, font,
// colours, image names, control state, table rows, ...), the controller whose view it is (its
// class, title, nib, the controller it presents and its own facts, ViewController::describe),
// and its subviews back to front. Around the windows: the screen, the status bar, the alerts
// shown (the visible views that describe an "alert") and the first responder.
//
//     {"screen": {"width": 768, "height": 1024, "scale": 1}, "orientation": 1,
//      "statusBar": {"hidden": false, "frame": [0, 0, 768, 20]},
//      "windows": [{"class": "UIWindow", "frame": [...], ..., "level": 0, "key": true,
//                   "subviews": [...]}],
//      "alerts": [{"title": ..., "message": ..., "buttons": [...]}],
//      "firstResponder": {"class": "UITextField", "window": 0, "path": "0/3"}}
//
// A first responder's path is its subview indices from its window, "/"-separated; frames are
// [x, y, width, height], rounded to thousandths. It also answers what the shell's `expect` and
// the touch driver ask: whether a view can be seen, and which visible views show a text.
// Main thread only.
#pragma once

#include "platform/foundation/Value.h"
#include "platform/graphics/Geometry.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace UIKit {

class View;
class Window;

class TreeDump {
public:
    // The dump of a picture of `window` (null: the key window); with no such window, only the
    // screen and the status bar.
    static Foundation::Dictionary dump(const std::shared_ptr<Window>& window);
    // One view and its subtree.
    static Foundation::Dictionary describeView(const View& view);
    // What the view says about itself (View::describe) alone.
    static Foundation::Dictionary facts(const View& view);
    // Indented JSON, keys in their order; whole numbers without a fraction.
    static std::string json(const Foundation::Value& value);

    // The part of the view a person can see, in its window's coordinates: nothing when it or
    // an ancestor is hidden or fully transparent, or when its clipping ancestors, its window
    // and the screen leave none of it.
    static std::optional<CoreGraphics::Rect> visibleRect(const View& view);
    // The views a person can see in the windows a picture of `window` shows, front to back:
    // those with a visible part that nothing painted later (outside their own subtree: a view
    // in front such as the launch splash, a later window) hides whole behind an opaque
    // background.
    static std::vector<std::shared_ptr<View>> visibleViews(const std::shared_ptr<Window>& window);
    // Those of them whose "text" holds `text`.
    static std::vector<std::shared_ptr<View>> viewsShowingText(const std::shared_ptr<Window>& window,
                                                               std::string_view text);
};

} // namespace UIKit
