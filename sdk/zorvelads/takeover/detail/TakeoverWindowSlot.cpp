#include "sdk/zorvelads/takeover/detail/TakeoverWindowSlot.h"

#include "platform/uikit/Application.h"

#include <utility>

namespace ZorvelTakeover {

void TakeoverWindowSlot::rememberKeyWindow()
{
    if (!previousKey.lock())
        previousKey = UIKit::Application::sharedApplication()->keyWindow();
}

void TakeoverWindowSlot::remove()
{
    if (auto previous = previousKey.lock()) {
        previous->makeKeyAndVisible();
        previous->setNeedsLayout();
        previous->setNeedsDisplay();
        previous->layoutIfNeeded();
    }
    previousKey.reset();
    // The slot is empty before the window goes: a controller released with it calls this again.
    if (auto gone = std::exchange(window, nullptr))
        gone->setHidden(true);
}

} // namespace ZorvelTakeover
