#include "toolkit/InterfaceFamily.h"

#include "platform/foundation/ThreadChecker.h"
#include "platform/runtime/Messages.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/TabBarController.h"

void InterfaceFamily::showAlertWithMessage(const std::string& message, const std::string& cancelButtonTitle)
{
    Foundation::checkMainThread();
    auto alert = std::make_shared<UIKit::AlertView>(
        alertTitle(), message, std::weak_ptr<UIKit::AlertViewDelegate>(), cancelButtonTitle);
    alert->show();
}

std::shared_ptr<UIKit::ViewController>
InterfaceFamily::firstTabRoot(const std::shared_ptr<UIKit::TabBarController>& tabs)
{
    if (!tabs || tabs->viewControllers().empty())
        return nullptr;
    auto catalogue = std::dynamic_pointer_cast<UIKit::NavigationController>(tabs->viewControllers().front());
    if (!catalogue || catalogue->viewControllers().empty())
        return nullptr;
    return catalogue->viewControllers().front();
}

void InterfaceFamily::revealFirstTabRoot(const std::shared_ptr<UIKit::TabBarController>& tabs)
{
    if (auto root = firstTabRoot(tabs))
        root->view()->setAlpha(1);
}

void InterfaceFamily::showCurrentServerAlertOnFirstTabRoot(
    const std::shared_ptr<UIKit::TabBarController>& tabs)
{
    if (auto root = firstTabRoot(tabs)) {
        root->view();
        Runtime::perform(*root, "showCurrentServerAlert");
    }
}
