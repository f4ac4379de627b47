#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/GraphicsContext.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/ProgressView.h"
#include "platform/uikit/SegmentedControl.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace UIKit;
using CoreGraphics::Rect;

namespace {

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
