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
#include "toolkit/AlertsView.h"
#include "toolkit/DownloadAndWatchView.h"
#include "toolkit/EpisodePopupVC.h"
#include "toolkit/FileCell.h"
#include "toolkit/FinActivityIndicatorView.h"
#include "toolkit/NewsBadgeView.h"
#include "toolkit/PlaybackProgressView_iPad.h"
#include "toolkit/PlaybackProgressView_iPhone.h"
#include "toolkit/QueueBadgeView.h"
#include "toolkit/QueueCell.h"
#include "toolkit/RootPlaybackHost.h"
#include "toolkit/SGSegmentedControl.h"
#include "toolkit/SplashViewController.h"
#include "toolkit/TrailerView.h"
#include "toolkit/UIProgressViewEx.h"
#include "toolkit/UITableViewWithEmptyNews.h"
#include "toolkit/UITableViewWithNoDataHandler.h"
#include "toolkit/UpdateDBView.h"
#include "toolkit/UpdateView.h"
#include "toolkit/ViewControllerExtended.h"
#include "toolkit/detail/GridClasses.h"
#include "toolkit/detail/ShowPageClasses.h"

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
