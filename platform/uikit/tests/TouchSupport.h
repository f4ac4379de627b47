// Windows and fingers for the interface tests: key windows shown on the screen, and touches sent
// through a window's event dispatch, so every touch is hit-tested as a real one would be.
#pragma once

#include "platform/uikit/Event.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/Touch.h"
#include "platform/uikit/Window.h"

#include <memory>

namespace UIKitTesting {

inline std::shared_ptr<UIKit::Window> shownWindow(CoreGraphics::Rect frame = {0, 0, 320, 480})
{
    auto window = std::make_shared<UIKit::Window>(frame);
    window->makeKeyAndVisible();
    return window;
}

// A key window covering the main screen.
inline std::shared_ptr<UIKit::Window> screenWindow()
{
    return shownWindow(UIKit::Screen::mainScreen()->bounds());
}

class Finger {
public:
    Finger(std::shared_ptr<UIKit::Window> window, CoreGraphics::Point at, int tapCount = 1)
        : m_window(std::move(window)), m_touch(std::make_shared<UIKit::Touch>(m_window, at, tapCount))
    {
        send();
    }

    void moveTo(CoreGraphics::Point at)
    {
        m_touch->moveTo(at);
        send();
    }
    void lift()
    {
        m_touch->setPhase(UIKit::TouchPhase::Ended);
        send();
    }
    void cancel()
    {
        m_touch->setPhase(UIKit::TouchPhase::Cancelled);
        send();
    }
    const std::shared_ptr<UIKit::Touch>& touch() const { return m_touch; }

private:
    void send() { m_window->sendEvent(std::make_shared<UIKit::Event>(UIKit::TouchSet{m_touch})); }

    std::shared_ptr<UIKit::Window> m_window;
    std::shared_ptr<UIKit::Touch> m_touch;
};

// A touch down and up at one point.
inline void tap(const std::shared_ptr<UIKit::Window>& window, CoreGraphics::Point at, int tapCount = 1)
{
    Finger(window, at, tapCount).lift();
}

} // namespace UIKitTesting
