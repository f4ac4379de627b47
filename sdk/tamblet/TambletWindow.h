// The overlay window of the SDK's full-screen ad, windowed banner, store sheet and in-app
// browser: the size of the screen at the status bar's level, hidden until shown. Showing it
// makes it key and remembers the window that was key; hiding it gives that window the key back,
// or, when that window is no longer shown, the frontmost window that is.
#pragma once

#include "platform/uikit/Window.h"

#include <memory>

class TambletWindow : public Foundation::Named<TambletWindow, "TambletWindow", UIKit::Window> {
public:
    TambletWindow();
    explicit TambletWindow(const CoreGraphics::Rect& frame);

    void initialState();
    void showWindow();
    void hideWindow();

    const std::shared_ptr<UIKit::Window>& previousKeyWindow() const { return m_previousKeyWindow; }

private:
    std::shared_ptr<UIKit::Window> m_previousKeyWindow;
};
