#include "platform/runtime/Messages.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/TapGestureRecognizer.h"

#include "TouchSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace UIKit;
using CoreGraphics::Point;
using CoreGraphics::Rect;
using UIKitTesting::Finger;

namespace {

// A view that writes down the touch phases it is given.
struct Pad : View {
    using View::View;
    std::vector<std::string> seen;
    void touchesBegan(const TouchSet&, const Event*) override { seen.push_back("began"); }
    void touchesMoved(const TouchSet&, const Event*) override { seen.push_back("moved"); }
    void touchesEnded(const TouchSet&, const Event*) override { seen.push_back("ended"); }
    void touchesCancelled(const TouchSet&, const Event*) override { seen.push_back("cancelled"); }
};

struct Counter : Foundation::Object {
    int fired = 0;
    std::vector<GestureRecognizerState> states;
};

template <class R> std::shared_ptr<R> recognizerFor(const std::shared_ptr<Counter>& counter)
{
    return std::make_shared<R>(counter, Runtime::actionOf<Counter>([](Counter& c, auto sender) {
                                   ++c.fired;
                                   c.states.push_back(
                                       std::static_pointer_cast<GestureRecognizer>(sender)->state());
                               }));
}

// Recognised as soon as the finger has moved 30 points to the right: it decides before the
// finger lifts.
struct Swipe : GestureRecognizer {
    using GestureRecognizer::GestureRecognizer;
    Point start;
    void touchesBegan(const TouchSet& touches, const Event*) override
    {
        start = touches.front()->locationInView(nullptr);
    }
    void touchesMoved(const TouchSet& touches, const Event*) override
    {
        if (touches.front()->locationInView(nullptr).x - start.x >= 30)
            setState(GestureRecognizerState::Recognized);
    }
    void touchesEnded(const TouchSet&, const Event*) override { setState(GestureRecognizerState::Failed); }
};

struct Delegate : GestureRecognizerDelegate {
    bool begin = true;
    bool receive = true;
    bool together = false;
    bool gestureRecognizerShouldBegin(GestureRecognizer&) override { return begin; }
    bool gestureRecognizerShouldReceiveTouch(GestureRecognizer&, const Touch&) override { return receive; }
    bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(GestureRecognizer&,
                                                                             GestureRecognizer&) override
    {
        return together;
    }
};

struct Scene {
    std::shared_ptr<Window> window = UIKitTesting::shownWindow();
    std::shared_ptr<Pad> pad = std::make_shared<Pad>(Rect{0, 0, 320, 200});
    std::shared_ptr<Counter> counter = std::make_shared<Counter>();
    Scene() { window->addSubview(pad); }
};

} // namespace

TEST(GestureRecognizer, ATapIsRecognisedWhenTheFingerLiftsAndTheViewSeesItCancelled)
{
    for (bool cancels : {true, false}) {
        Scene scene;
        auto tap = recognizerFor<TapGestureRecognizer>(scene.counter);
        tap->setCancelsTouchesInView(cancels);
        scene.pad->addGestureRecognizer(tap);
        EXPECT_EQ(tap->view(), scene.pad);

        Finger finger(scene.window, {100, 100});
        finger.moveTo({104, 103});
        EXPECT_EQ(scene.counter->fired, 0);
        finger.lift();
        EXPECT_EQ(scene.counter->fired, 1);
        EXPECT_EQ(scene.counter->states, (std::vector{GestureRecognizerState::Recognized}));
        std::vector<std::string> expected = {"began", "moved", cancels ? "cancelled" : "ended"};
        EXPECT_EQ(scene.pad->seen, expected);
        // Ready for the next tap.
        EXPECT_EQ(tap->state(), GestureRecognizerState::Possible);
        UIKitTesting::tap(scene.window, {10, 10});
        EXPECT_EQ(scene.counter->fired, 2);
    }
}

TEST(GestureRecognizer, ATapFailsWhenTheFingerWandersOrTooFewTaps)
{
    Scene scene;
    auto tap = recognizerFor<TapGestureRecognizer>(scene.counter);
    scene.pad->addGestureRecognizer(tap);
    Finger finger(scene.window, {100, 100});
    finger.moveTo({111, 100});
    finger.lift();
    EXPECT_EQ(scene.counter->fired, 0);
    EXPECT_EQ(scene.pad->seen, (std::vector<std::string>{"began", "moved", "ended"}));

    tap->setNumberOfTapsRequired(2);
    UIKitTesting::tap(scene.window, {50, 50}, 1);
    EXPECT_EQ(scene.counter->fired, 0);
    UIKitTesting::tap(scene.window, {50, 50}, 2);
    EXPECT_EQ(scene.counter->fired, 1);
}

