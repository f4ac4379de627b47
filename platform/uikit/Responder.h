// An object that takes part in event handling: views, windows, view controllers, the
// application and its delegate. Touches a view does not handle go to the next responder (a
// view's controller, else its superview; a controller's view's superview; the window's
// application; the application's delegate when that is a responder), so a handler anywhere up
// the chain sees them.
//
// Each window has at most one first responder, the object that receives keyboard input.
// becomeFirstResponder asks the current one to resign first; an object becomes first
// responder only when it says it can and it is in a window (a view in a window, a controller
// whose view is). A view leaving its window stops being first responder. Subclasses that must
// act on the change (the text input posts the keyboard notifications) override the did-become
// and did-resign hooks, which run after the window records the change.
#pragma once

#include "platform/foundation/Object.h"

#include <memory>
#include <vector>

namespace UIKit {

class Event;
class Touch;
class View;
class Window;

using TouchSet = std::vector<std::shared_ptr<Touch>>;

class Responder : public Foundation::Named<Responder, "UIResponder"> {
public:
    virtual std::shared_ptr<Responder> nextResponder() const { return nullptr; }

    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool canResignFirstResponder() const { return true; }
    virtual bool becomeFirstResponder();
    // True when this object is not (or no longer) first responder.
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;

    // The views shown in place of the keyboard and above it while this is first responder.
    virtual std::shared_ptr<View> inputView() const { return nullptr; }
    virtual std::shared_ptr<View> inputAccessoryView() const { return nullptr; }

    // Each forwards to the next responder unless overridden. The event may be null.
    virtual void touchesBegan(const TouchSet& touches, const Event* event);
    virtual void touchesMoved(const TouchSet& touches, const Event* event);
    virtual void touchesEnded(const TouchSet& touches, const Event* event);
    virtual void touchesCancelled(const TouchSet& touches, const Event* event);

    // Objects a nib makes (Nib) hear of it twice: initWithCoder once the object's own
    // properties and subviews are set, before any outlet or action of the nib is connected
    // (the platform's initialiser for objects decoded from a nib; objects made in code never
    // hear it), and awakeFromNib once the whole nib is wired, in the nib's document order.
    virtual void initWithCoder() {}
    virtual void awakeFromNib() {}

protected:
    // The window whose first responder this object would be (none: it cannot be one).
    virtual std::shared_ptr<Window> firstResponderWindow() const { return nullptr; }
    virtual void didBecomeFirstResponder() {}
    virtual void didResignFirstResponder() {}

private:
    friend class Window;
};

} // namespace UIKit
