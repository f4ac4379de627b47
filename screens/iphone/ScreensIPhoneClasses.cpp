#include "screens/iphone/ScreensIPhoneClasses.h"

#include "screens/iphone/CommonTableVC_iPhone.h"
#include "screens/iphone/FilesViewController_iPhone.h"
#include "screens/iphone/FilteViewController_Iphone.h"
#include "screens/iphone/MyLibraryViewController_iPhone.h"
#include "screens/iphone/MyMoviesSection_iPhone.h"
#include "screens/iphone/MyMoviesViewController_iPhone.h"
#include "screens/iphone/NewsViewController_iPhone.h"
#include "screens/iphone/QueueViewController_iPhone.h"
#include "screens/iphone/ReportProblemViewController_iPhone.h"
#include "screens/iphone/TVShowSection_IPhone.h"
#include "screens/iphone/TVshowsViewController_iPhone.h"
#include "screens/iphone/TabBarController_iPhone.h"
#include "screens/iphone/UIFilterCell.h"
#include "screens/iphone/UINavigationController_iPhone.h"
#include "screens/iphone/UpdateDBView_iPhone.h"
#include "screens/iphone/WebViewController_iPhone.h"
#include "screens/iphone/WideFilterViewController_iPhone.h"
#include "screens/iphone/detail/ShowPageIPhoneClasses.h"

#include "platform/runtime/Class.h"
#include "toolkit/ToolkitClasses.h"
#include "toolkit/cells/UITableViewWithNoDataHandler.h"
#include "toolkit/controls/AlertsView.h"

#include <mutex>

namespace Screens_iPhone {

// The classes alone; each class registers its own nib actions beside itself
// (registerNibBindings), and its outlets are members that need no registration.
void registerClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Toolkit::registerClasses();
        Runtime::registerClass<TabBarController_iPhone>();
        Runtime::registerClass<UINavigationController_iPhone>();
        Runtime::registerClass<UpdateDBView_iPhone>();
        CommonTableVC_iPhone::registerNibBindings();
        Runtime::registerClass<UIFilterCell>();
        FilteViewController_Iphone::registerNibBindings();
        WideFilterViewController_iPhone::registerNibBindings();
        Runtime::registerClass<TVShowSection_IPhone>();
        TVshowsViewController_iPhone::registerNibBindings();
        NewsViewController_iPhone::registerNibBindings();
        ReportProblemViewController_iPhone::registerNibBindings();
        WebViewController_iPhone::registerNibBindings();
        QueueViewController_iPhone::registerNibBindings();
        detail::registerShowPageClasses();
        MyLibraryViewController_iPhone::registerNibBindings();
        Runtime::registerClass<MyMoviesSection_iPhone>();
        Runtime::registerClass<MyMoviesViewController_iPhone>();
        Runtime::registerClass<FilesViewController_iPhone>();
    });
}

} // namespace Screens_iPhone
