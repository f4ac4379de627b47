// The drawn fin spinner: styles and their sizes, the fin geometry, one timer, and the ring as
// painted.
#include "toolkit/activity/FinActivityIndicatorView.h"

#include "platform/foundation/Exception.h"
#include "testing/ManualClock.h"
#include "toolkit/tests/ToolkitTestSupport.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

using namespace ToolkitTest;

TEST(FinActivityIndicatorView, StylesSetSizeAndAnUnknownOneRaises)
{
    struct StyleCase {
        int style;
        CoreGraphics::Size size;
        CoreGraphics::Size fin;
        unsigned radius;
    };
    const StyleCase cases[] = {{0, {34, 34}, {3, 9}, 8}, {1, {20, 20}, {2, 5}, 5}, {2, {20, 20}, {2, 5}, 5}};
    for (const StyleCase& c : cases) {
        auto fin = FinActivityIndicatorView::create(c.style);
        fin->setFrame({100, 100, 50, 50});
        fin->setActivityIndicatorViewStyle(c.style);
        EXPECT_EQ(fin->frame(), (CoreGraphics::Rect{100, 100, c.size.width, c.size.height})) << c.style;
        EXPECT_EQ(fin->finSize(), c.fin) << c.style;
        EXPECT_EQ(fin->indicatorRadius(), c.radius) << c.style;
        EXPECT_EQ(fin->steps(), 12u);
        EXPECT_EQ(fin->direction(), -1);
    }
    auto fin = FinActivityIndicatorView::create(0);
    fin->setSteps(5);
    try {
        fin->setActivityIndicatorViewStyle(3);
        FAIL() << "style 3 is accepted";
    } catch (const Foundation::Exception& e) {
        EXPECT_EQ(e.name(), "NSInvalidArgumentException");
        EXPECT_EQ(e.reason(), "style invalid");
    }
    EXPECT_EQ(fin->steps(), 12u) << "what the call set before raising stays";
    EXPECT_EQ(fin->activityIndicatorViewStyle(), 0);

    fin->setSteps(7);
    EXPECT_FLOAT_EQ(fin->anglePerStep(), float(51 * std::numbers::pi / 180));
}

TEST(FinActivityIndicatorView, StartingTwiceKeepsOneTimerAndStoppingHides)
{
    Testing::ManualClock clock;
    auto fin = FinActivityIndicatorView::create(1);
    fin->setHidesWhenStopped(true);
    fin->stopAnimating();
    EXPECT_TRUE(fin->isHidden());
    fin->startAnimating();
    clock.advanceAndRun(0.35);
    fin->startAnimating();
    EXPECT_FALSE(fin->isHidden());
    EXPECT_EQ(fin->currStep(), 0);
    clock.advanceAndRun(1.05);
    EXPECT_EQ(fin->currStep(), 10) << "ten ticks of 0.1 s, not twenty";
    fin->stopAnimating();
    clock.advanceAndRun(1);
    EXPECT_EQ(fin->currStep(), 10);
    EXPECT_TRUE(fin->isHidden());
    EXPECT_FALSE(fin->isAnimating());
}

TEST(FinActivityIndicatorView, PaintsTheBrightFinAtTheTopAndRepeatsAfterARound)
{
    Testing::ManualClock clock;
    auto fin = FinActivityIndicatorView::create(0);
    // Before a full round every fin reads as step 0: the whole ring is white.
    CoreGraphics::Image still = painted(fin);
    EXPECT_TRUE(near(rgbAt(still, 17, 4), White));
    EXPECT_TRUE(near(rgbAt(still, 23, 6), White));
    EXPECT_TRUE(near(rgbAt(still, 17, 17), Black)) << "the centre is empty";

    fin->startAnimating();
    clock.advanceAndRun(1.25);
    ASSERT_EQ(fin->currStep(), 12);
    CoreGraphics::Image round = painted(fin);
    EXPECT_TRUE(near(rgbAt(round, 17, 4), White)) << rgbAt(round, 17, 4);
    // The next fin clockwise is the last step: a twelfth of white.
    EXPECT_TRUE(near(rgbAt(round, 23, 6), over(White, 1.0 / 12, Black), 6)) << rgbAt(round, 23, 6);
    // Counter-clockwise the fins fade in: eleven twelfths.
    EXPECT_TRUE(near(rgbAt(round, 11, 6), over(White, 11.0 / 12, Black), 6)) << rgbAt(round, 11, 6);

    clock.advanceAndRun(1.2);
    ASSERT_EQ(fin->currStep(), 24);
    CoreGraphics::Image again = painted(fin);
    for (auto [x, y] : {std::pair{17, 4}, {23, 6}, {11, 6}, {30, 17}})
        EXPECT_TRUE(near(rgbAt(again, x, y), rgbAt(round, x, y), 1)) << x << "," << y;
}

} // namespace
