// Counts page views of a navigation or tab-bar controller without the application's help: it
// puts itself in as the controller's delegate, passes every delegate call on to the delegate
// that was there before, and counts a page view each time a controller was shown or a tab
// selected. Each one made lives (with the previous delegate) for the rest of the process.
#pragma once

#include "platform/foundation/Object.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/TabBarController.h"

#include <memory>
#include <vector>

class ZorvelPageViewDelegate : public Foundation::Named<ZorvelPageViewDelegate, "ZorvelPageViewDelegate">,
                               public UIKit::NavigationControllerDelegate,
                               public UIKit::TabBarControllerDelegate {
public:
    // Does nothing unless the controller is a navigation or a tab-bar controller.
    static void createDelegateOnTarget(const std::shared_ptr<UIKit::ViewController>& controller);

    // Either previous delegate (or none); kept alive.
    ZorvelPageViewDelegate(std::shared_ptr<UIKit::NavigationControllerDelegate> navigationDelegate,
                           std::shared_ptr<UIKit::TabBarControllerDelegate> tabBarDelegate);

    void
    navigationControllerDidShowViewController(const std::shared_ptr<UIKit::NavigationController>& navigation,
                                              const std::shared_ptr<UIKit::ViewController>& controller,
                                              bool animated) override;
    void
    navigationControllerWillShowViewController(const std::shared_ptr<UIKit::NavigationController>& navigation,
                                               const std::shared_ptr<UIKit::ViewController>& controller,
                                               bool animated) override;
    bool tabBarControllerShouldSelectViewController(
        const std::shared_ptr<UIKit::TabBarController>& tabs,
        const std::shared_ptr<UIKit::ViewController>& controller) override;
    void tabBarControllerDidSelectViewController(
        const std::shared_ptr<UIKit::TabBarController>& tabs,
        const std::shared_ptr<UIKit::ViewController>& controller) override;
    void tabBarControllerWillBeginCustomizingViewControllers(
        const std::shared_ptr<UIKit::TabBarController>& tabs,
        const std::vector<std::shared_ptr<UIKit::ViewController>>& controllers) override;
    void tabBarControllerWillEndCustomizingViewControllers(
        const std::shared_ptr<UIKit::TabBarController>& tabs,
        const std::vector<std::shared_ptr<UIKit::ViewController>>& controllers, bool changed) override;
    void tabBarControllerDidEndCustomizingViewControllers(
        const std::shared_ptr<UIKit::TabBarController>& tabs,
        const std::vector<std::shared_ptr<UIKit::ViewController>>& controllers, bool changed) override;

private:
    static void countPageView();

    std::shared_ptr<UIKit::NavigationControllerDelegate> m_navigationDelegate;
    std::shared_ptr<UIKit::TabBarControllerDelegate> m_tabBarDelegate;
};
