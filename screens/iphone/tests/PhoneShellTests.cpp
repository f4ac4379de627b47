// The phone's shell: the tab controller with its own bar, badges and update ribbon, the tabs'
// navigation controllers, and the device family's hub operations that change them.
#include "screens/iphone/DeviceFamily_iPhone.h"
#include "screens/iphone/ScreensIPhoneClasses.h"
#include "screens/iphone/TabBarController_iPhone.h"
#include "screens/iphone/UINavigationController_iPhone.h"
#include "screens/iphone/UpdateDBView_iPhone.h"

#include "app/NewsModel.h"
#include "app/tests/FamilyLaunchSupport.h"
#include "libs/datastack/DataStack.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Painter.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/TabBar.h"
#include "platform/uikit/TouchDriver.h"
#include "platform/uikit/Window.h"
#include "testing/TestEnvironment.h"
#include "toolkit/categories/UIColorVelk.h"
#include "toolkit/controls/NewsBadgeView.h"
#include "toolkit/controls/QueueBadgeView.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using UIKit::ViewController;

class PhoneShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        System::DeviceProfile::setCurrent(System::DeviceProfile::phone());
        Foundation::Bundle::setMainBundlePath(KELMORA_BUNDLE_DIR);
        Screens_iPhone::registerClasses();
        family = std::make_shared<DeviceFamily_iPhone>();
        window = FamilyTesting::launch(family);
        ASSERT_NE(window, nullptr);
        driver.runUntilIdle();
        tabs = family->tabBarController_iPhone();
        bar = tabs->contentMainView();
    }
    void TearDown() override
    {
        DeviceFamily::setCurrent(nullptr);
        window.reset();
        family.reset();
        tabs.reset();
        bar.reset();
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
    std::shared_ptr<UIKit::Label> tabLabel(int index) const
    {
        return std::dynamic_pointer_cast<UIKit::Label>(
            bar->viewWithTag(TabBarController_iPhone::FirstLabelTag + index));
    }
    std::vector<std::shared_ptr<UIKit::Button>> buttons() const
    {
        return {tabs->btn1(), tabs->btn2(), tabs->btn3(), tabs->btn4()};
    }
    // The tab whose button is selected, each checked against its label's colour.
    std::vector<int> markedTabs() const
    {
        std::vector<int> marked;
        for (int i = 0; i < TabBarController_iPhone::TabCount; ++i) {
            bool on = buttons()[i]->isSelected();
            EXPECT_EQ(tabLabel(i)->textColor(),
                      on ? UIKit::Color::whiteColor() : *UIColorVelk::colorWithHexString("959698"))
                << i;
            if (on)
                marked.push_back(i);
        }
        return marked;
    }
    void tapTab(int index)
    {
        auto tapped = driver.tapLabel("tab " + std::to_string(index));
        ASSERT_TRUE(tapped.ok) << tapped.message;
    }

    UIKit::TouchDriver driver;
    std::shared_ptr<UIKit::Window> window;
    std::shared_ptr<DeviceFamily_iPhone> family;
    std::shared_ptr<TabBarController_iPhone> tabs;
    std::shared_ptr<UIKit::View> bar;
};

