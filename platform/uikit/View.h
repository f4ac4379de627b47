// A rectangle of the interface: the node of the view tree. A view has a frame in its
// superview's coordinates (derived, as on the platform, from its centre, its bounds size and
// its transform, all kept in its layer), its own bounds, the looks the paint pass reads (alpha,
// hidden, background, clipping, content mode) and its subviews, back to front. It belongs to
// at most one superview, holds its subviews, and reaches its superview and window weakly.
//
// Three passes read the one tree. Layout sets frames: a view that changed asks for it
// (setNeedsLayout) and its window runs one pass for all such requests on a later turn of the
// main run loop, or at once before painting, hit testing and dumps; the pass calls
// layoutSubviews on each marked view, parents before their children, once. Autoresizing is
// not deferred: when a view's bounds size changes its subviews follow their autoresizing masks
// at once. Painting reads the views and calls drawRect on those that draw; a view whose content
// changed marks itself (setNeedsDisplay) and is never drawn on the spot. Hit testing finds the
// deepest view under a point that takes touches.
//
// The display pass mirrors the layout pass. The first change in a turn that alters what a
// window shows posts one display pass for that window on a later turn of the main run loop: a
// view marking its content (setNeedsDisplay), or changing its place or looks (frame, bounds,
// centre, transform, alpha, hidden, background, clipping, content mode, its subviews). Setting
// a value a view already has changes nothing and posts nothing; views outside a window post
// nothing. The pass runs the window's pending layout (whatever that changes is part of it) and
// counts itself; what shows the screen (the shell's desktop window) draws it again when, and
// only when, a pass ran. The marks stay for the paint pass, which clears them as it draws.
//
// Hit testing's contract. hitTest(point, event) answers; it does not act. Probes (the touch
// driver finding a window or a scroll view, the tour looking for what covers a view) pass no
// event; only delivery (Window::sendEvent, for a touch that begins) passes the touches event.
// Nothing changes state in a hit test (no flags, no marks, no moves, no re-entering a
// superview's hit test to look below oneself) except a view whose class says so in its header,
// and such a view acts only when the event is given.
//
// View animations apply their final values at once and keep only their timing: completions
// and did-stop callbacks run on the clock after delay + duration, in order, and a zero-length
// animation completes on a later turn of the main run loop, never inside the call.
//
//     auto panel = std::make_shared<UIKit::View>(CoreGraphics::Rect{0, 0, 320, 44});
//     panel->setAutoresizingMask(UIKit::ViewAutoresizingFlexibleWidth);
//     window->addSubview(panel);
//
// Views are main-thread objects.
#pragma once

#include "platform/foundation/Value.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Layer.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Responder.h"
#include "platform/uikit/ViewAnimationOptions.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace CoreGraphics {
class Context;
class KeptDrawing;
} // namespace CoreGraphics

namespace UIKit {

class GestureRecognizer;
class MotionEffect;
class ViewController;
class Window;

using ViewAutoresizing = unsigned;
inline constexpr ViewAutoresizing ViewAutoresizingNone = 0;
inline constexpr ViewAutoresizing ViewAutoresizingFlexibleLeftMargin = 1u << 0;
inline constexpr ViewAutoresizing ViewAutoresizingFlexibleWidth = 1u << 1;
inline constexpr ViewAutoresizing ViewAutoresizingFlexibleRightMargin = 1u << 2;
inline constexpr ViewAutoresizing ViewAutoresizingFlexibleTopMargin = 1u << 3;
inline constexpr ViewAutoresizing ViewAutoresizingFlexibleHeight = 1u << 4;
inline constexpr ViewAutoresizing ViewAutoresizingFlexibleBottomMargin = 1u << 5;

enum class ViewContentMode : int {
    ScaleToFill = 0,
    ScaleAspectFit = 1,
    ScaleAspectFill = 2,
    Redraw = 3,
    Center = 4,
    Top = 5,
    Bottom = 6,
    Left = 7,
    Right = 8,
    TopLeft = 9,
    TopRight = 10,
    BottomLeft = 11,
    BottomRight = 12,
};

class View : public Foundation::Named<View, "UIView", Responder> {
public:
    using Point = CoreGraphics::Point;
    using Size = CoreGraphics::Size;
    using Rect = CoreGraphics::Rect;
    using AffineTransform = CoreGraphics::AffineTransform;

