#include "screens/iphone/detail/ShowPageIPhoneClasses.h"

#include "platform/runtime/Class.h"
#include "screens/iphone/EpisodeSection_iPhone.h"
#include "screens/iphone/FullDescriptionViewController_iPhone.h"
#include "screens/iphone/SeasonsPickerView_iPhone.h"
#include "screens/iphone/TVShowItemViewController_iPhone.h"
#include "toolkit/activity/ActivityIndicatorView.h"
#include "toolkit/cells/UITableViewWithNoDataHandler.h"
#include "toolkit/controls/SeasonSelectorButton.h"

namespace Screens_iPhone::detail {

void registerShowPageClasses()
{
    Runtime::registerClass<EpisodeSection_iPhone>();
    Runtime::registerClass<SeasonsPickerView_iPhone>();
    TVShowItemViewController_iPhone::registerNibBindings();
    ShowPage::setMaker(DeviceFamily::Kind::Phone,
                       [] { return std::make_shared<TVShowItemViewController_iPhone>(); });
    FullDescriptionViewController_iPhone::registerNibBindings();
}

} // namespace Screens_iPhone::detail
