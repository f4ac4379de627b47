#include "toolkit/controllers/UITabsViewController.h"

#include "platform/foundation/ThreadChecker.h"
#include "platform/uikit/View.h"
#include "toolkit/categories/UIViewPSSizes.h"

void UITabsViewController::viewDidLoad()
{
    ViewControllerExtended::viewDidLoad();
    setSelectedIndex(-1);
    auto root = view();
    CoreGraphics::Rect bounds = root->bounds();
    auto container = std::make_shared<UIKit::View>(
        CoreGraphics::Rect{0, m_containerTopOffset, bounds.width(), bounds.height() - m_containerTopOffset});
    container->setAutoresizingMask(UIKit::ViewAutoresizingFlexibleWidth |
                                   UIKit::ViewAutoresizingFlexibleHeight);
    // Seen only where no child's view covers it.
    container->setBackgroundColor(UIKit::Color::greenColor());
    m_containerView = container;
    root->insertSubviewAtIndex(container, 1);
}

void UITabsViewController::setViewControllers(
    std::vector<std::shared_ptr<UIKit::ViewController>> viewControllers)
{
    Foundation::checkMainThread();
    m_viewControllers = std::move(viewControllers);
    for (const auto& child : m_viewControllers)
        if (auto tabsChild = std::dynamic_pointer_cast<UITabsViewControllerChild>(child))
            tabsChild->setTabsViewController(weakSelf<UITabsViewController>());
}

void UITabsViewController::setSelectedIndex(int32_t index)
{
    Foundation::checkMainThread();
    if (index < -1 || index >= int32_t(m_viewControllers.size()))
        return;
    m_selectedIndex = index;
    if (index == -1)
        return;
    for (const auto& child : m_viewControllers)
        child->view()->removeFromSuperview();
    auto shown = m_viewControllers[size_t(index)]->view();
    // A container not made yet reads as no room, as a message to nil answers zero.
    CoreGraphics::Size room = m_containerView ? m_containerView->bounds().size : CoreGraphics::Size{};
    if (m_containerView)
        m_containerView->insertSubviewAtIndex(shown, 0);
    UIViewPSSizes::setHeight(*shown, float(room.height));
    UIViewPSSizes::setWidth(*shown, float(room.width));
}
