// The phone's interface as the application drives it: the tab controller with its own bar at
// the root of the key window, every tab a UINavigationController_iPhone. The hub operations
// that change the screen go to the bar's badges, its update ribbon and its tabs (the phone has
// no side menu: selectMenuWithIndex does nothing); the getter answers the tab controller.
// A program makes it the family the launch picks on a phone by registering a maker for it.
//
//     Screens_iPhone::registerClasses();
//     DeviceFamily::setMaker(DeviceFamily::Kind::Phone,
//                            [] { return std::make_shared<DeviceFamily_iPhone>(); });
//     ...launch...
//     DeviceFamily_iPhone::current()->tabBarController_iPhone()->selectTab(3);
//
// Main-thread objects.
#pragma once

#include "toolkit/controllers/InterfaceFamily.h"

#include <memory>

class TabBarController_iPhone;

class DeviceFamily_iPhone : public InterfaceFamily {
public:
    // The view tagged so on the tab controller's view is the banner container.
    static constexpr int BannerContainerTag = 911;

    // The current family when it is the phone's; none otherwise.
    static std::shared_ptr<DeviceFamily_iPhone> current();

    std::shared_ptr<TabBarController_iPhone> tabBarController_iPhone() const { return m_tabBarController; }

    // Makes the tab controller as large as the application's window and the family's root,
    // replaces its bar with the custom one, installs the four tabs and selects the first.
    void setupAppearance() override;

    void updateQueueCount(int count) override;
    void updateNewsCount(int count) override;
    void selectTabWithIndex(int index) override;
    void showUpdateProgresView(bool show, bool animated) override;
    void resetUpdateProgressBar() override;
    void updateProgress(float progress) override;
    void removeAdSlot() override;
    std::shared_ptr<UIKit::TabBarController> tabs() const override;

private:
    std::shared_ptr<TabBarController_iPhone> m_tabBarController;
};
