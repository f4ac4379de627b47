// The navigation-bar buttons of the phone screens: their sizes, holders and looks, the image
// buttons side by side, the back button's two roads, and the left item's animated removal.
#include "toolkit/categories/UIViewControllerAppearance.h"

#include "platform/graphics/Context.h"
#include "platform/runtime/Class.h"
#include "platform/runtime/Messages.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/NavigationItem.h"
#include "testing/ManualClock.h"
#include "toolkit/ToolkitClasses.h"

#include <gtest/gtest.h>

namespace {

using Appearance = UIViewControllerAppearance;

// A screen that records the bar actions it receives by name.
struct BarActionScreen : Foundation::Named<BarActionScreen, "BarActionScreen", UIKit::ViewController> {
    std::vector<std::string> received;
};

std::shared_ptr<BarActionScreen> barActionScreen()
{
    Toolkit::registerClasses();
    Runtime::registerClass<BarActionScreen>();
    for (const char* name : {Appearance::LeftBarButtonClicked, Appearance::RightBarButtonClicked,
                             Appearance::BackBarButtonClicked, "shareClicked", "infoClicked"})
        Runtime::registerAction(BarActionScreen::staticClassName(), name,
                                Runtime::actionOf<BarActionScreen>([name](BarActionScreen& screen, auto) {
                                    screen.received.push_back(name);
                                }));
    return std::make_shared<BarActionScreen>();
}

std::shared_ptr<UIKit::Image> squareImage(CoreGraphics::Float side)
{
    return UIKit::Image::imageWithCGImage(CoreGraphics::Context::create({side, side})->bitmapImage());
}

std::shared_ptr<UIKit::Button> heldButton(const std::shared_ptr<UIKit::BarButtonItem>& item, size_t index = 0)
{
    return std::dynamic_pointer_cast<UIKit::Button>(item->customView()->subviews().at(index));
}

void tap(const std::shared_ptr<UIKit::Button>& button)
{
    button->sendActionsForControlEvents(UIKit::ControlEventTouchUpInside);
}

TEST(NavigationBarButtons, TitledButtonsAreAtLeast61AndAtMost136Wide)
{
    auto screen = barActionScreen();
    struct WidthCase {
        std::string title;
        CoreGraphics::Float width;
    };
    const WidthCase cases[] = {{"Я", 61}, {std::string(60, 'W'), 136}};
    for (const WidthCase& c : cases) {
        Appearance::setRightBarButtonItemWithTitle(screen, c.title);
        auto item = screen->navigationItem()->rightBarButtonItem();
        auto button = heldButton(item);
        EXPECT_EQ(button->frame(), (CoreGraphics::Rect{0, 4, c.width, 34})) << c.title;
        EXPECT_EQ(item->customView()->frame(), (CoreGraphics::Rect{0, 0, c.width, 40})) << c.title;
    }
    auto button = heldButton(screen->navigationItem()->rightBarButtonItem());
    EXPECT_EQ(button->titleLabel()->font()->fontName(), "HelveticaNeue-Bold");
    EXPECT_EQ(button->titleColorForState(UIKit::ControlStateNormal),
              UIKit::Color::colorWithBytes(45, 46, 48));
    EXPECT_EQ(button->titleShadowColorForState(UIKit::ControlStateHighlighted),
              UIKit::Color::colorWithBytes(255, 249, 156, 0.96));
    EXPECT_EQ(button->backgroundImageForState(UIKit::ControlStateNormal)->leftCapWidth(), 10);
    tap(button);
    Appearance::setLeftBarButtonItemWithTitle(screen, "Фильтр");
    auto left = heldButton(screen->navigationItem()->leftBarButtonItem());
    EXPECT_EQ(left->titleEdgeInsets().left, 5);
    EXPECT_EQ(left->backgroundImageForState(UIKit::ControlStateNormal)->leftCapWidth(), 15);
    tap(left);
    Appearance::setLeftRoundedBarButtonItemWithTitle(screen, "Фильтр");
    auto rounded = heldButton(screen->navigationItem()->leftBarButtonItem());
    EXPECT_EQ(rounded->titleEdgeInsets().left, 1);
    EXPECT_EQ(rounded->backgroundImageForState(UIKit::ControlStateNormal)->leftCapWidth(), 10);
    EXPECT_EQ(screen->received, (std::vector<std::string>{"rightBarButtonClicked", "leftBarButtonClicked"}));
}

TEST(NavigationBarButtons, ImageButtonsStandThreePointsApart)
{
    auto screen = barActionScreen();
    auto image = squareImage(30);
    Appearance::setRightButtonsWithImages(screen, {image, image, image},
                                          {"shareClicked", "infoClicked", "rightBarButtonClicked"});
    auto item = screen->navigationItem()->rightBarButtonItem();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->customView()->frame(), (CoreGraphics::Rect{0, 0, 96, 40}));
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(heldButton(item, i)->frame(), (CoreGraphics::Rect{33.0 * i, 4, 30, 30})) << i;
        tap(heldButton(item, i));
    }
    EXPECT_EQ(screen->received,
              (std::vector<std::string>{"shareClicked", "infoClicked", "rightBarButtonClicked"}));

    Appearance::setRightButtonsWithImages(screen, {image}, {"shareClicked", "infoClicked"});
    EXPECT_EQ(screen->navigationItem()->rightBarButtonItem(), item)
        << "lists of different lengths change nothing";
    Appearance::removeRightBarButtonItemAnimated(screen, true);
    EXPECT_FALSE(screen->navigationItem()->rightBarButtonItem());
}

TEST(NavigationBarButtons, BackButtonTellsARootScreenAndPopsADeeperOne)
{
    Testing::ManualClock clock;
    auto root = barActionScreen();
    auto deeper = std::make_shared<BarActionScreen>();
    auto stack = UIKit::NavigationController::withRootViewController(root);
    Appearance::setBackBarButtonItemWithTitle(root, "Назад");
    auto rootBack = heldButton(root->navigationItem()->leftBarButtonItem());
    EXPECT_FALSE(rootBack->adjustsImageWhenHighlighted());
    tap(rootBack);
    EXPECT_EQ(root->received, (std::vector<std::string>{"backBarButtonClicked"}));

    stack->pushViewController(deeper, false);
    Appearance::setBackBarButtonItemWithTitle(deeper, "Назад");
    tap(heldButton(deeper->navigationItem()->leftBarButtonItem()));
    clock.advanceAndRun(1);
    EXPECT_EQ(stack->viewControllers().size(), 1u);
    EXPECT_TRUE(deeper->received.empty());
}

TEST(NavigationBarButtons, AnimatedRemovalFadesTheImageButtonThenRemovesTheItem)
{
    Testing::ManualClock clock;
    auto screen = barActionScreen();
    Appearance::setLeftBarButtonItemWithImage(screen, squareImage(30), squareImage(30));
    auto button = heldButton(screen->navigationItem()->leftBarButtonItem());
    EXPECT_EQ(button->tag(), 200);
    Appearance::removeLeftBarButtonItemAnimated(screen, true);
    EXPECT_EQ(button->alpha(), 0);
    clock.advanceAndRun(0.29);
    EXPECT_TRUE(screen->navigationItem()->leftBarButtonItem());
    clock.advanceAndRun(0.02);
    EXPECT_FALSE(screen->navigationItem()->leftBarButtonItem());

    Appearance::setLeftBarButtonItemWithTitle(screen, "Фильтр");
    Appearance::removeLeftBarButtonItemAnimated(screen, false);
    EXPECT_FALSE(screen->navigationItem()->leftBarButtonItem());
}

} // namespace