    View();
    explicit View(const Rect& frame);
    ~View() override;

    // Geometry.
    Rect frame() const { return m_layer->frame(); }
    virtual void setFrame(const Rect& frame);
    Rect bounds() const { return m_layer->bounds(); }
    virtual void setBounds(const Rect& bounds);
    Point center() const { return m_layer->position(); }
    virtual void setCenter(Point center);
    AffineTransform transform() const { return m_layer->affineTransform(); }
    virtual void setTransform(const AffineTransform& transform);
    const std::shared_ptr<QuartzCore::Layer>& layer() const { return m_layer; }

    // Looks.
    double alpha() const { return m_layer->opacity(); }
    // Clamped to 0–1.
    virtual void setAlpha(double alpha);
    bool isHidden() const { return m_layer->isHidden(); }
    virtual void setHidden(bool hidden);
    bool isOpaque() const { return m_opaque; }
    void setOpaque(bool opaque) { m_opaque = opaque; }
    // Nothing: no background.
    const std::optional<Color>& backgroundColor() const { return m_backgroundColor; }
    virtual void setBackgroundColor(std::optional<Color> color);
    bool clipsToBounds() const { return m_layer->masksToBounds(); }
    void setClipsToBounds(bool clips);
    ViewContentMode contentMode() const { return m_contentMode; }
    void setContentMode(ViewContentMode mode);
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    // The tree.
    std::shared_ptr<View> superview() const { return m_superview.lock(); }
    const std::vector<std::shared_ptr<View>>& subviews() const { return m_subviews; }
    // The window at the root of the tree this view is in (itself for a window), if any.
    std::shared_ptr<Window> window() const;
    // Adds on top; a subview already here moves to the top; a view of another superview
    // leaves it first. A view cannot hold itself or an ancestor (ignored).
    void addSubview(const std::shared_ptr<View>& view);
    // Past the end: on top.
    void insertSubviewAtIndex(const std::shared_ptr<View>& view, size_t index);
    // A sibling that is not a subview: on top.
    void insertSubviewAboveSubview(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling);
    void insertSubviewBelowSubview(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling);
    void bringSubviewToFront(const std::shared_ptr<View>& view);
    void sendSubviewToBack(const std::shared_ptr<View>& view);
    void exchangeSubviewAtIndex(size_t index1, size_t index2);
    virtual void removeFromSuperview();
    // True for the view itself too.
    bool isDescendantOfView(const std::shared_ptr<View>& view) const;
    // This view or the first descendant with the tag, depth first in subview order.
    std::shared_ptr<View> viewWithTag(int tag);

    // Moves through the tree, in the order they come: will move to superview, will move to
    // window (this view and its subtree, when the window changes), did move to window, did
    // move to superview, then the new superview's didAddSubview. Removal tells the old
    // superview willRemoveSubview first.
    virtual void willMoveToSuperview(const std::shared_ptr<View>& newSuperview) {}
    virtual void didMoveToSuperview() {}
    virtual void willMoveToWindow(const std::shared_ptr<Window>& newWindow) {}
    virtual void didMoveToWindow() {}
    virtual void didAddSubview(const std::shared_ptr<View>& subview) {}
    virtual void willRemoveSubview(const std::shared_ptr<View>& subview) {}

    // Autoresizing: how this view follows its superview's bounds size.
    ViewAutoresizing autoresizingMask() const { return m_autoresizingMask; }
    void setAutoresizingMask(ViewAutoresizing mask) { m_autoresizingMask = mask; }
    bool autoresizesSubviews() const { return m_autoresizesSubviews; }
    void setAutoresizesSubviews(bool autoresizes) { m_autoresizesSubviews = autoresizes; }

    // Layout.
    void setNeedsLayout();
    bool needsLayout() const { return m_needsLayout; }
    // Runs the layout this view and its subtree asked for, now.
    void layoutIfNeeded();
    // Sets the subviews' frames; the base does nothing.
    virtual void layoutSubviews() {}
    // The size the view would like within `size`; the base answers its current size.
    virtual Size sizeThatFits(Size size) const;
    // Resizes to sizeThatFits, keeping the frame's origin.
    void sizeToFit();

    // Display: marks for the paint pass, and the window's display pass (see above).
    void setNeedsDisplay();
    void setNeedsDisplayInRect(const Rect& rect);
    // Custom drawing into the view's bounds; the base draws nothing.
    virtual void drawRect(CoreGraphics::Context& context, const Rect& rect) {}

