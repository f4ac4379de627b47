// The tablet's interface as the application drives it: the root container with its side menu
// around the hidden-bar tab controller, at the root of the key window. The hub operations that
// change the screen go to the container's badges, update panel and menu, and to the tab
// controller; the getters answer the family's controllers. A program makes it the family the
// launch picks on a tablet by registering a maker for it (the shell does, ShellFamily).
//
//     Screens_iPad::registerClasses();
//     DeviceFamily::setMaker(DeviceFamily::Kind::Tablet,
//                            [] { return std::make_shared<DeviceFamily_iPad>(); });
//     ...launch...
//     DeviceFamily_iPad::current()->mainContainerVC_iPad();
//
// Main-thread objects.
#pragma once

#include "toolkit/controllers/InterfaceFamily.h"

#include <memory>

class MainContainerVC_iPad;
class TabBarController_iPad;

class DeviceFamily_iPad : public InterfaceFamily {
public:
    // The current family when it is the tablet's; none otherwise (the phone's, a headless one).
    static std::shared_ptr<DeviceFamily_iPad> current();

    std::shared_ptr<TabBarController_iPad> tabBarController_iPad() const { return m_tabBarController; }
    std::shared_ptr<MainContainerVC_iPad> mainContainerVC_iPad() const { return m_mainContainer; }

    // Makes the tab controller and the container, loads the container's view (which installs
    // the tabs), links the two and makes the container the family's root.
    void setupAppearance() override;
    // Lays the tab controller's view over the container's details area (its hidden bar below
    // it), installs the four tabs the first time only, selects the index and loads the
    // catalogue screen's view. Asked again (a view loaded anew), the same tabs stay.
    void setupTabbarWithActiveIndex(int index) override;

    void updateQueueCount(int count) override;
    void updateNewsCount(int count) override;
    void selectMenuWithIndex(int index) override;
    void selectTabWithIndex(int index) override;
    void showUpdateProgresView(bool show, bool animated) override;
    void resetUpdateProgressBar() override;
    void updateProgress(float progress) override;
    void removeAdSlot() override;
    std::shared_ptr<UIKit::TabBarController> tabs() const override;

private:
    std::shared_ptr<TabBarController_iPad> m_tabBarController;
    std::shared_ptr<MainContainerVC_iPad> m_mainContainer;
};
