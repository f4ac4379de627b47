#include "platform/uikit/Device.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/TabBarController.h"
#include "platform/uikit/TabBarItem.h"

#include "platform/uikit/tests/ContainerJournal.h"
#include "testing/ManualClock.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace UIKit;
using namespace ContainerTests;
using CoreGraphics::Rect;

namespace {

// Records the selections that reach the overridable setter, as the applications' tab bar
// controllers override it to follow along.
struct Tabs : Foundation::Named<Tabs, "RecordingTabBarController", TabBarController> {
    std::vector<size_t> selected;
    void setSelectedIndex(size_t index) override
    {
        selected.push_back(index);
        TabBarController::setSelectedIndex(index);
    }
};

struct SelectDelegate : TabBarControllerDelegate {
    std::shared_ptr<ViewController> refused;
    std::vector<std::shared_ptr<ViewController>> asked;
    std::vector<std::shared_ptr<ViewController>> selected;
    bool
    tabBarControllerShouldSelectViewController(const std::shared_ptr<TabBarController>&,
                                               const std::shared_ptr<ViewController>& controller) override
    {
        asked.push_back(controller);
        return controller != refused;
    }
    void tabBarControllerDidSelectViewController(const std::shared_ptr<TabBarController>&,
                                                 const std::shared_ptr<ViewController>& controller) override
    {
        selected.push_back(controller);
    }
};

struct TabsInWindow {
    Journal journal;
    std::shared_ptr<Journaled> first = journaled(journal, "first");
    std::shared_ptr<Journaled> second = journaled(journal, "second");
    std::shared_ptr<Tabs> tabs = std::make_shared<Tabs>();
    std::shared_ptr<Window> window;

    TabsInWindow()
    {
        first->setTitle("First");
        second->setTitle("Second");
        tabs->setViewControllers({first, second});
        window = showInWindow(tabs);
        window->layoutIfPending();
        journal.clear();
        tabs->selected.clear();
    }

    // The view the bar shows for the tab.
    std::shared_ptr<View> tabView(const std::string& title) const
    {
        const auto& views = tabs->tabBar()->subviews();
        auto it = std::find_if(views.begin(), views.end(),
                               [&](const auto& view) { return view->accessibilityLabel() == title; });
        return it == views.end() ? nullptr : *it;
    }
};

} // namespace

TEST(TabBarController, ShowsTheSelectedChildAboveTheBarAndSwitchesWithAppearanceCalls)
{
    Journal journal;
    auto first = journaled(journal, "first");
    auto second = journaled(journal, "second");
    auto tabs = std::make_shared<TabBarController>();
    tabs->setViewControllers({first, second});
    EXPECT_EQ(tabs->selectedIndex(), 0u);
    EXPECT_EQ(first->tabBarController(), tabs);
    auto window = showInWindow(tabs);
    EXPECT_EQ(journal, (Journal{"first viewDidLoad", "first viewWillAppear", "first viewDidAppear"}));
    EXPECT_EQ(first->view()->convertRectToView(first->view()->bounds(), nullptr), (Rect{0, 20, 768, 955}));
    EXPECT_EQ(tabs->tabBar()->convertRectToView(tabs->tabBar()->bounds(), nullptr), (Rect{0, 975, 768, 49}));

    journal.clear();
    tabs->setSelectedIndex(1);
    EXPECT_EQ(journal, (Journal{"second viewDidLoad", "first viewWillDisappear", "second viewWillAppear",
                                "first viewDidDisappear", "second viewDidAppear"}));
    EXPECT_EQ(tabs->selectedViewController(), second);
    EXPECT_EQ(tabs->tabBar()->selectedItem(), second->tabBarItem());
    EXPECT_EQ(first->view()->window(), nullptr);
    EXPECT_EQ(second->view()->window(), window);

    // The application hides the bar and draws its own: the children keep their height.
    auto bar = std::find_if(tabs->view()->subviews().begin(), tabs->view()->subviews().end(),
                            [](const auto& view) { return view->className() == "UITabBar"; });
    ASSERT_NE(bar, tabs->view()->subviews().end()) << "the bar is a subview of the controller's view";
    (*bar)->setHidden(true);
    window->layoutIfPending();
    EXPECT_EQ(second->view()->frame().size, (CoreGraphics::Size{768, 955}));

    // A new set of children keeps the selected one; one that left disappears.
    journal.clear();
    auto third = journaled(journal, "third");
    tabs->setViewControllers({third, second});
    EXPECT_EQ(tabs->selectedIndex(), 1u);
    EXPECT_EQ(first->tabBarController(), nullptr);
    tabs->setViewControllers({third});
    EXPECT_EQ(tabs->selectedViewController(), third);
    EXPECT_EQ(journal, (Journal{"third viewDidLoad", "second viewWillDisappear", "third viewWillAppear",
                                "second viewDidDisappear", "third viewDidAppear"}));
}

