#include "platform/runtime/Messages.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/GraphicsContext.h"

#include "RectChecks.h"
#include "TouchSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace UIKit;
using CoreGraphics::Point;
using CoreGraphics::Rect;
using CoreGraphics::Size;

namespace {

// A flat opaque picture of one colour.
std::shared_ptr<Image> swatch(Size size, CoreGraphics::Color color)
{
    GraphicsBeginImageContextWithOptions(size, false, 1);
    GraphicsGetCurrentContext()->setFillColor(color);
    GraphicsGetCurrentContext()->fillRect({{}, size});
    auto image = GraphicsGetImageFromCurrentImageContext();
    GraphicsEndImageContext();
    return image;
}

} // namespace

TEST(Button, ContentsFallBackToTheNormalState)
{
    auto normal = swatch({10, 10}, {1, 0, 0, 1});
    auto selected = swatch({10, 10}, {0, 1, 0, 1});
    auto pressed = swatch({10, 10}, {0, 0, 1, 1});
    auto button = Button::buttonWithType(ButtonType::Custom);
    button->setTitle("Play", ControlStateNormal);
    button->setTitle("Pause", ControlStateSelected);
    button->setImage(normal, ControlStateNormal);
    button->setImage(selected, ControlStateSelected);
    button->setImage(pressed, ControlStateHighlighted);

    struct Case {
        bool selected;
        bool highlighted;
        bool enabled;
        const char* title;
        std::shared_ptr<Image> image;
    };
    const std::vector<Case> cases = {
        {false, false, true, "Play", normal},
        {false, true, true, "Play", pressed},
        {true, false, true, "Pause", selected},
        // Selected and highlighted has no value of its own: the normal state's, not the
        // selected one's (why a menu button copies its selected image there).
        {true, true, true, "Play", normal},
        {false, false, false, "Play", normal},
        {true, false, false, "Play", normal},
    };
    for (const auto& c : cases) {
        button->setSelected(c.selected);
        button->setHighlighted(c.highlighted);
        button->setEnabled(c.enabled);
        std::string name = std::string("state ") + std::to_string(button->state());
        EXPECT_EQ(button->currentTitle(), std::optional<std::string>(c.title)) << name;
        EXPECT_EQ(button->currentImage(), c.image) << name;
        EXPECT_EQ(button->titleLabel()->text(), c.title) << name;
    }

    button->setImage(selected, ControlStateSelected | ControlStateHighlighted);
    button->setSelected(true);
    button->setHighlighted(true);
    button->setEnabled(true);
    EXPECT_EQ(button->currentImage(), selected);
    // Clearing the normal value leaves states without their own value with nothing.
    button->setTitle(std::nullopt, ControlStateNormal);
    button->setSelected(false);
    button->setHighlighted(false);
    EXPECT_EQ(button->currentTitle(), std::nullopt);
    EXPECT_TRUE(button->titleLabel()->isHidden());
}

TEST(Button, TitleColoursStartAsTheTypeSetsThem)
{
    auto custom = Button::buttonWithType(ButtonType::Custom);
    custom->setHighlighted(true);
    EXPECT_EQ(custom->currentTitleColor(), Color::whiteColor());

    auto rounded = Button::buttonWithType(ButtonType::RoundedRect);
    rounded->setTitleColor(Color::redColor(), ControlStateNormal);
    EXPECT_EQ(rounded->currentTitleColor(), Color::redColor());
    rounded->setHighlighted(true);
    EXPECT_EQ(rounded->currentTitleColor(), Color::whiteColor());
}