TEST_F(PhoneShellTest, LaunchesIntoTheTabControllerWithItsOwnBarAtTheBottomOfTheScreen)
{
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(window->rootViewController(), tabs);
    EXPECT_TRUE(tabs->tabBar()->isHidden());
    EXPECT_FALSE(tabs->shouldAutorotate());

    // S − B + R − 10 from the top of the screen: 480 − 49 + 5 − 10.
    EXPECT_EQ(bar->convertRectToView(bar->bounds(), nullptr), (CoreGraphics::Rect{0, 426, 320, 54}));
    EXPECT_EQ(bar->backgroundColor(), UIKit::Color::greenColor());
    ASSERT_GE(bar->subviews().size(), 2u);
    EXPECT_EQ(bar->subviews()[0]->frame(), (CoreGraphics::Rect{0, 0, 320, 5}));
    EXPECT_EQ(bar->subviews()[1]->frame(), (CoreGraphics::Rect{0, 5, 320, 49}));

    auto bundle = Foundation::Bundle::mainBundle();
    const char* titles[] = {"TV shows", "My library", "News", "Queue"};
    const char* images[] = {"TV", "MyMovies", "News", "Queue"};
    ASSERT_EQ(tabs->viewControllers().size(), 4u);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        auto label = tabLabel(i);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->frame(), (CoreGraphics::Rect{i * 80.0, 38, 80, 12}));
        EXPECT_EQ(label->text(), bundle->localizedString(titles[i], "", ""));
        EXPECT_EQ(label->font()->fontName(), "HelveticaNeue-Bold");
        auto button = buttons()[i];
        EXPECT_EQ(button->tag(), i);
        EXPECT_EQ(button->frame(), (CoreGraphics::Rect{i * 80.0, 6, 80, 45}));
        std::string name = std::string("Menu_") + images[i];
        EXPECT_EQ(button->imageForState(UIKit::ControlStateNormal),
                  UIKit::Image::imageNamed(name + "_Unselected_iPhone"));
        EXPECT_EQ(button->imageForState(UIKit::ControlStateSelected | UIKit::ControlStateHighlighted),
                  UIKit::Image::imageNamed(name + "_Selected_iPhone"));
        auto navigation = std::dynamic_pointer_cast<UINavigationController_iPhone>(tab(i));
        ASSERT_NE(navigation, nullptr);
        EXPECT_EQ(navigation->navigationBar()->backgroundImageForBarMetrics(UIKit::BarMetrics::Default),
                  UIKit::Image::imageNamed("NavigationBarBG_iPhone"));
        tabRoot(i)->view(); // a root may title itself when its view loads
        EXPECT_EQ(tabRoot(i)->title(), bundle->localizedString(titles[i], "", ""));
    }
    EXPECT_EQ(tabs->newsBadgeView()->frame(), (CoreGraphics::Rect{196, 6, 41, 32}));
    EXPECT_EQ(tabs->queueBadgeView()->frame(), (CoreGraphics::Rect{275, 6, 41, 32}));
    EXPECT_FALSE(tabs->newsBadgeView()->isUserInteractionEnabled());
    EXPECT_FALSE(tabs->queueBadgeView()->isUserInteractionEnabled());
    EXPECT_EQ(tabs->updateDBView()->frame(), (CoreGraphics::Rect{0, 0, 320, 5}));
    EXPECT_EQ(tabs->updateDBView()->alpha(), 0);

    EXPECT_EQ(tabs->selectedIndex(), 0u);
    EXPECT_EQ(tabRoot(0)->appearance(), ViewController::Appearance::Appeared);
    EXPECT_EQ(markedTabs(), std::vector<int>{0});
}

TEST_F(PhoneShellTest, EveryTabTitleShrinksToReadWholeInItsTab)
{
    for (int i = 0; i < TabBarController_iPhone::TabCount; ++i) {
        auto label = tabLabel(i);
        SCOPED_TRACE(label->text());
        EXPECT_TRUE(label->adjustsFontSizeToFitWidth());
        auto font = label->fontForWidth(label->bounds().width());
        EXPECT_LE(UIKit::sizeWithFont(label->text(), *font).width, label->bounds().width());
        EXPECT_GE(font->pointSize(), 6);
    }
    // "Моя библиотека" is wider than its tab at 10 points.
    EXPECT_LT(tabLabel(1)->fontForWidth(80)->pointSize(), 10);
    EXPECT_EQ(tabLabel(0)->fontForWidth(80)->pointSize(), 10);
}

TEST_F(PhoneShellTest, TheButtonsSwitchTabsWithTheirAppearanceCallbacksAndTheShownTabGoesBack)
{
    tapTab(3);
    EXPECT_EQ(tabs->selectedIndex(), 3u);
    EXPECT_EQ(tabRoot(3)->appearance(), ViewController::Appearance::Appeared);
    EXPECT_EQ(tabRoot(0)->appearance(), ViewController::Appearance::Disappeared);
    EXPECT_EQ(markedTabs(), std::vector<int>{3});

    for (int index = 0; index < 4; ++index) {
        SCOPED_TRACE(index);
        tapTab(index);
        tab(index)->pushViewController(std::make_shared<ViewController>(), false);
        driver.runUntilIdle();
        tapTab(index);
        driver.wait(0.5);
        EXPECT_EQ(tab(index)->viewControllers().size(), 1u) << "back to the root, news and queue too";
        tapTab(index);
        driver.wait(0.5);
        EXPECT_EQ(tab(index)->viewControllers().size(), 1u);
        EXPECT_EQ(tabs->selectedIndex(), size_t(index));
    }

    // Queuing a download selects the queue through the hub.
    family->selectTabWithIndex(3);
    EXPECT_EQ(tabs->selectedIndex(), 3u);
    EXPECT_EQ(markedTabs(), std::vector<int>{3});
    tabs->selectTab(9);
    EXPECT_EQ(tabs->selectedIndex(), 3u);
    EXPECT_EQ(tabs->btn4()->isSelected(), true) << "another index leaves the buttons";
}

