#include "toolkit/ToolkitClasses.h"

#include "platform/runtime/Class.h"
#include "platform/runtime/Messages.h"
#include "platform/uikit/NibRegistration.h"
#include "platform/uikit/UIKitClasses.h"
#include "toolkit/DownloadAndWatchView.h"
#include "toolkit/FinActivityIndicatorView.h"
#include "toolkit/NewsBadgeView.h"
#include "toolkit/PlaybackProgressView_iPad.h"
#include "toolkit/PlaybackProgressView_iPhone.h"
#include "toolkit/QueueBadgeView.h"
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
        UIKit::registerNibClass<FinActivityIndicatorView>();
        DownloadAndWatchView::registerNibBindings();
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
    });
}

} // namespace Toolkit
