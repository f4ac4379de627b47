#include "toolkit/ToolkitClasses.h"

#include "app/PlaybackHost.h"
#include "platform/runtime/Class.h"
#include "platform/runtime/Messages.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NibRegistration.h"
#include "platform/uikit/UIKitClasses.h"
#include "toolkit/DownloadAndWatchView.h"
#include "toolkit/NewsBadgeView.h"
#include "toolkit/PlaybackProgressView_iPad.h"
#include "toolkit/PlaybackProgressView_iPhone.h"
#include "toolkit/QueueBadgeView.h"
#include "toolkit/QueueCell.h"
#include "toolkit/RootPlaybackHost.h"
#include "toolkit/SGSegmentedControl.h"
#include "toolkit/TrailerView.h"
#include "toolkit/UIProgressViewEx.h"
#include "toolkit/UITableViewWithEmptyNews.h"
#include "toolkit/UITableViewWithNoDataHandler.h"
#include "toolkit/UpdateDBView.h"
#include "toolkit/UpdateView.h"
#include "toolkit/ViewControllerExtended.h"
#include "toolkit/detail/GridClasses.h"

#include <mutex>

namespace Toolkit {

namespace {

// A weak outlet `name` on T that takes a V.
template <class T, class V, class Set> void registerViewOutlet(std::string_view name, Set set)
{
    Runtime::registerOutlet(
        T::staticClassName(), name,
        Runtime::outletOf<T, V>([set](T& owner, std::shared_ptr<V> value) { (owner.*set)(value); }));
}

void registerPanelClasses()
{
    UIKit::registerNibClass<UpdateDBView>();
    registerViewOutlet<UpdateDBView, UIKit::Label>("progressLabel", &UpdateDBView::setProgressLabel);
    registerViewOutlet<UpdateDBView, UIKit::ProgressView>("progressBar", &UpdateDBView::setProgressBar);
    UIKit::registerNibClass<UpdateView>();
    registerViewOutlet<UpdateView, UIKit::ActivityIndicatorView>("indicator", &UpdateView::setIndicator);
    UIKit::registerNibClass<TrailerView>();
    registerViewOutlet<TrailerView, UIKit::WebView>("trailerWebView", &TrailerView::setTrailerWebView);
    registerViewOutlet<TrailerView, UIKit::ActivityIndicatorView>("indicator", &TrailerView::setIndicator);
}

void registerQueueCellClass()
{
    UIKit::registerNibClass<QueueCell>();
    registerViewOutlet<QueueCell, UIKit::ImageView>("posterImageView", &QueueCell::setPosterImageView);
    registerViewOutlet<QueueCell, UIKit::ActivityIndicatorView>("indicatorView",
                                                                &QueueCell::setIndicatorView);
    registerViewOutlet<QueueCell, UIKit::Label>("titleLabel", &QueueCell::setTitleLabel);
    registerViewOutlet<QueueCell, UIKit::Label>("statusLabel", &QueueCell::setStatusLabel);
    registerViewOutlet<QueueCell, UIProgressViewEx>("progressView", &QueueCell::setProgressView);
    registerViewOutlet<QueueCell, UIKit::Button>("playPauseButton", &QueueCell::setPlayPauseButton);
    registerViewOutlet<QueueCell, UIKit::Button>("removeButton", &QueueCell::setRemoveButton);
    Runtime::registerAction(
        QueueCell::staticClassName(), "playPauseButtonClicked:",
        Runtime::actionOf<QueueCell>([](QueueCell& cell, auto) { cell.playPauseButtonClicked(); }));
    Runtime::registerAction(QueueCell::staticClassName(),
                            "removeButtonClicked:", Runtime::actionOf<QueueCell>([](QueueCell& cell, auto) {
                                cell.removeButtonClicked();
                            }));
}

void registerBadgeClasses()
{
    // The shared base is registered so the badges' class chain reaches the views'.
    Runtime::registerClass<CountBadgeView>();
    UIKit::registerNibClass<NewsBadgeView>();
    UIKit::registerNibClass<QueueBadgeView>();
    Runtime::registerOutlet(
        CountBadgeView::staticClassName(), "countLabel",
        Runtime::outletOf<CountBadgeView, UIKit::Label>(
            [](CountBadgeView& view, std::shared_ptr<UIKit::Label> label) { view.setCountLabel(label); }));
}

} // namespace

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
        registerQueueCellClass();
        registerPanelClasses();
        registerBadgeClasses();
        Runtime::registerClass<PlaybackProgressView_iPad>();
        Runtime::registerClass<ViewControllerExtended>(
            {.factory = Runtime::factoryOf<ViewControllerExtended>()});
        Runtime::registerAction(
            ViewControllerExtended::staticClassName(), "backButtonClicked:",
            Runtime::actionOf<ViewControllerExtended>(
                [](ViewControllerExtended& controller, std::shared_ptr<Foundation::Object> sender) {
                    controller.backButtonClicked(sender);
                }));
        detail::registerGridClasses();
        PlaybackHost::setSharedHost(std::make_shared<RootPlaybackHost>());
    });
}

} // namespace Toolkit
