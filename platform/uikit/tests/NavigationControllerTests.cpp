#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/TreeDump.h"
#include "platform/uikit/detail/BarButtonView.h"

#include "platform/uikit/tests/ContainerJournal.h"
#include "testing/ManualClock.h"

#include <gtest/gtest.h>

using namespace UIKit;
using namespace ContainerTests;
using CoreGraphics::Rect;

namespace {

struct ShowDelegate : NavigationControllerDelegate {
    Journal* journal = nullptr;
    void navigationControllerWillShowViewController(const std::shared_ptr<NavigationController>&,
                                                    const std::shared_ptr<ViewController>& controller,
                                                    bool) override
    {
        journal->push_back("willShow " + std::static_pointer_cast<Journaled>(controller)->name);
    }
    void navigationControllerDidShowViewController(const std::shared_ptr<NavigationController>&,
                                                   const std::shared_ptr<ViewController>& controller,
                                                   bool) override
    {
        journal->push_back("didShow " + std::static_pointer_cast<Journaled>(controller)->name);
    }
};

// Styles its bar as it is made, as the phone's navigation controllers do.
struct StyledNavigation
    : Foundation::Named<StyledNavigation, "StyledNavigationController", NavigationController> {
    StyledNavigation() { navigationBar()->setBarStyle(BarStyle::Black); }
};

// The button at the bar's left: the back button or the left item's view.
std::shared_ptr<detail::BarButtonView> leftButton(NavigationBar& bar)
{
    for (const auto& view : bar.subviews())
        if (auto button = std::dynamic_pointer_cast<detail::BarButtonView>(view);
            button && button->frame().minX() < 10)
            return button;
    return nullptr;
}

} // namespace

TEST(NavigationController, PushAndPopSendAppearanceCallsInThePlatformsOrder)
{
    Testing::ManualClock clock;
    Journal journal;
    auto root = journaled(journal, "root");
    auto navigation = NavigationController::withRootViewController(root);
    auto delegate = std::make_shared<ShowDelegate>();
    delegate->journal = &journal;
    navigation->setDelegate(delegate);
    auto window = showInWindow(navigation);
    EXPECT_EQ(journal, (Journal{"willShow root", "root viewDidLoad", "root viewWillAppear",
                                "root viewDidAppear", "didShow root"}));
    EXPECT_EQ(root->navigationController(), navigation);
    EXPECT_EQ(root->view()->window(), window);

    // Pushed, the new top shows in the layout pass; animated, it ends on the clock.
    journal.clear();
    auto second = journaled(journal, "second");
    navigation->pushViewController(second, true);
    EXPECT_EQ(navigation->topViewController(), second);
    EXPECT_TRUE(journal.empty());
    Testing::ManualClock::runMainPending();
    EXPECT_EQ(journal, (Journal{"willShow second", "second viewDidLoad", "root viewWillDisappear",
                                "second viewWillAppear"}));
    clock.advanceAndRun(0.34);
    EXPECT_EQ(journal.size(), 4u);
    clock.advanceAndRun(0.02);
    EXPECT_EQ(journal, (Journal{"willShow second", "second viewDidLoad", "root viewWillDisappear",
                                "second viewWillAppear", "root viewDidDisappear", "second viewDidAppear",
                                "didShow second"}));
    EXPECT_EQ(root->view()->superview(), nullptr);
    EXPECT_EQ(second->view()->convertRectToView(second->view()->bounds(), nullptr), (Rect{0, 64, 768, 960}))
        << "below the status bar and the navigation bar";
    EXPECT_EQ(navigation->navigationBar()->topItem(), second->navigationItem());
    EXPECT_EQ(navigation->navigationBar()->backItem(), root->navigationItem());

    // Two pushes in one turn show the last only; popping to the root skips the one between.
    auto third = journaled(journal, "third");
    auto fourth = journaled(journal, "fourth");
    navigation->pushViewController(third, false);
    navigation->pushViewController(fourth, false);
    navigation->pushViewController(fourth, false);
    EXPECT_EQ(navigation->viewControllers().size(), 4u) << "a controller is pushed once";
    journal.clear();
    Testing::ManualClock::runMainPending();
    EXPECT_EQ(journal, (Journal{"willShow fourth", "fourth viewDidLoad", "second viewWillDisappear",
                                "fourth viewWillAppear", "second viewDidDisappear", "fourth viewDidAppear",
                                "didShow fourth"}));
    journal.clear();
    EXPECT_EQ(navigation->popToRootViewControllerAnimated(false),
              (std::vector<std::shared_ptr<ViewController>>{second, third, fourth}));
    EXPECT_EQ(second->navigationController(), nullptr);
    Testing::ManualClock::runMainPending();
    EXPECT_EQ(journal, (Journal{"willShow root", "fourth viewWillDisappear", "root viewWillAppear",
                                "fourth viewDidDisappear", "root viewDidAppear", "didShow root"}));
    EXPECT_EQ(navigation->navigationBar()->items().size(), 1u);
    EXPECT_EQ(navigation->popViewControllerAnimated(true), nullptr) << "the root stays";

    // A pop, animated.
    navigation->pushViewController(second, false);
    Testing::ManualClock::runMainPending();
    journal.clear();
    EXPECT_EQ(navigation->popViewControllerAnimated(true), second);
    Testing::ManualClock::runMainPending();
    clock.advanceAndRun(0.35);
    EXPECT_EQ(journal, (Journal{"willShow root", "second viewWillDisappear", "root viewWillAppear",
                                "second viewDidDisappear", "root viewDidAppear", "didShow root"}));

    // An animated push taken back in the same turn shows nothing and leaves no animation for
    // the next change.
    navigation->pushViewController(second, true);
    navigation->popViewControllerAnimated(true);
    Testing::ManualClock::runMainPending();
    journal.clear();
    navigation->pushViewController(second, false);
    Testing::ManualClock::runMainPending();
    EXPECT_EQ(journal.back(), "didShow second");
}

