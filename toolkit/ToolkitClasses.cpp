#include "toolkit/ToolkitClasses.h"

#include "app/PlaybackHost.h"
#include "platform/runtime/Class.h"
#include "platform/runtime/Messages.h"
#include "platform/runtime/Properties.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NibRegistration.h"
#include "platform/uikit/UIKitClasses.h"
#include "platform/webview/WebViewClasses.h"
#include "sdk/hvx/HVXClasses.h"
#include "toolkit/activity/FinActivityIndicatorView.h"
#include "toolkit/activity/UpdateDBView.h"
#include "toolkit/cells/FileCell.h"
#include "toolkit/cells/UITableViewWithEmptyNews.h"
#include "toolkit/cells/UITableViewWithNoDataHandler.h"
#include "toolkit/cells/detail/GridClasses.h"
#include "toolkit/controllers/SplashViewController.h"
#include "toolkit/controllers/ViewControllerExtended.h"
#include "toolkit/controllers/detail/ShowPageClasses.h"
#include "toolkit/controls/AlertsView.h"
#include "toolkit/controls/NewsBadgeView.h"
#include "toolkit/controls/QueueBadgeView.h"
#include "toolkit/controls/SGSegmentedControl.h"
#include "toolkit/playback/PlaybackProgressView_iPad.h"
#include "toolkit/playback/PlaybackProgressView_iPhone.h"
#include "toolkit/playback/RootPlaybackHost.h"
#include "toolkit/playback/TrailerView.h"
#include "toolkit/popups/DownloadAndWatchView.h"
#include "toolkit/popups/EpisodePopupVC.h"
#include "toolkit/popups/UpdateView.h"
#include "toolkit/queue/QueueCell.h"
#include "toolkit/queue/UIProgressViewEx.h"

#include <mutex>

namespace Toolkit {

namespace {

void registerPanelClasses()
{
    UIKit::registerNibClass<UpdateDBView>();
    UIKit::registerNibClass<UpdateView>();
    TrailerView::registerNibBindings();
}

void registerBadgeClasses()
{
    // The shared base is registered so the badges' class chain reaches the views'.
    Runtime::registerClass<CountBadgeView>();
    UIKit::registerNibClass<NewsBadgeView>();
    UIKit::registerNibClass<QueueBadgeView>();
}

} // namespace

void registerClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        UIKit::registerClasses();
        UIKit::registerWebViewClasses();
        UIKit::registerNibClass<UIProgressViewEx>();
        UIKit::registerNibClass<UITableViewWithNoDataHandler>();
        UIKit::registerNibClass<UITableViewWithEmptyNews>();
        UIKit::registerNibClass<PlaybackProgressView_iPhone>();
        UIKit::registerNibClass<SGSegmentedControl>();
        UIKit::registerNibClass<FinActivityIndicatorView>();
        DownloadAndWatchView::registerNibBindings();
        QueueCell::registerNibBindings();
        FileCell::registerNibBindings();
        EpisodePopupVC::registerNibBindings();
        registerPanelClasses();
        registerBadgeClasses();
        SplashViewController::registerClass();
        AlertsView::registerNibBindings();
        Runtime::registerClass<PlaybackProgressView_iPad>();
        ViewControllerExtended::registerNibBindings();
        detail::registerGridClasses();
        PlaybackHost::setSharedHost(std::make_shared<RootPlaybackHost>());
        detail::registerShowPageClasses();
        // The banner slot's Pexora banners open their clicks through classes found by name.
        HVX::registerClasses();
    });
}

} // namespace Toolkit
