#include "toolkit/detail/ShowPageClasses.h"

#include "platform/runtime/Class.h"
#include "platform/runtime/Properties.h"
#include "platform/uikit/NibRegistration.h"
#include "toolkit/ArtworkHeaderViewController.h"
#include "toolkit/SeasonSelectorButton.h"
#include "toolkit/UIPopoverCell.h"
#include "toolkit/UITabsViewController.h"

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
