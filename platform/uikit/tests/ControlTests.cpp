#include "platform/runtime/Class.h"
#include "platform/runtime/Messages.h"
#include "platform/uikit/Control.h"

#include "TouchSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace UIKit;
using CoreGraphics::Point;
using CoreGraphics::Rect;
using UIKitTesting::Finger;

namespace {

// Writes down every control event its control sends, by name.
struct EventLog : Foundation::Object {
    std::vector<std::string> seen;

    void watch(Control& control)
    {
        const std::vector<std::pair<ControlEvents, const char*>> names = {
            {ControlEventTouchDown, "down"},
            {ControlEventTouchDragInside, "drag-inside"},
            {ControlEventTouchDragOutside, "drag-outside"},
            {ControlEventTouchDragEnter, "enter"},
            {ControlEventTouchDragExit, "exit"},
            {ControlEventTouchUpInside, "up-inside"},
            {ControlEventTouchUpOutside, "up-outside"},
            {ControlEventTouchCancel, "cancel"},
        };
        for (const auto& entry : names) {
            const char* name = entry.second;
            control.addTarget(weakSelf<EventLog>(), Runtime::actionOf<EventLog>([name](EventLog& log, auto) {
                                  log.seen.push_back(name);
                              }),
                              entry.first);
        }
    }
};

// A control at (100, 100, 100, 40) in a shown window (or in `parent`, which the window
// holds), with a log of what it sends.
struct WatchedControl {
    std::shared_ptr<Window> window = UIKitTesting::shownWindow();
    std::shared_ptr<Control> control = std::make_shared<Control>(Rect{100, 100, 100, 40});
    std::shared_ptr<EventLog> log = std::make_shared<EventLog>();

    explicit WatchedControl(const std::shared_ptr<View>& parent = nullptr)
    {
        if (parent) {
            window->addSubview(parent);
            parent->addSubview(control);
        } else {
            window->addSubview(control);
        }
        log->watch(*control);
    }
};

// A screen whose class answers the action "clicked:" by name.
struct Panel : Foundation::Named<Panel, "ControlTestsPanel", View> {
    using Named::Named;
    int clicks = 0;
};

void registerPanel()
{
    Runtime::registerClass<Panel>();
    Runtime::registerAction(Panel::staticClassName(), "clicked:",
                            Runtime::actionOf<Panel>([](Panel& screen, auto) { ++screen.clicks; }));
}

} // namespace

TEST(Control, TouchUpInsideOrOutsideFollowsTheFingerWithTheSlop)
{
    struct Case {
        const char* name;
        std::vector<Point> moves; // in the window; the control is at (100, 100, 100, 40)
        std::vector<std::string> expected;
        bool highlightedBeforeLift;
    };
    const std::vector<Case> cases = {
        {"tap", {}, {"down", "up-inside"}, true},
        {"slide within the slop", {{260, 120}}, {"down", "drag-inside", "up-inside"}, true},
        {"slide past the slop", {{271, 120}}, {"down", "drag-outside", "exit", "up-outside"}, false},
        {"out and back in",
         {{150, 300}, {150, 130}},
         {"down", "drag-outside", "exit", "drag-inside", "enter", "up-inside"},
         true},
    };
    for (const auto& c : cases) {
        WatchedControl watched;
        auto& control = watched.control;
        Finger finger(watched.window, {150, 120});
        EXPECT_TRUE(control->isHighlighted()) << c.name;
        EXPECT_TRUE(control->isTracking()) << c.name;
        for (Point p : c.moves)
            finger.moveTo(p);
        EXPECT_EQ(control->isHighlighted(), c.highlightedBeforeLift) << c.name;
        finger.lift();

        EXPECT_EQ(watched.log->seen, c.expected) << c.name;
        EXPECT_FALSE(control->isHighlighted()) << c.name;
        EXPECT_FALSE(control->isTracking()) << c.name;
    }
}

TEST(Control, ACancelledTouchSendsCancelAndUnhighlights)
{
    WatchedControl watched;
    Finger finger(watched.window, {150, 120});
    finger.cancel();
    EXPECT_EQ(watched.log->seen, (std::vector<std::string>{"down", "cancel"}));
    EXPECT_FALSE(watched.control->isHighlighted());
}

TEST(Control, ADisabledControlSendsNothingAndLetsTouchesThrough)
{
    struct Backdrop : View {
        using View::View;
        int began = 0;
        void touchesBegan(const TouchSet&, const Event*) override { ++began; }
    };
    auto backdrop = std::make_shared<Backdrop>(Rect{0, 0, 320, 480});
    WatchedControl watched(backdrop);
    watched.control->setEnabled(false);

    UIKitTesting::tap(watched.window, {150, 120});
    EXPECT_TRUE(watched.log->seen.empty());
    EXPECT_EQ(backdrop->began, 1);

    watched.control->setEnabled(true);
    UIKitTesting::tap(watched.window, {150, 120});
    EXPECT_EQ(watched.log->seen, (std::vector<std::string>{"down", "up-inside"}));
    EXPECT_EQ(backdrop->began, 1);
}

TEST(Control, NamedActionsReachTheirTargetOrTheResponderChain)
{
    registerPanel();
    auto window = UIKitTesting::shownWindow();
    auto screen = std::make_shared<Panel>(Rect{0, 0, 320, 200});
    auto other = std::make_shared<Panel>();
    window->addSubview(screen);
    auto control = std::make_shared<Control>(Rect{0, 0, 100, 40});
    screen->addSubview(control);

    // No target: up the chain from the control (the window has no first responder).
    control->addTarget({}, "clicked:", ControlEventTouchUpInside);
    // A target: that object, and the same pair twice is one pair.
    control->addTarget(other, "clicked:", ControlEventTouchUpInside);
    control->addTarget(other, "clicked:", ControlEventTouchUpInside | ControlEventTouchDown);
    // An action no class has goes nowhere.
    control->addTarget({}, "nobodyHasThis:", ControlEventTouchUpInside);
    UIKitTesting::tap(window, {10, 10});
    EXPECT_EQ(screen->clicks, 1);
    EXPECT_EQ(other->clicks, 2); // touch down and touch up inside

    // A released target hears nothing, and its pair does not keep it alive.
    std::weak_ptr<Panel> gone = other;
    other.reset();
    EXPECT_TRUE(gone.expired());
    UIKitTesting::tap(window, {10, 10});
    EXPECT_EQ(screen->clicks, 2);
}