    // What the view-tree dump says about this view beyond what every view has (the dump itself
    // writes class, nib, frame, alpha, hidden, tag, accessibility label and background): an
    // override adds its own facts after its base class's, under the dump's keys where one fits:
    //     "text"        the text a person reads on it (a label's text, a button's current title,
    //                   a text field's text); the shell's `expect` looks for it here
    //     "placeholder" the placeholder text shown while a text field is empty
    //     "font"        the font's name and size, "HelveticaNeue-Bold 15"
    //     "textColor", "tintColor", ... colours as Color::description()
    //     "image", "backgroundImage"  the image's resourceName (empty: an image without one)
    //     "state"       {"enabled", "selected", "highlighted"} of a control
    //     "sections"    a table's row count per section; "visibleRows" its visible index paths
    //                   as [section, row] pairs
    //     "url"         a web view's address
    //     "alert"       an alert or action sheet: {"title", "message", "buttons": [titles]}; the
    //                   dump lists these views under "alerts" and the touch driver presses
    //                   their buttons by tapping the subview whose "text" is the title
    virtual void describe(Foundation::Dictionary& facts) const {}

    // Coordinates, through every transform on the way. A null view means this view's window
    // (its topmost ancestor when it is in none); views of different windows convert through
    // the screen.
    Point convertPointToView(Point point, const std::shared_ptr<View>& view) const;
    Point convertPointFromView(Point point, const std::shared_ptr<View>& view) const;
    Rect convertRectToView(const Rect& rect, const std::shared_ptr<View>& view) const;
    Rect convertRectFromView(const Rect& rect, const std::shared_ptr<View>& view) const;

    // Events. hitTest answers the deepest view under the point (in this view's coordinates)
    // that takes touches: not hidden, alpha 0.01 or more, user interaction on, the point
    // inside it (so a subview outside its superview's bounds is never hit); later subviews
    // first. Nothing when this view itself does not qualify. `event` is null for a probe and
    // the touches event only when a touch is being delivered (see the contract above).
    virtual std::shared_ptr<View> hitTest(Point point, const Event* event);
    virtual bool pointInside(Point point, const Event* event) const;
    bool isUserInteractionEnabled() const { return m_userInteractionEnabled; }
    virtual void setUserInteractionEnabled(bool enabled) { m_userInteractionEnabled = enabled; }
    bool isExclusiveTouch() const { return m_exclusiveTouch; }
    void setExclusiveTouch(bool exclusive) { m_exclusiveTouch = exclusive; }
    bool isMultipleTouchEnabled() const { return m_multipleTouchEnabled; }
    void setMultipleTouchEnabled(bool enabled) { m_multipleTouchEnabled = enabled; }
    // Recognisers watching the touches of this view and its subviews (GestureRecognizer.h).
    // A recogniser belongs to one view: adding it here takes it from any other.
    void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    void removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const
    {
        return m_gestureRecognizers;
    }
    // Motion effects (MotionEffect.h), in the order added; adding one the view has does nothing.
    void addMotionEffect(const std::shared_ptr<MotionEffect>& effect);
    void removeMotionEffect(const std::shared_ptr<MotionEffect>& effect);
    const std::vector<std::shared_ptr<MotionEffect>>& motionEffects() const { return m_motionEffects; }
    // How the touch driver and the dump name the view; empty: none.
    const std::string& accessibilityLabel() const { return m_accessibilityLabel; }
    void setAccessibilityLabel(std::string label) { m_accessibilityLabel = std::move(label); }
    // Where the first link whose text holds `text` lies among what this view shows, in its own
    // coordinates; nothing for a view that shows no links (a web view answers for its page).
    // The touch driver's tapLink asks every visible view.
    virtual std::optional<Rect> rectOfLink(std::string_view text) const { return std::nullopt; }

    // The controller whose view this is, else the superview.
    std::shared_ptr<Responder> nextResponder() const override;

