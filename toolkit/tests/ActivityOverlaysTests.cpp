// The activity overlays: one at a time, their box layouts, the bezel's fade and what a fade's
// end takes away, the network-activity indicator, and the keyboard variant.
#include "toolkit/activity/ShadeActivityView.h"
#include "toolkit/activity/ShadeBezelActivityView.h"
#include "toolkit/activity/ShadeKeyboardActivityView.h"
#include "toolkit/activity/ShadeWhiteActivityView.h"

#include "platform/uikit/Application.h"
#include "platform/uikit/StringDrawing.h"
#include "platform/uikit/Window.h"
#include "testing/ManualClock.h"

#include <gtest/gtest.h>

namespace {

using CoreGraphics::Rect;

std::shared_ptr<UIKit::View> overlayHost()
{
    return std::make_shared<UIKit::View>(Rect{0, 0, 320, 480});
}

bool networkIndicatorShown()
{
    return UIKit::Application::sharedApplication()->isNetworkActivityIndicatorVisible();
}

TEST(ActivityOverlays, ANewOverlayReplacesTheCurrentOneAtOnce)
{
    auto host = overlayHost();
    auto first = ShadeActivityView::activityViewForView(host, "Один");
    EXPECT_EQ(ShadeActivityView::currentActivityView(), first);
    auto second = ShadeWhiteActivityView::activityNonIndicatorViewForView(host, "Два");
    EXPECT_EQ(first->superview(), nullptr);
    EXPECT_EQ(second->superview(), host);
    EXPECT_EQ(ShadeActivityView::currentActivityView(), second);
    EXPECT_EQ(second->activityIndicator(), nullptr);
    EXPECT_EQ(host->subviews().size(), 1u);

    ShadeActivityView::removeView();
    EXPECT_EQ(host->subviews().size(), 0u);
    EXPECT_EQ(ShadeActivityView::currentActivityView(), nullptr);
    ShadeActivityView::removeView();
    ShadeBezelActivityView::removeViewAnimated(true);
}

TEST(ActivityOverlays, BoxesAreLaidOutAroundSpinnerAndText)
{
    auto host = overlayHost();
    const auto bold = UIKit::Font::boldSystemFontOfSize(UIKit::Font::systemFontSize());
    const auto plainFont = UIKit::Font::systemFontOfSize(UIKit::Font::systemFontSize());
    const CoreGraphics::Size loading = UIKit::sizeWithFont("Загрузка", *bold, {260, 400});
    const CoreGraphics::Size plainText = UIKit::sizeWithFont("Загрузка", *plainFont);

    struct LayoutCase {
        const char* what;
        std::function<std::shared_ptr<ShadeActivityView>()> show;
        Rect box, spinner, label;
    };
    const float lw = float(loading.width), lh = float(loading.height);
    const float pw = float(plainText.width), ph = float(plainText.height);
    const LayoutCase cases[] = {
        {"bezel",
         [&] { return ShadeBezelActivityView::activityViewForView(host, "Загрузка"); },
         {std::floor((320 - (lw + 30)) / 2), std::floor((480 - (37 + lh + 40)) / 2), lw + 30, 37 + lh + 40},
         {(lw + 30 - 37) / 2, 20, 37, 37},
         {15, 37 + lh + 40 - lh - 10, lw, lh}},
        {"bezel, empty text: spinner height + 40",
         [&] { return ShadeBezelActivityView::activityViewForView(host, ""); },
         {std::floor((320 - 77) / 2), std::floor((480 - 77) / 2), 77, 77},
         {20, 20, 37, 37},
         {15, 67, 47, 0}},
        {"bezel, width 10 ignored",
         [&] { return ShadeBezelActivityView::activityViewForView(host, "Загрузка", 10); },
         {std::floor((320 - (lw + 30)) / 2), std::floor((480 - (37 + lh + 40)) / 2), lw + 30, 37 + lh + 40},
         {(lw + 30 - 37) / 2, 20, 37, 37},
         {15, 37 + 40 - 10, lw, lh}},
        {"bezel, width 11 below the spinner",
         [&] { return ShadeBezelActivityView::activityViewForView(host, "Загрузка", 11); },
         {std::floor((320 - 77) / 2), std::floor((480 - (37 + lh + 40)) / 2), 77, 37 + lh + 40},
         {20, 20, 37, 37},
         {15, 37 + 30, 47, lh}},
        {"bezel without spinner, width 100",
         [&] { return ShadeBezelActivityView::activityNonIndicatorViewForView(host, "Загрузка", 100); },
         {std::floor((320 - 130) / 2), std::floor((480 - (lh + 20)) / 2), 130, lh + 20},
         {},
         {15, 10, 100, lh}},
        {"plain",
         [&] { return ShadeActivityView::activityViewForView(host, "Загрузка"); },
         {std::floor((320 - (20 + pw + 25)) / 2), std::floor((480 - 30 - 20) / 2), 20 + pw + 25, 30},
         {10, 5, 20, 20},
         {20 + 25 - 10, std::floor((30 - ph) / 2), pw, ph}},
        {"white, width 11",
         [&] { return ShadeWhiteActivityView::activityViewForView(host, "Загрузка", 11); },
         {std::floor((320 - 56) / 2), std::floor((480 - 30 - 20) / 2), 56, 30},
         {10, 5, 20, 20},
         {35, std::floor((30 - ph) / 2), 11, ph}},
    };
    for (const LayoutCase& c : cases) {
        auto overlay = c.show();
        overlay->layoutIfNeeded();
        EXPECT_EQ(overlay->frame(), host->bounds()) << c.what;
        EXPECT_EQ(overlay->borderView()->frame(), c.box) << c.what;
        if (overlay->activityIndicator()) {
            EXPECT_EQ(overlay->activityIndicator()->frame(), c.spinner) << c.what;
        }
        EXPECT_EQ(overlay->activityLabel()->frame(), c.label) << c.what;
    }
}

TEST(ActivityOverlays, AFadeOutsEndRemovesOnlyTheOverlayThatFaded)
{
    Testing::ManualClock clock;
    auto host = overlayHost();
    auto fading = ShadeBezelActivityView::activityViewForView(host, "Загрузка");
    ShadeBezelActivityView::removeViewAnimated(true);
    EXPECT_EQ(fading->alpha(), 0);
    EXPECT_EQ(fading->superview(), host) << "it stays while it fades";
    EXPECT_EQ(ShadeActivityView::currentActivityView(), fading);

    clock.advanceAndRun(0.1);
    auto next = ShadeBezelActivityView::activityViewForView(host, "Ещё");
    EXPECT_EQ(fading->superview(), nullptr) << "replaced at once";
    clock.advanceAndRun(0.2);
    EXPECT_EQ(next->superview(), host) << "the fade's end leaves the new overlay";
    EXPECT_EQ(ShadeActivityView::currentActivityView(), next);

    // A fade nobody interrupts takes its overlay away at its end, not before.
    ShadeBezelActivityView::removeViewAnimated(true);
    clock.advanceAndRun(0.19);
    EXPECT_EQ(next->superview(), host);
    clock.advanceAndRun(0.02);
    EXPECT_EQ(next->superview(), nullptr);
    EXPECT_EQ(ShadeActivityView::currentActivityView(), nullptr);
}

TEST(ActivityOverlays, TheNetworkIndicatorFollowsOnlyAnOverlayThatAskedForIt)
{
    Testing::ManualClock clock;
    auto host = overlayHost();
    UIKit::Application::sharedApplication()->setNetworkActivityIndicatorVisible(true);
    ShadeBezelActivityView::activityViewForView(host, "Загрузка");
    ShadeBezelActivityView::removeViewAnimated(false);
    EXPECT_TRUE(networkIndicatorShown()) << "not asked for: left as it was";

    auto asking = ShadeBezelActivityView::activityViewForView(host, "Загрузка");
    asking->setShowNetworkActivityIndicator(false);
    UIKit::Application::sharedApplication()->setNetworkActivityIndicatorVisible(false);
    asking->setShowNetworkActivityIndicator(true);
    EXPECT_TRUE(networkIndicatorShown());
    ShadeBezelActivityView::removeViewAnimated(true);
    EXPECT_FALSE(networkIndicatorShown()) << "the fade hides it as it starts";
}

TEST(ActivityOverlays, TheKeyboardVariantNeedsAKeyboard)
{
    Testing::ManualClock clock;
    EXPECT_EQ(ShadeKeyboardActivityView::activityView(), nullptr);
    EXPECT_EQ(ShadeActivityView::currentActivityView(), nullptr);

    // A window whose direct subview is named as the keyboard is.
    struct FakeKeyboard : Foundation::Named<FakeKeyboard, "UIKeyboard", UIKit::View> {
        using Named::Named;
    };
    auto window = std::make_shared<UIKit::Window>(Rect{0, 0, 320, 480});
    auto keyboard = std::make_shared<FakeKeyboard>(Rect{0, 264, 320, 216});
    window->addSubview(keyboard);
    window->makeKeyAndVisible();
    auto overlay = ShadeKeyboardActivityView::activityViewWithLabel("Поиск");
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->superview(), keyboard);
    overlay->layoutIfNeeded();
    EXPECT_EQ(overlay->frame(), keyboard->bounds());
    EXPECT_EQ(overlay->borderView()->backgroundColor(), UIKit::Color::clearColor());

    // The bezel covers the keyboard's container while a keyboard shows, over the view's area.
    auto host = std::make_shared<UIKit::View>(Rect{0, 44, 320, 200});
    window->addSubview(host);
    auto bezel = ShadeBezelActivityView::activityViewForView(host, "Загрузка");
    EXPECT_EQ(bezel->superview(), window);
    bezel->layoutIfNeeded();
    EXPECT_EQ(bezel->frame(), (Rect{0, 44, 320, 200}));

    ShadeBezelActivityView::removeViewAnimated(true);
    clock.advanceAndRun(0.25);
    EXPECT_EQ(bezel->superview(), nullptr);
}

} // namespace
