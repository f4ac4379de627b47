#include "screens/ipad/ScreensIPadClasses.h"

#include "screens/ipad/CommonTableVC_iPad.h"
#include "screens/ipad/FilesViewController_iPad.h"
#include "screens/ipad/GenrePopoverContentVC.h"
#include "screens/ipad/MainContainerVC_iPad.h"
#include "screens/ipad/MenuButton_iPad.h"
#include "screens/ipad/MyLibraryViewController_iPad.h"
#include "screens/ipad/MyMoviesViewController_iPad.h"
#include "screens/ipad/NewsViewController_iPad.h"
#include "screens/ipad/PopoverListContentVC.h"
#include "screens/ipad/QueueViewController_iPad.h"
#include "screens/ipad/SeasonPopoverContentVC.h"
#include "screens/ipad/SortPopoverContentVC.h"
#include "screens/ipad/TVShowItemViewController_iPad.h"
#include "screens/ipad/TVshowsViewController_iPad.h"
#include "screens/ipad/TabBarController_iPad.h"
#include "screens/ipad/WebViewPopupVC.h"
#include "screens/ipad/YearPopoverContentVC.h"

#include "platform/runtime/Class.h"
#include "platform/uikit/NibRegistration.h"
#include "toolkit/ToolkitClasses.h"
#include "toolkit/activity/UpdateDBView.h"
#include "toolkit/controllers/ShowPage.h"
#include "toolkit/controls/NewsBadgeView.h"
#include "toolkit/controls/QueueBadgeView.h"

#include <mutex>

namespace Screens_iPad {

// The classes alone; each class registers its own nib actions beside itself
// (registerNibBindings), and its outlets are members that need no registration.
void registerClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Toolkit::registerClasses();
        UIKit::registerNibClass<MenuButton_iPad>();
        Runtime::registerClass<TabBarController_iPad>();
        MainContainerVC_iPad::registerNibBindings();
        Runtime::registerClass<PopoverListContentVC>();
        Runtime::registerClass<GenrePopoverContentVC>(
            {.factory = Runtime::factoryOf<GenrePopoverContentVC>()});
        Runtime::registerClass<SortPopoverContentVC>({.factory = Runtime::factoryOf<SortPopoverContentVC>()});
        Runtime::registerClass<YearPopoverContentVC>({.factory = Runtime::factoryOf<YearPopoverContentVC>()});
        TVshowsViewController_iPad::registerNibBindings();
        Runtime::registerClass<NewsViewController_iPad>();
        WebViewPopupVC::registerNibBindings();
        Runtime::registerClass<QueueViewController_iPad>();
        MyLibraryViewController_iPad::registerNibBindings();
        Runtime::registerClass<CommonTableVC_iPad>();
        Runtime::registerClass<MyMoviesViewController_iPad>();
        Runtime::registerClass<FilesViewController_iPad>();
        // The show page the toolkit's grid sections open.
        TVShowItemViewController_iPad::registerNibBindings();
        ShowPage::setMaker(DeviceFamily::Kind::Tablet,
                           [] { return std::make_shared<TVShowItemViewController_iPad>(); });
        Runtime::registerClass<SeasonPopoverContentVC>();
    });
}

} // namespace Screens_iPad
