#include "screens/ads/ScreensAdsClasses.h"

#include "screens/ads/AdsPopupVC.h"

#include "toolkit/ToolkitClasses.h"

#include <mutex>

namespace Screens_Ads {

void registerClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Toolkit::registerClasses();
        AdsPopupVC::registerNibBindings();
    });
}

} // namespace Screens_Ads
