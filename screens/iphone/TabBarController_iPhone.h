// The phone's root: the window's root view controller, a tab controller whose system bar is
// hidden and replaced by a bar of its own along the bottom of its view (contentMainView): a
// background image under a thin ribbon strip, four buttons with their labels (buttons tagged 0
// to 3, labels 10 to 13), the news and queue badges, and the catalogue-update ribbon laid over
// the strip. The phone interface does not rotate.
//
//     tabs->hideTabBar();
//     tabs->addCustomElements();
//     tabs->setViewControllers(navigations);
//     tabs->selectTab(2);             // the news tab; its badge counter is cleared
//
// Main-thread objects.
#pragma once

#include "platform/uikit/Button.h"
#include "platform/uikit/TabBarController.h"

#include <array>
#include <memory>

class NewsBadgeView;
class QueueBadgeView;
class UpdateDBView_iPhone;

class TabBarController_iPhone
    : public Foundation::Named<TabBarController_iPhone, "TabBarController_iPhone", UIKit::TabBarController>,
      public UIKit::TabBarControllerDelegate {
public:
    static constexpr int FirstLabelTag = 10;
    static constexpr int TabCount = 4;

    TabBarController_iPhone() = default;

    // Makes itself its own tab bar delegate.
    void viewDidLoad() override;

    // Hides the first subview of the view that is a tab bar.
    void hideTabBar();
    // Builds the custom bar at the bottom of the view, hides the update ribbon at once, binds
    // the buttons to buttonClicked and marks tab 0 with selectTab.
    void addCustomElements();
    std::shared_ptr<UIKit::View> contentMainView() const { return m_mainView; }

    // A tab button's touch: selectTab with its tag.
    void buttonClicked(const std::shared_ptr<Foundation::Object>& sender);
    // Colours the labels, marks the button of the index (0 to 3; another index leaves the
    // buttons) and selects the tab; the tab already shown goes back one screen; the news tab
    // clears the news badge counter.
    void selectTab(int index);

    // The update ribbon: shown or hidden (over 0.5 s when animated), with the screen kept awake
    // while shown; filled to the progress (exactly 1.0 hides it); emptied.
    void showProgress(bool show, bool animated);
    void updateProgress(float progress);
    void resetUpdateProgress();

    void hideNewTabBar();
    void showNewTabBar();

    const std::shared_ptr<UIKit::Button>& btn1() const { return m_buttons[0]; }
    const std::shared_ptr<UIKit::Button>& btn2() const { return m_buttons[1]; }
    const std::shared_ptr<UIKit::Button>& btn3() const { return m_buttons[2]; }
    const std::shared_ptr<UIKit::Button>& btn4() const { return m_buttons[3]; }
    const std::shared_ptr<NewsBadgeView>& newsBadgeView() const { return m_newsBadgeView; }
    const std::shared_ptr<UpdateDBView_iPhone>& updateDBView() const { return m_updateDBView; }
    const std::shared_ptr<QueueBadgeView>& queueBadgeView() const { return m_queueBadgeView; }

    bool shouldAutorotate() const override { return false; }

private:
    void setNewTabBarButtonsHidden(bool hidden);

    std::shared_ptr<UIKit::View> m_mainView;
    std::array<std::shared_ptr<UIKit::Button>, TabCount> m_buttons;
    std::shared_ptr<NewsBadgeView> m_newsBadgeView;
    std::shared_ptr<UpdateDBView_iPhone> m_updateDBView;
    std::shared_ptr<QueueBadgeView> m_queueBadgeView;
};
