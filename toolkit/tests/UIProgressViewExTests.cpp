// The drawn transfer bar of the queue rows.
#include "toolkit/queue/UIProgressViewEx.h"

#include "platform/uikit/TreeDump.h"
#include "testing/ManualClock.h"
#include "toolkit/tests/ToolkitTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using CoreGraphics::Rect;
using ToolkitTest::Black;
using ToolkitTest::near;
using ToolkitTest::over;
using ToolkitTest::Rgb;
using ToolkitTest::rgbAt;
using ToolkitTest::White;

namespace {

const Rgb Tint{0x00, 0xa5, 0xe3};
// Grey 202 at 0.9 over the white track: the shading of the track's top.
const Rgb Shading = over({202, 202, 202}, 0.9, White);
// The white gloss 3.5 points down a bar 9 high: its alpha runs from 0.75 at the top to 0.45 at
// 9 / 1.75 points.
const double GlossAt3_5 = 0.45 + 0.3 * (9 / 1.75 - 3.5) / (9 / 1.75);

std::shared_ptr<UIProgressViewEx> defaultBar(float progress)
{
    auto bar = std::make_shared<UIProgressViewEx>(UIKit::ProgressViewStyle::Default);
    bar->setFrame({0, 0, 100, 9});
    bar->setProgress(progress);
    return bar;
}

bool isBlueish(Rgb c)
{
    return c.blue - c.red > 20;
}

TEST(UIProgressViewEx, AnEmptyBarIsTheTrackAlone)
{
    CoreGraphics::Image picture = ToolkitTest::painted(defaultBar(0));
    EXPECT_TRUE(near(rgbAt(picture, 0, 0), Black)) << "rounded corners";
    EXPECT_TRUE(near(rgbAt(picture, 99, 8), Black)) << "rounded corners";
    EXPECT_TRUE(near(rgbAt(picture, 50, 0), over({163, 163, 163}, 0.8, Shading))) << rgbAt(picture, 50, 0);
    EXPECT_TRUE(near(rgbAt(picture, 50, 3), Shading)) << rgbAt(picture, 50, 3);
    EXPECT_TRUE(near(rgbAt(picture, 50, 7), White)) << rgbAt(picture, 50, 7);
    EXPECT_TRUE(near(rgbAt(picture, 50, 8), over({178, 178, 178}, 0.9, White))) << "the bottom line";
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            ASSERT_FALSE(isBlueish(rgbAt(picture, x, y))) << x << "," << y;
}

TEST(UIProgressViewEx, TheFillIsTintedWithAGlossOverItsTop)
{
    CoreGraphics::Image full = ToolkitTest::painted(defaultBar(1));
    EXPECT_TRUE(near(rgbAt(full, 0, 0), Black)) << "the fill keeps the track's rounded corners";
    EXPECT_TRUE(near(rgbAt(full, 50, 6), Tint)) << rgbAt(full, 50, 6);
    EXPECT_TRUE(near(rgbAt(full, 3, 6), Tint)) << "the fill reaches the track's ends";
    EXPECT_TRUE(near(rgbAt(full, 96, 6), Tint)) << "the fill reaches the track's ends";
    EXPECT_TRUE(near(rgbAt(full, 50, 3), over(White, GlossAt3_5, Tint), 4)) << rgbAt(full, 50, 3);
    // The inner outline: dark grey along the fill's edge.
    EXPECT_LT(rgbAt(full, 50, 0).green, rgbAt(full, 50, 1).green);
    EXPECT_LT(rgbAt(full, 0, 4).blue, rgbAt(full, 2, 4).blue);

    CoreGraphics::Image half = ToolkitTest::painted(defaultBar(0.5f));
    EXPECT_TRUE(near(rgbAt(half, 30, 6), Tint));
    EXPECT_TRUE(near(rgbAt(half, 70, 6), White)) << "the track past the fill";
    EXPECT_TRUE(near(rgbAt(half, 70, 3), Shading)) << "no gloss past the fill";
}

TEST(UIProgressViewEx, InitialisersSetTheTintAsThePlatformsDo)
{
    auto fromNib = ToolkitTest::fromNib<UIProgressViewEx>(
        R"({"objects": [{"class": "UIProgressViewEx", "frame": [0, 0, 100, 9], "progress": 0.7}]})");
    ASSERT_TRUE(fromNib);
    Foundation::Dictionary facts = UIKit::TreeDump::facts(*fromNib);
    EXPECT_EQ(facts["tintColor"].string(), UIKit::Color::colorWithBytes(0, 0xa5, 0xe3).description());
    EXPECT_EQ(facts["progress"].doubleValue(), 0) << "the nib's bar starts empty";

    // Made with a frame, the bar has no tint: its fill draws nothing.
    auto fromFrame = std::make_shared<UIProgressViewEx>(Rect{0, 0, 100, 9});
    EXPECT_FALSE(fromFrame->tintColor());
    fromFrame->setProgress(1);
    EXPECT_TRUE(near(rgbAt(ToolkitTest::painted(fromFrame), 50, 6), White));
    fromFrame->setTintColor(UIKit::Color::redColor());
    EXPECT_TRUE(near(rgbAt(ToolkitTest::painted(fromFrame), 50, 6), {255, 0, 0}));
}

TEST(UIProgressViewEx, OtherStylesDrawAsThePlatformsBar)
{
    auto ours = std::make_shared<UIProgressViewEx>(UIKit::ProgressViewStyle::Bar);
    auto platforms = std::make_shared<UIKit::ProgressView>(UIKit::ProgressViewStyle::Bar);
    ours->setProgress(0.4f);
    platforms->setProgress(0.4f);
    CoreGraphics::Image a = ToolkitTest::painted(ours), b = ToolkitTest::painted(platforms);
    ASSERT_EQ(a.width(), b.width());
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            ASSERT_EQ(a.pixel(x, y), b.pixel(x, y)) << x << "," << y;
}

TEST(UIProgressViewEx, AnimatedChangesStepAHundredthEveryTwoHundredthsOfASecond)
{
    Testing::ManualClock clock;
    auto bar = defaultBar(0.3f);
    bar->setProgress(0.35f, true);
    EXPECT_EQ(bar->progress(), 0.3f) << "nothing moves before the first step";
    for (int step = 1; step <= 5; ++step)
        clock.advanceAndRun(0.02);
    EXPECT_EQ(bar->progress(), 0.35f);
    EXPECT_TRUE(bar->isAnimatingProgress());
    clock.advanceAndRun(0.02);
    EXPECT_FALSE(bar->isAnimatingProgress()) << "the sixth step stops the timer";

    // Downwards, and a new target while a change runs turns it round.
    bar->setProgress(0.3f, true);
    clock.advanceAndRun(0.04);
    EXPECT_NEAR(bar->progress(), 0.33f, 1e-6);
    bar->setProgress(0.4f, true);
    clock.advanceAndRun(0.02);
    EXPECT_NEAR(bar->progress(), 0.34f, 1e-6);
    clock.advanceAndRun(1);
    EXPECT_EQ(bar->progress(), 0.4f);
    EXPECT_FALSE(bar->isAnimatingProgress());

    bar->setProgress(0.9f, false);
    EXPECT_EQ(bar->progress(), 0.9f) << "not animated: at once";
}

TEST(UIProgressViewEx, AnimatedChangesBeyondTheBarEndAtItsEnds)
{
    Testing::ManualClock clock;
    auto bar = defaultBar(0.98f);
    bar->setProgress(1.5f, true);
    clock.advanceAndRun(0.2);
    EXPECT_EQ(bar->progress(), 1.0f);
    EXPECT_FALSE(bar->isAnimatingProgress()) << "a target above 1 is never reached";

    bar->setProgress(0.02f);
    bar->setProgress(-1, true);
    clock.advanceAndRun(0.2);
    EXPECT_EQ(bar->progress(), 0.0f);
    EXPECT_FALSE(bar->isAnimatingProgress());
}

} // namespace
