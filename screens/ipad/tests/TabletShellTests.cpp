// The tablet's shell: the root container with its side menu, the hidden-bar tab controller it
// hosts, and the device family's hub operations that change them.
#include "screens/ipad/DeviceFamily_iPad.h"
#include "screens/ipad/MainContainerVC_iPad.h"
#include "screens/ipad/MenuButton_iPad.h"
#include "screens/ipad/QueueViewController_iPad.h"
#include "screens/ipad/ScreensIPadClasses.h"
#include "screens/ipad/TVshowsViewController_iPad.h"
#include "screens/ipad/TabBarController_iPad.h"

#include "app/NewsModel.h"
#include "app/tests/FamilyLaunchSupport.h"
#include "libs/datastack/DataStack.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/Painter.h"
#include "platform/uikit/ProgressView.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/TabBar.h"
#include "platform/uikit/TouchDriver.h"
#include "platform/uikit/Window.h"
#include "testing/TestEnvironment.h"
#include "toolkit/activity/UpdateDBView.h"
#include "toolkit/categories/UIColorVelk.h"
#include "toolkit/controls/NewsBadgeView.h"
#include "toolkit/controls/QueueBadgeView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using UIKit::ViewController;

// A screen that notes the rotation calls it hears.
struct RotationNotingScreen
    : Foundation::Named<RotationNotingScreen, "RotationNotingScreen", ViewController> {
    std::vector<std::string> heard;
    void willRotateToInterfaceOrientation(UIKit::InterfaceOrientation, double) override
    {
        heard.push_back("will");
    }
    void didRotateFromInterfaceOrientation(UIKit::InterfaceOrientation) override { heard.push_back("did"); }
};

class TabletShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        System::DeviceProfile::setCurrent(System::DeviceProfile::tablet());
        Foundation::Bundle::setMainBundlePath(KELMORA_BUNDLE_DIR);
        Screens_iPad::registerClasses();
        family = std::make_shared<DeviceFamily_iPad>();
        window = FamilyTesting::launch(family);
        ASSERT_NE(window, nullptr);
        driver.runUntilIdle();
        container = family->mainContainerVC_iPad();
        tabs = family->tabBarController_iPad();
    }
    void TearDown() override
    {
        DeviceFamily::setCurrent(nullptr);
        window.reset();
        family.reset();
        container.reset();
        tabs.reset();
        DataStack::cleanUp();
    }

    std::shared_ptr<UIKit::NavigationController> tab(size_t index) const
    {
        return std::dynamic_pointer_cast<UIKit::NavigationController>(tabs->viewControllers().at(index));
    }
    std::shared_ptr<ViewController> tabRoot(size_t index) const
    {
        return tab(index)->viewControllers().front();
    }

    std::shared_ptr<UIKit::View> entry(int index) const
    {
        return container->view()->viewWithTag(MainContainerVC_iPad::FirstEntryTag + index);
    }
    std::shared_ptr<UIKit::Button> menuButton(int index) const
    {
        return std::dynamic_pointer_cast<UIKit::Button>(
            entry(index)->viewWithTag(MainContainerVC_iPad::FirstButtonTag + index));
    }
    std::shared_ptr<UIKit::Label> menuLabel(int index) const
    {
        return std::dynamic_pointer_cast<UIKit::Label>(entry(index)->viewWithTag(0));
    }
    // The indexes of the entries shown selected, each checked against its label's colour.
    std::vector<int> highlightedEntries() const
    {
        std::vector<int> selected;
        for (int i = 0; i < MainContainerVC_iPad::EntryCount; ++i) {
            bool on = menuButton(i)->isSelected();
            EXPECT_EQ(menuLabel(i)->textColor(), *UIColorVelk::colorWithHexString(on ? "f4f5f5" : "858a91"))
                << i;
            if (on)
                selected.push_back(i);
        }
        return selected;
    }
    void tapMenu(int index)
    {
        auto tapped = driver.tapLabel("menu " + std::to_string(index));
        ASSERT_TRUE(tapped.ok) << tapped.message;
    }

    UIKit::TouchDriver driver;
    std::shared_ptr<UIKit::Window> window;
    std::shared_ptr<DeviceFamily_iPad> family;
    std::shared_ptr<MainContainerVC_iPad> container;
    std::shared_ptr<TabBarController_iPad> tabs;
};

