// View controllers side by side, one shown at a time above a tab bar (UITabBarController). The
// selected child's view fills the area above the 49-point bar; the bar shows each child's tab
// bar item. The children answer tabBarController() with it.
//
// Selecting goes through setSelectedIndex, which subclasses override (setSelectedViewController
// and taps on the bar use it too): the old child's view leaves and the new one's comes, and
// while the tab bar controller is shown they hear, at once, old viewWillDisappear, new
// viewWillAppear, old viewDidDisappear, new viewDidAppear. A tap asks the delegate first
// (shouldSelect: NO keeps the old tab), selects, and tells it after (didSelect); tapping the
// selected tab of a navigation controller pops it to its root. Selecting in code tells the
// delegate nothing.
//
// The bar is a subview of the controller's view and may be hidden (an application that draws
// its own tabs hides it); the area above it keeps its height. When the tab bar controller
// appears or disappears, its selected child does too; rotation calls reach only that child.
//
// Main-thread objects.
#pragma once

#include "platform/uikit/TabBar.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/detail/ChildTransition.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace UIKit {

class TabBarController;

class TabBarControllerDelegate {
public:
    virtual ~TabBarControllerDelegate() = default;
    virtual bool tabBarControllerShouldSelectViewController(const std::shared_ptr<TabBarController>& tabs,
                                                            const std::shared_ptr<ViewController>& controller)
    {
        return true;
    }
    virtual void tabBarControllerDidSelectViewController(const std::shared_ptr<TabBarController>& tabs,
                                                         const std::shared_ptr<ViewController>& controller)
    {
    }
    // Customizing the order of the tabs; this stand-in offers no customizing, so they come
    // only from whoever forwards them.
    virtual void tabBarControllerWillBeginCustomizingViewControllers(
        const std::shared_ptr<TabBarController>& tabs,
        const std::vector<std::shared_ptr<ViewController>>& controllers)
    {
    }
    virtual void tabBarControllerWillEndCustomizingViewControllers(
        const std::shared_ptr<TabBarController>& tabs,
        const std::vector<std::shared_ptr<ViewController>>& controllers, bool changed)
    {
    }
    virtual void tabBarControllerDidEndCustomizingViewControllers(
        const std::shared_ptr<TabBarController>& tabs,
        const std::vector<std::shared_ptr<ViewController>>& controllers, bool changed)
    {
    }
};

class TabBarController : public Foundation::Named<TabBarController, "UITabBarController", ViewController>,
                         public TabBarDelegate {
public:
    // selectedIndex without a selection.
    static constexpr size_t NotFound = static_cast<size_t>(-1);

    TabBarController();
    ~TabBarController() override;

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return m_viewControllers; }
    // Keeps the selected controller selected when it stays, else the same index, else the first.
    virtual void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers,
                                    bool animated = false);
    size_t selectedIndex() const { return m_selectedIndex; }
    // An index outside the children changes nothing.
    virtual void setSelectedIndex(size_t index);
    std::shared_ptr<ViewController> selectedViewController() const;
    void setSelectedViewController(const std::shared_ptr<ViewController>& controller);

    std::shared_ptr<TabBar> tabBar();

    std::shared_ptr<TabBarControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<TabBarControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    void loadView() override;
    void willRotateToInterfaceOrientation(InterfaceOrientation orientation, double duration) override;
    void willAnimateRotationToInterfaceOrientation(InterfaceOrientation orientation,
                                                   double duration) override;
    void didRotateFromInterfaceOrientation(InterfaceOrientation fromInterfaceOrientation) override;

    // A tap on the bar.
    void tabBarDidSelectItem(const std::shared_ptr<TabBar>& tabBar,
                             const std::shared_ptr<TabBarItem>& item) override;

protected:
    std::shared_ptr<TabBarController> asTabBarController() override { return self<TabBarController>(); }
    void appearanceTransitionBegan(bool isAppearing, bool animated) override;
    void appearanceTransitionEnded() override;

private:
    void layoutContainer();
    void showSelectedViewController();

    std::vector<std::shared_ptr<ViewController>> m_viewControllers;
    size_t m_selectedIndex = NotFound;
    std::weak_ptr<TabBarControllerDelegate> m_delegate;
    std::shared_ptr<TabBar> m_tabBar;
    std::shared_ptr<View> m_contentView;
    detail::ShownChild m_shown;
};

} // namespace UIKit
