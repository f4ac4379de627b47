#include "platform/uikit/detail/ScrollViewPanRecognizer.h"

#include "platform/uikit/ScrollView.h"
#include "platform/uikit/Touch.h"

#include <algorithm>
#include <cmath>

namespace UIKit::detail {

namespace {

// How far a finger moves before it drags rather than taps.
constexpr double DragThreshold = 10;
// A finger that rested this long before lifting had stopped.
constexpr double StaleVelocity = 0.1;

} // namespace

std::shared_ptr<ScrollView> ScrollViewPanRecognizer::scrollView() const
{
    return std::dynamic_pointer_cast<ScrollView>(view());
}

std::shared_ptr<Touch> ScrollViewPanRecognizer::followed(const TouchSet& touches) const
{
    auto touch = m_touch.lock();
    return touch && std::find(touches.begin(), touches.end(), touch) != touches.end() ? touch : nullptr;
}

CoreGraphics::Point ScrollViewPanRecognizer::place(const Touch& touch) const
{
    auto scroll = scrollView();
    return touch.locationInView(scroll ? scroll->superview() : nullptr);
}

void ScrollViewPanRecognizer::reset()
{
    // Stopped by another recogniser in the middle of a drag: the drag still ends.
    if (auto scroll = scrollView(); scroll && scroll->isDragging())
        scroll->endDrag({});
    m_touch.reset();
}

void ScrollViewPanRecognizer::touchesBegan(const TouchSet& touches, const Event*)
{
    auto scroll = scrollView();
    if (!scroll || m_touch.lock() || touches.empty())
        return;
    auto touch = touches.front();
    m_touch = touch;
    m_start = m_last = place(*touch);
    m_lastTime = touch->timestamp();
    m_velocity = {};
    if (scroll->isMoving()) {
        scroll->stopMotion();
        setState(GestureRecognizerState::Began);
    }
}

void ScrollViewPanRecognizer::touchesMoved(const TouchSet& touches, const Event*)
{
    auto scroll = scrollView();
    auto touch = followed(touches);
    if (!scroll || !touch)
        return;
    CoreGraphics::Point at = place(*touch);
    if (double interval = touch->timestamp() - m_lastTime; interval > 0)
        m_velocity = {(at.x - m_last.x) / interval, (at.y - m_last.y) / interval};
    m_last = at;
    m_lastTime = touch->timestamp();
    CoreGraphics::Point translation{at.x - m_start.x, at.y - m_start.y};
    if (!scroll->isDragging()) {
        bool across = scroll->canScrollHorizontally() && std::fabs(translation.x) > DragThreshold;
        bool along = scroll->canScrollVertically() && std::fabs(translation.y) > DragThreshold;
        if (!across && !along)
            return;
        if (state() == GestureRecognizerState::Possible)
            setState(GestureRecognizerState::Began);
        // The delegate or another recogniser may have stopped it.
        if (state() != GestureRecognizerState::Began)
            return;
        scroll->beginDrag();
    } else {
        setState(GestureRecognizerState::Changed);
    }
    scroll->dragTo(translation);
}

void ScrollViewPanRecognizer::touchesEnded(const TouchSet& touches, const Event*)
{
    auto touch = followed(touches);
    if (!touch)
        return;
    bool rested = touch->timestamp() - m_lastTime > StaleVelocity;
    finish(rested ? CoreGraphics::Point{} : m_velocity, GestureRecognizerState::Ended);
}

void ScrollViewPanRecognizer::touchesCancelled(const TouchSet& touches, const Event*)
{
    if (followed(touches))
        finish({}, GestureRecognizerState::Cancelled);
}

void ScrollViewPanRecognizer::finish(CoreGraphics::Point velocity, GestureRecognizerState state)
{
    auto scroll = scrollView();
    if (scroll && scroll->isDragging()) {
        scroll->endDrag(velocity);
        setState(state);
    } else if (this->state() == GestureRecognizerState::Began) {
        // A finger that stopped moving content and lifted.
        setState(state);
    } else {
        setState(GestureRecognizerState::Failed);
    }
}

} // namespace UIKit::detail