TEST_F(TabletShellTest, LaunchesIntoTheContainerWithTheCatalogueTabShownAndItsEntryHighlighted)
{
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(window->rootViewController(), container);
    EXPECT_EQ(container->tabBarController_iPad(), tabs);
    EXPECT_EQ(tabs->mainContainerVC(), container);

    auto bundle = Foundation::Bundle::mainBundle();
    const char* titles[] = {"TV shows", "My library", "News", "Queue"};
    ASSERT_EQ(tabs->viewControllers().size(), 4u);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(tab(i)->isNavigationBarHidden());
        tabRoot(i)->view(); // a root may title itself when its view loads
        // The queue screen shows its title in its own header.
        if (i > 0 && i < 3) {
            EXPECT_EQ(tabRoot(i)->title(), bundle->localizedString(titles[i], "", ""));
        }
        EXPECT_EQ(menuLabel(i)->text(), bundle->localizedString(titles[i], "", ""));
    }
    EXPECT_NE(std::dynamic_pointer_cast<QueueViewController_iPad>(tabRoot(3)), nullptr);
    auto catalogue = std::dynamic_pointer_cast<TVshowsViewController_iPad>(tabRoot(0));
    ASSERT_NE(catalogue, nullptr);
    EXPECT_EQ(catalogue->titleLabel()->text(), bundle->localizedString("TV shows", "", ""));
    EXPECT_EQ(tabs->selectedIndex(), 0u);
    EXPECT_EQ(tabRoot(0)->appearance(), ViewController::Appearance::Appeared);
    EXPECT_EQ(highlightedEntries(), std::vector<int>{0});

    // The tab controller's view covers the details area with its hidden bar below it.
    auto details = container->detailsView();
    EXPECT_EQ(tabs->view()->superview(), details);
    EXPECT_EQ(tabs->view()->frame(),
              (CoreGraphics::Rect{0, 0, details->frame().size.width, details->frame().size.height + 49}));
    EXPECT_TRUE(tabs->tabBar()->isHidden());
    EXPECT_EQ(container->buttonPlaceholderView()->frame().origin.y, 23);
    EXPECT_TRUE(container->moviesTabView()->isHidden());
    EXPECT_EQ(tabs->view()->backgroundColor(), UIKit::Color::blackColor());
}

TEST_F(TabletShellTest, TheMenuSwitchesTabsWithTheirAppearanceCallbacksAndFollowsSelectionsMadeInCode)
{
    tapMenu(2);
    EXPECT_EQ(tabs->selectedIndex(), 2u);
    EXPECT_EQ(container->menuSelectedIndex(), 2);
    EXPECT_EQ(tabRoot(2)->appearance(), ViewController::Appearance::Appeared);
    EXPECT_EQ(tabRoot(0)->appearance(), ViewController::Appearance::Disappeared);
    EXPECT_EQ(highlightedEntries(), std::vector<int>{2});

    // Queuing a download selects the queue in code: the menu follows, the menu's own index stays.
    family->selectTabWithIndex(3);
    EXPECT_EQ(tabRoot(3)->appearance(), ViewController::Appearance::Appeared);
    EXPECT_EQ(highlightedEntries(), std::vector<int>{3});
    EXPECT_EQ(container->menuSelectedIndex(), 2);

    family->selectMenuWithIndex(1);
    EXPECT_EQ(highlightedEntries(), std::vector<int>{1});
    EXPECT_EQ(tabs->selectedIndex(), 3u) << "the highlight alone moves";
    container->activateMenuWithIndex(7);
    EXPECT_EQ(highlightedEntries(), std::vector<int>{});
}

