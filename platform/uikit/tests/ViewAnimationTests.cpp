#include "platform/uikit/View.h"

#include "platform/foundation/Clock.h"
#include "testing/ManualClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace UIKit;
using CoreGraphics::Rect;

TEST(ViewAnimation, FinalValuesAtOnceCompletionsInOrderOnTheClock)
{
    Testing::ManualClock clock;
    double origin = Foundation::Clock::monotonic();
    std::vector<std::string> journal;
    auto note = [&](const std::string& what) {
        journal.push_back(what + " at " +
                          std::to_string(std::lround((Foundation::Clock::monotonic() - origin) * 100)));
    };
    auto view = std::make_shared<View>(Rect{0, 0, 100, 100});
    auto delegate = std::make_shared<Foundation::Object>();

    View::animateWithDuration(
        0.5, [&] { view->setAlpha(0.5); }, [&](bool finished) { note(finished ? "block YES" : "block NO"); });
    EXPECT_EQ(view->alpha(), 0.5) << "the final value applies at once";

    View::beginAnimations("slide", Foundation::Value(7));
    View::setAnimationDuration(0.3);
    View::setAnimationDelegate(delegate);
    View::setAnimationDidStopSelector(
        [&](const std::string& id, bool finished, const Foundation::Value& context) {
            note("did stop " + id + (finished ? " YES " : " NO ") + context.stringValue());
        });
    view->setFrame({10, 0, 100, 100});
    View::commitAnimations();
    EXPECT_EQ(view->frame().origin.x, 10);

    View::animateWithDuration(0.1, 0.2, ViewAnimationOptionCurveEaseIn, nullptr,
                              [&](bool) { note("delayed"); });
    View::animateWithDuration(0, nullptr, [&](bool) { note("instant"); });
    // Without a duration set, an old-style animation lasts 0.2 s.
    View::beginAnimations("default");
    View::setAnimationDelegate(delegate);
    View::setAnimationDidStopSelector(
        [&](const std::string& id, bool, const Foundation::Value&) { note(id); });
    View::commitAnimations();
    // Nobody hears of an animation whose delegate went away, nor of one that repeats.
    auto gone = std::make_shared<Foundation::Object>();
    View::beginAnimations("gone");
    View::setAnimationDelegate(gone);
    View::setAnimationDidStopSelector(
        [&](const std::string& id, bool, const Foundation::Value&) { note(id); });
    View::commitAnimations();
    gone.reset();
    View::animateWithDuration(0.1, 0, ViewAnimationOptionRepeat, nullptr, [&](bool) { note("repeating"); });

    EXPECT_TRUE(journal.empty()) << "a zero-length animation never completes inside the call";
    Testing::ManualClock::runMainPending();
    EXPECT_EQ(journal, std::vector<std::string>{"instant at 0"});
    clock.advanceAndRun(2);
    EXPECT_EQ(journal,
              (std::vector<std::string>{"instant at 0", "default at 20", "did stop slide YES 7 at 30",
                                        "delayed at 30", "block YES at 50"}));
}

TEST(ViewAnimation, TransitionPutsTheNewViewInTheOldOnesPlace)
{
    Testing::ManualClock clock;
    auto container = std::make_shared<View>(Rect{0, 0, 100, 100});
    auto below = std::make_shared<View>();
    auto from = std::make_shared<View>();
    auto above = std::make_shared<View>();
    auto to = std::make_shared<View>();
    container->addSubview(below);
    container->addSubview(from);
    container->addSubview(above);
    bool done = false;
    View::transitionFromView(from, to, 0.25, ViewAnimationOptionTransitionCurlDown,
                             [&](bool) { done = true; });
    EXPECT_EQ(container->subviews(), (std::vector<std::shared_ptr<View>>{below, to, above}));
    EXPECT_EQ(from->superview(), nullptr);
    EXPECT_FALSE(done);
    clock.advanceAndRun(0.25);
    EXPECT_TRUE(done);
}
