// What a scroll view tells its delegate as its content moves: every change of the content
// offset (didScroll, also while an animation or a deceleration runs), the start and end of a
// drag by a finger (with whether the content goes on moving after it), the end of the motion
// that follows a drag (didEndDecelerating), the end of an animated setContentOffset or
// scrollRectToVisible (didEndScrollingAnimation), and the scroll to the top that a tap on the
// status bar asks for. Every method is optional; the defaults do nothing (and allow the
// scroll to the top).
#pragma once

namespace UIKit {

class ScrollView;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;

    virtual void scrollViewDidScroll(ScrollView& scrollView) {}
    virtual void scrollViewWillBeginDragging(ScrollView& scrollView) {}
    // scrollViewDidEndDragging:willDecelerate:
    virtual void scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) {}
    virtual void scrollViewDidEndDecelerating(ScrollView& scrollView) {}
    virtual void scrollViewDidEndScrollingAnimation(ScrollView& scrollView) {}
    virtual bool scrollViewShouldScrollToTop(ScrollView& scrollView) { return true; }
    virtual void scrollViewDidScrollToTop(ScrollView& scrollView) {}
};

} // namespace UIKit
