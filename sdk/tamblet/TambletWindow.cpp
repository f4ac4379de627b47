#include "sdk/tamblet/TambletWindow.h"

#include "platform/uikit/Application.h"
#include "platform/uikit/Screen.h"

TambletWindow::TambletWindow() : TambletWindow(UIKit::Screen::mainScreen()->bounds()) {}

TambletWindow::TambletWindow(const CoreGraphics::Rect& frame) : Named(frame)
{
    initialState();
}

void TambletWindow::initialState()
{
    setWindowLevel(UIKit::WindowLevelStatusBar);
    setHidden(true);
}

void TambletWindow::showWindow()
{
    std::shared_ptr<UIKit::Window> key = UIKit::Application::sharedApplication()->keyWindow();
    if (key.get() != this)
        m_previousKeyWindow = std::move(key);
    makeKeyAndVisible();
    setHidden(false);
}

void TambletWindow::hideWindow()
{
    resignKeyWindow();
    std::shared_ptr<UIKit::Window> next = m_previousKeyWindow;
    // The window that had the key may have gone since (an alert whose button opened this one
    // closes as this one comes up): the frontmost window still shown takes the key instead.
    if (next && next->isHidden()) {
        next = nullptr;
        for (const auto& shown : UIKit::Application::sharedApplication()->windows())
            if (shown.get() != this)
                next = shown;
    }
    if (next)
        next->makeKeyWindow();
    setHidden(true);
}
