#include "ShellScript.h"

#include "platform/foundation/Data.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/String.h"
#include "platform/uikit/TouchDriver.h"
#include "platform/uikit/TreeDump.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

namespace {

constexpr double kMaxWaitSeconds = 1e6;
// How long `await` lets the application run for its text to appear.
constexpr double kAwaitSeconds = 60;

struct Orientation {
    const char* name;
    UIKit::DeviceOrientation value;
};
const Orientation kOrientations[] = {
    {"portrait", UIKit::DeviceOrientationPortrait},
    {"upside-down", UIKit::DeviceOrientationPortraitUpsideDown},
    {"landscape-left", UIKit::DeviceOrientationLandscapeLeft},
    {"landscape-right", UIKit::DeviceOrientationLandscapeRight},
};

std::optional<double> number(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    if (!end || *end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// "\n" is a new line and "\\" a backslash; any other backslash stays as written.
std::string unescaped(std::string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'n' || text[i + 1] == '\\')) {
            out += text[i + 1] == 'n' ? '\n' : '\\';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The step of one line, or why the line is wrong.
std::optional<ShellScript::Step> parseLine(const std::string& line, std::string& why)
{
    using Action = ShellScript::Action;
    ShellScript::Step step;
    size_t space = line.find(' ');
    std::string verb = line.substr(0, space);
    std::string argument = space == std::string::npos ? std::string() : line.substr(space + 1);
    auto wrong = [&](std::string reason) {
        why = std::move(reason);
        return std::nullopt;
    };
    static const std::string kVerbs[] = {"tap",  "type",     "alert",  "rotate",
                                         "wait", "snapshot", "expect", "await"};
    if (std::find(std::begin(kVerbs), std::end(kVerbs), verb) == std::end(kVerbs))
        return wrong("unknown action \"" + verb +
                     "\" (the actions: tap, type, alert, rotate, wait, snapshot, expect, await)");
    if (argument.empty())
        return wrong(verb + " needs an argument");
    step.text = argument;
    if (verb == "tap") {
        if (argument[0] == '@') {
            auto comma = argument.find(',');
            auto x = number(argument.substr(1, comma == std::string::npos ? std::string::npos : comma - 1));
            auto y = comma == std::string::npos ? std::nullopt : number(argument.substr(comma + 1));
            if (!x || !y)
                return wrong("tap @X,Y takes a point in screen points, such as @100,200");
            step.action = Action::TapPoint;
            step.point = {*x, *y};
        } else if (argument[0] == '#') {
            step.text = argument.substr(1);
            for (const auto& tag : Foundation::componentsSeparatedByString(step.text, "/"))
                if (tag.empty() || tag.find_first_not_of("-0123456789") != std::string::npos)
                    return wrong("tap #TAG/TAG/... takes whole-number tags, such as #3/12/1");
            step.action = Action::TapTags;
        } else {
            step.action = Action::TapLabel;
        }
    } else if (verb == "type") {
        step.action = Action::Type;
        step.text = unescaped(argument);
    } else if (verb == "alert") {
        step.action = Action::Alert;
    } else if (verb == "rotate") {
        step.action = Action::Rotate;
        for (const auto& o : kOrientations)
            if (argument == o.name)
                step.orientation = o.value;
        if (!step.orientation)
            return wrong("rotate takes portrait, upside-down, landscape-left or landscape-right");
    } else if (verb == "wait") {
        auto seconds = number(argument);
        if (!seconds || *seconds < 0 || *seconds > kMaxWaitSeconds)
            return wrong("wait takes a number of seconds from 0 to 1000000");
        step.action = Action::Wait;
        step.seconds = *seconds;
    } else if (verb == "snapshot") {
        if (argument.find('/') != std::string::npos || argument[0] == '.')
            return wrong("a snapshot's name is a file name without / that does not start with a dot");
        step.action = Action::Snapshot;
    } else if (verb == "await") {
        step.action = Action::Await;
    } else {
        step.action = Action::Expect;
    }
    return step;
}

// Runs the main loop until some visible view shows the text, or the time is up.
bool awaitText(UIKit::TouchDriver& driver, const std::string& text)
{
    auto shown = [&] { return !UIKit::TreeDump::viewsShowingText(nullptr, text).empty(); };
    driver.runUntilIdle();
    bool found = Foundation::RunLoop::main().runUntil(
        shown, std::chrono::milliseconds(static_cast<long long>(kAwaitSeconds * 1000)));
    driver.runUntilIdle();
    return found;
}

} // namespace

std::optional<ShellScript> ShellScript::parse(std::string_view text, const std::string& name,
                                              std::string* error)
{
    ShellScript script;
    script.m_name = name;
    int number = 0;
    for (std::string line : Foundation::componentsSeparatedByString(text, "\n")) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (Foundation::trim(line).empty() || line[0] == '#')
            continue;
        std::string why;
        auto step = parseLine(line, why);
        if (!step) {
            if (error)
                *error = name + ":" + std::to_string(number) + ": " + why;
            return std::nullopt;
        }
        step->line = number;
        step->source = line;
        script.m_steps.push_back(std::move(*step));
    }
    return script;
}

std::optional<ShellScript> ShellScript::load(const std::string& path, std::string* error)
{
    auto bytes = Foundation::Data::contentsOfFile(path);
    if (!bytes) {
        if (error)
            *error = "cannot read the script " + path;
        return std::nullopt;
    }
    return parse(bytes->toString(), path, error);
}

std::optional<std::string> ShellScript::run(UIKit::TouchDriver& driver, const Snapshot& snapshot) const
{
    for (const Step& step : m_steps) {
        UIKit::TouchDriver::Result result{true, {}, nullptr};
        switch (step.action) {
        case Action::TapLabel:
            result = driver.tapLabel(step.text);
            break;
        case Action::TapTags:
            result = driver.tapTagPath(step.text);
            break;
        case Action::TapPoint:
            result = driver.tapPoint(step.point);
            break;
        case Action::Type:
            result = driver.typeText(step.text);
            break;
        case Action::Alert:
            result = driver.pressAlertButton(step.text);
            break;
        case Action::Rotate:
            driver.rotate(step.orientation);
            break;
        case Action::Wait:
            driver.wait(step.seconds);
            break;
        case Action::Snapshot:
            if (auto failed = snapshot(step.text))
                result = {false, *failed, nullptr};
            break;
        case Action::Expect:
            if (UIKit::TreeDump::viewsShowingText(nullptr, step.text).empty())
                result = {false, "no visible view shows \"" + step.text + "\"", nullptr};
            break;
        case Action::Await:
            if (!awaitText(driver, step.text))
                result = {false,
                          Foundation::format("no visible view showed \"%s\" within %d seconds",
                                             step.text.c_str(), int(kAwaitSeconds)),
                          nullptr};
            break;
        }
        if (!result.ok)
            return m_name + ":" + std::to_string(step.line) + ": " + step.source + ": " + result.message;
    }
    return std::nullopt;
}
