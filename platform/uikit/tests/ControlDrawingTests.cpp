#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/GraphicsContext.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Painter.h"
#include "platform/uikit/ProgressView.h"
#include "platform/uikit/SegmentedControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace UIKit;
using Bitmap = CoreGraphics::Image;
using CoreGraphics::Rect;

namespace {

// The view (at the origin) and its subviews laid out and through the paint pass, on black.
Bitmap painted(const std::shared_ptr<View>& view)
{
    view->layoutIfNeeded();
    auto context = CoreGraphics::Context::create(view->bounds().size, 1, true);
    Painter::paintView(context, *view);
    return context->bitmapImage();
}

struct Box {
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    bool empty() const { return right < 0; }
};

// The smallest box holding the pixels that pass `test`, leaving out a margin of the picture.
Box boxOf(const Bitmap& image, const std::function<bool(Bitmap::Pixel)>& test, int margin = 0)
{
    Box box;
    for (int y = margin; y < image.height() - margin; ++y)
        for (int x = margin; x < image.width() - margin; ++x)
            if (test(image.pixel(x, y))) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

int brightness(Bitmap::Pixel p)
{
    return p.red + p.green + p.blue;
}

// How many pixels of the view's own drawing (drawRect alone, into a clear context of its
// bounds) are not transparent.
int paintedPixels(View& view)
{
    Rect bounds = view.bounds();
    GraphicsBeginImageContextWithOptions(bounds.size, false, 1);
    auto context = GraphicsGetCurrentContext();
    view.drawRect(*context, bounds);
    auto image = context->bitmapImage();
    GraphicsEndImageContext();
    int painted = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            painted += image.pixel(x, y).alpha > 0;
    return painted;
}

} // namespace

TEST(ControlDrawing, EachControlDrawsItsOwnPicture)
{
    struct Case {
        std::string name;
        std::function<std::shared_ptr<View>()> make;
    };
    const std::vector<Case> cases = {
        {"label",
         [] {
             auto label = std::make_shared<Label>(Rect{0, 0, 120, 30});
             label->setText("Сезон 1");
             label->setShadowColor(Color::whiteColor());
             return label;
         }},
        {"rounded-rect button",
         [] {
             auto button = Button::buttonWithType(ButtonType::RoundedRect);
             button->setFrame({0, 0, 100, 40});
             button->setHighlighted(true);
             return button;
         }},
        {"contact-add button", [] { return Button::buttonWithType(ButtonType::ContactAdd); }},
        {"image view",
         [] {
             auto view = std::make_shared<ImageView>(Image::imageNamed("Common_YellowButton"));
             view->setContentMode(ViewContentMode::ScaleAspectFit);
             return view;
         }},
        {"spinner",
         [] {
             auto spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::WhiteLarge);
             spinner->startAnimating();
             return spinner;
         }},
        {"progress bar",
         [] {
             auto bar = std::make_shared<ProgressView>(ProgressViewStyle::Bar);
             bar->setProgress(0.5f);
             return bar;
         }},
        {"segmented control",
         [] {
             auto control = std::make_shared<SegmentedControl>(std::vector<SegmentedControl::Item>{
                 std::string("Рус"), Image::imageNamed("Common_YellowButton")});
             control->setSelectedSegmentIndex(0);
             control->setEnabled(false, 1);
             return control;
         }},
    };
    for (const auto& c : cases) {
        auto view = c.make();
        ASSERT_FALSE(view->bounds().isEmpty()) << c.name;
        EXPECT_GT(paintedPixels(*view), 0) << c.name;
    }
}

TEST(ControlDrawing, ALabelDrawsItsTextCentredWithItsShadowBelow)
{
    auto label = std::make_shared<Label>(Rect{0, 0, 200, 60});
    label->setBackgroundColor(Color::blackColor());
    label->setTextColor(Color::whiteColor());
    label->setTextAlignment(TextAlignment::Center);
    label->setFont(Font::systemFontOfSize(20));
    label->setText("Сезон");
    label->setShadowColor(Color::redColor());
    label->setShadowOffset({0, 4});
    auto image = painted(label);

    Box text = boxOf(image, [](Bitmap::Pixel p) { return p.red > 200 && p.green > 200 && p.blue > 200; });
    ASSERT_FALSE(text.empty());
    EXPECT_NEAR(text.left, 199 - text.right, 2) << "centred across";
    // Centred down: the ink lies within the line's box in the middle of the bounds.
    Float lineHeight = label->font()->lineHeight();
    Float lineTop = (60 - lineHeight) / 2;
    EXPECT_GE(text.top, lineTop - 1);
    EXPECT_LE(text.bottom, lineTop + lineHeight + 1);

    Box shadow = boxOf(image, [](Bitmap::Pixel p) { return p.red > 200 && p.green < 80; });
    ASSERT_FALSE(shadow.empty());
    EXPECT_NEAR(shadow.bottom, text.bottom + 4, 1);
}

TEST(ControlDrawing, AButtonDrawsItsStatesBackgroundAndTitle)
{
    auto button = Button::buttonWithType(ButtonType::Custom);
    button->setFrame({0, 0, 160, 44});
    button->setBackgroundImage(
        Image::imageNamed("Common_YellowButton")->stretchableImageWithLeftCapWidth(17, 0),
        ControlStateNormal);
    GraphicsBeginImageContextWithOptions({2, 2}, true, 1);
    GraphicsGetCurrentContext()->setFillColor({0, 0, 1, 1});
    GraphicsGetCurrentContext()->fillRect({0, 0, 2, 2});
    auto blue = GraphicsGetImageFromCurrentImageContext();
    GraphicsEndImageContext();
    button->setBackgroundImage(blue, ControlStateSelected);
    button->setTitle("OK", ControlStateNormal);
    button->setTitleColor(Color::blackColor(), ControlStateNormal);

    // A spot of the background clear of the title.
    const int x = 30, y = 22;
    auto normal = painted(button);
    auto spot = normal.pixel(x, y);
    EXPECT_GT(spot.red, spot.blue) << "the yellow background";

    Rect title = button->titleLabel()->frame();
    // The title's dark ink, away from the background's rounded corners.
    Box ink = boxOf(
        normal, [](Bitmap::Pixel p) { return brightness(p) < 150; }, 6);
    ASSERT_FALSE(ink.empty());
    EXPECT_GE(ink.left, title.minX() - 1);
    EXPECT_LE(ink.right, title.maxX() + 1);

    button->setHighlighted(true);
    EXPECT_LT(brightness(painted(button).pixel(x, y)), brightness(spot) - 60) << "darker while pressed";

    button->setHighlighted(false);
    button->setSelected(true);
    auto selected = painted(button).pixel(x, y);
    EXPECT_GT(selected.blue, 200);
    EXPECT_LT(selected.red, 50);
}
