#include "toolkit/InterfaceFamily.h"

#include "platform/foundation/ThreadChecker.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/TabBarController.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"

void InterfaceFamily::makeWindow()
{
    Foundation::checkMainThread();
    m_window = std::make_shared<UIKit::Window>(UIKit::Screen::mainScreen()->bounds());
    m_window->setBackgroundColor(UIKit::Color::blackColor());
    if (m_root)
        m_window->setRootViewController(m_root);
}

void InterfaceFamily::showWindow()
{
    Foundation::checkMainThread();
    if (m_window)
        m_window->makeKeyAndVisible();
}

void InterfaceFamily::showAlertWithMessage(const std::string& message, const std::string& cancelButtonTitle)
{
    Foundation::checkMainThread();
    auto alert = std::make_shared<UIKit::AlertView>(
        alertTitle(), message, std::weak_ptr<UIKit::AlertViewDelegate>(), cancelButtonTitle);
    alert->show();
}

void InterfaceFamily::setRoot(std::shared_ptr<UIKit::ViewController> root)
{
    m_root = std::move(root);
    if (m_window)
        m_window->setRootViewController(m_root);
}

void InterfaceFamily::revealFirstTabRoot(const std::shared_ptr<UIKit::TabBarController>& tabs)
{
    if (!tabs || tabs->viewControllers().empty())
        return;
    auto catalogue = std::dynamic_pointer_cast<UIKit::NavigationController>(tabs->viewControllers().front());
    if (catalogue && !catalogue->viewControllers().empty())
        catalogue->viewControllers().front()->view()->setAlpha(1);
}
