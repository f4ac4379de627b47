#include "sdk/hvx/bridge/detail/HVXImpressionTicketGestureRecognizer.h"

#include "platform/uikit/Touch.h"

#include <cmath>

using UIKit::GestureRecognizerState;

void HVXImpressionTicketGestureRecognizer::fail()
{
    setState(GestureRecognizerState::Failed);
}

void HVXImpressionTicketGestureRecognizer::reset()
{
    m_gestureState = 0;
    m_distanceMoved = 0;
    GestureRecognizer::reset();
}

void HVXImpressionTicketGestureRecognizer::touchesBegan(const UIKit::TouchSet& touches,
                                                        const UIKit::Event* event)
{
    GestureRecognizer::touchesBegan(touches, event);
    if (touches.size() != 1)
        fail();
}

void HVXImpressionTicketGestureRecognizer::touchesMoved(const UIKit::TouchSet& touches,
                                                        const UIKit::Event* event)
{
    GestureRecognizer::touchesMoved(touches, event);
    if (state() == GestureRecognizerState::Failed || touches.empty())
        return;
    const auto& touch = touches.front();
    auto here = view();
    auto now = touch->locationInView(here);
    auto before = touch->previousLocationInView(here);
    double dx = now.x - before.x;
    double dy = now.y - before.y;
    if (std::fabs(dy) > MaximumRise) {
        fail();
        return;
    }
    double step = std::fabs(dx);
    auto add = [&] { m_distanceMoved = uint32_t(std::trunc(double(m_distanceMoved) + step)); };
    // A turn starts the next stroke, once the one before was long enough.
    auto turn = [&](int32_t next) {
        if (m_distanceMoved < MinimumStroke) {
            fail();
            return;
        }
        m_distanceMoved = uint32_t(std::trunc(step));
        m_gestureState = next;
    };
    bool leftward = dx < 0;
    bool rightward = dx > 0;
    switch (m_gestureState) {
    case 0:
        if (leftward) {
            fail();
        } else {
            add();
            m_gestureState = 1;
        }
        break;
    case 1:
        leftward ? turn(2) : add();
        break;
    case 2:
        rightward ? turn(3) : add();
        break;
    case 3:
        leftward ? turn(4) : add();
        break;
    case 4:
        rightward ? fail() : add();
        break;
    default:
        break;
    }
}

void HVXImpressionTicketGestureRecognizer::touchesEnded(const UIKit::TouchSet& touches,
                                                        const UIKit::Event* event)
{
    GestureRecognizer::touchesEnded(touches, event);
    if (state() == GestureRecognizerState::Possible && m_gestureState == 4) {
        setState(GestureRecognizerState::Recognized);
    } else {
        fail();
        m_gestureState = 0;
    }
}

void HVXImpressionTicketGestureRecognizer::touchesCancelled(const UIKit::TouchSet& touches,
                                                            const UIKit::Event* event)
{
    GestureRecognizer::touchesCancelled(touches, event);
    fail();
    reset();
}
