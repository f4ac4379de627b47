// The shell's --window: a desktop window (SDL2) that shows what the paint pass renders of the
// screen, at its pixel size, and lets a person use the application: the left mouse button is a
// finger (down, drag, up), the wheel scrolls what is under the pointer, typed text goes to the
// first responder, Backspace deletes and Return is the return key. It redraws after every input and otherwise
// a few times a second (the clock in the status bar, animations ending, data arriving). Closing it ends the
// run.
//
//     std::string error;
//     auto window = ShellWindow::open(&error);
//     if (window) window->run(driver, seconds, interrupted);
//
// Main thread only; one at a time.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace UIKit {
class TouchDriver;
}

class ShellWindow {
public:
    // Nothing (with the reason) when no window can be opened, as without a display.
    static std::unique_ptr<ShellWindow> open(std::string* error);
    ~ShellWindow();
    ShellWindow(const ShellWindow&) = delete;
    ShellWindow& operator=(const ShellWindow&) = delete;

    // Runs the main loop with the window until it is closed, `interrupted` answers true or
    // `seconds` have passed (negative: no limit). True when the window was closed.
    bool run(UIKit::TouchDriver& driver, double seconds, const std::function<bool()>& interrupted);

    int width() const { return m_width; }
    int height() const { return m_height; }
    int framesDrawn() const { return m_frames; }

private:
    struct Handles;
    ShellWindow(std::unique_ptr<Handles> handles, int width, int height, double scale);
    void draw();
    // Handles the events waiting; false when the window was closed.
    bool handleEvents(UIKit::TouchDriver& driver);

    std::unique_ptr<Handles> m_handles;
    int m_width;
    int m_height;
    double m_scale;
    int m_frames = 0;
};
