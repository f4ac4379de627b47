// A stack of view controllers shown one at a time under a navigation bar
// (UINavigationController). The top controller's view fills the area below the bar (all of
// the controller's view while the bar is hidden); the bar shows the navigation items of the
// stack, so the top one's title and buttons, with a back button to the one below. The stack's
// controllers are its children: each answers navigationController() with it.
//
// Pushing, popping and setting the stack change viewControllers() at once and ask for layout;
// the layout pass then shows the new top controller, as the platform does, so several changes
// in one turn show only the last top. While the navigation controller is shown, that transition
// sends the appearance calls in the platform's order:
//     old viewWillDisappear, new viewWillAppear,
//     (animated: after 0.35 s on the clock; otherwise at once)
//     old viewDidDisappear, new viewDidAppear;
// the delegate hears willShow before and didShow after. When the navigation controller itself
// appears or disappears, its top controller does too; rotation calls reach the top controller.
//
// The back button pops the stack, animated. hidesBackButton, a left item and the bar's look
// are the items' and the bar's business (NavigationItem, NavigationBar).
//
//     auto navigation = UIKit::NavigationController::withRootViewController(catalogue);
//     navigation->pushViewController(showPage, true);
//
// Main-thread objects.
#pragma once

#include "platform/uikit/NavigationBar.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/detail/ChildTransition.h"

#include <memory>
#include <utility>
#include <vector>

namespace UIKit {

class NavigationController;

class NavigationControllerDelegate {
public:
    virtual ~NavigationControllerDelegate() = default;
    virtual void
    navigationControllerWillShowViewController(const std::shared_ptr<NavigationController>& navigation,
                                               const std::shared_ptr<ViewController>& controller,
                                               bool animated)
    {
    }
    virtual void
    navigationControllerDidShowViewController(const std::shared_ptr<NavigationController>& navigation,
                                              const std::shared_ptr<ViewController>& controller,
                                              bool animated)
    {
    }
};

class NavigationController
    : public Foundation::Named<NavigationController, "UINavigationController", ViewController>,
      public NavigationBarDelegate {
public:
    static constexpr double TransitionDuration = 0.35;

    NavigationController();
    ~NavigationController() override;

    // initWithRootViewController: (a constructor cannot take the root as its child: the
    // controller is not shared yet). T is the navigation controller's class.
    template <class T = NavigationController, class... Args>
    static std::shared_ptr<T> withRootViewController(std::shared_ptr<ViewController> root, Args&&... args)
    {
        auto navigation = std::make_shared<T>(std::forward<Args>(args)...);
        navigation->setViewControllers({std::move(root)});
        return navigation;
    }

    // The stack, bottom to top.
    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return m_viewControllers; }
    // Controllers no longer in the stack leave it; a controller given twice is taken once.
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated = false);
    std::shared_ptr<ViewController> topViewController() const;
    // What the user sees: the controller presented over this one, else the top one.
    std::shared_ptr<ViewController> visibleViewController() const;

    // A controller already in the stack is not pushed again.
    virtual void pushViewController(std::shared_ptr<ViewController> controller, bool animated);
    // Never pops the root: nothing then.
    virtual std::shared_ptr<ViewController> popViewControllerAnimated(bool animated);
    // The controllers popped, bottom to top.
    virtual std::vector<std::shared_ptr<ViewController>> popToRootViewControllerAnimated(bool animated);
    virtual std::vector<std::shared_ptr<ViewController>>
    popToViewController(const std::shared_ptr<ViewController>& controller, bool animated);

    std::shared_ptr<NavigationBar> navigationBar();
    bool isNavigationBarHidden() const { return m_navigationBarHidden; }
    // Animated or not, the bar's state and the content's frame (at the next layout) are final
    // at once.
    void setNavigationBarHidden(bool hidden, bool animated = false);

    std::shared_ptr<NavigationControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<NavigationControllerDelegate> delegate)
    {
        m_delegate = std::move(delegate);
    }

    void loadView() override;
    void willRotateToInterfaceOrientation(InterfaceOrientation orientation, double duration) override;
    void willAnimateRotationToInterfaceOrientation(InterfaceOrientation orientation,
                                                   double duration) override;
    void didRotateFromInterfaceOrientation(InterfaceOrientation fromInterfaceOrientation) override;

    // The back button: pops this controller's stack instead of letting the bar pop alone.
    bool navigationBarShouldPopItem(const std::shared_ptr<NavigationBar>& bar,
                                    const std::shared_ptr<NavigationItem>& item) override;

    // "navigationStack": the stack's class names, root first.
    void describe(Foundation::Dictionary& facts) const override;

protected:
    std::shared_ptr<NavigationController> asNavigationController() override
    {
        return self<NavigationController>();
    }
    void appearanceTransitionBegan(bool isAppearing, bool animated) override;
    void appearanceTransitionEnded() override;

private:
    void adopt(const std::shared_ptr<ViewController>& controller);
    void release(const std::shared_ptr<ViewController>& controller);
    // The stack changed: the bar shows its items and the next layout its top.
    void stackChanged(bool animated);
    void layoutContainer();
    void showTopViewController();

    std::vector<std::shared_ptr<ViewController>> m_viewControllers;
    std::weak_ptr<NavigationControllerDelegate> m_delegate;
    std::shared_ptr<NavigationBar> m_navigationBar;
    std::shared_ptr<View> m_contentView;
    detail::ShownChild m_shown;
    bool m_navigationBarHidden = false;
    // The change waiting for the layout pass is animated.
    bool m_pendingAnimated = false;
};

} // namespace UIKit