TEST(NavigationController, TheBackButtonPopsUnlessTheItemHidesItOrHasALeftItem)
{
    Testing::ManualClock clock;
    Journal journal;
    auto root = journaled(journal, "root");
    root->setTitle("Shows");
    auto navigation = NavigationController::withRootViewController<StyledNavigation>(root);
    auto window = showInWindow(navigation);
    auto page = journaled(journal, "page");
    navigation->pushViewController(page, false);
    window->layoutIfPending();
    auto bar = navigation->navigationBar();
    auto back = leftButton(*bar);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->isBackButton());
    EXPECT_EQ(back->title(), "Shows") << "the title of the item it goes back to";
    EXPECT_EQ(back->accessibilityLabel(), "Shows");

    tap(back);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_EQ(bar->items().size(), 1u);
    clock.advanceAndRun(0.4);
    EXPECT_EQ(navigation->visibleViewController(), root);

    navigation->pushViewController(page, false);
    page->navigationItem()->setHidesBackButton(true);
    window->layoutIfPending();
    EXPECT_EQ(leftButton(*bar), nullptr);

    // A left item takes the back button's place and runs its own action.
    int taps = 0;
    page->navigationItem()->setHidesBackButton(false);
    page->navigationItem()->setLeftBarButtonItem(
        std::make_shared<BarButtonItem>("Back", BarButtonItemStyle::Bordered, [&](const auto&) { ++taps; }));
    window->layoutIfPending();
    auto left = leftButton(*bar);
    ASSERT_TRUE(left);
    EXPECT_FALSE(left->isBackButton());
    tap(left);
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(navigation->topViewController(), page);
}

TEST(NavigationController, AHiddenBarGivesTheContentTheFullHeight)
{
    Journal journal;
    auto root = journaled(journal, "root");
    auto navigation = NavigationController::withRootViewController(root);
    navigation->setNavigationBarHidden(true);
    auto window = showInWindow(navigation);
    window->layoutIfPending();
    EXPECT_TRUE(navigation->navigationBar()->isHidden());
    EXPECT_EQ(root->view()->frame().size, (CoreGraphics::Size{768, 1004}));

    navigation->setNavigationBarHidden(false, true);
    window->layoutIfPending();
    EXPECT_FALSE(navigation->navigationBar()->isHidden());
    EXPECT_EQ(navigation->navigationBar()->frame(), (Rect{0, 0, 768, 44}));
    EXPECT_EQ(root->view()->convertRectToView(root->view()->bounds(), nullptr), (Rect{0, 64, 768, 960}));
}

TEST(NavigationController, RotationReachesOnlyTheTopController)
{
    Testing::ManualClock clock;
    Journal journal;
    auto root = journaled(journal, "root");
    auto navigation = NavigationController::withRootViewController(root);
    auto window = showInWindow(navigation);
    auto top = journaled(journal, "top");
    navigation->pushViewController(top, false);
    window->layoutIfPending();
    journal.clear();

    Device::currentDevice()->setOrientation(DeviceOrientationLandscapeRight);
    clock.advanceAndRun(1);
    EXPECT_EQ(journal, (Journal{"top willRotate", "top didRotate"}));
    EXPECT_EQ(top->view()->bounds().size, (CoreGraphics::Size{1024, 748 - 44}));
}

TEST(NavigationController, TheDumpNamesTheStackRootFirst)
{
    Journal journal;
    auto navigation = NavigationController::withRootViewController(journaled(journal, "root"));
    navigation->pushViewController(std::make_shared<ViewController>(), false);
    auto window = showInWindow(navigation);
    Foundation::Dictionary controller =
        TreeDump::describeView(*navigation->view())["controller"].dictionary();
    Foundation::Array names{Journaled::staticClassName(), ViewController::staticClassName()};
    EXPECT_EQ(controller["navigationStack"], Foundation::Value(names));
}
