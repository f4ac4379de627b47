#include "sdk/zorvel/ZorvelPageViewDelegate.h"

#include "platform/foundation/NoDestructor.h"
#include "sdk/zorvel/ZorvelImpl.h"
#include "sdk/zorvel/ZorvelUtil.h"

#include <mutex>

namespace {

struct Made {
    std::mutex mutex;
    std::vector<std::shared_ptr<ZorvelPageViewDelegate>> delegates;
};

Made& made()
{
    static Foundation::NoDestructor<Made> s_made;
    return *s_made;
}

Foundation::Value described(const std::shared_ptr<Foundation::Object>& object)
{
    return object ? Foundation::Value(object->description()) : Foundation::Value();
}

Foundation::Value describedList(const std::vector<std::shared_ptr<UIKit::ViewController>>& controllers)
{
    Foundation::Array list;
    for (const auto& controller : controllers)
        list.push_back(described(controller));
    return Foundation::Value(std::move(list));
}

} // namespace

void ZorvelPageViewDelegate::createDelegateOnTarget(const std::shared_ptr<UIKit::ViewController>& controller)
{
    std::shared_ptr<ZorvelPageViewDelegate> delegate;
    if (auto navigation = std::dynamic_pointer_cast<UIKit::NavigationController>(controller)) {
        delegate = std::make_shared<ZorvelPageViewDelegate>(navigation->delegate(), nullptr);
        navigation->setDelegate(std::weak_ptr<UIKit::NavigationControllerDelegate>(delegate));
    } else if (auto tabs = std::dynamic_pointer_cast<UIKit::TabBarController>(controller)) {
        delegate = std::make_shared<ZorvelPageViewDelegate>(nullptr, tabs->delegate());
        tabs->setDelegate(std::weak_ptr<UIKit::TabBarControllerDelegate>(delegate));
    } else {
        return;
    }
    std::lock_guard lock(made().mutex);
    made().delegates.push_back(delegate);
}

ZorvelPageViewDelegate::ZorvelPageViewDelegate(
    std::shared_ptr<UIKit::NavigationControllerDelegate> navigationDelegate,
    std::shared_ptr<UIKit::TabBarControllerDelegate> tabBarDelegate)
    : m_navigationDelegate(std::move(navigationDelegate)), m_tabBarDelegate(std::move(tabBarDelegate))
{
    ZorvelUtil::debugLog(
        "ZorvelPageViewDelegate: delegate[%@] created",
        Foundation::Value(m_navigationDelegate || m_tabBarDelegate ? "previous delegate" : nullptr));
}

void ZorvelPageViewDelegate::countPageView()
{
    ZorvelImpl::instance()->maybeIncrementPageView();
}

void ZorvelPageViewDelegate::navigationControllerDidShowViewController(
    const std::shared_ptr<UIKit::NavigationController>& navigation,
    const std::shared_ptr<UIKit::ViewController>& controller, bool animated)
{
    ZorvelUtil::guard([&] {
        if (m_navigationDelegate)
            m_navigationDelegate->navigationControllerDidShowViewController(navigation, controller, animated);
        ZorvelUtil::debugLog("ZorvelPageViewDelegate: Navigation View [%@], incremented pageViewCount",
                             described(navigation));
        countPageView();
    });
}

void ZorvelPageViewDelegate::navigationControllerWillShowViewController(
    const std::shared_ptr<UIKit::NavigationController>& navigation,
    const std::shared_ptr<UIKit::ViewController>& controller, bool animated)
{
    ZorvelUtil::guard([&] {
        ZorvelUtil::debugLog(
            "ZorvelPageViewDelegate: navigation controller [%@], view controller [%@], animated [%d]",
            described(navigation), described(controller), int(animated));
        if (m_navigationDelegate)
            m_navigationDelegate->navigationControllerWillShowViewController(navigation, controller,
                                                                             animated);
    });
}

bool ZorvelPageViewDelegate::tabBarControllerShouldSelectViewController(
    const std::shared_ptr<UIKit::TabBarController>& tabs,
    const std::shared_ptr<UIKit::ViewController>& controller)
{
    bool answer = true;
    ZorvelUtil::guard([&] {
        ZorvelUtil::debugLog("ZorvelPageViewDelegate: tabbar controller [%@] view controller [%@]",
                             described(tabs), described(controller));
        if (m_tabBarDelegate)
            answer = m_tabBarDelegate->tabBarControllerShouldSelectViewController(tabs, controller);
    });
    return answer;
}

void ZorvelPageViewDelegate::tabBarControllerDidSelectViewController(
    const std::shared_ptr<UIKit::TabBarController>& tabs,
    const std::shared_ptr<UIKit::ViewController>& controller)
{
    ZorvelUtil::guard([&] {
        ZorvelUtil::debugLog(
            "ZorvelPageViewDelegate:  tabBarController [%@], viewController [%@], incremented pageViewCount",
            described(tabs), described(controller));
        if (m_tabBarDelegate)
            m_tabBarDelegate->tabBarControllerDidSelectViewController(tabs, controller);
        countPageView();
    });
}

void ZorvelPageViewDelegate::tabBarControllerWillBeginCustomizingViewControllers(
    const std::shared_ptr<UIKit::TabBarController>& tabs,
    const std::vector<std::shared_ptr<UIKit::ViewController>>& controllers)
{
    ZorvelUtil::guard([&] {
        ZorvelUtil::debugLog("ZorvelPageViewDelegate: tabBarController [%@], viewController [%@]",
                             described(tabs), describedList(controllers));
        if (m_tabBarDelegate)
            m_tabBarDelegate->tabBarControllerWillBeginCustomizingViewControllers(tabs, controllers);
    });
}

void ZorvelPageViewDelegate::tabBarControllerWillEndCustomizingViewControllers(
    const std::shared_ptr<UIKit::TabBarController>& tabs,
    const std::vector<std::shared_ptr<UIKit::ViewController>>& controllers, bool changed)
{
    ZorvelUtil::guard([&] {
        ZorvelUtil::debugLog(
            "ZorvelPageViewDelegate: tabBarController [%@], viewController [%@], changed [%d]",
            described(tabs), describedList(controllers), int(changed));
        if (m_tabBarDelegate)
            m_tabBarDelegate->tabBarControllerWillEndCustomizingViewControllers(tabs, controllers, changed);
    });
}

void ZorvelPageViewDelegate::tabBarControllerDidEndCustomizingViewControllers(
    const std::shared_ptr<UIKit::TabBarController>& tabs,
    const std::vector<std::shared_ptr<UIKit::ViewController>>& controllers, bool changed)
{
    ZorvelUtil::guard([&] {
        ZorvelUtil::debugLog(
            "ZorvelPageViewDelegate: tabBarController [%@], viewControllers [%@], changed [%d]",
            described(tabs), describedList(controllers), int(changed));
        if (m_tabBarDelegate)
            m_tabBarDelegate->tabBarControllerDidEndCustomizingViewControllers(tabs, controllers, changed);
    });
}
