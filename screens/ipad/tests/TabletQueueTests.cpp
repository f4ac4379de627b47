// The tablet's download queue (tab 3) in the launched tablet family: its rows, their progress
// and play/pause, the confirmed removal and the queue badge of the root container.
#include "screens/ipad/DeviceFamily_iPad.h"
#include "screens/ipad/MainContainerVC_iPad.h"
#include "screens/ipad/QueueViewController_iPad.h"
#include "screens/ipad/ScreensIPadClasses.h"
#include "screens/ipad/TabBarController_iPad.h"

#include "toolkit/controls/QueueBadgeView.h"
#include "toolkit/tests/QueueScreenTestSuite.h"

namespace {

struct TabletQueueTraits {
    using Family = DeviceFamily_iPad;
    using Screen = QueueViewController_iPad;
    static constexpr const char* name = "tablet";
    static System::DeviceProfile profile() { return System::DeviceProfile::tablet(); }
    static void registerClasses() { Screens_iPad::registerClasses(); }
    static std::shared_ptr<UIKit::TabBarController> tabs(const Family& family)
    {
        return family.tabBarController_iPad();
    }
    static std::shared_ptr<UIKit::View> queueBadge(const Family& family)
    {
        return family.mainContainerVC_iPad()->queueBadgeView();
    }
};

} // namespace

namespace QueueScreenTesting {

INSTANTIATE_TYPED_TEST_SUITE_P(Tablet, QueueScreenTest, TabletQueueTraits);

} // namespace QueueScreenTesting
