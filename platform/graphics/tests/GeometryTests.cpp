#include "platform/graphics/Geometry.h"

#include <gtest/gtest.h>

#include <numbers>

using CoreGraphics::AffineTransform;
using CoreGraphics::Point;
using CoreGraphics::Rect;
using CoreGraphics::Size;

TEST(Geometry, RectanglesStandardiseNegativeSizesAndKeepNullApart)
{
    Rect r{10, 20, -4, -6};
    EXPECT_EQ(r.standardized(), (Rect{6, 14, 4, 6}));
    EXPECT_EQ(r.minX(), 6);
    EXPECT_EQ(r.maxY(), 20);
    EXPECT_TRUE(r.contains(Point{6, 14}));
    EXPECT_FALSE(r.contains(Point{10, 14})); // the max edge is outside

    Rect a{0, 0, 10, 10};
    EXPECT_TRUE(a.intersection(Rect{20, 20, 5, 5}).isNull());
    EXPECT_EQ(a.intersection(Rect{10, 0, 5, 5}), (Rect{10, 0, 0, 5})); // touching edges: empty, not null
    EXPECT_TRUE(a.intersection(Rect{10, 0, 5, 5}).isEmpty());
    EXPECT_FALSE(a.intersects(Rect{10.5, 0, 5, 5}));
    EXPECT_EQ(Rect::null().unionWith(a), a);
    EXPECT_EQ(a.unionWith(Rect{-5, 5, 5, 20}), (Rect{-5, 0, 15, 25}));
    EXPECT_TRUE(a.insetBy(6, 0).isNull());
    EXPECT_EQ((Rect{0.5, 0.25, 10, 10}).integral(), (Rect{0, 0, 11, 11}));
    EXPECT_TRUE(a.contains(Rect{2, 2, 8, 8}));
    EXPECT_FALSE(a.contains(Rect::null()));
}

TEST(Geometry, TransformsComposeInvertAndBoundRectangles)
{
    auto t = AffineTransform::translation(10, 5).scaled(2, 3); // scale first, then translate
    EXPECT_EQ(t.apply(Point{1, 1}), (Point{12, 8}));
    auto back = t.inverted().apply(Point{12, 8});
    EXPECT_NEAR(back.x, 1, 1e-12);
    EXPECT_NEAR(back.y, 1, 1e-12);
    EXPECT_EQ(AffineTransform::scale(0, 1).inverted(), AffineTransform::scale(0, 1));

    Rect box = AffineTransform::rotation(std::numbers::pi / 2).apply(Rect{0, 0, 20, 10});
    EXPECT_NEAR(box.origin.x, -10, 1e-9);
    EXPECT_NEAR(box.width(), 10, 1e-9);
    EXPECT_NEAR(box.height(), 20, 1e-9);
}

TEST(Geometry, StringFormsReadAndWrite)
{
    EXPECT_EQ(CoreGraphics::toString(Rect{1, 2.5, 3, 4}), "{{1, 2.5}, {3, 4}}");
    EXPECT_EQ(CoreGraphics::sizeFromString("{320, 50}"), (Size{320, 50}));
    EXPECT_EQ(CoreGraphics::sizeFromString("320x50"), (Size{}));
    EXPECT_EQ(CoreGraphics::rectFromString(CoreGraphics::toString(Rect{0, 264, 320, 216.5})),
              (Rect{0, 264, 320, 216.5}));
    EXPECT_EQ(CoreGraphics::rectFromString("{320, 216}"), (Rect{}));
}
