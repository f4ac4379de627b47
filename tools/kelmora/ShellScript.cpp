#include "ShellScript.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/String.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/TouchDriver.h"
#include "platform/uikit/TreeDump.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

using CoreGraphics::Point;
using Result = UIKit::TouchDriver::Result;

namespace {

constexpr double kMaxWaitSeconds = 1e6;
constexpr double kMaxScrollPoints = 1e6;
// How long `await` lets the application run for its text to appear.
constexpr double kAwaitSeconds = 60;
// A swipe: the finger's moves, the time they take, and the shortest travel that still drags.
constexpr int kSwipeMoves = 10;
constexpr double kSwipeSeconds = 0.15;
constexpr double kShortestSwipe = 20;

const char* const kVerbs[] = {"tap",    "swipe", "scroll",   "type",   "alert",
                              "rotate", "wait",  "snapshot", "expect", "await"};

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

struct DirectionName {
    const char* name;
    ShellScript::Direction value;
};
const DirectionName kDirections[] = {
    {"up", ShellScript::Direction::Up},
    {"down", ShellScript::Direction::Down},
    {"left", ShellScript::Direction::Left},
    {"right", ShellScript::Direction::Right},
};

// Where a finger going that way moves, one point at a time, in the interface's space.
Point unitOf(ShellScript::Direction direction)
{
    switch (direction) {
    case ShellScript::Direction::Up:
        return {0, -1};
    case ShellScript::Direction::Down:
        return {0, 1};
    case ShellScript::Direction::Left:
        return {-1, 0};
    case ShellScript::Direction::Right:
        return {1, 0};
    }
    return {};
}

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

std::string pointText(Point p)
{
    return Foundation::format("%g,%g", p.x, p.y);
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

// The first word of `text` and what follows the space after it.
std::pair<std::string, std::string> firstWord(std::string_view text)
{
    size_t space = text.find(' ');
    if (space == std::string_view::npos)
        return {std::string(text), {}};
    return {std::string(text.substr(0, space)), std::string(text.substr(space + 1))};
}

// The target a tap, a swipe or a scroll names; an empty text is the screen's middle.
bool parseTarget(const std::string& text, ShellScript::Target& target, std::string& why)
{
    using Kind = ShellScript::Target::Kind;
    target = {};
    if (text.empty())
        return true;
    if (text[0] == '@') {
        auto comma = text.find(',');
        auto x = number(text.substr(1, comma == std::string::npos ? std::string::npos : comma - 1));
        auto y = comma == std::string::npos ? std::nullopt : number(text.substr(comma + 1));
        if (!x || !y) {
            why = "@X,Y is a point in screen points, such as @100,200";
            return false;
        }
        target.kind = Kind::Point;
        target.point = {*x, *y};
    } else if (text[0] == '#') {
        target.text = text.substr(1);
        for (const auto& tag : Foundation::componentsSeparatedByString(target.text, "/"))
            if (tag.empty() || tag.find_first_not_of("-0123456789") != std::string::npos) {
                why = "#TAG/TAG/... takes whole-number tags, such as #3/12/1";
                return false;
            }
        target.kind = Kind::Tags;
    } else {
        target.kind = Kind::Text;
        target.text = text;
    }
    return true;
}

// The step of one line, or why the line is wrong.
std::optional<ShellScript::Step> parseLine(const std::string& line, std::string& why)
{
    using Action = ShellScript::Action;
    ShellScript::Step step;
    // Plain names rather than a structured binding: lambdas below take them.
    const auto words = firstWord(line);
    const std::string& verb = words.first;
    const std::string& argument = words.second;
    auto wrong = [&](std::string reason) {
        why = std::move(reason);
        return std::nullopt;
    };
    if (std::find_if(std::begin(kVerbs), std::end(kVerbs), [&](const char* v) { return verb == v; }) ==
        std::end(kVerbs))
        return wrong(
            "unknown action \"" + ShellScript::quoted(verb) +
            "\" (the actions: tap, swipe, scroll, type, alert, rotate, wait, snapshot, expect, await)");
    if (argument.empty())
        return wrong(verb + " needs an argument");
    step.text = argument;
    if (verb == "tap") {
        step.action = Action::Tap;
        if (!parseTarget(argument, step.target, why))
            return wrong("tap " + why);
    } else if (verb == "swipe" || verb == "scroll") {
        bool swipe = verb == "swipe";
        step.action = swipe ? Action::Swipe : Action::Scroll;
        const auto way = firstWord(argument);
        const std::string& direction = way.first;
        const std::string& rest = way.second;
        auto named = std::find_if(std::begin(kDirections), std::end(kDirections),
                                  [&](const DirectionName& d) { return direction == d.name; });
        std::string target = rest;
        std::optional<double> points;
        if (!swipe) {
            auto [amount, after] = firstWord(rest);
            points = number(amount);
            target = after;
        }
        if (named == std::end(kDirections) ||
            (!swipe && (!points || *points <= 0 || *points > kMaxScrollPoints)))
            return wrong(swipe
                             ? "swipe takes up, down, left or right, then a target if any, such as swipe up "
                               "@384,600"
                             : "scroll takes up, down, left or right, a number of points from 0 to 1000000 "
                               "and a target if any, such as scroll down 300 @384,600");
        step.direction = named->value;
        step.points = points.value_or(0);
        if (!parseTarget(target, step.target, why))
            return wrong(verb + " " + why);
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

// Hands out a script's lines one by one, from its text or its file, none longer than
// ShellScript::MaxLineBytes.
class LineReader {
public:
    explicit LineReader(std::string_view text) : m_text(text) {}
    explicit LineReader(std::FILE* file) : m_file(file) {}

    enum class Read { Line, End, TooLong, Failed };
    Read next(std::string& line)
    {
        line.clear();
        for (;;) {
            if (m_at == m_filled && !fill())
                return m_failed ? Read::Failed : line.empty() && !m_pending ? Read::End : finish(line);
            m_pending = true;
            const char* start = m_chunk + m_at;
            const char* end = m_chunk + m_filled;
            const char* newline = std::find(start, end, '\n');
            size_t taken = size_t(newline - start);
            if (line.size() + taken > ShellScript::MaxLineBytes)
                return Read::TooLong;
            line.append(start, taken);
            m_at += taken;
            if (newline != end) {
                ++m_at;
                return finish(line);
            }
        }
    }

private:
    bool fill()
    {
        m_at = 0;
        if (m_file) {
            m_filled = std::fread(m_buffer, 1, sizeof m_buffer, m_file);
            m_chunk = m_buffer;
            m_failed = m_filled == 0 && std::ferror(m_file);
        } else {
            m_filled = std::min(m_text.size(), sizeof m_buffer);
            m_chunk = m_text.data();
            m_text.remove_prefix(m_filled);
        }
        return m_filled > 0;
    }
    Read finish(std::string& line)
    {
        m_pending = false;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        return Read::Line;
    }

    std::string_view m_text;
    std::FILE* m_file = nullptr;
    char m_buffer[16384];
    const char* m_chunk = nullptr;
    size_t m_at = 0;
    size_t m_filled = 0;
    bool m_pending = false; // a line has begun and not yet been handed out
    bool m_failed = false;
};

Result failure(std::string message)
{
    return {false, std::move(message), nullptr};
}

// The middle of the part of the view a person sees, on the screen.
std::optional<Point> middleOf(const UIKit::View& view)
{
    auto visible = UIKit::TreeDump::visibleRect(view);
    auto window = view.window();
    if (!visible || !window)
        return std::nullopt;
    return window->convertPointToWindow(visible->center(), nullptr);
}

// The frontmost visible view with the accessibility label, else the one that shows the text
// as its title, else one whose text holds it; `labelled` says which it was.
std::shared_ptr<UIKit::View> viewOfText(const std::string& text, bool& labelled)
{
    labelled = true;
    for (const auto& view : UIKit::TreeDump::visibleViews(nullptr))
        if (view->accessibilityLabel() == text)
            return view;
    labelled = false;
    auto showing = UIKit::TreeDump::viewsShowingText(nullptr, text);
    for (const auto& view : showing)
        if (UIKit::TreeDump::facts(*view)["text"].stringValue() == text)
            return view;
    return showing.empty() ? nullptr : showing.front();
}

// Whether a visible view is labelled with the text or shows it, as a tap finds its target.
bool isShown(const std::string& text)
{
    bool labelled = false;
    return viewOfText(text, labelled) != nullptr;
}

// Runs the main loop until some visible view is labelled with the text or shows it, the time is
// up or the run is interrupted; whether the text showed.
bool awaitText(UIKit::TouchDriver& driver, const std::string& text,
               const ShellScript::Interrupted& interrupted)
{
    // A web page's link counts as shown too, as a tap finds it where its text shows.
    auto shown = [&] {
        if (isShown(text))
            return true;
        for (const auto& view : UIKit::TreeDump::visibleViews(nullptr))
            if (auto link = view->rectOfLink(text); link && !link->intersection(view->bounds()).isEmpty())
                return true;
        return false;
    };
    driver.runUntilIdle();
    bool found = false;
    Foundation::RunLoop::main().runUntil(
        [&] { return (found = shown()) || (interrupted && interrupted()); },
        std::chrono::milliseconds(static_cast<long long>(kAwaitSeconds * 1000)));
    driver.runUntilIdle();
    return found;
}

// Runs the application for `seconds` as the driver's wait does, ending early at an interrupt.
void waitFor(UIKit::TouchDriver& driver, double seconds, const ShellScript::Interrupted& interrupted)
{
    if (!interrupted || seconds <= 0 || Foundation::Clock::isManual())
        return driver.wait(seconds);
    Foundation::RunLoop::main().runUntil(interrupted,
                                         std::chrono::milliseconds(static_cast<long long>(seconds * 1000)));
    driver.runUntilIdle();
}

// The screen point of a target, or why there is none.
std::optional<Point> locate(const ShellScript::Target& target, std::string& why)
{
    using Kind = ShellScript::Target::Kind;
    std::shared_ptr<UIKit::View> view;
    switch (target.kind) {
    case Kind::Screen:
        return UIKit::Screen::mainScreen()->bounds().center();
    case Kind::Point:
        return target.point;
    case Kind::Tags:
        view = UIKit::TouchDriver::viewWithTagPath(target.text, &why);
        break;
    case Kind::Text: {
        bool labelled = false;
        view = viewOfText(target.text, labelled);
        if (!view)
            why = "no visible view is labelled or shows \"" + target.text + "\"";
        break;
    }
    }
    if (!view)
        return std::nullopt;
    auto middle = middleOf(*view);
    if (!middle)
        why = std::string(view->className()) + " is not visible";
    return middle;
}

Result tap(UIKit::TouchDriver& driver, const ShellScript::Target& target)
{
    using Kind = ShellScript::Target::Kind;
    if (target.kind == Kind::Point)
        return driver.tapPoint(target.point);
    if (target.kind == Kind::Tags)
        return driver.tapTagPath(target.text);
    bool labelled = false;
    auto view = viewOfText(target.text, labelled);
    if (!view) {
        // A link of a web page is tapped where its text shows.
        Result link = driver.tapLink(target.text);
        if (link.ok || link.view)
            return link;
        return failure("no visible view is labelled or shows \"" + target.text + "\"");
    }
    if (labelled)
        return driver.tapView(view);
    // A title is tapped where it shows, as a finger on the word is: the touch goes to what
    // takes it there (the view, the button or row it belongs to, the control it is drawn on).
    auto middle = middleOf(*view);
    if (!middle)
        return failure("\"" + target.text + "\" is not visible");
    return driver.tapPoint(*middle);
}

bool takesTouchAt(Point point)
{
    for (const auto& window : UIKit::Application::sharedApplication()->windows())
        if (window->hitTest(window->convertPointFromWindow(point, nullptr), nullptr))
            return true;
    return false;
}

// The way a finger moving in `direction` as the person sees the interface goes on the screen
// (the interface turns with the device; screen points do not).
Point screenDirection(ShellScript::Direction direction)
{
    Point unit = unitOf(direction);
    auto window = UIKit::Application::sharedApplication()->keyWindow();
    auto root = window && window->rootViewController() && window->rootViewController()->isViewLoaded()
                    ? window->rootViewController()->view()
                    : nullptr;
    if (!root)
        return unit;
    Point middle = root->bounds().center();
    auto onScreen = [&](Point p) {
        return window->convertPointToWindow(root->convertPointToView(p, window), nullptr);
    };
    Point from = onScreen(middle);
    Point to = onScreen({middle.x + unit.x, middle.y + unit.y});
    return {std::round(to.x - from.x), std::round(to.y - from.y)};
}

Result swipe(UIKit::TouchDriver& driver, Point from, ShellScript::Direction direction)
{
    CoreGraphics::Rect screen = UIKit::Screen::mainScreen()->bounds();
    Point way = screenDirection(direction);
    // Half the screen along the way, ending a point inside its edge.
    double travel = way.x != 0 ? screen.width() / 2 : screen.height() / 2;
    if (way.x > 0)
        travel = std::min(travel, screen.maxX() - 1 - from.x);
    if (way.x < 0)
        travel = std::min(travel, from.x - screen.minX() - 1);
    if (way.y > 0)
        travel = std::min(travel, screen.maxY() - 1 - from.y);
    if (way.y < 0)
        travel = std::min(travel, from.y - screen.minY() - 1);
    if (travel < kShortestSwipe)
        return failure("no room on the screen to swipe from " + pointText(from));
    if (!takesTouchAt(from))
        return failure("nothing takes a touch at " + pointText(from));
    driver.touchDown(from);
    for (int i = 1; i <= kSwipeMoves; ++i) {
        driver.wait(kSwipeSeconds / kSwipeMoves);
        double part = travel * i / kSwipeMoves;
        driver.touchMove({from.x + way.x * part, from.y + way.y * part});
    }
    driver.touchUp({from.x + way.x * travel, from.y + way.y * travel});
    return {true, {}, nullptr};
}

Result scroll(UIKit::TouchDriver& driver, Point at, ShellScript::Direction direction, double points)
{
    Point unit = unitOf(direction);
    if (driver.scrollWheel(at, Point{unit.x * points, unit.y * points}))
        return {true, {}, nullptr};
    return failure("nothing under " + pointText(at) + " scrolls " + kDirections[int(direction)].name);
}

Result runStep(UIKit::TouchDriver& driver, const ShellScript::Step& step,
               const ShellScript::Snapshot& snapshot, const ShellScript::Interrupted& interrupted)
{
    using Action = ShellScript::Action;
    std::string why;
    switch (step.action) {
    case Action::Tap:
        return tap(driver, step.target);
    case Action::Swipe:
    case Action::Scroll: {
        auto at = locate(step.target, why);
        if (!at)
            return failure(why);
        return step.action == Action::Swipe ? swipe(driver, *at, step.direction)
                                            : scroll(driver, *at, step.direction, step.points);
    }
    case Action::Type:
        return driver.typeText(step.text);
    case Action::Alert:
        return driver.pressAlertButton(step.text);
    case Action::Rotate:
        driver.rotate(step.orientation);
        break;
    case Action::Wait:
        waitFor(driver, step.seconds, interrupted);
        break;
    case Action::Snapshot:
        if (auto failed = snapshot(step.text))
            return failure(*failed);
        break;
    case Action::Expect:
        if (!isShown(step.text))
            return failure("no visible view shows \"" + step.text + "\"");
        break;
    case Action::Await:
        if (!awaitText(driver, step.text, interrupted) && !(interrupted && interrupted()))
            return failure(Foundation::format("no visible view showed \"%s\" within %d seconds",
                                              step.text.c_str(), int(kAwaitSeconds)));
        break;
    }
    return {true, {}, nullptr};
}

// The message with any long text of the step it quotes cut as lines are.
std::string shortened(std::string message, const ShellScript::Step& step)
{
    for (const std::string* text : {&step.target.text, &step.text})
        if (text->size() > ShellScript::QuotedCharacters)
            message = Foundation::replaceOccurrences(message, *text, ShellScript::quoted(*text));
    return message;
}

} // namespace

std::string ShellScript::quoted(std::string_view line)
{
    if (line.size() <= QuotedCharacters || Foundation::utf16Length(line) <= QuotedCharacters)
        return std::string(line);
    return Foundation::substringToUTF16(line, QuotedCharacters) + "…";
}

bool ShellScript::read(std::optional<std::string_view> text, std::string* error)
{
    // What a script holds reaches the terminal only escaped, wherever a message quotes it.
    auto wrong = [&](const std::string& reason) {
        if (error)
            *error = Foundation::escapingControlCharacters(reason);
        return false;
    };
    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, Closer> file;
    if (!text) {
        file.reset(std::fopen(m_name.c_str(), "rbe"));
        if (!file)
            return wrong("cannot read the script " + m_name + ": " + std::strerror(errno));
    }
    LineReader reader = file ? LineReader(file.get()) : LineReader(*text);
    std::string line;
    for (int number = 1;; ++number) {
        auto at = [&] { return m_name + ":" + std::to_string(number) + ": "; };
        switch (reader.next(line)) {
        case LineReader::Read::End:
            return true;
        case LineReader::Read::Failed:
            return wrong("cannot read the script " + m_name + " to its end");
        case LineReader::Read::TooLong:
            return wrong(at() + "the line is longer than " + std::to_string(MaxLineBytes) + " bytes");
        case LineReader::Read::Line:
            break;
        }
        // A comment is skipped before any copy of it is made.
        if (line[0] == '#' || Foundation::trim(line).empty())
            continue;
        std::string why;
        if (!parseLine(line, why))
            return wrong(at() + why);
        m_lines += line;
        m_lines += '\n';
        m_numbers.push_back(number);
    }
}

bool ShellScript::forEachStep(const std::function<bool(const Step&)>& each) const
{
    size_t start = 0;
    for (int number : m_numbers) {
        size_t end = m_lines.find('\n', start);
        std::string line = m_lines.substr(start, end - start);
        start = end + 1;
        // Every kept line was read as a step before it was kept.
        std::string why;
        auto step = parseLine(line, why);
        if (!step)
            continue;
        step->line = number;
        step->source = quoted(line);
        if (!each(*step))
            return false;
    }
    return true;
}

std::optional<ShellScript> ShellScript::parse(std::string_view text, const std::string& name,
                                              std::string* error)
{
    ShellScript script;
    script.m_name = name;
    if (!script.read(text, error))
        return std::nullopt;
    return script;
}

std::optional<ShellScript> ShellScript::load(const std::string& path, std::string* error)
{
    ShellScript script;
    script.m_name = path;
    if (!script.read(std::nullopt, error))
        return std::nullopt;
    return script;
}

std::vector<ShellScript::Step> ShellScript::steps() const
{
    std::vector<Step> all;
    forEachStep([&](const Step& step) {
        all.push_back(step);
        return true;
    });
    return all;
}

std::optional<std::string> ShellScript::run(UIKit::TouchDriver& driver, const Snapshot& snapshot,
                                            const Interrupted& interrupted) const
{
    std::optional<std::string> failed;
    auto stopped = [&] { return interrupted && interrupted(); };
    forEachStep([&](const Step& step) {
        Result result = stopped() ? failure("interrupted") : runStep(driver, step, snapshot, interrupted);
        if (result.ok && stopped())
            result = failure("interrupted");
        if (!result.ok)
            failed =
                Foundation::escapingControlCharacters(m_name + ":" + std::to_string(step.line) + ": " +
                                                      step.source + ": " + shortened(result.message, step));
        return result.ok;
    });
    return failed;
}
