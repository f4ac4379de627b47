// The phone's download queue (tab 3) in the launched phone family: its rows, their progress
// and play/pause, the confirmed removal and the queue badge of the tab bar.
#include "screens/iphone/DeviceFamily_iPhone.h"
#include "screens/iphone/QueueViewController_iPhone.h"
#include "screens/iphone/ScreensIPhoneClasses.h"
#include "screens/iphone/TabBarController_iPhone.h"

#include "toolkit/controls/QueueBadgeView.h"
#include "toolkit/tests/QueueScreenTestSuite.h"

namespace {

struct PhoneQueueTraits {
    using Family = DeviceFamily_iPhone;
    using Screen = QueueViewController_iPhone;
    static constexpr const char* name = "phone";
    static System::DeviceProfile profile() { return System::DeviceProfile::phone(); }
    static void registerClasses() { Screens_iPhone::registerClasses(); }
    static std::shared_ptr<UIKit::TabBarController> tabs(const Family& family)
    {
        return family.tabBarController_iPhone();
    }
    static std::shared_ptr<UIKit::View> queueBadge(const Family& family)
    {
        return family.tabBarController_iPhone()->queueBadgeView();
    }
};

} // namespace

namespace QueueScreenTesting {

INSTANTIATE_TYPED_TEST_SUITE_P(Phone, QueueScreenTest, PhoneQueueTraits);

} // namespace QueueScreenTesting
