#include "platform/uikit/NavigationController.h"

#include "platform/foundation/Dictionary.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/detail/ContainerView.h"

#include <algorithm>

namespace UIKit {

namespace {
using Float = CoreGraphics::Float;
using CoreGraphics::Rect;
} // namespace

NavigationController::NavigationController() = default;

NavigationController::~NavigationController() = default;

// The stack.

void NavigationController::adopt(const std::shared_ptr<ViewController>& controller)
{
    if (controller->parentViewController().get() == this)
        return;
    addChildViewController(controller);
    controller->didMoveToParentViewController(self<ViewController>());
}

void NavigationController::release(const std::shared_ptr<ViewController>& controller)
{
    if (controller->parentViewController().get() != this)
        return;
    controller->willMoveToParentViewController(nullptr);
    controller->removeFromParentViewController();
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers,
                                              bool animated)
{
    Foundation::checkMainThread();
    std::vector<std::shared_ptr<ViewController>> stack;
    for (auto& controller : controllers)
        if (controller && std::find(stack.begin(), stack.end(), controller) == stack.end())
            stack.push_back(std::move(controller));
    for (const auto& old : m_viewControllers)
        if (std::find(stack.begin(), stack.end(), old) == stack.end())
            release(old);
    for (const auto& controller : stack)
        adopt(controller);
    m_viewControllers = std::move(stack);
    stackChanged(animated);
}

std::shared_ptr<ViewController> NavigationController::topViewController() const
{
    return m_viewControllers.empty() ? nullptr : m_viewControllers.back();
}

std::shared_ptr<ViewController> NavigationController::visibleViewController() const
{
    if (auto presented = presentedViewController())
        return presented;
    return topViewController();
}

void NavigationController::pushViewController(std::shared_ptr<ViewController> controller, bool animated)
{
    Foundation::checkMainThread();
    if (!controller ||
        std::find(m_viewControllers.begin(), m_viewControllers.end(), controller) != m_viewControllers.end())
        return;
    adopt(controller);
    m_viewControllers.push_back(std::move(controller));
    stackChanged(animated);
}

std::shared_ptr<ViewController> NavigationController::popViewControllerAnimated(bool animated)
{
    Foundation::checkMainThread();
    if (m_viewControllers.size() < 2)
        return nullptr;
    auto popped = m_viewControllers.back();
    m_viewControllers.pop_back();
    release(popped);
    stackChanged(animated);
    return popped;
}

std::vector<std::shared_ptr<ViewController>>
NavigationController::popToRootViewControllerAnimated(bool animated)
{
    if (m_viewControllers.empty())
        return {};
    return popToViewController(m_viewControllers.front(), animated);
}

std::vector<std::shared_ptr<ViewController>>
NavigationController::popToViewController(const std::shared_ptr<ViewController>& controller, bool animated)
{
    Foundation::checkMainThread();
    auto it = std::find(m_viewControllers.begin(), m_viewControllers.end(), controller);
    if (it == m_viewControllers.end() || it + 1 == m_viewControllers.end())
        return {};
    std::vector<std::shared_ptr<ViewController>> popped(it + 1, m_viewControllers.end());
    m_viewControllers.erase(it + 1, m_viewControllers.end());
    for (auto top = popped.rbegin(); top != popped.rend(); ++top)
        release(*top);
    stackChanged(animated);
    return popped;
}

void NavigationController::stackChanged(bool animated)
{
    m_pendingAnimated = m_pendingAnimated || animated;
    std::vector<std::shared_ptr<NavigationItem>> items;
    for (const auto& controller : m_viewControllers)
        items.push_back(controller->navigationItem());
    navigationBar()->setItems(std::move(items), animated);
    if (isViewLoaded())
        view()->setNeedsLayout();
}

// The bar.

std::shared_ptr<NavigationBar> NavigationController::navigationBar()
{
    if (!m_navigationBar) {
        m_navigationBar = std::make_shared<NavigationBar>(
            Rect{0, 0, Screen::mainScreen()->applicationFrame().width(), NavigationBar::Height});
        m_navigationBar->setAutoresizingMask(ViewAutoresizingFlexibleWidth |
                                             ViewAutoresizingFlexibleBottomMargin);
        m_navigationBar->setHidden(m_navigationBarHidden);
    }
    // Asked for in a subclass's constructor, the bar gets its delegate on a later call.
    if (!m_navigationBar->delegate())
        m_navigationBar->setDelegate(weakSelf<NavigationController>());
    return m_navigationBar;
}

void NavigationController::setNavigationBarHidden(bool hidden, bool)
{
    Foundation::checkMainThread();
    m_navigationBarHidden = hidden;
    navigationBar()->setHidden(hidden);
    if (isViewLoaded())
        view()->setNeedsLayout();
}

bool NavigationController::navigationBarShouldPopItem(const std::shared_ptr<NavigationBar>& bar,
                                                      const std::shared_ptr<NavigationItem>& item)
{
    auto top = topViewController();
    if (bar != m_navigationBar || !top || top->navigationItem() != item || m_viewControllers.size() < 2)
        return true;
    popViewControllerAnimated(true);
    return false;
}

void NavigationController::describe(Foundation::Dictionary& facts) const
{
    ViewController::describe(facts);
    Foundation::Array names;
    for (const auto& controller : m_viewControllers)
        names.emplace_back(controller->className());
    facts.set("navigationStack", std::move(names));
}

// The view, layout and the shown controller.

void NavigationController::loadView()
{
    Rect frame = Screen::mainScreen()->applicationFrame();
    std::weak_ptr<NavigationController> weak = weakSelf<NavigationController>();
    auto view = std::make_shared<detail::ContainerView>(frame, [weak] {
        if (auto navigation = weak.lock())
            navigation->layoutContainer();
    });
    view->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
    Float top = m_navigationBarHidden ? 0 : NavigationBar::Height;
    m_contentView =
        std::make_shared<detail::TransitionView>(Rect{0, top, frame.width(), frame.height() - top});
    m_contentView->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
    view->addSubview(m_contentView);
    auto bar = navigationBar();
    bar->setFrame({0, 0, frame.width(), NavigationBar::Height});
    view->addSubview(bar);
    setView(view);
}

void NavigationController::layoutContainer()
{
    Rect bounds = view()->bounds();
    Float top = m_navigationBarHidden ? 0 : NavigationBar::Height;
    m_navigationBar->setFrame({0, 0, bounds.width(), NavigationBar::Height});
    m_contentView->setFrame({0, top, bounds.width(), std::max<Float>(0, bounds.height() - top)});
    showTopViewController();
}

void NavigationController::showTopViewController()
{
    auto top = topViewController();
    if (!m_contentView)
        return;
    bool animated = std::exchange(m_pendingAnimated, false);
    if (top == m_shown.controller())
        return;
    auto self = this->self<NavigationController>();
    if (auto delegate = this->delegate(); delegate && top)
        delegate->navigationControllerWillShowViewController(self, top, animated);
    std::weak_ptr<NavigationController> weak = self;
    m_shown.show(*this, *m_contentView, top, animated, TransitionDuration, [weak, top, animated] {
        auto navigation = weak.lock();
        if (!navigation || !top)
            return;
        if (auto delegate = navigation->delegate())
            delegate->navigationControllerDidShowViewController(navigation, top, animated);
    });
}

void NavigationController::appearanceTransitionBegan(bool isAppearing, bool animated)
{
    m_shown.finish();
    if (isAppearing)
        showTopViewController();
    m_shown.containerBegan(isAppearing, animated);
}

void NavigationController::appearanceTransitionEnded()
{
    m_shown.containerEnded();
}

// Rotation reaches the top controller.

void NavigationController::willRotateToInterfaceOrientation(InterfaceOrientation orientation, double duration)
{
    if (auto top = topViewController())
        top->willRotateToInterfaceOrientation(orientation, duration);
}

void NavigationController::willAnimateRotationToInterfaceOrientation(InterfaceOrientation orientation,
                                                                     double duration)
{
    if (auto top = topViewController())
        top->willAnimateRotationToInterfaceOrientation(orientation, duration);
}

void NavigationController::didRotateFromInterfaceOrientation(InterfaceOrientation fromInterfaceOrientation)
{
    if (auto top = topViewController())
        top->didRotateFromInterfaceOrientation(fromInterfaceOrientation);
}

} // namespace UIKit
