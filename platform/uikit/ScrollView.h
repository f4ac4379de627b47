// A view whose content is larger than itself and moves under it. The content offset is the
// bounds origin, as on the platform, so the subviews (placed in content coordinates) move
// with it and nothing else needs to know; the content size and the content inset decide how
// far the offset may go: from (-left, -top) to the content's far edges plus the right and
// bottom insets, less the view's size (never below the near limit).
//
// The content moves in four ways, each telling the delegate of every offset change:
// - setContentOffset without animation, at once (nothing clamps it);
// - setContentOffset, scrollRectToVisible or a status-bar tap with animation: the offset
//   moves on the clock (about 60 steps a second, easing out over 0.3 s), and the delegate
//   hears didEndScrollingAnimation (or didScrollToTop) at its end;
// - a finger: the scroll view's own pan recogniser (GestureRecognizer.h) watches every touch
//   that lands inside it; one that moves more than 10 points along a way the content can move
//   starts a drag, which takes the touch from the views (the view that had it hears
//   touchesCancelled, so a button under the finger does not fire, and other recognisers on
//   the way fail) and moves the content with the finger. Past the edges the content follows
//   half as far when it bounces, not at all when it does not. Lifting the finger ends the
//   drag; the content then goes on moving (decelerates) when it was pulled past an edge (back
//   to the edge), when paging (to the nearest page in the finger's direction) or when the
//   finger was still moving (a distance that grows with the speed, kept inside the edges),
//   and the delegate hears didEndDecelerating when it rests. A touch that lands while the
//   content moves stops it and is taken at once: the content never sees it;
// - dragBy: the same drag without a touch, for the touch driver.
// The content can move along an axis when it is larger than the view there (with the insets)
// or when the view always bounces along it.
//
// The pan recogniser is a built-in part: scroll views (tables, text views and every subclass)
// are made with Object::create, which puts it on the view.
//
//     auto scroller = Foundation::Object::create<UIKit::ScrollView>(CoreGraphics::Rect{0, 0, 320, 460});
//     scroller->setContentSize({320, 2000});
//     scroller->setContentOffset({0, 500}, true);
//
// Scroll views are main-thread objects.
#pragma once

#include "platform/uikit/ScrollViewDelegate.h"
#include "platform/uikit/View.h"

#include <memory>
#include <optional>

namespace Foundation {
class Timer;
}

namespace UIKit {

namespace detail {
class ScrollViewPanRecognizer;
}

using EdgeInsets = CoreGraphics::EdgeInsets;

class ScrollView : public Foundation::Named<ScrollView, "UIScrollView", View> {
public:
    ScrollView();
    explicit ScrollView(const Rect& frame);
    ~ScrollView() override;

    Size contentSize() const { return m_contentSize; }
    void setContentSize(Size size);
    Point contentOffset() const { return bounds().origin; }
    // Stops any animation or deceleration first.
    void setContentOffset(Point offset);
    void setContentOffset(Point offset, bool animated);
    const EdgeInsets& contentInset() const { return m_contentInset; }
    void setContentInset(const EdgeInsets& inset);
    const EdgeInsets& scrollIndicatorInsets() const { return m_scrollIndicatorInsets; }
    void setScrollIndicatorInsets(const EdgeInsets& insets) { m_scrollIndicatorInsets = insets; }
    // Moves the content as little as shows the rectangle (content coordinates), within the
    // edges; a rectangle larger than the view shows its top left.
    void scrollRectToVisible(const Rect& rect, bool animated);

    bool bounces() const { return m_bounces; }
    void setBounces(bool bounces) { m_bounces = bounces; }
    bool alwaysBounceVertical() const { return m_alwaysBounceVertical; }
    void setAlwaysBounceVertical(bool bounce) { m_alwaysBounceVertical = bounce; }
    bool alwaysBounceHorizontal() const { return m_alwaysBounceHorizontal; }
    void setAlwaysBounceHorizontal(bool bounce) { m_alwaysBounceHorizontal = bounce; }
    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool enabled) { m_scrollEnabled = enabled; }
    // Pages are the view's size.
    bool isPagingEnabled() const { return m_pagingEnabled; }
    void setPagingEnabled(bool enabled) { m_pagingEnabled = enabled; }
    bool showsHorizontalScrollIndicator() const { return m_showsHorizontalScrollIndicator; }
    void setShowsHorizontalScrollIndicator(bool shows) { m_showsHorizontalScrollIndicator = shows; }
    bool showsVerticalScrollIndicator() const { return m_showsVerticalScrollIndicator; }
    void setShowsVerticalScrollIndicator(bool shows) { m_showsVerticalScrollIndicator = shows; }
    bool scrollsToTop() const { return m_scrollsToTop; }
    void setScrollsToTop(bool scrolls) { m_scrollsToTop = scrolls; }

    bool isDragging() const { return m_dragging; }
    // Moving on after a drag.
    bool isDecelerating() const;

    std::shared_ptr<ScrollViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { m_delegate = std::move(delegate); }

    // A finger that lands, moves by `translation` (in the superview's coordinates: up is
    // negative y, and moves the content up) and lifts at `velocity` (points a second, in the
    // same coordinates), with the delegate calls and the motion that follow a drag. Nothing
    // happens when scrolling is off.
    void dragBy(Point translation, Point velocity = {});

    // A tap on the status bar: when exactly one visible scroll view of the window scrolls to
    // the top and its delegate allows it, it moves to its top edge with animation and then
    // tells its delegate didScrollToTop. True when one moved.
    static bool scrollToTopForStatusBarTap(const std::shared_ptr<Window>& window);

    void setBounds(const Rect& bounds) override;

protected:
    // Puts the pan recogniser on the view.
    void didCreate() override;
    // The range the content offset rests in.
    Point minimumContentOffset() const;
    Point maximumContentOffset() const;
    Point clampedContentOffset(Point offset) const;

private:
    friend class detail::ScrollViewPanRecognizer;

    enum class MotionKind { Animation, Deceleration, ScrollToTop };
    struct Motion {
        Point from;
        Point to;
        double start = 0;
        double duration = 0;
        MotionKind kind = MotionKind::Animation;
    };
    bool canScrollHorizontally() const;
    bool canScrollVertically() const;
    // Animating, decelerating or scrolling to the top.
    bool isMoving() const { return m_motion.has_value(); }
    void beginDrag();
    // The finger is `translation` away from where the drag started.
    void dragTo(Point translation);
    void endDrag(Point velocity);
    void startMotion(Point to, double duration, MotionKind kind);
    void stopMotion();
    void stepMotion();

    Size m_contentSize;
    EdgeInsets m_contentInset;
    EdgeInsets m_scrollIndicatorInsets;
    std::weak_ptr<ScrollViewDelegate> m_delegate;
    std::shared_ptr<detail::ScrollViewPanRecognizer> m_pan;
    Point m_dragStartOffset;
    std::optional<Motion> m_motion;
    std::shared_ptr<Foundation::Timer> m_motionTimer;
    bool m_dragging = false;
    bool m_bounces = true;
    bool m_alwaysBounceVertical = false;
    bool m_alwaysBounceHorizontal = false;
    bool m_scrollEnabled = true;
    bool m_pagingEnabled = false;
    bool m_showsHorizontalScrollIndicator = true;
    bool m_showsVerticalScrollIndicator = true;
    bool m_scrollsToTop = true;
};

} // namespace UIKit
