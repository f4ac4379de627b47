#include "screens/ipad/MainContainerVC_iPad.h"

#include "platform/runtime/Class.h"
#include "platform/runtime/Messages.h"
#include "screens/ipad/DeviceFamily_iPad.h"
#include "screens/ipad/TabBarController_iPad.h"

#include "app/AppDelegate.h"
#include "app/NewsModel.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "toolkit/categories/UIColorVelk.h"
#include "toolkit/categories/UIViewFrameManipulations.h"
#include "toolkit/controllers/TabTitles.h"

#include <array>

namespace {

constexpr int kCatalogueButtonTag = 101;
constexpr int kLibraryButtonTag = 102;
constexpr int kNewsButtonTag = 103;

// The label of a menu entry: the entry view's subview tagged 0.
std::shared_ptr<UIKit::Label> entryLabel(const std::shared_ptr<UIKit::View>& entry)
{
    return entry ? std::dynamic_pointer_cast<UIKit::Label>(entry->viewWithTag(0)) : nullptr;
}

void colourLabel(const std::shared_ptr<UIKit::Label>& label, const char* hex)
{
    if (auto colour = UIColorVelk::colorWithHexString(hex); label && colour)
        label->setTextColor(*colour);
}

} // namespace

MainContainerVC_iPad::MainContainerVC_iPad() : Named("MainContainerVC_iPad") {}

void MainContainerVC_iPad::viewDidLoad()
{
    UIKit::ViewController::viewDidLoad();
    DeviceFamily::current()->setupTabbarWithActiveIndex(m_menuSelectedIndex);
    activateMenuWithIndex(m_menuSelectedIndex);
    if (auto family = DeviceFamily_iPad::current())
        m_tabBarController_iPad = family->tabBarController_iPad();
    if (auto tabView = moviesTabView())
        tabView->setHidden(true);
    if (auto placeholder = buttonPlaceholderView())
        UIViewFrameManipulations::setOriginYTo(*placeholder, 23);
    auto titles = TabTitles::localized();
    for (int i = 0; i < EntryCount; ++i)
        if (auto label = entryLabel(view()->viewWithTag(FirstEntryTag + i)))
            label->setText(titles[i]);
}

void MainContainerVC_iPad::activateMenuWithIndex(int index)
{
    Foundation::checkMainThread();
    auto root = view();
    for (int tag = FirstEntryTag; tag < FirstEntryTag + EntryCount; ++tag) {
        auto entry = root->viewWithTag(tag);
        if (!entry)
            continue;
        if (auto button = std::dynamic_pointer_cast<UIKit::Button>(entry->viewWithTag(tag - 100)))
            button->setSelected(false);
        colourLabel(entryLabel(entry), "858a91");
    }
    if (index < 0 || index >= EntryCount)
        return;
    if (auto entry = root->viewWithTag(index + FirstEntryTag)) {
        if (auto button =
                std::dynamic_pointer_cast<UIKit::Button>(entry->viewWithTag(index + FirstButtonTag)))
            button->setSelected(true);
        colourLabel(entryLabel(entry), "f4f5f5");
    }
}

void MainContainerVC_iPad::menuButtonSelected(const std::shared_ptr<Foundation::Object>& sender)
{
    Foundation::checkMainThread();
    auto button = std::dynamic_pointer_cast<UIKit::View>(sender);
    auto family = DeviceFamily_iPad::current();
    auto tabs = family ? family->tabBarController_iPad() : nullptr;
    if (!button || !tabs)
        return;
    int tag = button->tag();
    size_t before = tabs->selectedIndex();
    tabs->setSelectedIndex(static_cast<size_t>(tag - FirstButtonTag));
    if (tabs->selectedIndex() == before && (tag == kCatalogueButtonTag || tag == kLibraryButtonTag)) {
        auto navigation =
            std::dynamic_pointer_cast<UIKit::NavigationController>(tabs->selectedViewController());
        if (navigation && navigation->viewControllers().size() > 1)
            navigation->popViewControllerAnimated(true);
    }
    if (tag == kNewsButtonTag)
        NewsModel::sharedModel()->saveBadgeCounter(0);
    m_menuSelectedIndex = static_cast<int>(tabs->selectedIndex());
}

UIKit::InterfaceOrientationMask MainContainerVC_iPad::supportedInterfaceOrientations() const
{
    return UIKit::InterfaceOrientationMaskAll;
}

void MainContainerVC_iPad::willRotateToInterfaceOrientation(UIKit::InterfaceOrientation orientation,
                                                            double duration)
{
    if (auto tabs = tabBarController_iPad())
        tabs->willRotateToInterfaceOrientation(orientation, duration);
    if (auto splash = AppDelegate::sharedDelegate()->splashVC())
        splash->convertSplashToOrientation(orientation, duration);
}

void MainContainerVC_iPad::didRotateFromInterfaceOrientation(
    UIKit::InterfaceOrientation fromInterfaceOrientation)
{
    if (auto tabs = tabBarController_iPad())
        tabs->didRotateFromInterfaceOrientation(fromInterfaceOrientation);
}

void MainContainerVC_iPad::appearanceTransitionBegan(bool isAppearing, bool animated)
{
    if (auto tabs = tabBarController_iPad())
        tabs->beginAppearanceTransition(isAppearing, animated);
}

void MainContainerVC_iPad::appearanceTransitionEnded()
{
    if (auto tabs = tabBarController_iPad())
        tabs->endAppearanceTransition();
}

void MainContainerVC_iPad::registerNibBindings()
{
    Runtime::registerClass<MainContainerVC_iPad>();
    Runtime::registerAction<MainContainerVC_iPad>("menuButtonSelected:",
                                                  &MainContainerVC_iPad::menuButtonSelected);
}
