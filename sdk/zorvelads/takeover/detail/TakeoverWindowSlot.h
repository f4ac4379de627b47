// The class-wide window of a window-based full-screen controller: one TapDetectingWindow shared
// by every controller of that class, and the application window that was key before it
// appeared (not kept alive). Each window-based controller class has a slot of its own.
#pragma once

#include "sdk/zorvelads/takeover/TapDetectingWindow.h"

#include <memory>

namespace ZorvelTakeover {

struct TakeoverWindowSlot {
    std::shared_ptr<TapDetectingWindow> window;
    std::weak_ptr<UIKit::Window> previousKey;

    // Remembers the key window unless one is remembered already.
    void rememberKeyWindow();
    // Gives the key role back to the remembered window (laid out again) and lets the window
    // go; undoes only what exists, so a second call does nothing.
    void remove();
};

} // namespace ZorvelTakeover
