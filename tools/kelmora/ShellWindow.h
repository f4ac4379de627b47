// The shell's --window: a desktop window (SDL2) that shows what the paint pass renders of the
// screen, at its pixel size, and lets a person use the application: the left mouse button is a
// finger (down, drag, up), the wheel scrolls what is under the pointer, typed text goes to the
// first responder, Backspace deletes and Return is the return key. It draws the screen again when, and
// only when, a window's display pass has run since it last drew (View.h): input, data arriving,
// animations ending and page scripts all reach it that way, and so does the status bar's clock, for
// which it asks the key window for a pass when the minute turns. Closing it ends the run.
//
//     ShellWindow::prepareProcess();   // early in main, before the shell starts its threads
//     if (!ShellWindow::openDisplay(&error, [](const std::string& why) { ...say it, _Exit(2)... }))
//     ...
//     std::string error;
//     auto window = ShellWindow::open(&error);
//     if (window) window->run(driver, seconds, interrupted);
//
// Main thread only; one at a time.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace UIKit {
class TouchDriver;
}

class ShellWindow {
public:
    // Sets what the window's start needs of the process's environment, which may change safely
    // only while no other thread reads it: called early in main, before the shell's working
    // threads start.
    static void prepareProcess();
    // How long the display has to answer SDL's start.
    static constexpr std::chrono::seconds DisplayAnswerLimit{5};
    // What ends the process when the display has not answered within DisplayAnswerLimit: SDL's
    // start then waits in the main thread on a display that accepted the connection and never
    // speaks, where nothing can end the wait. Called on a thread of its own with the reason; it
    // does not return.
    using Unanswered = std::function<void(const std::string& why)>;

    // Starts SDL's video on the desktop display the environment names (DISPLAY, WAYLAND_DISPLAY
    // where its socket is there; SDL_VIDEODRIVER, when set, chooses the driver instead), so that
    // a display that leads nowhere is found before anything else starts; false (with the reason)
    // when none answers, never going on with a video driver that shows no window, and with no
    // line of the desktop libraries' own; `unanswered` (when given) when the display does not
    // answer in time. open() starts it when this has not. Main thread.
    static bool openDisplay(std::string* error, const Unanswered& unanswered = {});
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
    // Renders the screen into the texture and shows it.
    void draw();
    // Shows the texture again, as it is (the desktop asked to see it again).
    void present();
    // Handles the events waiting; false when the window was closed.
    bool handleEvents(UIKit::TouchDriver& driver);
    // The status bar's clock shows minutes: a new one asks the key window for a display pass.
    void followClock();

    std::unique_ptr<Handles> m_handles;
    int m_width;
    int m_height;
    double m_scale;
    int m_frames = 0;
    // Window::displayPassesRun() when the screen was last drawn.
    uint64_t m_passesDrawn = 0;
    // The minute the status bar showed when the screen was last drawn.
    long long m_minuteDrawn = 0;
};
