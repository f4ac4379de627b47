#include "platform/uikit/ImageView.h"
#include "platform/uikit/ProgressView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace UIKit;
using CoreGraphics::Rect;
using CoreGraphics::Size;

TEST(ImageView, ContentModesPlaceTheImageInTheBounds)
{
    // A 40 x 20 picture in 100 x 100 bounds at (10, 10).
    const Rect bounds{10, 10, 100, 100};
    struct Case {
        ViewContentMode mode;
        Rect expected;
    };
    const std::vector<Case> cases = {
        {ViewContentMode::ScaleToFill, {10, 10, 100, 100}},
        {ViewContentMode::ScaleAspectFit, {10, 35, 100, 50}},
        {ViewContentMode::ScaleAspectFill, {-40, 10, 200, 100}},
        {ViewContentMode::Center, {40, 50, 40, 20}},
        {ViewContentMode::Top, {40, 10, 40, 20}},
        {ViewContentMode::Bottom, {40, 90, 40, 20}},
        {ViewContentMode::Left, {10, 50, 40, 20}},
        {ViewContentMode::Right, {70, 50, 40, 20}},
        {ViewContentMode::TopLeft, {10, 10, 40, 20}},
        {ViewContentMode::BottomRight, {70, 90, 40, 20}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImageView::contentRect(c.mode, {40, 20}, bounds), c.expected) << int(c.mode);
}

TEST(ProgressView, ProgressStaysBetweenZeroAndOne)
{
    ProgressView bar(ProgressViewStyle::Default);
    EXPECT_EQ(bar.frame().size.height, 9);
    for (auto [given, kept] : std::vector<std::pair<float, float>>{
             {0.25f, 0.25f}, {-0.5f, 0.0f}, {1.5f, 1.0f}, {std::nanf(""), 0.0f}, {0.75f, 0.75f}}) {
        bar.setProgress(given, true);
        EXPECT_EQ(bar.progress(), kept) << given;
    }
}
