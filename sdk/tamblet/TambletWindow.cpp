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
    if (m_previousKeyWindow)
        m_previousKeyWindow->makeKeyWindow();
    setHidden(true);
}