    // Block animations: `animations` runs at once; `completion` (finished = YES) runs on the
    // clock after delay + duration. With ViewAnimationOptionRepeat it never completes.
    static void animateWithDuration(double duration, std::function<void()> animations);
    static void animateWithDuration(double duration, std::function<void()> animations,
                                    std::function<void(bool finished)> completion);
    static void animateWithDuration(double duration, double delay, ViewAnimationOptions options,
                                    std::function<void()> animations,
                                    std::function<void(bool finished)> completion);
    // Puts `to` in `from`'s place in its superview (or, with ShowHideTransitionViews, hides
    // `from` and shows `to`), then completes as an animation of the duration.
    static void transitionFromView(const std::shared_ptr<View>& from, const std::shared_ptr<View>& to,
                                   double duration, ViewAnimationOptions options,
                                   std::function<void(bool finished)> completion);

    // Begin/commit animations. Between the two the settings apply to the animation being
    // built; committing schedules its did-stop callback (with the identifier and context
    // given to beginAnimations) after delay + duration (0.2 s unless set). The callback runs
    // only while the animation delegate is alive, as a message to it would.
    using AnimationDidStop =
        std::function<void(const std::string& animationID, bool finished, const Foundation::Value& context)>;
    static void beginAnimations(std::string animationID, Foundation::Value context = {});
    static void commitAnimations();
    static void setAnimationDuration(double duration);
    static void setAnimationDelay(double delay);
    static void setAnimationCurve(ViewAnimationCurve curve);
    static void setAnimationDelegate(std::weak_ptr<Foundation::Object> delegate);
    static void setAnimationDidStopSelector(AnimationDidStop didStop);
    static bool areAnimationsEnabled();
    static void setAnimationsEnabled(bool enabled);

protected:
    std::shared_ptr<Window> firstResponderWindow() const override { return window(); }
    // Whether the paint pass may show the view's last drawing again instead of calling
    // drawRect while the view is not marked for display and its bounds and place on the screen
    // are the same: only for a view whose drawing depends on nothing else. The base answers no.
    virtual bool keepsDrawing() const { return false; }

private:
    friend class Painter;
    friend class ViewController;
    friend class Window;

    // This view's coordinates to its superview's (to the screen's for a window).
    AffineTransform toSuperview() const;
    AffineTransform toScreen() const;
    // The view `view` names in conversions (a null one: the window, or the topmost ancestor).
    std::shared_ptr<const View> conversionTarget(const std::shared_ptr<View>& view) const;
    void boundsSizeChanged(Size oldSize);
    void resizeWithOldSuperviewSize(Size oldSize, Size newSize);
    // Takes `view` out of its superview (if any) and inserts it here at `index`, with the
    // hooks and the window changes.
    void attach(const std::shared_ptr<View>& view, size_t index);
    void detachSubview(const std::shared_ptr<View>& view);
    // Just below (above = 0) or above (above = 1) the sibling.
    void insertSubviewNextTo(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling,
                             size_t above);
    void tellWillMoveToWindow(const std::shared_ptr<Window>& window);
    void tellDidMoveToWindow();
    void markDescendantNeedsLayout();
    // What this view's window shows changed: the window's display pass.
    void displayChanged();
    std::optional<size_t> indexOfSubview(const View* view) const;

    std::shared_ptr<QuartzCore::Layer> m_layer;
    // The last drawing of a view that keeps it, and the bounds it was drawn in.
    std::shared_ptr<const CoreGraphics::KeptDrawing> m_keptDrawing;
    Rect m_keptBounds;
    std::weak_ptr<View> m_superview;
    std::vector<std::shared_ptr<View>> m_subviews;
    std::vector<std::shared_ptr<GestureRecognizer>> m_gestureRecognizers;
    std::vector<std::shared_ptr<MotionEffect>> m_motionEffects;
    std::weak_ptr<ViewController> m_viewController;
    std::optional<Color> m_backgroundColor;
    std::string m_accessibilityLabel;
    ViewContentMode m_contentMode = ViewContentMode::ScaleToFill;
    ViewAutoresizing m_autoresizingMask = ViewAutoresizingNone;
    int m_tag = 0;
    bool m_opaque = true;
    bool m_autoresizesSubviews = true;
    bool m_userInteractionEnabled = true;
    bool m_exclusiveTouch = false;
    bool m_multipleTouchEnabled = false;
    bool m_needsLayout = false;
    // Some view below this one needs layout.
    bool m_descendantNeedsLayout = false;
    // Frames this view sets on its subviews while laying them out do not ask it again.
    bool m_inLayoutSubviews = false;
};

} // namespace UIKit
