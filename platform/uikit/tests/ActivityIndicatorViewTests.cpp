#include "platform/uikit/ActivityIndicatorView.h"

#include "TouchSupport.h"
#include "testing/ManualClock.h"

#include <gtest/gtest.h>

using namespace UIKit;
using CoreGraphics::Size;

TEST(ActivityIndicatorView, HiddenWhileStoppedUnlessToldOtherwise)
{
    auto spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::Gray);
    EXPECT_TRUE(spinner->isHidden());
    spinner->startAnimating();
    EXPECT_TRUE(spinner->isAnimating());
    EXPECT_FALSE(spinner->isHidden());
    spinner->stopAnimating();
    EXPECT_FALSE(spinner->isAnimating());
    EXPECT_TRUE(spinner->isHidden());

    spinner->setHidesWhenStopped(false);
    EXPECT_FALSE(spinner->isHidden());
    spinner->startAnimating();
    spinner->stopAnimating();
    EXPECT_FALSE(spinner->isHidden());
}

TEST(ActivityIndicatorView, StylesHaveTheirSizes)
{
    EXPECT_EQ(ActivityIndicatorView(ActivityIndicatorViewStyle::WhiteLarge).frame().size, (Size{37, 37}));
    EXPECT_EQ(ActivityIndicatorView(ActivityIndicatorViewStyle::White).frame().size, (Size{20, 20}));
    EXPECT_EQ(ActivityIndicatorView(ActivityIndicatorViewStyle::Gray).sizeThatFits({}), (Size{20, 20}));
}

TEST(ActivityIndicatorView, TurnsOnTheClockOnlyWhileAnimatingInAWindow)
{
    Testing::ManualClock clock;
    auto window = UIKitTesting::shownWindow();
    auto spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::White);
    spinner->startAnimating();
    clock.advanceAndRun(0.5);
    EXPECT_EQ(spinner->step(), 0); // not in a window yet

    window->addSubview(spinner);
    clock.advanceAndRun(0.5 + 1e-6);
    EXPECT_EQ(spinner->step(), 6);

    spinner->stopAnimating();
    clock.advanceAndRun(0.5);
    EXPECT_EQ(spinner->step(), 6);
}
