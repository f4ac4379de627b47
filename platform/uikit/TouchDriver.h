// Drives the application as a person would, for tests, the shell's scripts and its desktop
// window: taps views found by accessibility label, by tag path or at a point, links on web pages
// by their text, types into the
// first responder, presses alert buttons, turns the device, lets time pass and posts memory
// warnings. Each action runs the main loop until it is idle afterwards.
//
// A tap always goes through real hit testing: the finger lands at the centre of the part of
// the view a person can see (TreeDump::visibleRect), the frontmost window whose hit test
// answers a view there receives the touch, and the touch begins and ends there. When a view
// covers the one asked for, the covering view gets the touch and the tap is reported as failed,
// naming it. Views are looked for in the windows a picture of the key window shows, front to
// back.
//
//     UIKit::TouchDriver driver;
//     auto tapped = driver.tapLabel("Войти");
//     if (!tapped.ok) std::puts(tapped.message.c_str());
//
// Main thread only.
#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/uikit/Orientation.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace UIKit {

class Touch;
class View;
class Window;

class TouchDriver {
public:
    struct Result {
        bool ok = false;
        // What went wrong; empty when all went well.
        std::string message;
        // The view that got the touch, if any.
        std::shared_ptr<View> view;
    };

    // The frontmost visible view with the label.
    Result tapLabel(std::string_view label);
    // The middle of the frontmost visible view whose text holds `text` (a row's title, a
    // list's entry), as a finger would tap what it reads; the touch goes to whatever takes it
    // there.
    Result tapText(std::string_view text);
    // "3/12/1": the view tagged 3 below a window, the one tagged 12 below it, then 1.
    Result tapTagPath(std::string_view path);
    // The view of such a path in the windows shown, front to back; nothing (and why) when
    // no window holds one.
    static std::shared_ptr<View> viewWithTagPath(std::string_view path, std::string* why);
    // A point on the screen, in points.
    Result tapPoint(CoreGraphics::Point point);
    Result tapView(const std::shared_ptr<View>& view);
    // Two taps in quick succession, as a person double-taps: the second finger's touch counts
    // two taps (tapCount 2), with no time passing between them.
    Result doubleTapPoint(CoreGraphics::Point point);
    Result doubleTapView(const std::shared_ptr<View>& view);
    // The first link whose text holds `text` on a visible view that shows links (a web view's
    // page: View::rectOfLink), front to back.
    Result tapLink(std::string_view text);

    // Each character goes to the first responder's insertText (KeyInput), "\n" as the return
    // key; fails when the first responder takes no text.
    Result typeText(std::string_view text);
    Result deleteBackward();
    // Taps the button titled `title` of the frontmost alert shown (a visible view describing an
    // "alert"): the subview of the alert whose "text" or accessibility label is the title.
    Result pressAlertButton(std::string_view title);

    // Turns the device and waits for the interface's turn to end (0.8 s at most).
    void rotate(DeviceOrientation orientation);
    // Lets `seconds` pass: on the manual clock by moving it through every timer due on the
    // way; otherwise by running the main loop for that long.
    void wait(double seconds);
    void postMemoryWarning();
    void runUntilIdle();

    // One finger held down, for the desktop window's mouse: it lands, moves and lifts at
    // screen points. A finger that lands while another is down lifts that one first.
    void touchDown(CoreGraphics::Point point) { touchDown(point, 1); }
    void touchMove(CoreGraphics::Point point);
    void touchUp(CoreGraphics::Point point);
    // The desktop window's mouse wheel: moves the innermost scroll view under the screen point
    // that can still move that way by `dy` points (positive: further down the content), within
    // its content and insets, at once and without a fling. False when none moved.
    bool scrollWheel(CoreGraphics::Point point, CoreGraphics::Float dy);
    // The same along both axes (positive x: further right in the content).
    bool scrollWheel(CoreGraphics::Point point, CoreGraphics::Point delta);

private:
    // The frontmost window that takes a touch at the screen point, and the point in it.
    static std::optional<std::pair<std::shared_ptr<Window>, CoreGraphics::Point>>
    windowAt(CoreGraphics::Point point);
    void send(CoreGraphics::Point point, int phase);
    // A finger lands for the `tapCount`th tap at one place.
    void touchDown(CoreGraphics::Point point, int tapCount);
    Result tapPoint(CoreGraphics::Point point, int tapCount);
    Result tapView(const std::shared_ptr<View>& view, int taps);

    std::shared_ptr<Touch> m_touch;
};

} // namespace UIKit
