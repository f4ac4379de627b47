// UIControl: a view that turns touches into actions. Targets register actions for control
// events (a function or an action name, the target held weakly; TargetAction.h); the control
// sends them as its touches go: touch down (and down-repeat for a second tap), drag inside,
// outside, enter and exit while the finger moves, touch up inside or outside when it lifts,
// cancel when the touch is cancelled. Subclasses send value-changed and the editing events.
// Actions for one event go out in the order they were added.
//
// "Inside" has the platform's slop: the bounds grown by 70 points on every side, so a finger
// that slides a little off a button still releases inside it. While tracking, the control is
// highlighted exactly while the finger is inside. A disabled control takes no touches (hit
// testing passes over it to what lies behind), so it sends no actions.
//
//     button->addTarget(self, "downloadButtonClicked:", UIKit::ControlEventTouchUpInside);
//     picker->addTarget(self, Runtime::actionOf<View>([](View& view, auto sender) { ... }),
//                       UIKit::ControlEventValueChanged);
//
// Controls are main-thread objects.
#pragma once

#include "platform/runtime/Messages.h"
#include "platform/uikit/View.h"
#include "platform/uikit/detail/TargetAction.h"

#include <string>
#include <vector>

namespace UIKit {

using ControlEvents = unsigned;
inline constexpr ControlEvents ControlEventTouchDown = 1u << 0;
inline constexpr ControlEvents ControlEventTouchDownRepeat = 1u << 1;
inline constexpr ControlEvents ControlEventTouchDragInside = 1u << 2;
inline constexpr ControlEvents ControlEventTouchDragOutside = 1u << 3;
inline constexpr ControlEvents ControlEventTouchDragEnter = 1u << 4;
inline constexpr ControlEvents ControlEventTouchDragExit = 1u << 5;
inline constexpr ControlEvents ControlEventTouchUpInside = 1u << 6;
inline constexpr ControlEvents ControlEventTouchUpOutside = 1u << 7;
inline constexpr ControlEvents ControlEventTouchCancel = 1u << 8;
inline constexpr ControlEvents ControlEventValueChanged = 1u << 12;
inline constexpr ControlEvents ControlEventEditingDidBegin = 1u << 16;
inline constexpr ControlEvents ControlEventEditingChanged = 1u << 17;
inline constexpr ControlEvents ControlEventEditingDidEnd = 1u << 18;
inline constexpr ControlEvents ControlEventEditingDidEndOnExit = 1u << 19;
inline constexpr ControlEvents ControlEventAllTouchEvents = 0x0FFFu;
inline constexpr ControlEvents ControlEventAllEditingEvents = 0xF0000u;
inline constexpr ControlEvents ControlEventAllEvents = 0xFFFFFFFFu;

using ControlState = unsigned;
inline constexpr ControlState ControlStateNormal = 0;
inline constexpr ControlState ControlStateHighlighted = 1u << 0;
inline constexpr ControlState ControlStateDisabled = 1u << 1;
inline constexpr ControlState ControlStateSelected = 1u << 2;

enum class ControlContentHorizontalAlignment : int { Center = 0, Left, Right, Fill };
enum class ControlContentVerticalAlignment : int { Center = 0, Top, Bottom, Fill };

class Control : public Foundation::Named<Control, "UIControl", View> {
public:
    // How far beyond its bounds a touch still counts as inside.
    static constexpr CoreGraphics::Float touchSlop = 70;

    Control();
    explicit Control(const Rect& frame);

    bool isEnabled() const { return m_enabled; }
    virtual void setEnabled(bool enabled);
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted);
    // The highlighted, disabled and selected bits of the three flags.
    ControlState state() const;

    ControlContentHorizontalAlignment contentHorizontalAlignment() const { return m_horizontalAlignment; }
    void setContentHorizontalAlignment(ControlContentHorizontalAlignment alignment);
    ControlContentVerticalAlignment contentVerticalAlignment() const { return m_verticalAlignment; }
    void setContentVerticalAlignment(ControlContentVerticalAlignment alignment);

    // Adding the same target and action name again adds the events to the existing pair. An
    // empty target sends a named action up the responder chain.
    void addTarget(std::weak_ptr<Foundation::Object> target, std::string action, ControlEvents events);
    // The function runs while the target lives.
    void addTarget(std::weak_ptr<Foundation::Object> target, Runtime::Action action, ControlEvents events);
    void sendActionsForControlEvents(ControlEvents events);

    // The touch being tracked, if any, and whether it is inside (with the slop).
    bool isTracking() const { return m_tracking; }
    bool isTouchInside() const { return m_touchInside; }

    // Tracking hooks for subclasses, with the touch in the control's coordinates. Answering
    // false from begin or continue ends tracking (the touch-up events still follow the finger).
    virtual bool beginTrackingWithTouch(const Touch& touch, const Event* event) { return true; }
    virtual bool continueTrackingWithTouch(const Touch& touch, const Event* event) { return true; }
    virtual void endTrackingWithTouch(const Touch& touch, const Event* event) {}
    virtual void cancelTrackingWithEvent(const Event* event) {}

    void touchesBegan(const TouchSet& touches, const Event* event) override;
    void touchesMoved(const TouchSet& touches, const Event* event) override;
    void touchesEnded(const TouchSet& touches, const Event* event) override;
    void touchesCancelled(const TouchSet& touches, const Event* event) override;
    std::shared_ptr<View> hitTest(Point point, const Event* event) override;
    // "state": {"enabled", "selected", "highlighted"}.
    void describe(Foundation::Dictionary& facts) const override;

protected:
    // Whether a point in the control's coordinates counts as inside for tracking.
    bool isInsideWithSlop(Point point) const;

private:
    struct Entry {
        TargetAction action;
        ControlEvents events;
    };
    void add(TargetAction action, ControlEvents events);
    // The tracked touch among `touches`, if it is there.
    std::shared_ptr<Touch> trackedTouch(const TouchSet& touches) const;

    std::vector<Entry> m_actions;
    std::weak_ptr<Touch> m_trackedTouch;
    ControlContentHorizontalAlignment m_horizontalAlignment = ControlContentHorizontalAlignment::Center;
    ControlContentVerticalAlignment m_verticalAlignment = ControlContentVerticalAlignment::Center;
    bool m_enabled = true;
    bool m_selected = false;
    bool m_highlighted = false;
    bool m_tracking = false;
    bool m_touchInside = false;
};

} // namespace UIKit
