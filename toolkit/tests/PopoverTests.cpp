// The popover: where its frame and arrow go for each direction, offset and squeeze (worked
// out by hand from the geometry rules), and how it comes and goes on a window: fades on the
// clock, a touch outside dismisses it, a touch inside does not, and a bar button anchors it.
#include "toolkit/popover/APPopoverContainerView.h"
#include "toolkit/popover/APPopoverController.h"

#include "platform/foundation/Bundle.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/NavigationBar.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/Painter.h"
#include "platform/uikit/TouchDriver.h"
#include "platform/uikit/Window.h"
#include "testing/ManualClock.h"
#include "testing/TestEnvironment.h"
#include "toolkit/ToolkitClasses.h"
#include "toolkit/tests/ToolkitTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

using CoreGraphics::Rect;
using CoreGraphics::Size;

namespace {

constexpr Rect PopoverTestDisplay{0, 0, 768, 1004};

APPopoverContainerViewProperties applicationLook(float arrowXOffset)
{
    return APPopoverContainerViewProperties::improvedContainerViewProperties("Popover_SortBg_iPad",
                                                                             {332, 289}, arrowXOffset);
}

APPopoverContainerViewProperties withoutUpArrowImage()
{
    auto look = APPopoverContainerViewProperties::defaultContainerViewProperties();
    look.upArrowImageName = "NoSuchArrow";
    return look;
}

class PopoverGeometryTest : public testing::Test {
protected:
    void SetUp() override
    {
        System::DeviceProfile::setCurrent(System::DeviceProfile::tablet());
        Foundation::Bundle::setMainBundlePath(KELMORA_BUNDLE_DIR);
    }
};

// Default look: bg margins 4, content margins 2, arrows 24 x 12 (up, down) and 12 x 24 (left,
// right), so a 200 x 100 content makes a 212 x 112 background. The application's look: no
// margins, arrows 30 x 16, the up arrow 35 down into the image.
TEST_F(PopoverGeometryTest, TheFrameAndArrowFollowTheDirectionOffsetsAndDisplayArea)
{
    struct Case {
        const char* what;
        APPopoverContainerViewProperties look;
        Size content;
        Rect anchor;
        UIKit::PopoverArrowDirection permitted;
        UIKit::PopoverArrowDirection direction;
        Rect frame, arrow, bg;
    };
    const auto simple = APPopoverContainerViewProperties::defaultContainerViewProperties();
    const Case cases[] = {
        {"up",
         simple,
         {200, 100},
         {300, 100, 40, 30},
         UIKit::PopoverArrowDirectionUp,
         UIKit::PopoverArrowDirectionUp,
         {214, 130, 212, 120},
         {94, 0, 24, 12},
         {0, 8, 212, 112}},
        {"down",
         simple,
         {200, 100},
         {300, 800, 40, 30},
         UIKit::PopoverArrowDirectionDown,
         UIKit::PopoverArrowDirectionDown,
         {214, 680, 212, 120},
         {94, 108, 24, 12},
         {0, 0, 212, 112}},
        {"left",
         simple,
         {200, 100},
         {100, 400, 40, 40},
         UIKit::PopoverArrowDirectionLeft,
         UIKit::PopoverArrowDirectionLeft,
         {140, 364, 220, 112},
         {0, 44, 12, 24},
         {8, 0, 212, 112}},
        // Centred by the right arrow's width (12), not its height.
        {"right",
         simple,
         {200, 100},
         {600, 400, 40, 40},
         UIKit::PopoverArrowDirectionRight,
         UIKit::PopoverArrowDirectionRight,
         {380, 358, 220, 112},
         {208, 50, 12, 24},
         {0, 0, 212, 112}},
        {"up, application look, offset 10",
         applicationLook(10),
         {320, 240},
         {300, 100, 40, 30},
         UIKit::PopoverArrowDirectionUp,
         UIKit::PopoverArrowDirectionUp,
         {160, 111, 320, 240},
         {155, 19, 30, 16},
         {0, 0, 320, 240}},
        // Pushed to x 0; the arrow follows the anchor but stops 1 point in, before its offset.
        {"up at the left edge",
         applicationLook(10),
         {320, 240},
         {0, 60, 0, 30},
         UIKit::PopoverArrowDirectionUp,
         UIKit::PopoverArrowDirectionUp,
         {0, 71, 320, 240},
         {11, 19, 30, 16},
         {0, 0, 320, 240}},
        // Too tall for the room below: cut at the display's bottom, the arrow at
        // topBgMargin - 16 without the 35-point offset.
        {"up, too tall",
         applicationLook(0),
         {320, 240},
         {300, 800, 40, 30},
         UIKit::PopoverArrowDirectionUp,
         UIKit::PopoverArrowDirectionUp,
         {160, 795, 320, 209},
         {145, 0, 30, 16},
         {0, 16, 320, 193}},
        // Up and down both fit whole with the same least margin (28 at each side): down wins.
        {"up or down tie",
         simple,
         {700, 100},
         {364, 500, 40, 4},
         UIKit::PopoverArrowDirectionUp | UIKit::PopoverArrowDirectionDown,
         UIKit::PopoverArrowDirectionDown,
         {28, 380, 712, 120},
         {344, 108, 24, 12},
         {0, 0, 712, 112}},
        {"any, same tie",
         simple,
         {700, 100},
         {364, 500, 40, 4},
         UIKit::PopoverArrowDirectionAny,
         UIKit::PopoverArrowDirectionDown,
         {28, 380, 712, 120},
         {344, 108, 24, 12},
         {0, 0, 712, 112}},
        // A missing arrow image places the popover as if the arrow had no size.
        {"up without its image",
         withoutUpArrowImage(),
         {200, 100},
         {300, 100, 40, 30},
         UIKit::PopoverArrowDirectionUp,
         UIKit::PopoverArrowDirectionUp,
         {214, 126, 212, 112},
         {106, 4, 0, 0},
         {0, 0, 212, 112}},
        {"no direction",
         simple,
         {200, 100},
         {300, 100, 40, 30},
         0,
         UIKit::PopoverArrowDirectionUnknown,
         {},
         {},
         {}},
    };
    for (const Case& c : cases) {
        auto container =
            APPopoverContainerView::create(c.content, c.anchor, PopoverTestDisplay, c.permitted, c.look);
        EXPECT_EQ(container->arrowDirection(), c.direction) << c.what;
        EXPECT_EQ(container->frame(), c.frame) << c.what;
        EXPECT_EQ(container->arrowRect(), c.arrow) << c.what;
        EXPECT_EQ(container->bgRect(), c.bg) << c.what;
        EXPECT_EQ(container->arrowImage() != nullptr, c.direction != UIKit::PopoverArrowDirectionUnknown &&
                                                          c.look.upArrowImageName != "NoSuchArrow")
            << c.what;
    }
}

// A display area away from the anchor view's origin (a screen beside the tablet's side menu
// sees the display from x -100): the popover is moved inside the area's edges and kept whole,
// its arrow staying at the anchor.
TEST_F(PopoverGeometryTest, ThePopoverIsMovedWithinTheDisplayAreasEdgesWhereverTheyLie)
{
    struct Case {
        const char* what;
        APPopoverContainerViewProperties look;
        Size content;
        Rect anchor, display;
        UIKit::PopoverArrowDirection direction;
        Rect frame, arrow, bg;
    };
    const auto simple = APPopoverContainerViewProperties::defaultContainerViewProperties();
    const Case cases[] = {
        // The catalogue's sort popover upright: 332 wide, ending at the area's right edge 668,
        // the arrow's middle at 370 + 155 + 70 = 595.
        {"up at the right edge",
         applicationLook(70),
         {332, 289},
         {370, 45, 310, 0},
         {-100, 0, 768, 1004},
         UIKit::PopoverArrowDirectionUp,
         {336, 26, 332, 289},
         {244, 19, 30, 16},
         {0, 0, 332, 289}},
        {"up at the left edge",
         applicationLook(10),
         {320, 240},
         {60, 60, 0, 30},
         {50, 0, 400, 1004},
         UIKit::PopoverArrowDirectionUp,
         {50, 71, 320, 240},
         {11, 19, 30, 16},
         {0, 0, 320, 240}},
        {"left at the top edge",
         simple,
         {200, 100},
         {100, 90, 40, 40},
         {0, 100, 768, 904},
         UIKit::PopoverArrowDirectionLeft,
         {140, 100, 220, 112},
         {0, 5, 12, 24},
         {8, 0, 212, 112}},
    };
    for (const Case& c : cases) {
        auto container = APPopoverContainerView::create(c.content, c.anchor, c.display, c.direction, c.look);
        EXPECT_EQ(container->arrowDirection(), c.direction) << c.what;
        EXPECT_EQ(container->frame(), c.frame) << c.what;
        EXPECT_EQ(container->arrowRect(), c.arrow) << c.what;
        EXPECT_EQ(container->bgRect(), c.bg) << c.what;
    }
}

TEST_F(PopoverGeometryTest, TheContentSitsInsideTheMarginsAndOnlyItTakesTouches)
{
    auto container = APPopoverContainerView::create(
        {200, 100}, {300, 100, 40, 30}, PopoverTestDisplay, UIKit::PopoverArrowDirectionUp,
        APPopoverContainerViewProperties::defaultContainerViewProperties());
    EXPECT_EQ(container->contentRect(), (Rect{6, 14, 200, 100}));
    auto content = std::make_shared<UIKit::View>();
    container->setContentView(content);
    EXPECT_EQ(content->frame(), (Rect{6, 14, 200, 100}));
    EXPECT_EQ(content->superview(), container);
    EXPECT_TRUE(container->pointInside({7, 15}, nullptr));
    for (CoreGraphics::Point outside : {CoreGraphics::Point{106, 6}, {3, 50}, {209, 50}, {100, 117}})
        EXPECT_FALSE(container->pointInside(outside, nullptr)) << outside.x << ", " << outside.y;
}

// What the content controller hears.
struct PopoverTestContent
    : Foundation::Named<PopoverTestContent, "PopoverTestContent", UIKit::ViewController> {
    std::vector<std::string> heard;
    void viewWillAppear(bool animated) override { heard.push_back(animated ? "willAppear+" : "willAppear"); }
    void viewDidAppear(bool animated) override { heard.push_back(animated ? "didAppear+" : "didAppear"); }
    void viewWillDisappear(bool animated) override
    {
        heard.push_back(animated ? "willDisappear+" : "willDisappear");
    }
    void viewDidDisappear(bool animated) override
    {
        heard.push_back(animated ? "didDisappear+" : "didDisappear");
    }
};

struct PopoverTestDelegate : APPopoverControllerDelegate {
    bool allow = true;
    int asked = 0, dismissed = 0;
    bool popoverControllerShouldDismissPopover(const std::shared_ptr<APPopoverController>&) override
    {
        ++asked;
        return allow;
    }
    void popoverControllerDidDismissPopover(const std::shared_ptr<APPopoverController>&) override
    {
        ++dismissed;
    }
};

class PopoverOnScreenTest : public PopoverGeometryTest {
protected:
    void SetUp() override
    {
        PopoverGeometryTest::SetUp();
        Toolkit::registerClasses();
        window = std::make_shared<UIKit::Window>(Rect{0, 0, 768, 1024});
        root = std::make_shared<UIKit::ViewController>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        root->view()->setBackgroundColor(UIKit::Color::whiteColor());
        anchor = Foundation::Object::create<UIKit::Button>(Rect{300, 100, 40, 30});
        anchor->setBackgroundColor(UIKit::Color::colorWithWhite(0.6, 1));
        root->view()->addSubview(anchor);

        content = std::make_shared<PopoverTestContent>();
        content->view()->setBackgroundColor(UIKit::Color::colorWithRed(0.2, 0.4, 0.8, 1));
        inside = Foundation::Object::create<UIKit::Button>(Rect{20, 20, 100, 40});
        inside->setAccessibilityLabel("Inside");
        content->view()->addSubview(inside);
        popover = std::make_shared<APPopoverController>(content);
        popover->setPopoverContentSize({300, 200});
        popover->setDelegate(delegate);
    }