TEST(GestureRecognizer, AGestureDecidedMidwayTakesTheTouchFromTheViewAtOnce)
{
    Scene scene;
    auto swipe = recognizerFor<Swipe>(scene.counter);
    scene.pad->addGestureRecognizer(swipe);
    Finger finger(scene.window, {100, 100});
    finger.moveTo({120, 100});
    finger.moveTo({135, 100});
    EXPECT_EQ(scene.counter->fired, 1);
    finger.moveTo({150, 100});
    finger.lift();
    EXPECT_EQ(scene.pad->seen, (std::vector<std::string>{"began", "moved", "cancelled"}));
    EXPECT_EQ(scene.counter->fired, 1);
}

TEST(GestureRecognizer, TheDelegateDecidesWhatBeginsReceivesAndRecognisesTogether)
{
    struct Case {
        const char* name;
        bool begin;
        bool receive;
        bool together;
        int tapFired;
        int swipeFired;
    };
    // A swipe and a tap on one view: the swipe recognises first (while the finger moves 30
    // points, too far for a tap anyway, so the tap is judged by the second, short gesture).
    const std::vector<Case> cases = {
        {"defaults", true, true, false, 1, 1},
        {"the swipe may not begin", false, true, false, 1, 0},
        {"the swipe receives nothing", true, false, false, 1, 0},
    };
    for (const auto& c : cases) {
        Scene scene;
        auto tapCounter = std::make_shared<Counter>();
        auto tap = recognizerFor<TapGestureRecognizer>(tapCounter);
        auto swipe = recognizerFor<Swipe>(scene.counter);
        auto delegate = std::make_shared<Delegate>();
        delegate->begin = c.begin;
        delegate->receive = c.receive;
        swipe->setDelegate(delegate);
        scene.pad->addGestureRecognizer(tap);
        scene.pad->addGestureRecognizer(swipe);

        Finger finger(scene.window, {100, 100});
        finger.moveTo({140, 100});
        finger.lift();
        UIKitTesting::tap(scene.window, {100, 100});
        EXPECT_EQ(tapCounter->fired, c.tapFired) << c.name;
        EXPECT_EQ(scene.counter->fired, c.swipeFired) << c.name;
    }
}

TEST(GestureRecognizer, OneRecognisedStopsTheOthersUnlessTheyMayRecogniseTogether)
{
    for (bool together : {false, true}) {
        Scene scene;
        auto first = recognizerFor<Swipe>(scene.counter);
        auto secondCounter = std::make_shared<Counter>();
        auto second = recognizerFor<Swipe>(secondCounter);
        auto delegate = std::make_shared<Delegate>();
        delegate->together = together;
        first->setDelegate(delegate);
        scene.pad->addGestureRecognizer(first);
        scene.window->addGestureRecognizer(second);

        Finger finger(scene.window, {100, 100});
        finger.moveTo({140, 100});
        finger.lift();
        EXPECT_EQ(scene.counter->fired, 1);
        EXPECT_EQ(secondCounter->fired, together ? 1 : 0) << "together " << together;
    }
}

TEST(GestureRecognizer, AButtonKeepsItsTapFromAnAncestorsTapRecogniser)
{
    struct Clicks : Foundation::Object {
        int count = 0;
    };
    Scene scene;
    auto tap = recognizerFor<TapGestureRecognizer>(scene.counter);
    scene.pad->addGestureRecognizer(tap);
    auto button = Button::buttonWithType(ButtonType::Custom);
    button->setFrame({10, 10, 100, 40});
    scene.pad->addSubview(button);
    auto clicks = std::make_shared<Clicks>();
    button->addTarget(clicks, Runtime::actionOf<Clicks>([](Clicks& c, auto) { ++c.count; }),
                      ControlEventTouchUpInside);

    UIKitTesting::tap(scene.window, {50, 30});
    EXPECT_EQ(clicks->count, 1);
    EXPECT_EQ(scene.counter->fired, 0);
    UIKitTesting::tap(scene.window, {200, 150});
    EXPECT_EQ(scene.counter->fired, 1);

    // A recogniser on the button itself takes the tap: the button sees the touch cancelled.
    auto own = recognizerFor<TapGestureRecognizer>(scene.counter);
    button->addGestureRecognizer(own);
    UIKitTesting::tap(scene.window, {50, 30});
    EXPECT_EQ(clicks->count, 1);
    EXPECT_EQ(scene.counter->fired, 2);
    EXPECT_FALSE(button->isHighlighted());
}
