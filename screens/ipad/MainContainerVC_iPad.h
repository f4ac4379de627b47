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

#include "platform/uikit/ViewController.h"

#include <memory>

class TabBarController_iPad;
class UpdateDBView;
class QueueBadgeView;
class NewsBadgeView;

class MainContainerVC_iPad
    : public Foundation::Named<MainContainerVC_iPad, "MainContainerVC_iPad", UIKit::ViewController> {
public:
    static constexpr int FirstEntryTag = 201;
    static constexpr int FirstButtonTag = 101;
    static constexpr int EntryCount = 4;

    MainContainerVC_iPad();

    int menuSelectedIndex() const { return m_menuSelectedIndex; }

    std::shared_ptr<UIKit::View> moviesTabView() const { return m_moviesTabView.lock(); }
    void setMoviesTabView(std::weak_ptr<UIKit::View> view) { m_moviesTabView = std::move(view); }
    std::shared_ptr<TabBarController_iPad> tabBarController_iPad() const
    {
        return m_tabBarController_iPad.lock();
    }
    std::shared_ptr<UIKit::View> buttonPlaceholderView() const { return m_buttonPlaceholderView.lock(); }
    void setButtonPlaceholderView(std::weak_ptr<UIKit::View> view)
    {
        m_buttonPlaceholderView = std::move(view);
    }
    std::shared_ptr<UIKit::View> adsPlaceholderView() const { return m_adsPlaceholderView.lock(); }
    void setAdsPlaceholderView(std::weak_ptr<UIKit::View> view) { m_adsPlaceholderView = std::move(view); }
    std::shared_ptr<UIKit::View> detailsView() const { return m_detailsView.lock(); }
    void setDetailsView(std::weak_ptr<UIKit::View> view) { m_detailsView = std::move(view); }
    std::shared_ptr<UpdateDBView> updateProgressView() const { return m_updateProgressView.lock(); }
    void setUpdateProgressView(std::weak_ptr<UpdateDBView> view) { m_updateProgressView = std::move(view); }
    std::shared_ptr<QueueBadgeView> queueBadgeView() const { return m_queueBadgeView.lock(); }
    void setQueueBadgeView(std::weak_ptr<QueueBadgeView> view) { m_queueBadgeView = std::move(view); }
    std::shared_ptr<NewsBadgeView> newsBadgeView() const { return m_newsBadgeView.lock(); }
    void setNewsBadgeView(std::weak_ptr<NewsBadgeView> view) { m_newsBadgeView = std::move(view); }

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
    std::weak_ptr<UIKit::View> m_moviesTabView;
    std::weak_ptr<TabBarController_iPad> m_tabBarController_iPad;
    std::weak_ptr<UIKit::View> m_buttonPlaceholderView;
    std::weak_ptr<UIKit::View> m_adsPlaceholderView;
    std::weak_ptr<UIKit::View> m_detailsView;
    std::weak_ptr<UpdateDBView> m_updateProgressView;
    std::weak_ptr<QueueBadgeView> m_queueBadgeView;
    std::weak_ptr<NewsBadgeView> m_newsBadgeView;
};