TEST(Button, LayoutPlacesImageAndTitleByAlignmentAndInsets)
{
    auto button = Button::buttonWithType(ButtonType::Custom);
    button->setFrame({0, 0, 200, 40});
    button->setImage(swatch({20, 20}, {1, 1, 1, 1}), ControlStateNormal);
    button->setTitle("Download", ControlStateNormal);
    Size title = button->titleLabel()->sizeThatFits({});
    ASSERT_GT(title.width, 0);
    Float pair = 20 + title.width;

    struct Case {
        const char* name;
        ControlContentHorizontalAlignment alignment;
        EdgeInsets content;
        EdgeInsets titleInsets;
        Float imageX; // where the image starts; the title follows it
        Float titleShift;
    };
    const std::vector<Case> cases = {
        {"centred", ControlContentHorizontalAlignment::Center, {}, {}, (200 - pair) / 2, 0},
        // A left title inset of 10 shrinks the area the title is centred in: 5 points.
        {"centred, title inset",
         ControlContentHorizontalAlignment::Center,
         {},
         {0, 10, 0, 0},
         (200 - pair) / 2,
         5},
        {"left with content inset", ControlContentHorizontalAlignment::Left, {0, 8, 0, 0}, {}, 8, 0},
        {"left, title inset", ControlContentHorizontalAlignment::Left, {}, {0, 10, 0, 0}, 0, 10},
        {"right", ControlContentHorizontalAlignment::Right, {0, 0, 0, 6}, {}, 194 - pair, 0},
    };
    for (const auto& c : cases) {
        button->setContentHorizontalAlignment(c.alignment);
        button->setContentEdgeInsets(c.content);
        button->setTitleEdgeInsets(c.titleInsets);
        button->layoutIfNeeded();
        UIKitTesting::expectRect(button->imageView()->frame(), {c.imageX, 10, 20, 20}, c.name);
        UIKitTesting::expectRect(
            button->titleLabel()->frame(),
            {c.imageX + 20 + c.titleShift, (40 - title.height) / 2, title.width, title.height}, c.name);
    }
}

TEST(Button, SizeThatFitsHoldsImageTitleAndInsetsAndTheBackground)
{
    auto button = Button::buttonWithType(ButtonType::Custom);
    button->setImage(swatch({20, 30}, {1, 1, 1, 1}), ControlStateNormal);
    button->setTitle("OK", ControlStateNormal);
    button->setContentEdgeInsets({2, 3, 4, 5});
    Size title = button->titleLabel()->sizeThatFits({});
    Size fit = button->sizeThatFits({});
    EXPECT_EQ(fit.width, 20 + title.width + 8);
    EXPECT_EQ(fit.height, std::max(Float(30), title.height) + 6);

    button->setBackgroundImage(swatch({300, 50}, {0, 0, 0, 1}), ControlStateNormal);
    EXPECT_EQ(button->sizeThatFits({}), (Size{300, 50}));
    EXPECT_EQ(Button::buttonWithType(ButtonType::InfoLight)->frame().size, (Size{18, 19}));
}

TEST(Button, HighlightDrawsAnImageDarkerUnlessItHasItsOwn)
{
    auto red = swatch({4, 4}, {1, 0, 0, 1});
    auto button = Button::buttonWithType(ButtonType::Custom);
    button->setImage(red, ControlStateNormal);

    button->setHighlighted(true);
    auto shown = button->imageView()->image();
    ASSERT_TRUE(shown);
    EXPECT_NE(shown, red);
    auto pixel = shown->CGImage().pixel(1, 1);
    EXPECT_LT(pixel.red, 200);
    EXPECT_EQ(pixel.alpha, 255);

    button->setHighlighted(false);
    EXPECT_EQ(button->imageView()->image(), red);

    button->setAdjustsImageWhenHighlighted(false);
    button->setHighlighted(true);
    EXPECT_EQ(button->imageView()->image(), red);

    auto pressed = swatch({4, 4}, {0, 0, 1, 1});
    button->setAdjustsImageWhenHighlighted(true);
    button->setImage(pressed, ControlStateHighlighted);
    EXPECT_EQ(button->imageView()->image(), pressed);
}

TEST(Button, ATapOnItsTitleReachesTheButton)
{
    struct Receiver : Foundation::Object {
        int clicks = 0;
    };
    auto window = UIKitTesting::shownWindow();
    auto holder = std::make_shared<View>(Rect{20, 40, 280, 100});
    window->addSubview(holder);
    auto button = Button::buttonWithType(ButtonType::Custom);
    button->setFrame({10, 10, 160, 44});
    button->setTitle("Remove from library", ControlStateNormal);
    holder->addSubview(button);
    auto receiver = std::make_shared<Receiver>();
    button->addTarget(receiver, Runtime::actionOf<Receiver>([](Receiver& r, auto) { ++r.clicks; }),
                      ControlEventTouchUpInside);

    window->layoutIfPending();
    Point onTitle =
        button->titleLabel()->convertPointToView(button->titleLabel()->bounds().center(), nullptr);
    UIKitTesting::Finger finger(window, onTitle);
    EXPECT_EQ(finger.touch()->view(), button);
    finger.lift();
    EXPECT_EQ(receiver->clicks, 1);
}
