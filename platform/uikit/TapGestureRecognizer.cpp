#include "platform/uikit/TapGestureRecognizer.h"

#include "platform/uikit/Button.h"
#include "platform/uikit/SegmentedControl.h"
#include "platform/uikit/Touch.h"

#include <algorithm>
#include <cmath>

namespace UIKit {

namespace {

// A control whose own action is a single tap.
bool isTapControl(const std::shared_ptr<View>& view)
{
    return dynamic_cast<Button*>(view.get()) || dynamic_cast<SegmentedControl*>(view.get());
}

} // namespace

void TapGestureRecognizer::reset()
{
    m_starts.clear();
}

void TapGestureRecognizer::touchesBegan(const TouchSet& touches, const Event*)
{
    for (const auto& touch : touches) {
        bool single = m_numberOfTapsRequired == 1 && m_numberOfTouchesRequired == 1;
        if (single && touch->view() != view() && isTapControl(touch->view())) {
            setState(GestureRecognizerState::Failed);
            return;
        }
        m_starts.emplace_back(touch, touch->locationInView(nullptr));
    }
    if (int(m_starts.size()) > m_numberOfTouchesRequired)
        setState(GestureRecognizerState::Failed);
}

void TapGestureRecognizer::touchesMoved(const TouchSet& touches, const Event*)
{
    for (const auto& [weak, start] : m_starts) {
        auto touch = weak.lock();
        if (!touch || std::find(touches.begin(), touches.end(), touch) == touches.end())
            continue;
        auto now = touch->locationInView(nullptr);
        if (std::hypot(now.x - start.x, now.y - start.y) > allowableMovement) {
            setState(GestureRecognizerState::Failed);
            return;
        }
    }
}

void TapGestureRecognizer::touchesEnded(const TouchSet& touches, const Event* event)
{
    touchesMoved(touches, event);
    if (state() != GestureRecognizerState::Possible)
        return;
    // Recognised when the last finger lifts.
    int taps = 0;
    for (const auto& [weak, start] : m_starts) {
        auto touch = weak.lock();
        if (touch && touch->phase() != TouchPhase::Ended)
            return;
        if (touch)
            taps = std::max(taps, touch->tapCount());
    }
    bool recognized = int(m_starts.size()) == m_numberOfTouchesRequired && taps >= m_numberOfTapsRequired;
    setState(recognized ? GestureRecognizerState::Recognized : GestureRecognizerState::Failed);
}

void TapGestureRecognizer::touchesCancelled(const TouchSet&, const Event*)
{
    setState(GestureRecognizerState::Failed);
}

} // namespace UIKit
