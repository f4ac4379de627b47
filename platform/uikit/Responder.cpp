#include "platform/uikit/Responder.h"

#include "platform/foundation/ThreadChecker.h"
#include "platform/uikit/Window.h"

namespace UIKit {

bool Responder::isFirstResponder() const
{
    auto window = firstResponderWindow();
    return window && window->firstResponder().get() == this;
}

bool Responder::becomeFirstResponder()
{
    Foundation::checkMainThread();
    auto window = firstResponderWindow();
    if (!window)
        return false;
    auto current = window->firstResponder();
    if (current.get() == this)
        return true;
    if (!canBecomeFirstResponder())
        return false;
    if (current && !current->resignFirstResponder())
        return false;
    window->setFirstResponder(self<Responder>());
    didBecomeFirstResponder();
    return true;
}

bool Responder::resignFirstResponder()
{
    Foundation::checkMainThread();
    auto window = firstResponderWindow();
    if (!window || window->firstResponder().get() != this)
        return true;
    if (!canResignFirstResponder())
        return false;
    window->setFirstResponder(nullptr);
    didResignFirstResponder();
    return true;
}

void Responder::touchesBegan(const TouchSet& touches, const Event* event)
{
    if (auto next = nextResponder())
        next->touchesBegan(touches, event);
}

void Responder::touchesMoved(const TouchSet& touches, const Event* event)
{
    if (auto next = nextResponder())
        next->touchesMoved(touches, event);
}

void Responder::touchesEnded(const TouchSet& touches, const Event* event)
{
    if (auto next = nextResponder())
        next->touchesEnded(touches, event);
}

void Responder::touchesCancelled(const TouchSet& touches, const Event* event)
{
    if (auto next = nextResponder())
        next->touchesCancelled(touches, event);
}

} // namespace UIKit
