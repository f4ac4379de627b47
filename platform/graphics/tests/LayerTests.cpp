#include "platform/graphics/BasicAnimation.h"
#include "platform/graphics/Layer.h"
#include "platform/graphics/Transition.h"

#include "platform/foundation/Clock.h"
#include "testing/ManualClock.h"

#include <gtest/gtest.h>

#include <numbers>

#include <cmath>
#include <string>
#include <vector>

using namespace QuartzCore;

namespace {

// Writes "start <key path>" and "stop <key path> YES|NO at <hundredths of a second since the start>".
struct Journal : AnimationDelegate {
    std::vector<std::string> lines;
    double origin = Foundation::Clock::monotonic();
    void animationDidStart(Animation& animation) override { lines.push_back("start " + name(animation)); }
    void animationDidStop(Animation& animation, bool finished) override
    {
        lines.push_back("stop " + name(animation) + (finished ? " YES at " : " NO at ") +
                        std::to_string(int(std::lround((Foundation::Clock::monotonic() - origin) * 100))));
    }
    static std::string name(Animation& animation)
    {
        auto* basic = dynamic_cast<BasicAnimation*>(&animation);
        return basic ? basic->keyPath() : "transition";
    }
};

std::shared_ptr<BasicAnimation> animation(const char* keyPath, double duration,
                                          const std::shared_ptr<Journal>& journal)
{
    auto animation = BasicAnimation::animationWithKeyPath(keyPath);
    animation->setDuration(duration);
    animation->setDelegate(journal);
    return animation;
}

} // namespace

TEST(Layer, AnimationsEndOnTheClockAndRemovedOnesStopUnfinished)
{
    Testing::ManualClock clock;
    auto journal = std::make_shared<Journal>();
    auto layer = std::make_shared<Layer>();

    layer->addAnimation(animation("opacity", 1, journal), "fade");
    auto spin = animation("transform.rotation", 1, journal);
    spin->setFromValue(0.0);
    spin->setToValue(2 * M_PI);
    spin->setRepeatCount(HUGE_VALF);
    layer->addAnimation(spin, "rotating");
    auto transition = Transition::animation();
    transition->setType(TransitionPush);
    transition->setSubtype(TransitionFromRight);
    transition->setDelegate(journal);
    layer->addAnimation(transition, "");

    EXPECT_TRUE(journal->lines.empty()) << "the delegate hears nothing inside addAnimation";
    EXPECT_EQ(layer->animationKeys(), (std::vector<std::string>{"fade", "rotating"}));
    EXPECT_EQ(layer->animationForKey("rotating"), spin);

    // The transition has no duration of its own: the default quarter second.
    clock.advanceAndRun(0.5);
    EXPECT_EQ(journal->lines, (std::vector<std::string>{"start opacity", "start transform.rotation",
                                                        "start transition", "stop transition YES at 25"}));
    clock.advanceAndRun(100);
    EXPECT_EQ(journal->lines.at(4), "stop opacity YES at 100");
    EXPECT_EQ(layer->animationKeys(), std::vector<std::string>{"rotating"}) << "the spinner repeats for ever";

    layer->removeAnimationForKey("rotating");
    EXPECT_EQ(journal->lines.size(), 5u) << "not inside the removal either";
    Testing::ManualClock::runMainPending();
    EXPECT_EQ(journal->lines.back(), "stop transform.rotation NO at 10050");
    EXPECT_TRUE(layer->animationKeys().empty());
}

TEST(Layer, ReplacingAnAnimationStopsTheOldOneAndKeptOnesStayAfterTheirEnd)
{
    Testing::ManualClock clock;
    auto journal = std::make_shared<Journal>();
    auto layer = std::make_shared<Layer>();
    auto first = animation("first", 2, journal);
    auto second = animation("second", 1, journal);
    second->setRemovedOnCompletion(false);
    second->setFillMode(FillModeForwards);
    second->setDelegate(journal);

    layer->addAnimation(first, "key");
    layer->addAnimation(second, "key");
    clock.advanceAndRun(5);
    EXPECT_EQ(journal->lines, (std::vector<std::string>{"start first", "stop first NO at 0", "start second",
                                                        "stop second YES at 100"}));
    EXPECT_EQ(layer->animationForKey("key"), second);

    layer->removeAllAnimations();
    Testing::ManualClock::runMainPending();
    EXPECT_EQ(journal->lines.size(), 4u) << "an animation that ended does not stop again";
}

TEST(Layer, FrameFollowsPositionBoundsAndTransform)
{
    Layer layer;
    layer.setFrame({10, 20, 100, 50});
    EXPECT_EQ(layer.position(), (CoreGraphics::Point{60, 45}));
    layer.setAffineTransform(CoreGraphics::AffineTransform::scale(2, 3));
    EXPECT_EQ(layer.frame(), (CoreGraphics::Rect{-40, -30, 200, 150}));
    layer.setFrame({0, 0, 100, 300});
    EXPECT_EQ(layer.bounds().size, (CoreGraphics::Size{50, 100}));
    // A turn with a shift: the frame set is the frame read back, the shift made up by the position.
    layer.setAffineTransform(
        CoreGraphics::AffineTransform::rotation(-std::numbers::pi / 2).translated(-80, -80));
    layer.setFrame({0, 0, 320, 480});
    const CoreGraphics::Rect turned = layer.frame();
    EXPECT_NEAR(turned.origin.x, 0, 1e-9);
    EXPECT_NEAR(turned.origin.y, 0, 1e-9);
    EXPECT_NEAR(turned.width(), 320, 1e-9);
    EXPECT_NEAR(turned.height(), 480, 1e-9);
    EXPECT_NEAR(layer.bounds().width(), 480, 1e-9);
    EXPECT_NEAR(layer.position().x, 240, 1e-9);
    EXPECT_NEAR(layer.position().y, 160, 1e-9);

    layer.setNeedsDisplayInRect({0, 0, 10, 10});
    layer.setNeedsDisplayInRect({20, 0, 10, 10});
    EXPECT_TRUE(layer.needsDisplay());
    EXPECT_EQ(layer.dirtyRect(), (CoreGraphics::Rect{0, 0, 30, 10}));
    layer.clearNeedsDisplay();
    EXPECT_FALSE(layer.needsDisplay());
}