TEST_F(TabletShellTest, TouchingTheShownEntryGoesBackOneScreenInTheCatalogueAndTheLibraryOnly)
{
    struct Case {
        int index;
        bool pops;
    } cases[] = {{0, true}, {1, true}, {2, false}, {3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        tapMenu(c.index);
        tab(c.index)->pushViewController(std::make_shared<ViewController>(), false);
        driver.runUntilIdle();
        tapMenu(c.index);
        driver.wait(0.5);
        EXPECT_EQ(tab(c.index)->viewControllers().size(), c.pops ? 1u : 2u);
        tapMenu(c.index);
        driver.wait(0.5);
        EXPECT_EQ(tab(c.index)->viewControllers().size(), c.pops ? 1u : 2u) << "the root stays";
        EXPECT_EQ(tabs->selectedIndex(), size_t(c.index));
    }
}

TEST_F(TabletShellTest, BadgesCountThroughTheHubAndTheNewsEntryClearsTheNewsCounter)
{
    auto news = container->newsBadgeView();
    auto queue = container->queueBadgeView();
    ASSERT_NE(news, nullptr);
    ASSERT_NE(queue, nullptr);
    family->updateQueueCount(3);
    family->updateNewsCount(12);
    EXPECT_EQ(queue->alpha(), 1);
    EXPECT_EQ(queue->countLabel()->text(), "3");
    EXPECT_EQ(news->alpha(), 1);
    EXPECT_EQ(news->countLabel()->text(), "12");
    family->updateQueueCount(0);
    EXPECT_EQ(queue->alpha(), 0);

    // Touching "News", also when it is shown, has the news model refresh the badge with its
    // stored counters.
    Foundation::UserDefaults::standardUserDefaults()->setInteger(7, kMovieNewsBadgeKey);
    for (int touch = 0; touch < 2; ++touch) {
        family->updateNewsCount(12);
        tapMenu(2);
        EXPECT_EQ(news->countLabel()->text(), "7") << "touch " << touch;
    }
}

TEST_F(TabletShellTest, TheUpdatePanelShowsFillsAndHidesAtTheEnd)
{
    auto panel = container->updateProgressView();
    ASSERT_NE(panel, nullptr);
    double shownX = panel->initialX();
    EXPECT_EQ(panel->frame().origin.x, UpdateDBView::offScreenX);
    family->showUpdateProgresView(true, false);
    EXPECT_EQ(panel->frame().origin.x, shownX);
    EXPECT_TRUE(UIKit::Application::sharedApplication()->isIdleTimerDisabled());
    family->updateProgress(0.4f);
    EXPECT_FLOAT_EQ(panel->progressBar()->progress(), 0.4f);
    family->resetUpdateProgressBar();
    EXPECT_FLOAT_EQ(panel->progressBar()->progress(), 0);
    family->updateProgress(1.0f);
    EXPECT_EQ(panel->frame().origin.x, UpdateDBView::offScreenX);
}

TEST_F(TabletShellTest, AMemoryWarningOrASecondTabSetUpKeepsTheTabsAndTheirScreens)
{
    std::vector<std::shared_ptr<ViewController>> before = tabs->viewControllers();
    std::vector<std::shared_ptr<ViewController>> roots;
    for (size_t i = 0; i < 4; ++i)
        roots.push_back(tabRoot(i));
    tapMenu(1);

    driver.postMemoryWarning();
    family->setupTabbarWithActiveIndex(container->menuSelectedIndex());
    driver.runUntilIdle();
    EXPECT_EQ(tabs->viewControllers(), before);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(tabRoot(i), roots[i]) << i;
    EXPECT_EQ(tabs->selectedIndex(), 1u);
    EXPECT_EQ(family->mainContainerVC_iPad(), container);
}

TEST_F(TabletShellTest, RotationReachesEveryTabAndTheTabsFollowTheDetailsArea)
{
    auto noting = std::make_shared<RotationNotingScreen>();
    auto other = std::make_shared<RotationNotingScreen>();
    tabs->setViewControllers({noting, other});
    driver.rotate(UIKit::DeviceOrientationLandscapeLeft);
    EXPECT_EQ(noting->heard, (std::vector<std::string>{"will", "did"}));
    EXPECT_EQ(other->heard, (std::vector<std::string>{"will", "did"})) << "the hidden tab hears it too";
    auto details = container->detailsView();
    EXPECT_EQ(container->view()->bounds().size.width, 1024);
    EXPECT_EQ(tabs->view()->frame().size.width, details->frame().size.width);
    EXPECT_EQ(tabs->view()->frame().size.height, details->frame().size.height + 49);
    EXPECT_TRUE(container->shouldAutorotate());
    EXPECT_EQ(container->supportedInterfaceOrientations(), UIKit::InterfaceOrientationMaskAll);
}

TEST_F(TabletShellTest, PicturesOfTheShellInBothOrientations)
{
    family->updateNewsCount(4);
    family->showUpdateProgresView(true, false);
    family->updateProgress(0.6f);
    std::string folder = Testing::TestEnvironment::makeTempDir("tablet-shell");
    for (UIKit::DeviceOrientation orientation :
         {UIKit::DeviceOrientationPortrait, UIKit::DeviceOrientationLandscapeLeft}) {
        driver.rotate(orientation);
        auto png = UIKit::Painter::screenPNG(window);
        ASSERT_TRUE(png);
        std::string path = folder + "/shell-" + std::to_string(orientation) + ".png";
        ASSERT_TRUE(png->writeToFile(path, true));
        std::printf("picture: %s\n", path.c_str());
    }
}

TEST(MenuButtonTest, ASelectedEntryTouchedAgainKeepsItsSelectedImage)
{
    Screens_iPad::registerClasses();
    Foundation::Bundle::setMainBundlePath(KELMORA_BUNDLE_DIR);
    auto button = Foundation::Object::create<MenuButton_iPad>();
    auto normal = UIKit::Image::imageNamed("Menu_TV_Unselected_iPad");
    auto selected = UIKit::Image::imageNamed("Menu_TV_Selected_iPad");
    ASSERT_NE(selected, nullptr);
    button->setImage(normal, UIKit::ControlStateNormal);
    button->setImage(selected, UIKit::ControlStateSelected);
    button->initWithCoder();
    EXPECT_EQ(button->imageForState(UIKit::ControlStateSelected | UIKit::ControlStateHighlighted), selected);
    EXPECT_EQ(button->imageForState(UIKit::ControlStateHighlighted), normal);
}

} // namespace
