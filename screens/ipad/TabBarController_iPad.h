// The tablet's tab controller: the four tabs inside the root container's details area, with
// its own bar hidden (the container's side menu stands in for it). Every selection, by the
// menu or by code elsewhere, is mirrored into the menu's highlight. Its view is a plain subview
// of the container, so the container hands it the rotation calls, and it hands them on to every
// tab, not only the selected one (the tabs keep their orientation current while hidden).
//
//     tabs->setMainContainerVC(container);
//     tabs->setSelectedIndex(3);      // the menu highlights "Queue"
//
// Main-thread objects.
#pragma once

#include "platform/uikit/TabBarController.h"

#include <memory>

class MainContainerVC_iPad;

class TabBarController_iPad
    : public Foundation::Named<TabBarController_iPad, "TabBarController_iPad", UIKit::TabBarController> {
public:
    TabBarController_iPad() = default;

    std::shared_ptr<MainContainerVC_iPad> mainContainerVC() const { return m_mainContainerVC.lock(); }
    void setMainContainerVC(std::weak_ptr<MainContainerVC_iPad> container)
    {
        m_mainContainerVC = std::move(container);
    }

    void viewDidLoad() override;
    // Selects as the base class does, then highlights the same index in the menu.
    void setSelectedIndex(size_t index) override;

    bool shouldAutorotateToInterfaceOrientation(UIKit::InterfaceOrientation) const override { return true; }
    bool shouldAutorotate() const override { return true; }
    UIKit::InterfaceOrientationMask supportedInterfaceOrientations() const override;
    void willRotateToInterfaceOrientation(UIKit::InterfaceOrientation orientation, double duration) override;
    void didRotateFromInterfaceOrientation(UIKit::InterfaceOrientation fromInterfaceOrientation) override;

private:
    std::weak_ptr<MainContainerVC_iPad> m_mainContainerVC;
};
