#include "screens/iphone/DeviceFamily_iPhone.h"

#include "screens/iphone/TabBarController_iPhone.h"
#include "screens/iphone/TabRoots_iPhone.h"
#include "screens/iphone/UINavigationController_iPhone.h"

#include "app/AppDelegate.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/uikit/Window.h"
#include "toolkit/controls/NewsBadgeView.h"
#include "toolkit/controls/QueueBadgeView.h"

std::shared_ptr<DeviceFamily_iPhone> DeviceFamily_iPhone::current()
{
    return std::dynamic_pointer_cast<DeviceFamily_iPhone>(DeviceFamily::current());
}

void DeviceFamily_iPhone::setupAppearance()
{
    Foundation::checkMainThread();
    // The tabs' screens live for the whole run; the controller is made once.
    if (m_tabBarController)
        return;
    auto tabs = std::make_shared<TabBarController_iPhone>();
    m_tabBarController = tabs;
    if (auto window = AppDelegate::sharedDelegate()->window())
        tabs->view()->setFrame(window->frame());
    setRoot(tabs);
    tabs->hideTabBar();
    tabs->addCustomElements();
    std::vector<std::shared_ptr<UIKit::ViewController>> navigations;
    for (auto& root : Screens_iPhone::makeTabRoots())
        navigations.push_back(
            UIKit::NavigationController::withRootViewController<UINavigationController_iPhone>(
                std::move(root)));
    tabs->setViewControllers(std::move(navigations));
    tabs->setSelectedIndex(0);
}

void DeviceFamily_iPhone::updateQueueCount(int count)
{
    if (m_tabBarController && m_tabBarController->queueBadgeView())
        m_tabBarController->queueBadgeView()->setBageCount(count);
}

void DeviceFamily_iPhone::updateNewsCount(int count)
{
    if (m_tabBarController && m_tabBarController->newsBadgeView())
        m_tabBarController->newsBadgeView()->setBageCount(count);
}

void DeviceFamily_iPhone::selectTabWithIndex(int index)
{
    if (m_tabBarController)
        m_tabBarController->selectTab(index);
}

void DeviceFamily_iPhone::showUpdateProgresView(bool show, bool animated)
{
    if (m_tabBarController)
        m_tabBarController->showProgress(show, animated);
}

void DeviceFamily_iPhone::resetUpdateProgressBar()
{
    if (m_tabBarController)
        m_tabBarController->resetUpdateProgress();
}

void DeviceFamily_iPhone::updateProgress(float progress)
{
    if (m_tabBarController)
        m_tabBarController->updateProgress(progress);
}

void DeviceFamily_iPhone::removeAdSlot()
{
    if (!m_tabBarController)
        return;
    if (auto banner = m_tabBarController->view()->viewWithTag(BannerContainerTag))
        banner->removeFromSuperview();
}

std::shared_ptr<UIKit::TabBarController> DeviceFamily_iPhone::tabs() const
{
    return m_tabBarController;
}