TEST_F(PhoneShellTest, BadgesCountThroughTheHubAndTheNewsTabRefreshesTheNewsBadge)
{
    auto news = tabs->newsBadgeView();
    auto queue = tabs->queueBadgeView();
    family->updateQueueCount(2);
    family->updateNewsCount(150);
    EXPECT_EQ(queue->alpha(), 1);
    EXPECT_EQ(queue->countLabelIPhone()->text(), "2");
    EXPECT_EQ(news->alpha(), 1);
    EXPECT_EQ(news->countLabelIPhone()->text(), "150");
    family->updateNewsCount(0);
    EXPECT_EQ(news->alpha(), 0);

    Foundation::UserDefaults::standardUserDefaults()->setInteger(4, kMovieNewsBadgeKey);
    for (int touch = 0; touch < 2; ++touch) {
        family->updateNewsCount(12);
        tapTab(2);
        EXPECT_EQ(news->countLabelIPhone()->text(), "4") << "touch " << touch;
    }
}

TEST_F(PhoneShellTest, TheUpdateRibbonShowsFillsAndHidesAtExactlyTheEnd)
{
    auto ribbon = tabs->updateDBView();
    auto application = UIKit::Application::sharedApplication();
    family->showUpdateProgresView(true, false);
    EXPECT_EQ(ribbon->alpha(), 1);
    EXPECT_TRUE(application->isIdleTimerDisabled());
    family->resetUpdateProgressBar();
    EXPECT_EQ(ribbon->progressImageView()->frame(), (CoreGraphics::Rect{0, 0, 0, 6}));
    family->updateProgress(0.999f);
    EXPECT_NEAR(ribbon->progressImageView()->frame().size.width, 319.68, 0.001);
    EXPECT_EQ(ribbon->alpha(), 1);
    family->updateProgress(1.0f);
    EXPECT_EQ(ribbon->progressImageView()->frame().size.width, 320);
    EXPECT_EQ(ribbon->alpha(), 0);
    EXPECT_FALSE(application->isIdleTimerDisabled());
    family->showUpdateProgresView(true, true);
    EXPECT_EQ(ribbon->alpha(), 1);
}

TEST_F(PhoneShellTest, AMemoryWarningKeepsTheTabsAndTheirScreens)
{
    std::vector<std::shared_ptr<ViewController>> before = tabs->viewControllers();
    std::vector<std::shared_ptr<ViewController>> roots;
    for (size_t i = 0; i < 4; ++i)
        roots.push_back(tabRoot(i));
    tapTab(2);
    driver.postMemoryWarning();
    family->setupAppearance();
    driver.runUntilIdle();
    EXPECT_EQ(family->tabBarController_iPhone(), tabs);
    EXPECT_EQ(tabs->viewControllers(), before);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(tabRoot(i), roots[i]) << i;
    EXPECT_EQ(tabs->selectedIndex(), 2u);
}

TEST_F(PhoneShellTest, TakingTheBannerSlotAwayRemovesTheBannerContainer)
{
    auto banner = std::make_shared<UIKit::View>(CoreGraphics::Rect{0, 376, 320, 50});
    banner->setTag(DeviceFamily_iPhone::BannerContainerTag);
    tabs->view()->addSubview(banner);
    family->removeAdSlot();
    EXPECT_EQ(banner->superview(), nullptr);
}

TEST_F(PhoneShellTest, PictureOfTheShell)
{
    family->updateNewsCount(3);
    family->updateQueueCount(12);
    family->showUpdateProgresView(true, false);
    family->updateProgress(0.6f);
    tapTab(1);
    auto png = UIKit::Painter::screenPNG(window);
    ASSERT_TRUE(png);
    std::string path = Testing::TestEnvironment::makeTempDir("phone-shell") + "/shell.png";
    ASSERT_TRUE(png->writeToFile(path, true));
    std::printf("picture: %s\n", path.c_str());
}

} // namespace
