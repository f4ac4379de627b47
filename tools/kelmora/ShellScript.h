// The shell's --script: actions a person would take, one a line, run after the launch through
// the touch driver, each followed by the main loop running until idle:
//     tap TARGET         a tap on the target (below)
//     swipe up|down|left|right [TARGET]
//                        a finger flicks across the view at the target (the screen's middle
//                        when none is given) in that direction: it lands there, travels half
//                        the screen's width or height (less where the screen's edge comes
//                        first) in 0.15 s and lifts while moving, so scroll views fling on
//                        and pages turn; "swipe up" shows what lies further down
//     scroll up|down|left|right POINTS [TARGET]
//                        moves the innermost scroll view under the target that can still move
//                        that way by POINTS points of its content, at once, as a mouse wheel
//                        does ("scroll down 300" shows what lies 300 points further down)
//     type TEXT          the text into the first responder ("\n" is the return key, "\\" a
//                        backslash)
//     alert BUTTON       the button of the alert shown
//     rotate portrait | upside-down | landscape-left | landscape-right   turns the device
//     wait SECONDS       lets the application run that long
//     snapshot NAME      a picture and a dump of the screen, named NAME
//     expect TEXT        some visible view is labelled TEXT or shows it (within its text), as
//                        a tap finds its target
//     await TEXT         lets the application run until some visible view is labelled TEXT or
//                        shows it, or a visible web page a link with that text (at most a
//                        minute; a network answer, an update or an animation may bring it)
// A target is "@X,Y" (a screen point), "#3/12/1" (a tag path: the view tagged 3 below a
// window, 12 below it, then 1) or a text: the frontmost visible view with that accessibility
// label, else the one whose shown text (a button's or a label's title) is that text, else one
// whose text holds it; for a tap, else a link of a visible web page whose text holds it.
// Visible means a person can see it: not hidden, not transparent, on the
// screen and not behind the launch splash or another window (TreeDump::visibleViews).
//
// Blank lines and lines starting with "#" are skipped. The script is read once, line by line,
// before the launch, when a wrong line (or one longer than MaxLineBytes) stops the shell naming
// the file and the line; its action lines are kept as text, so a script given as a pipe
// (/dev/stdin, a shell's <(...)) runs as a file does, and a long one costs the memory of its
// actions' lines, not of their steps. The run stops at the first action that fails, with
// "FILE:LINE: the line: why"; messages quote at most the first QuotedCharacters characters of
// a line, and write its control characters and bytes that are not UTF-8 as "\x1b" escapes, so
// that no script can drive the terminal it is echoed to.
#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/uikit/Orientation.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace UIKit {
class TouchDriver;
}

class ShellScript {
public:
    // The longest line a script may have; longer ones are refused.
    static constexpr size_t MaxLineBytes = 64 * 1024;
    // How much of a line messages quote.
    static constexpr size_t QuotedCharacters = 200;

    enum class Action { Tap, Swipe, Scroll, Type, Alert, Rotate, Wait, Snapshot, Expect, Await };
    enum class Direction { Up, Down, Left, Right };
    struct Target {
        enum class Kind { Screen, Text, Tags, Point };
        Kind kind = Kind::Screen;
        std::string text; // the label or text, or the tag path
        CoreGraphics::Point point;
    };
    struct Step {
        int line = 0;
        std::string source; // the line as written (its first QuotedCharacters characters)
        Action action = Action::Wait;
        Target target;    // tap, swipe, scroll
        std::string text; // typed text, button, snapshot name or expected text
        Direction direction = Direction::Down;
        double points = 0; // scroll
        UIKit::DeviceOrientation orientation = 0;
        double seconds = 0;
    };
    // Writes a snapshot by name; nothing, or why it could not.
    using Snapshot = std::function<std::optional<std::string>(const std::string& name)>;

    // The script of a text; nothing (with "NAME:LINE: why" in `error`) when a line is wrong.
    static std::optional<ShellScript> parse(std::string_view text, const std::string& name,
                                            std::string* error);
    // The script of a file (read once: a pipe too), checked line by line; nothing when it
    // cannot be read or a line is wrong.
    static std::optional<ShellScript> load(const std::string& path, std::string* error);

    // Whether the run is to end (a signal came); looked at before each step and while a step
    // waits (`wait`, `await`).
    using Interrupted = std::function<bool()>;

    // Runs the steps in order; nothing when all succeeded, else the first failure (an
    // interrupted run fails at the step it stopped at, "interrupted").
    std::optional<std::string> run(UIKit::TouchDriver& driver, const Snapshot& snapshot,
                                   const Interrupted& interrupted = {}) const;

    // Every step (made anew from the kept lines; for short scripts).
    std::vector<Step> steps() const;

    // The start of a line as messages quote it: its first QuotedCharacters characters, and
    // "…" when there is more.
    static std::string quoted(std::string_view line);

private:
    // Reads the script's lines, from `text` or else from the file m_name names, and keeps those
    // that are actions; false when a line is wrong or the file cannot be read (`error` then
    // says why).
    bool read(std::optional<std::string_view> text, std::string* error);
    // Calls `each` with every step in order until it answers false; false when it did.
    bool forEachStep(const std::function<bool(const Step&)>& each) const;

    std::string m_name;
    // The action lines, each ended by "\n" (comments and blank lines are not kept), read again
    // into steps as they run: a step takes many times the memory of its line.
    std::string m_lines;
    // Each kept line's number in the script.
    std::vector<int> m_numbers;
};
