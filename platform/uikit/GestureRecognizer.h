// UIGestureRecognizer: watches the touches of a view (and its subviews) beside the views
// themselves and turns a pattern of them into actions. Subclasses read the touches in the
// touches hooks and move the state: a discrete gesture from possible to recognised (or
// failed), a continuous one through began, changed and ended (or cancelled). Targets hear
// the recogniser (as sender) when it is recognised or begins, changes, ends or is cancelled.
//
// Attached with View::addGestureRecognizer. The window's touch dispatch hands every touch to
// the recognisers of the touched view and its ancestors (those the delegate lets
// receive it) before the view. When a recogniser is about to begin or be recognised, its
// delegate may stop it (it fails); the others watching the same touches then fail or are
// cancelled unless one of the two delegates lets them recognise together; and a recogniser
// that cancels touches in the view takes its touches from the views: the view sees them
// cancelled (or never sees them, when taken as they begin). Once its touches have all ended,
// a recogniser is reset to possible for the next gesture.
//
// Recognisers are main-thread objects.
#pragma once

#include "platform/foundation/Object.h"
#include "platform/graphics/Geometry.h"
#include "platform/runtime/Messages.h"
#include "platform/uikit/Responder.h"
#include "platform/uikit/Touch.h"
#include "platform/uikit/detail/TargetAction.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace UIKit {

class GestureRecognizer;
class View;

// The platform's values; recognised is the same state as ended.
enum class GestureRecognizerState : int {
    Possible = 0,
    Began = 1,
    Changed = 2,
    Ended = 3,
    Cancelled = 4,
    Failed = 5,
    Recognized = 3,
};

// Every method is optional; the defaults let everything happen but recognising together.
class GestureRecognizerDelegate {
public:
    virtual ~GestureRecognizerDelegate() = default;

    virtual bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer) { return true; }
    // gestureRecognizer:shouldReceiveTouch:
    virtual bool gestureRecognizerShouldReceiveTouch(GestureRecognizer& recognizer, const Touch& touch)
    {
        return true;
    }
    // gestureRecognizer:shouldRecognizeSimultaneouslyWithGestureRecognizer:
    virtual bool
    gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(GestureRecognizer& recognizer,
                                                                        GestureRecognizer& other)
    {
        return false;
    }
};

class GestureRecognizer : public Foundation::Named<GestureRecognizer, "UIGestureRecognizer"> {
public:
    GestureRecognizer();
    // initWithTarget:action:
    GestureRecognizer(std::weak_ptr<Foundation::Object> target, std::string action);
    GestureRecognizer(std::weak_ptr<Foundation::Object> target, Runtime::Action action);
    ~GestureRecognizer() override;

    // As a control's actions (Control.h): a named action or a function for a weak target.
    void addTarget(std::weak_ptr<Foundation::Object> target, std::string action);
    void addTarget(std::weak_ptr<Foundation::Object> target, Runtime::Action action);

    GestureRecognizerState state() const { return m_state; }
    // For subclasses, from their touches hooks: moves the state and does what the move means
    // (the begin check, the other recognisers, taking the touches, the actions).
    void setState(GestureRecognizerState state);

    std::shared_ptr<View> view() const { return m_view.lock(); }
    bool cancelsTouchesInView() const { return m_cancelsTouchesInView; }
    void setCancelsTouchesInView(bool cancels) { m_cancelsTouchesInView = cancels; }
    std::shared_ptr<GestureRecognizerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<GestureRecognizerDelegate> delegate) { m_delegate = std::move(delegate); }

    // The centre of the touches it watches, in the view's coordinates (a null view: the
    // window's).
    CoreGraphics::Point locationInView(const std::shared_ptr<View>& view) const;

    // Called when a gesture is over, before the recogniser returns to possible.
    virtual void reset() {}
    // The touches of this recogniser that changed, before the view sees them.
    virtual void touchesBegan(const TouchSet& touches, const Event* event) {}
    virtual void touchesMoved(const TouchSet& touches, const Event* event) {}
    virtual void touchesEnded(const TouchSet& touches, const Event* event) {}
    virtual void touchesCancelled(const TouchSet& touches, const Event* event) {}

    // The window's touch dispatch: hands the event's touches (their views already found) to
    // the recognisers and answers, for each touch the views should see, the phase they see
    // it in.
    static std::vector<std::pair<std::shared_ptr<Touch>, TouchPhase>> deliverTouches(const Event& event,
                                                                                     const TouchSet& touches);

private:
    friend class View;

    bool isActive() const;
    bool mayRecognizeWith(GestureRecognizer& other);
    void sendActions();
    void stopOthers();
    void takeTouches();
    // Hands the touches of one phase to the hook of that phase.
    void deliver(TouchPhase phase, const TouchSet& touches, const Event& event);

    std::vector<TargetAction> m_actions;
    std::weak_ptr<View> m_view;
    std::weak_ptr<GestureRecognizerDelegate> m_delegate;
    std::vector<std::weak_ptr<Touch>> m_touches;
    GestureRecognizerState m_state = GestureRecognizerState::Possible;
    bool m_cancelsTouchesInView = true;
};

} // namespace UIKit
