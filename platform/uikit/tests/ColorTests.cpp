#include "platform/uikit/Color.h"

#include <gtest/gtest.h>

using UIKit::Color;

TEST(Color, ComponentsAreClampedAndDescribed)
{
    auto c = Color::colorWithRed(1.5, -1, 0.5, 2);
    EXPECT_EQ(c.red(), 1);
    EXPECT_EQ(c.green(), 0);
    EXPECT_EQ(c.alpha(), 1);
    EXPECT_EQ(c.description(), "UIDeviceRGBColorSpace 1 0 0.5 1");
    EXPECT_EQ(Color::colorWithHue(2.0 / 3, 1, 1, 1), Color::blueColor());
    EXPECT_TRUE(Color().cgColor().isClear());
    EXPECT_EQ(Color::whiteColor().colorWithAlphaComponent(0.25).alpha(), 0.25);
}