TEST(TabBarController, TapsSelectThroughTheOverridableSetterAndTellTheDelegate)
{
    TabsInWindow fixture;
    auto delegate = std::make_shared<SelectDelegate>();
    fixture.tabs->setDelegate(delegate);
    auto tab = fixture.tabView("Second");
    ASSERT_TRUE(tab);

    tap(tab);
    EXPECT_EQ(fixture.tabs->selected, std::vector<size_t>{1});
    EXPECT_EQ(fixture.tabs->selectedViewController(), fixture.second);
    EXPECT_EQ(delegate->selected, std::vector<std::shared_ptr<ViewController>>{fixture.second});
    EXPECT_EQ(fixture.journal,
              (Journal{"second viewDidLoad", "first viewWillDisappear", "second viewWillAppear",
                       "first viewDidDisappear", "second viewDidAppear"}));

    // Selecting in code tells the delegate nothing.
    fixture.tabs->setSelectedIndex(0);
    EXPECT_EQ(delegate->selected.size(), 1u);
    EXPECT_EQ(delegate->asked.size(), 1u);
}

TEST(TabBarController, TheDelegateMayRefuseASelection)
{
    TabsInWindow fixture;
    auto delegate = std::make_shared<SelectDelegate>();
    delegate->refused = fixture.second;
    fixture.tabs->setDelegate(delegate);

    tap(fixture.tabView("Second"));
    EXPECT_EQ(delegate->asked, std::vector<std::shared_ptr<ViewController>>{fixture.second});
    EXPECT_TRUE(fixture.tabs->selected.empty());
    EXPECT_TRUE(delegate->selected.empty());
    EXPECT_EQ(fixture.tabs->selectedIndex(), 0u);
    EXPECT_EQ(fixture.tabs->tabBar()->selectedItem(), fixture.first->tabBarItem());
    EXPECT_TRUE(fixture.journal.empty());
}

TEST(TabBarController, TappingTheSelectedNavigationTabPopsItToItsRoot)
{
    Journal journal;
    auto root = journaled(journal, "root");
    root->setTitle("Shows");
    auto navigation = NavigationController::withRootViewController(root);
    auto tabs = std::make_shared<TabBarController>();
    tabs->setViewControllers({navigation, journaled(journal, "other")});
    auto window = showInWindow(tabs);
    navigation->pushViewController(journaled(journal, "page"), false);
    window->layoutIfPending();
    const auto& views = tabs->tabBar()->subviews();
    ASSERT_EQ(views.size(), 2u);

    tap(views.front());
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_EQ(tabs->selectedIndex(), 0u);
}

TEST(TabBarController, RotationReachesOnlyTheSelectedChild)
{
    Testing::ManualClock clock;
    TabsInWindow fixture;
    Device::currentDevice()->setOrientation(DeviceOrientationLandscapeRight);
    clock.advanceAndRun(1);
    EXPECT_EQ(fixture.journal, (Journal{"first willRotate", "first didRotate"}));
}