    // The catchers over the key view.
    size_t catchers() const
    {
        size_t n = 0;
        for (const auto& v : root->view()->subviews())
            n += std::dynamic_pointer_cast<APTouchableView>(v) != nullptr;
        return n;
    }

    Testing::ManualClock clock;
    std::shared_ptr<UIKit::Window> window;
    std::shared_ptr<UIKit::ViewController> root;
    std::shared_ptr<UIKit::Button> anchor;
    std::shared_ptr<PopoverTestContent> content;
    std::shared_ptr<UIKit::Button> inside;
    std::shared_ptr<PopoverTestDelegate> delegate = std::make_shared<PopoverTestDelegate>();
    std::shared_ptr<APPopoverController> popover;
    UIKit::TouchDriver driver;
};

TEST_F(PopoverOnScreenTest, AnOutsideTapDismissesWithTheFadeAndAnInsideTapDoesNot)
{
    popover->presentPopoverFromRect(anchor->frame(), root->view(), UIKit::PopoverArrowDirectionUp, true);
    ASSERT_TRUE(popover->view());
    EXPECT_EQ(popover->view()->superview(), popover->backgroundView());
    EXPECT_EQ(popover->backgroundView()->superview(), root->view());
    EXPECT_EQ(popover->backgroundView()->frame(), root->view()->bounds());
    EXPECT_EQ(popover->popoverArrowDirection(), UIKit::PopoverArrowDirectionUp);
    // The arrow's tip at the anchor's bottom centre, in the window.
    Rect arrow = popover->view()->convertRectToView(popover->view()->arrowRect(), nullptr);
    Rect anchorInWindow = anchor->convertRectToView(anchor->bounds(), nullptr);
    EXPECT_EQ(arrow.midX(), anchorInWindow.midX());
    EXPECT_EQ(arrow.minY(), anchorInWindow.maxY());

    // While it fades in, touches outside are ignored.
    EXPECT_FALSE(popover->isPopoverVisible());
    driver.tapPoint({700, 900});
    EXPECT_EQ(delegate->asked, 0);
    clock.advanceAndRun(0.31);
    EXPECT_TRUE(popover->isPopoverVisible());
    EXPECT_EQ(content->heard, (std::vector<std::string>{"willAppear+", "didAppear+"}));

    auto tapped = driver.tapLabel("Inside");
    EXPECT_TRUE(tapped.ok) << tapped.message;
    EXPECT_TRUE(popover->isPopoverVisible());
    EXPECT_EQ(delegate->asked, 0);

    // The delegate may keep it.
    delegate->allow = false;
    driver.tapPoint({700, 900});
    EXPECT_EQ(delegate->asked, 1);
    EXPECT_TRUE(popover->isPopoverVisible());

    // A tap on the arrow falls through to the catcher and dismisses.
    delegate->allow = true;
    tapped = driver.tapPoint({arrow.midX(), arrow.maxY() - 2});
    EXPECT_EQ(tapped.view, popover->backgroundView());
    EXPECT_FALSE(popover->isPopoverVisible());
    EXPECT_EQ(popover->view()->alpha(), 0);
    EXPECT_EQ(delegate->dismissed, 0);
    clock.advanceAndRun(0.31);
    EXPECT_EQ(delegate->dismissed, 1);
    EXPECT_EQ(popover->view(), nullptr);
    EXPECT_EQ(catchers(), 0u);
    EXPECT_EQ(content->heard,
              (std::vector<std::string>{"willAppear+", "didAppear+", "willDisappear+", "didDisappear+"}));
}

TEST_F(PopoverOnScreenTest, PresentingAgainReplacesTheShownPopoverAtOnceEvenDuringItsFadeOut)
{
    popover->presentPopoverFromRect(anchor->frame(), root->view(), UIKit::PopoverArrowDirectionUp, false);
    EXPECT_TRUE(popover->isPopoverVisible());
    popover->presentPopoverFromRect(anchor->frame(), root->view(), UIKit::PopoverArrowDirectionDown, false);
    EXPECT_EQ(catchers(), 1u);
    EXPECT_EQ(popover->popoverArrowDirection(), UIKit::PopoverArrowDirectionDown);

    // Asked away with the fade, then shown again before the fade ends: the new one stays.
    popover->dismissPopoverAnimated(true);
    popover->presentPopoverFromRect(anchor->frame(), root->view(), UIKit::PopoverArrowDirectionUp, false);
    clock.advanceAndRun(1);
    EXPECT_TRUE(popover->isPopoverVisible());
    ASSERT_TRUE(popover->view());
    EXPECT_EQ(popover->view()->superview(), popover->backgroundView());
    EXPECT_EQ(catchers(), 1u);
    // Asked away, the delegate hears nothing.
    popover->dismissPopoverAnimated(true);
    clock.advanceAndRun(1);
    EXPECT_EQ(catchers(), 0u);
    EXPECT_EQ(delegate->dismissed, 0);
}

// The arrow points at the item's own view on the bar, wherever the bar keeps it among its
// subviews (a left button and a title view come before it here).
TEST_F(PopoverOnScreenTest, ABarButtonAnchorsThePopoverAtItsViewOnTheNavigationBar)
{
    auto bar = std::make_shared<UIKit::NavigationBar>(Rect{0, 0, 768, 44});
    root->view()->addSubview(bar);
    auto item = std::make_shared<UIKit::NavigationItem>("Сериалы");
    item->setLeftBarButtonItem(
        std::make_shared<UIKit::BarButtonItem>("Жанры", UIKit::BarButtonItemStyle::Bordered));
    item->setTitleView(std::make_shared<UIKit::View>(Rect{0, 0, 200, 30}));
    auto sort = std::make_shared<UIKit::BarButtonItem>("Сортировка", UIKit::BarButtonItemStyle::Bordered);
    item->setRightBarButtonItem(sort);
    bar->setItems({item});

    popover->presentPopoverFromBarButtonItem(sort, UIKit::PopoverArrowDirectionUp, false);
    auto shown = bar->frameOfItem(sort);
    ASSERT_TRUE(shown);
    EXPECT_GT(shown->minX(), 600);
    Rect itemInWindow = bar->convertRectToView(*shown, nullptr);
    Rect arrow = popover->view()->convertRectToView(popover->view()->arrowRect(), nullptr);
    EXPECT_EQ(popover->popoverArrowDirection(), UIKit::PopoverArrowDirectionUp);
    EXPECT_EQ(arrow.minY(), itemInWindow.maxY());
    // Near the right edge the popover is held inside the screen and the arrow moves with the item
    // as far as the body's corner allows.
    EXPECT_EQ(popover->view()->frame().maxX(), 768);
    EXPECT_GT(arrow.midX(), 600);

    // An item no bar shows anchors nothing.
    auto loose = std::make_shared<UIKit::BarButtonItem>("Нигде", UIKit::BarButtonItemStyle::Plain);
    EXPECT_FALSE(bar->frameOfItem(loose));
}

TEST_F(PopoverOnScreenTest, ThePopoverLooksFramedWithItsArrowAtTheAnchor)
{
    popover->setPopoverBgImage("Popover_SortBg_iPad", {332, 289}, 0);
    popover->setPopoverContentSize({332, 289});
    content->view()->setBackgroundColor(UIKit::Color::clearColor());
    popover->presentPopoverFromRect(anchor->frame(), root->view(), UIKit::PopoverArrowDirectionUp, false);
    auto png = UIKit::Painter::screenPNG(window);
    ASSERT_TRUE(png);
    std::ofstream(Testing::TestEnvironment::makeTempDir("popover") + "/popover.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png->bytes()), std::streamsize(png->length()));
    auto image = CoreGraphics::Image::fromPNGData(*png);
    ASSERT_TRUE(image);
    // Inside the body the popover's paint covers the white screen; far from it the screen shows.
    Rect body = popover->view()->convertRectToView(popover->view()->bgRect(), nullptr);
    EXPECT_FALSE(ToolkitTest::near(ToolkitTest::rgbAt(*image, int(body.midX()), int(body.midY())),
                                   ToolkitTest::White, 10));
    EXPECT_TRUE(ToolkitTest::near(ToolkitTest::rgbAt(*image, 700, 900), ToolkitTest::White));
}

} // namespace
