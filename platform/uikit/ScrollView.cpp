#include "platform/uikit/ScrollView.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/foundation/Timer.h"
#include "platform/uikit/Window.h"
#include "platform/uikit/detail/ScrollViewPanRecognizer.h"

#include <algorithm>
#include <cmath>

namespace UIKit {

namespace {

constexpr double FrameInterval = 1.0 / 60;
constexpr double AnimationDuration = 0.3;
constexpr double BounceBackDuration = 0.4;
constexpr double PagingDuration = 0.3;
// Slower fingers (points a second) lift without sending the content on.
constexpr double FlickSpeed = 50;
// The content slows by this factor every millisecond after a flick.
constexpr double DecelerationRate = 0.998;

double easeOut(double t)
{
    double rest = 1 - t;
    return 1 - rest * rest * rest;
}

// Past an edge the content follows the finger half as far when it bounces.
double pulled(double value, double low, double high, bool bounces)
{
    if (value < low)
        return bounces ? low - (low - value) / 2 : low;
    if (value > high)
        return bounces ? high + (value - high) / 2 : high;
    return value;
}

// The page a drag ends on, along one axis: the next one in the finger's direction when it
// was moving, else the nearest.
double pageOffset(double offset, double pageSize, double fingerVelocity)
{
    if (pageSize <= 0)
        return offset;
    double page = offset / pageSize;
    if (fingerVelocity < -FlickSpeed)
        page = std::ceil(page);
    else if (fingerVelocity > FlickSpeed)
        page = std::floor(page);
    else
        page = std::round(page);
    return page * pageSize;
}

// How long a flick's deceleration lasts: until it moves less than half a point a millisecond
// slower, within sensible bounds.
double decelerationDuration(double distance)
{
    if (distance <= 0.5)
        return 0.2;
    double milliseconds = std::log(0.5 / distance) / std::log(DecelerationRate);
    return std::clamp(milliseconds / 1000, 0.2, 2.5);
}

void collectScrollViewsToTop(const std::shared_ptr<View>& view,
                             std::vector<std::shared_ptr<ScrollView>>& found)
{
    if (view->isHidden())
        return;
    if (auto scrollView = std::dynamic_pointer_cast<ScrollView>(view);
        scrollView && scrollView->scrollsToTop())
        found.push_back(scrollView);
    for (const auto& subview : view->subviews())
        collectScrollViewsToTop(subview, found);
}

} // namespace

ScrollView::ScrollView() : ScrollView(Rect{}) {}

ScrollView::ScrollView(const Rect& frame) : Named(frame)
{
    requireCreate();
    // The content shows only within the view, as on the platform: rows scrolled above a
    // table are not painted over what lies above it.
    setClipsToBounds(true);
}

ScrollView::~ScrollView()
{
    if (m_motionTimer)
        m_motionTimer->invalidate();
}

void ScrollView::didCreate()
{
    Named::didCreate();
    m_pan = std::make_shared<detail::ScrollViewPanRecognizer>();
    addGestureRecognizer(m_pan);
}

void ScrollView::setContentSize(Size size)
{
    Foundation::checkMainThread();
    if (size == m_contentSize)
        return;
    m_contentSize = size;
    setNeedsLayout();
}

void ScrollView::setContentInset(const EdgeInsets& inset)
{
    Foundation::checkMainThread();
    m_contentInset = inset;
    setNeedsLayout();
}

void ScrollView::setBounds(const Rect& bounds)
{
    Point old = contentOffset();
    View::setBounds(bounds);
    if (contentOffset() == old)
        return;
    auto self = this->self<ScrollView>();
    setNeedsLayout();
    if (auto delegate = this->delegate())
        delegate->scrollViewDidScroll(*this);
}

void ScrollView::setContentOffset(Point offset)
{
    Foundation::checkMainThread();
    stopMotion();
    setBounds({offset, bounds().size});
}

void ScrollView::setContentOffset(Point offset, bool animated)
{
    if (!animated)
        return setContentOffset(offset);
    Foundation::checkMainThread();
    if (offset == contentOffset())
        return;
    startMotion(offset, AnimationDuration, MotionKind::Animation);
}

void ScrollView::scrollRectToVisible(const Rect& rect, bool animated)
{
    Foundation::checkMainThread();
    Rect target = rect.standardized();
    Rect visible = bounds();
    auto axis = [](double offset, double length, double low, double high) {
        if (high - low > length || low < offset)
            return low;
        if (high > offset + length)
            return high - length;
        return offset;
    };
    Point offset =
        clampedContentOffset({axis(visible.minX(), visible.width(), target.minX(), target.maxX()),
                              axis(visible.minY(), visible.height(), target.minY(), target.maxY())});
    if (offset != contentOffset())
        setContentOffset(offset, animated);
}

// Limits.

ScrollView::Point ScrollView::minimumContentOffset() const
{
    return {-m_contentInset.left, -m_contentInset.top};
}

ScrollView::Point ScrollView::maximumContentOffset() const
{
    Point low = minimumContentOffset();
    Size size = bounds().size;
    return {std::max(low.x, m_contentSize.width + m_contentInset.right - size.width),
            std::max(low.y, m_contentSize.height + m_contentInset.bottom - size.height)};
}

ScrollView::Point ScrollView::clampedContentOffset(Point offset) const
{
    Point low = minimumContentOffset();
    Point high = maximumContentOffset();
    return {std::clamp(offset.x, low.x, high.x), std::clamp(offset.y, low.y, high.y)};
}

bool ScrollView::canScrollHorizontally() const
{
    return m_scrollEnabled &&
           (m_alwaysBounceHorizontal ||
            m_contentSize.width + m_contentInset.left + m_contentInset.right > bounds().width());
}

bool ScrollView::canScrollVertically() const
{
    return m_scrollEnabled &&
           (m_alwaysBounceVertical ||
            m_contentSize.height + m_contentInset.top + m_contentInset.bottom > bounds().height());
}

// Motion on the clock.

bool ScrollView::isDecelerating() const
{
    return m_motion && m_motion->kind == MotionKind::Deceleration;
}

void ScrollView::startMotion(Point to, double duration, MotionKind kind)
{
    stopMotion();
    m_motion = Motion{contentOffset(), to, Foundation::Clock::monotonic(), duration, kind};
    stepMotion();
}

void ScrollView::stopMotion()
{
    m_motion.reset();
    if (auto timer = std::exchange(m_motionTimer, nullptr))
        timer->invalidate();
}

void ScrollView::stepMotion()
{
    if (!m_motion)
        return;
    auto self = this->self<ScrollView>();
    Motion motion = *m_motion;
    double elapsed = Foundation::Clock::monotonic() - motion.start;
    // A hair short of the end counts as the end: timers fire at binary fractions of seconds.
    if (elapsed >= motion.duration - 1e-6) {
        m_motion.reset();
        m_motionTimer.reset();
        setBounds({motion.to, bounds().size});
        auto delegate = this->delegate();
        if (!delegate)
            return;
        switch (motion.kind) {
        case MotionKind::Animation:
            return delegate->scrollViewDidEndScrollingAnimation(*this);
        case MotionKind::Deceleration:
            return delegate->scrollViewDidEndDecelerating(*this);
        case MotionKind::ScrollToTop:
            return delegate->scrollViewDidScrollToTop(*this);
        }
        return;
    }
    double progress = easeOut(elapsed / motion.duration);
    // The next step first: the delegate may stop or replace this motion while it hears of it.
    std::weak_ptr<ScrollView> weak = self;
    m_motionTimer = Foundation::RunLoop::main().performAfterDelay(
        nullptr, std::min(FrameInterval, motion.duration - elapsed),
        [weak] {
            if (auto scrollView = weak.lock())
                scrollView->stepMotion();
        },
        {Foundation::RunLoopCommonModes});
    setBounds({{motion.from.x + (motion.to.x - motion.from.x) * progress,
                motion.from.y + (motion.to.y - motion.from.y) * progress},
               bounds().size});
}

// Dragging.

void ScrollView::beginDrag()
{
    stopMotion();
    m_dragging = true;
    m_dragStartOffset = contentOffset();
    if (auto delegate = this->delegate())
        delegate->scrollViewWillBeginDragging(*this);
}

void ScrollView::dragTo(Point translation)
{
    Point target = m_dragStartOffset;
    if (canScrollHorizontally())
        target.x -= translation.x;
    if (canScrollVertically())
        target.y -= translation.y;
    Point low = minimumContentOffset();
    Point high = maximumContentOffset();
    setBounds({{pulled(target.x, low.x, high.x, m_bounces), pulled(target.y, low.y, high.y, m_bounces)},
               bounds().size});
}

void ScrollView::endDrag(Point velocity)
{
    auto self = this->self<ScrollView>();
    m_dragging = false;
    Point offset = contentOffset();
    Point rest = clampedContentOffset(offset);
    double duration = BounceBackDuration;
    if (rest == offset && m_pagingEnabled) {
        Size page = bounds().size;
        rest = clampedContentOffset(
            {pageOffset(offset.x, page.width, velocity.x), pageOffset(offset.y, page.height, velocity.y)});
        duration = PagingDuration;
    } else if (rest == offset && std::hypot(velocity.x, velocity.y) >= FlickSpeed) {
        // The distance a flick carries the content: its speed times the sum of the slowing
        // factors of every later millisecond.
        double carry = DecelerationRate / (1 - DecelerationRate) / 1000;
        Point flung = offset;
        if (canScrollHorizontally())
            flung.x -= velocity.x * carry;
        if (canScrollVertically())
            flung.y -= velocity.y * carry;
        rest = clampedContentOffset(flung);
        duration = decelerationDuration(std::hypot(rest.x - offset.x, rest.y - offset.y));
    }
    bool decelerates = rest != offset;
    if (auto delegate = this->delegate())
        delegate->scrollViewDidEndDragging(*this, decelerates);
    if (decelerates)
        startMotion(rest, duration, MotionKind::Deceleration);
}

void ScrollView::dragBy(Point translation, Point velocity)
{
    Foundation::checkMainThread();
    if (!canScrollHorizontally() && !canScrollVertically())
        return;
    auto self = this->self<ScrollView>();
    beginDrag();
    dragTo(translation);
    endDrag(velocity);
}

// The status bar.

bool ScrollView::scrollToTopForStatusBarTap(const std::shared_ptr<Window>& window)
{
    Foundation::checkMainThread();
    if (!window)
        return false;
    std::vector<std::shared_ptr<ScrollView>> found;
    collectScrollViewsToTop(window, found);
    if (found.size() != 1)
        return false;
    auto scrollView = found.front();
    if (auto delegate = scrollView->delegate();
        delegate && !delegate->scrollViewShouldScrollToTop(*scrollView))
        return false;
    Point top{scrollView->contentOffset().x, scrollView->minimumContentOffset().y};
    if (top == scrollView->contentOffset())
        return false;
    scrollView->startMotion(top, AnimationDuration, MotionKind::ScrollToTop);
    return true;
}

} // namespace UIKit
