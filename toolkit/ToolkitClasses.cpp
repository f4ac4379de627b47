#include "toolkit/ToolkitClasses.h"

#include "platform/runtime/Class.h"
#include "platform/runtime/Messages.h"
#include "platform/uikit/NibRegistration.h"
#include "platform/uikit/UIKitClasses.h"
#include "toolkit/DownloadAndWatchView.h"
#include "toolkit/PlaybackProgressView_iPad.h"
#include "toolkit/PlaybackProgressView_iPhone.h"
#include "toolkit/SGSegmentedControl.h"
#include "toolkit/UIProgressViewEx.h"
#include "toolkit/UITableViewWithEmptyNews.h"
#include "toolkit/UITableViewWithNoDataHandler.h"
#include "toolkit/ViewControllerExtended.h"

#include <mutex>

namespace Toolkit {

void registerClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        UIKit::registerClasses();
        UIKit::registerNibClass<UIProgressViewEx>();
        UIKit::registerNibClass<UITableViewWithNoDataHandler>();
        UIKit::registerNibClass<UITableViewWithEmptyNews>();
        UIKit::registerNibClass<PlaybackProgressView_iPhone>();
        UIKit::registerNibClass<SGSegmentedControl>();
        DownloadAndWatchView::registerNibBindings();
        Runtime::registerClass<PlaybackProgressView_iPad>();
        Runtime::registerClass<ViewControllerExtended>(
            {.factory = Runtime::factoryOf<ViewControllerExtended>()});
        Runtime::registerAction(
            ViewControllerExtended::staticClassName(), "backButtonClicked:",
            Runtime::actionOf<ViewControllerExtended>(
                [](ViewControllerExtended& controller, std::shared_ptr<Foundation::Object> sender) {
                    controller.backButtonClicked(sender);
                }));
    });
}

} // namespace Toolkit
