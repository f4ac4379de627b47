#include "platform/uikit/TabBarController.h"

#include "platform/foundation/ThreadChecker.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/TabBarItem.h"
#include "platform/uikit/detail/ContainerView.h"

#include <algorithm>

namespace UIKit {

namespace {
using Float = CoreGraphics::Float;
using CoreGraphics::Rect;
} // namespace

TabBarController::TabBarController() = default;

TabBarController::~TabBarController() = default;

// The children and the selection.

void TabBarController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool)
{
    Foundation::checkMainThread();
    std::vector<std::shared_ptr<ViewController>> children;
    for (auto& controller : controllers)
        if (controller && std::find(children.begin(), children.end(), controller) == children.end())
            children.push_back(std::move(controller));
    auto self = this->self<TabBarController>();
    auto selected = selectedViewController();
    for (const auto& old : m_viewControllers)
        if (std::find(children.begin(), children.end(), old) == children.end() &&
            old->parentViewController() == self) {
            old->willMoveToParentViewController(nullptr);
            old->removeFromParentViewController();
        }
    std::vector<std::shared_ptr<TabBarItem>> items;
    for (const auto& child : children) {
        if (child->parentViewController() != self) {
            addChildViewController(child);
            child->didMoveToParentViewController(self);
        }
        items.push_back(child->tabBarItem());
    }
    m_viewControllers = std::move(children);
    tabBar()->setItems(std::move(items));
    auto kept = std::find(m_viewControllers.begin(), m_viewControllers.end(), selected);
    if (selected && kept != m_viewControllers.end())
        m_selectedIndex = size_t(kept - m_viewControllers.begin());
    else if (m_selectedIndex == NotFound || m_selectedIndex >= m_viewControllers.size())
        m_selectedIndex = m_viewControllers.empty() ? NotFound : 0;
    tabBar()->setSelectedItem(m_selectedIndex == NotFound ? nullptr : tabBar()->items()[m_selectedIndex]);
    showSelectedViewController();
}

void TabBarController::setSelectedIndex(size_t index)
{
    Foundation::checkMainThread();
    if (index >= m_viewControllers.size())
        return;
    m_selectedIndex = index;
    tabBar()->setSelectedItem(tabBar()->items()[index]);
    showSelectedViewController();
}

std::shared_ptr<ViewController> TabBarController::selectedViewController() const
{
    return m_selectedIndex < m_viewControllers.size() ? m_viewControllers[m_selectedIndex] : nullptr;
}

void TabBarController::setSelectedViewController(const std::shared_ptr<ViewController>& controller)
{
    auto it = std::find(m_viewControllers.begin(), m_viewControllers.end(), controller);
    if (it != m_viewControllers.end())
        setSelectedIndex(size_t(it - m_viewControllers.begin()));
}

void TabBarController::tabBarDidSelectItem(const std::shared_ptr<TabBar>& tabBar,
                                           const std::shared_ptr<TabBarItem>& item)
{
    const auto& items = this->tabBar()->items();
    auto it = std::find(items.begin(), items.end(), item);
    if (tabBar != m_tabBar || it == items.end())
        return;
    size_t index = size_t(it - items.begin());
    auto controller = m_viewControllers[index];
    auto self = this->self<TabBarController>();
    if (auto delegate = this->delegate();
        delegate && !delegate->tabBarControllerShouldSelectViewController(self, controller)) {
        m_tabBar->setSelectedItem(m_selectedIndex < items.size() ? items[m_selectedIndex] : nullptr);
        return;
    }
    if (index == m_selectedIndex)
        if (auto navigation = std::dynamic_pointer_cast<NavigationController>(controller))
            navigation->popToRootViewControllerAnimated(true);
    setSelectedIndex(index);
    if (auto delegate = this->delegate())
        delegate->tabBarControllerDidSelectViewController(self, controller);
}

// The bar, the view and the shown child.

std::shared_ptr<TabBar> TabBarController::tabBar()
{
    if (!m_tabBar) {
        Rect frame = Screen::mainScreen()->applicationFrame();
        m_tabBar =
            std::make_shared<TabBar>(Rect{0, frame.height() - TabBar::Height, frame.width(), TabBar::Height});
        m_tabBar->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleTopMargin);
    }
    // Asked for in a subclass's constructor, the bar gets its delegate on a later call.
    if (!m_tabBar->delegate())
        m_tabBar->setDelegate(weakSelf<TabBarController>());
    return m_tabBar;
}

void TabBarController::loadView()
{
    Rect frame = Screen::mainScreen()->applicationFrame();
    std::weak_ptr<TabBarController> weak = weakSelf<TabBarController>();
    auto view = std::make_shared<detail::ContainerView>(frame, [weak] {
        if (auto tabs = weak.lock())
            tabs->layoutContainer();
    });
    view->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
    m_contentView =
        std::make_shared<detail::TransitionView>(Rect{0, 0, frame.width(), frame.height() - TabBar::Height});
    m_contentView->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
    view->addSubview(m_contentView);
    auto bar = tabBar();
    bar->setFrame({0, frame.height() - TabBar::Height, frame.width(), TabBar::Height});
    view->addSubview(bar);
    setView(view);
}

void TabBarController::layoutContainer()
{
    Rect bounds = view()->bounds();
    Float above = std::max<Float>(0, bounds.height() - TabBar::Height);
    m_contentView->setFrame({0, 0, bounds.width(), above});
    m_tabBar->setFrame({0, above, bounds.width(), TabBar::Height});
    showSelectedViewController();
}

void TabBarController::showSelectedViewController()
{
    if (m_contentView)
        m_shown.show(*this, *m_contentView, selectedViewController(), false, 0);
}

void TabBarController::appearanceTransitionBegan(bool isAppearing, bool animated)
{
    m_shown.finish();
    if (isAppearing)
        showSelectedViewController();
    m_shown.containerBegan(isAppearing, animated);
}

void TabBarController::appearanceTransitionEnded()
{
    m_shown.containerEnded();
}

// Rotation reaches the selected controller only.

void TabBarController::willRotateToInterfaceOrientation(InterfaceOrientation orientation, double duration)
{
    if (auto selected = selectedViewController())
        selected->willRotateToInterfaceOrientation(orientation, duration);
}

void TabBarController::willAnimateRotationToInterfaceOrientation(InterfaceOrientation orientation,
                                                                 double duration)
{
    if (auto selected = selectedViewController())
        selected->willAnimateRotationToInterfaceOrientation(orientation, duration);
}

void TabBarController::didRotateFromInterfaceOrientation(InterfaceOrientation fromInterfaceOrientation)
{
    if (auto selected = selectedViewController())
        selected->didRotateFromInterfaceOrientation(fromInterfaceOrientation);
}

} // namespace UIKit
