// For tests of the tablet's screens: the tablet device profile and this build's bundle, the
// screens' classes registered, a fresh store, and the tablet family shown in the key window
// over what the test put into the store; the touch driver taps and rotates it.
#pragma once

#include "screens/ipad/DeviceFamily_iPad.h"
#include "screens/ipad/ScreensIPadClasses.h"
#include "screens/ipad/TabBarController_iPad.h"

#include "app/tests/DefaultStoreTestSupport.h"
#include "app/tests/FamilyLaunchSupport.h"
#include "platform/foundation/Bundle.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/TouchDriver.h"
#include "platform/uikit/Window.h"

#include <gtest/gtest.h>

#include <memory>

namespace TabletTesting {

class TabletFamilyTest : public StoreTesting::DefaultStoreTest {
protected:
    void SetUp() override
    {
        System::DeviceProfile::setCurrent(System::DeviceProfile::tablet());
        Foundation::Bundle::setMainBundlePath(KELMORA_BUNDLE_DIR);
        Screens_iPad::registerClasses();
        DefaultStoreTest::SetUp();
    }
    void TearDown() override
    {
        DeviceFamily::setCurrent(nullptr);
        window.reset();
        tablet.reset();
        DefaultStoreTest::TearDown();
    }
    // Saves the store and shows the tablet family, as the launch does.
    void showTablet()
    {
        saveToStore();
        tablet = std::make_shared<DeviceFamily_iPad>();
        window = FamilyTesting::show(tablet);
        ASSERT_NE(window, nullptr);
        driver.runUntilIdle();
    }
    std::shared_ptr<UIKit::NavigationController> tab(size_t index) const
    {
        return std::dynamic_pointer_cast<UIKit::NavigationController>(
            tablet->tabBarController_iPad()->viewControllers().at(index));
    }

    UIKit::TouchDriver driver;
    std::shared_ptr<UIKit::Window> window;
    std::shared_ptr<DeviceFamily_iPad> tablet;
};

} // namespace TabletTesting
