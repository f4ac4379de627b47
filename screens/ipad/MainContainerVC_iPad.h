// The tablet's root: the window's root view controller, made from the nib
// "MainContainerVC_iPad". It draws the side menu of the four tabs (entry views tagged 201 to
// 204, each with its MenuButton_iPad tagged 101 to 104 and its label, the one subview tagged
// 0), hosts the tablet's tab controller in its details area and holds the slots others fill:
// the banner placeholder, the catalogue-update panel and the news and queue badges.
//
// The menu drives the tab controller; every selection made on the tab controller is mirrored
// back into the menu (activateMenuWithIndex). Touching the entry of the tab already shown goes
// back one screen in the catalogue and the library; touching "News" clears the news badge.
//
// Its view is built once: the tabs' root screens, made when the view loads, stay for the whole
// run (a memory warning leaves them in place).
//
// Main-thread objects.
#pragma once

#include "platform/foundation/Outlet.h"
#include "platform/uikit/ViewController.h"
#include "toolkit/activity/UpdateDBView.h"
#include "toolkit/controls/NewsBadgeView.h"
#include "toolkit/controls/QueueBadgeView.h"

#include <memory>

class TabBarController_iPad;

class MainContainerVC_iPad
    : public Foundation::Named<MainContainerVC_iPad, "MainContainerVC_iPad", UIKit::ViewController> {
public:
    // Registers the class and its nib actions with the run time (the module's registerClasses
    // calls it).
    static void registerNibBindings();

    static constexpr int FirstEntryTag = 201;
    static constexpr int FirstButtonTag = 101;
    static constexpr int EntryCount = 4;

    MainContainerVC_iPad();

    int menuSelectedIndex() const { return m_menuSelectedIndex; }

    Foundation::Outlet<UIKit::View> moviesTabView{this, "moviesTabView"};
    std::shared_ptr<TabBarController_iPad> tabBarController_iPad() const
    {
        return m_tabBarController_iPad.lock();
    }
    Foundation::Outlet<UIKit::View> buttonPlaceholderView{this, "buttonPlaceholderView"};
    Foundation::Outlet<UIKit::View> adsPlaceholderView{this, "adsPlaceholderView"};
    Foundation::Outlet<UIKit::View> detailsView{this, "detailsView"};
    Foundation::Outlet<UpdateDBView> updateProgressView{this, "updateProgressView"};
    Foundation::Outlet<QueueBadgeView> queueBadgeView{this, "queueBadgeView"};
    Foundation::Outlet<NewsBadgeView> newsBadgeView{this, "newsBadgeView"};

    // Has the device family put the tabs into the details area with menuSelectedIndex
    // selected, highlights that entry, takes the family's tab controller, hides moviesTabView,
    // moves the menu to y 23 and gives the entries their localised titles.
    void viewDidLoad() override;

    // Highlights the entry of the tab (0 to 3); any other index leaves all four plain.
    void activateMenuWithIndex(int index);
    // The menu's touch action: selects the tab of the touched entry (tag − 101).
    void menuButtonSelected(const std::shared_ptr<Foundation::Object>& sender);

    bool shouldAutorotateToInterfaceOrientation(UIKit::InterfaceOrientation) const override { return true; }
    bool shouldAutorotate() const override { return true; }
    UIKit::InterfaceOrientationMask supportedInterfaceOrientations() const override;
    // Handed on to the tab controller, whose view is a plain subview of this one, and the
    // splash laid out for the new orientation.
    void willRotateToInterfaceOrientation(UIKit::InterfaceOrientation orientation, double duration) override;
    void didRotateFromInterfaceOrientation(UIKit::InterfaceOrientation fromInterfaceOrientation) override;

protected:
    // The tab controller is no child of this one: it appears and disappears with it.
    void appearanceTransitionBegan(bool isAppearing, bool animated) override;
    void appearanceTransitionEnded() override;

private:
    int m_menuSelectedIndex = 0;
    std::weak_ptr<TabBarController_iPad> m_tabBarController_iPad;
};
