#include "toolkit/controllers/detail/ShowPageClasses.h"

#include "platform/runtime/Class.h"
#include "platform/runtime/Properties.h"
#include "platform/uikit/NibRegistration.h"
#include "toolkit/controllers/ArtworkHeaderViewController.h"
#include "toolkit/controllers/UITabsViewController.h"
#include "toolkit/controls/SeasonSelectorButton.h"
#include "toolkit/popover/UIPopoverCell.h"

namespace Toolkit::detail {

void registerShowPageClasses()
{
    UIKit::registerNibClass<SeasonSelectorButton>();
    Runtime::registerClass<UIPopoverCell>();
    Runtime::registerClass<UITabsViewController>();

    using Header = ArtworkHeaderViewController;
    Runtime::registerClass<Header>();
}

} // namespace Toolkit::detail
