#include "platform/uikit/Control.h"

#include "platform/foundation/Dictionary.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/uikit/Touch.h"
#include "platform/uikit/Window.h"

#include <algorithm>

namespace UIKit {

Control::Control() = default;

Control::Control(const Rect& frame) : Named(frame) {}

void Control::setEnabled(bool enabled)
{
    Foundation::checkMainThread();
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    setNeedsDisplay();
}

void Control::setSelected(bool selected)
{
    Foundation::checkMainThread();
    if (m_selected == selected)
        return;
    m_selected = selected;
    setNeedsDisplay();
}

void Control::setHighlighted(bool highlighted)
{
    Foundation::checkMainThread();
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    setNeedsDisplay();
}

ControlState Control::state() const
{
    ControlState state = ControlStateNormal;
    if (m_highlighted)
        state |= ControlStateHighlighted;
    if (!m_enabled)
        state |= ControlStateDisabled;
    if (m_selected)
        state |= ControlStateSelected;
    return state;
}

void Control::setContentHorizontalAlignment(ControlContentHorizontalAlignment alignment)
{
    m_horizontalAlignment = alignment;
    setNeedsLayout();
}

void Control::setContentVerticalAlignment(ControlContentVerticalAlignment alignment)
{
    m_verticalAlignment = alignment;
    setNeedsLayout();
}

// Target–action.

void Control::add(TargetAction action, ControlEvents events)
{
    Foundation::checkMainThread();
    for (auto& entry : m_actions) {
        if (entry.action.sameTargetAndName(action)) {
            entry.events |= events;
            return;
        }
    }
    m_actions.push_back({std::move(action), events});
}

void Control::addTarget(std::weak_ptr<Foundation::Object> target, std::string action, ControlEvents events)
{
    add(TargetAction::named(std::move(target), std::move(action)), events);
}

void Control::addTarget(std::weak_ptr<Foundation::Object> target, Runtime::Action action,
                        ControlEvents events)
{
    add(TargetAction::function(std::move(target), std::move(action)), events);
}

void Control::sendActionsForControlEvents(ControlEvents events)
{
    Foundation::checkMainThread();
    auto self = this->self<Control>();
    std::shared_ptr<Responder> chainStart;
    if (auto window = this->window())
        chainStart = window->firstResponder();
    if (!chainStart)
        chainStart = self;
    // Actions may add targets or release this control's owner; work on a copy.
    auto entries = m_actions;
    for (const auto& entry : entries) {
        if (entry.events & events)
            entry.action.send(self, chainStart);
    }
}

// Tracking.

bool Control::isInsideWithSlop(Point point) const
{
    return bounds().insetBy(-touchSlop, -touchSlop).contains(point);
}

std::shared_ptr<Touch> Control::trackedTouch(const TouchSet& touches) const
{
    auto tracked = m_trackedTouch.lock();
    if (tracked && std::find(touches.begin(), touches.end(), tracked) != touches.end())
        return tracked;
    return nullptr;
}

void Control::touchesBegan(const TouchSet& touches, const Event* event)
{
    // One finger at a time: a second one is ignored while the first is down.
    auto tracked = m_trackedTouch.lock();
    if (!m_enabled || touches.empty() || (tracked && !isOver(tracked->phase())))
        return;
    auto touch = touches.front();
    m_trackedTouch = touch;
    m_touchInside = true;
    m_tracking = beginTrackingWithTouch(*touch, event);
    setHighlighted(true);
    ControlEvents events = ControlEventTouchDown;
    if (touch->tapCount() > 1)
        events |= ControlEventTouchDownRepeat;
    sendActionsForControlEvents(events);
}

void Control::touchesMoved(const TouchSet& touches, const Event* event)
{
    auto touch = trackedTouch(touches);
    if (!touch)
        return;
    bool wasInside = m_touchInside;
    m_touchInside = isInsideWithSlop(touch->locationInView(self<View>()));
    if (m_tracking)
        m_tracking = continueTrackingWithTouch(*touch, event);
    setHighlighted(m_touchInside);
    ControlEvents events = m_touchInside ? ControlEventTouchDragInside : ControlEventTouchDragOutside;
    if (m_touchInside != wasInside)
        events |= m_touchInside ? ControlEventTouchDragEnter : ControlEventTouchDragExit;
    sendActionsForControlEvents(events);
}

void Control::touchesEnded(const TouchSet& touches, const Event* event)
{
    auto touch = trackedTouch(touches);
    if (!touch)
        return;
    m_trackedTouch.reset();
    m_touchInside = isInsideWithSlop(touch->locationInView(self<View>()));
    if (m_tracking)
        endTrackingWithTouch(*touch, event);
    m_tracking = false;
    setHighlighted(false);
    sendActionsForControlEvents(m_touchInside ? ControlEventTouchUpInside : ControlEventTouchUpOutside);
}

void Control::touchesCancelled(const TouchSet& touches, const Event* event)
{
    if (!trackedTouch(touches))
        return;
    m_trackedTouch.reset();
    if (m_tracking)
        cancelTrackingWithEvent(event);
    m_tracking = false;
    m_touchInside = false;
    setHighlighted(false);
    sendActionsForControlEvents(ControlEventTouchCancel);
}

void Control::describe(Foundation::Dictionary& facts) const
{
    View::describe(facts);
    facts.set("state", Foundation::Dictionary{
                           {"enabled", m_enabled}, {"selected", m_selected}, {"highlighted", m_highlighted}});
}

std::shared_ptr<View> Control::hitTest(Point point, const Event* event)
{
    if (!m_enabled)
        return nullptr;
    return View::hitTest(point, event);
}

} // namespace UIKit
