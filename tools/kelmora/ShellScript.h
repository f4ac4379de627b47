// The shell's --script: actions a person would take, one a line, read whole before the launch
// (a wrong line stops the shell before anything runs, naming the file and the line) and run
// after it through the touch driver, each followed by the main loop running until idle:
//     tap LABEL          a tap on the frontmost visible view with the accessibility label
//     tap #3/12/1        ... on the view of the tag path
//     tap @X,Y           ... at the screen point (points)
//     type TEXT          the text into the first responder ("\n" is the return key, "\\" a
//                        backslash)
//     alert BUTTON       the button of the alert shown
//     rotate portrait | upside-down | landscape-left | landscape-right   turns the device
//     wait SECONDS       lets the application run that long
//     snapshot NAME      a picture and a dump of the screen, named NAME
//     expect TEXT        some visible view shows TEXT (within its text)
//     await TEXT         lets the application run until some visible view shows TEXT (at most
//                        a minute; a network answer, an update or an animation may bring it)
// Blank lines and lines starting with "#" are skipped. The run stops at the first action that
// fails, with "FILE:LINE: the line: why".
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
    enum class Action { TapLabel, TapTags, TapPoint, Type, Alert, Rotate, Wait, Snapshot, Expect, Await };
    struct Step {
        int line = 0;
        std::string source; // the line as written
        Action action = Action::Wait;
        std::string text; // label, tag path, typed text, button, snapshot name or expected text
        CoreGraphics::Point point;
        UIKit::DeviceOrientation orientation = 0;
        double seconds = 0;
    };
    // Writes a snapshot by name; nothing, or why it could not.
    using Snapshot = std::function<std::optional<std::string>(const std::string& name)>;

    // Nothing (with "NAME:LINE: why" in `error`) when a line is wrong.
    static std::optional<ShellScript> parse(std::string_view text, const std::string& name,
                                            std::string* error);
    static std::optional<ShellScript> load(const std::string& path, std::string* error);

    // Runs the steps in order; nothing when all succeeded, else the first failure.
    std::optional<std::string> run(UIKit::TouchDriver& driver, const Snapshot& snapshot) const;

    const std::vector<Step>& steps() const { return m_steps; }

private:
    std::string m_name;
    std::vector<Step> m_steps;
};
