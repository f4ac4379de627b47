#include "platform/uikit/GraphicsContext.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/StringDrawing.h"

#include <gtest/gtest.h>

#include <cmath>

using CoreGraphics::Point;
using CoreGraphics::Rect;
using CoreGraphics::Size;
using UIKit::Font;
using UIKit::LineBreakMode;

namespace {

const std::string kText = "Новые серии выходят по пятницам, а субтитры появляются на следующий день";

bool whole(Size size)
{
    return size.width == std::floor(size.width) && size.height == std::floor(size.height);
}

} // namespace

TEST(StringDrawing, SizesAreRoundedUpAndHeightLimitsTheLines)
{
    auto font = Font::fontWithName("HelveticaNeue-Bold", 15);
    const double lineHeight = font->lineHeight();

    Size line = UIKit::sizeWithFont(kText, *font);
    EXPECT_TRUE(whole(line));
    EXPECT_EQ(line.height, std::ceil(lineHeight));

    Size wrapped = UIKit::sizeWithFont(kText, *font, Size{200, 9999}, LineBreakMode::WordWrap);
    EXPECT_TRUE(whole(wrapped));
    EXPECT_LE(wrapped.width, 200);
    int lines = int(std::lround(wrapped.height / lineHeight));
    EXPECT_GE(lines, 3);
    EXPECT_EQ(wrapped.height, std::ceil(lines * lineHeight));

    // Two and a half lines of height: two whole lines.
    Size limited = UIKit::sizeWithFont(kText, *font, Size{200, lineHeight * 2.5}, LineBreakMode::WordWrap);
    EXPECT_EQ(limited.height, std::ceil(2 * lineHeight));
    // Less than a line still shows one.
    EXPECT_EQ(UIKit::sizeWithFont(kText, *font, Size{200, 5}, LineBreakMode::WordWrap).height,
              std::ceil(lineHeight));

    // One line within a width: truncated to it.
    Size truncated = UIKit::sizeWithFont(kText, *font, 150, LineBreakMode::TruncateTail);
    EXPECT_LE(truncated.width, 150);
    EXPECT_EQ(truncated.height, std::ceil(lineHeight));
    EXPECT_EQ(UIKit::sizeWithFont("", *font), (Size{}));
}

TEST(StringDrawing, DrawingUsesTheFillColourAndAnswersTheMeasuredSize)
{
    auto font = Font::systemFontOfSize(17);
    Rect rect{10, 10, 180, 200};
    Size measured = UIKit::sizeWithFont(kText, *font, rect.size, LineBreakMode::WordWrap);

    // Without a current context nothing is drawn, and the size is still answered.
    EXPECT_EQ(UIKit::drawInRect(kText, rect, *font), measured);

    UIKit::GraphicsBeginImageContextWithOptions(Size{200, 220}, false, 2);
    auto context = UIKit::GraphicsGetCurrentContext();
    context->setFillColor(CoreGraphics::Color{0, 0, 1, 1});
    EXPECT_EQ(UIKit::drawInRect(kText, rect, *font), measured);
    auto image = UIKit::GraphicsGetImageFromCurrentImageContext();
    UIKit::GraphicsEndImageContext();
    ASSERT_TRUE(image);

    int inked = 0;
    const auto& pixels = image->CGImage();
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x) {
            auto p = pixels.pixel(x, y);
            if (p.alpha == 0)
                continue;
            ++inked;
            EXPECT_EQ(p.red, 0);
            EXPECT_EQ(p.green, 0);
            EXPECT_EQ(p.blue, p.alpha); // premultiplied blue
            // Within the rectangle's measured part (a pixel of antialiasing aside).
            EXPECT_GE(x, 2 * 10 - 2);
            EXPECT_LE(y, 2 * (10 + measured.height) + 2);
        }
    }
    EXPECT_GT(inked, 500);
}

TEST(StringDrawing, DrawAtPointDrawsOneLine)
{
    auto font = Font::systemFontOfSize(14);
    UIKit::GraphicsBeginImageContext(Size{400, 60});
    Size drawn = UIKit::drawAtPoint(kText, Point{0, 20}, *font);
    EXPECT_EQ(drawn, UIKit::sizeWithFont(kText, *font));
    Size cut = UIKit::drawAtPoint(kText, Point{0, 0}, 100, *font, LineBreakMode::Clip);
    EXPECT_EQ(cut, (Size{100, std::ceil(font->lineHeight())}));
    auto image = UIKit::GraphicsGetImageFromCurrentImageContext();
    UIKit::GraphicsEndImageContext();
    // The clipped line stops at its width.
    for (int y = 0; y < 17; ++y)
        for (int x = 102; x < 400; ++x)
            ASSERT_EQ(image->CGImage().pixel(x, y).alpha, 0) << x << "," << y;
}
