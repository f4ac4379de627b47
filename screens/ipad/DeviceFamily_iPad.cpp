#include "screens/ipad/DeviceFamily_iPad.h"

#include "screens/ipad/MainContainerVC_iPad.h"
#include "screens/ipad/TabBarController_iPad.h"
#include "screens/ipad/TabRoots_iPad.h"

#include "platform/foundation/ThreadChecker.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/TabBar.h"
#include "toolkit/activity/UpdateDBView.h"
#include "toolkit/controls/NewsBadgeView.h"
#include "toolkit/controls/QueueBadgeView.h"

std::shared_ptr<DeviceFamily_iPad> DeviceFamily_iPad::current()
{
    return std::dynamic_pointer_cast<DeviceFamily_iPad>(DeviceFamily::current());
}

void DeviceFamily_iPad::setupAppearance()
{
    Foundation::checkMainThread();
    m_tabBarController = std::make_shared<TabBarController_iPad>();
    m_mainContainer = std::make_shared<MainContainerVC_iPad>();
    m_mainContainer->view()->setAlpha(1);
    m_tabBarController->setMainContainerVC(m_mainContainer);
    setRoot(m_mainContainer);
}

void DeviceFamily_iPad::setupTabbarWithActiveIndex(int index)
{
    Foundation::checkMainThread();
    auto details = m_mainContainer ? m_mainContainer->detailsView() : nullptr;
    if (!m_tabBarController || !details)
        return;
    auto tabs = m_tabBarController;
    tabs->setWantsFullScreenLayout(false);
    CoreGraphics::Rect area = details->frame();
    tabs->view()->setFrame({0, 0, area.size.width, area.size.height + tabs->tabBar()->frame().size.height});
    tabs->view()->setAutoresizingMask(UIKit::ViewAutoresizingFlexibleWidth |
                                      UIKit::ViewAutoresizingFlexibleHeight);
    tabs->tabBar()->setHidden(true);
    details->addSubview(tabs->view());
    // The tabs' screens live for the whole run: a second call (a view loaded anew) keeps them,
    // since other code holds them (the catalogue's alert banner, the show pages' navigation).
    if (tabs->viewControllers().empty()) {
        std::vector<std::shared_ptr<UIKit::ViewController>> navigations;
        for (auto& root : Screens_iPad::makeTabRoots()) {
            auto navigation = UIKit::NavigationController::withRootViewController(std::move(root));
            navigation->setNavigationBarHidden(true);
            navigations.push_back(std::move(navigation));
        }
        tabs->setViewControllers(std::move(navigations));
    }
    tabs->setSelectedIndex(static_cast<size_t>(index));
    if (auto catalogue =
            std::dynamic_pointer_cast<UIKit::NavigationController>(tabs->viewControllers().front()))
        catalogue->viewControllers().front()->view();
}

void DeviceFamily_iPad::updateQueueCount(int count)
{
    if (auto badge = m_mainContainer ? m_mainContainer->queueBadgeView() : nullptr)
        badge->setBageCount(count);
}

void DeviceFamily_iPad::updateNewsCount(int count)
{
    if (auto badge = m_mainContainer ? m_mainContainer->newsBadgeView() : nullptr)
        badge->setBageCount(count);
}

void DeviceFamily_iPad::selectMenuWithIndex(int index)
{
    if (m_mainContainer)
        m_mainContainer->activateMenuWithIndex(index);
}

void DeviceFamily_iPad::selectTabWithIndex(int index)
{
    if (m_tabBarController)
        m_tabBarController->setSelectedIndex(static_cast<size_t>(index));
}

void DeviceFamily_iPad::showUpdateProgresView(bool show, bool animated)
{
    if (auto panel = m_mainContainer ? m_mainContainer->updateProgressView() : nullptr)
        panel->show(show, animated);
}

void DeviceFamily_iPad::resetUpdateProgressBar()
{
    if (auto panel = m_mainContainer ? m_mainContainer->updateProgressView() : nullptr)
        panel->resetProgress();
}

void DeviceFamily_iPad::updateProgress(float progress)
{
    if (auto panel = m_mainContainer ? m_mainContainer->updateProgressView() : nullptr)
        panel->updateProgress(progress);
}

void DeviceFamily_iPad::removeAdSlot()
{
    if (auto slot = m_mainContainer ? m_mainContainer->adsPlaceholderView() : nullptr)
        slot->setHidden(true);
}

std::shared_ptr<UIKit::TabBarController> DeviceFamily_iPad::tabs() const
{
    return m_tabBarController;
}
