// The base of the phone's table screens (the catalogue, the filter screens, the library
// screens): one of the two shared layouts, "PlainTableVC_iPhone" or "GroupedTableVC_iPhone",
// each with its table (an empty-result table), a search panel that rests on the keyboard when
// shown and waits below the screen when hidden (the layout's own object: the screen that
// searches puts it into its view), a loading overlay with its spinner, and the server-alert
// banner, hidden.
//
//     class TVshowsViewController_iPhone : public Foundation::Named<..., CommonTableVC_iPhone> {
//         TVshowsViewController_iPhone() : Named(Style::Plain) {}
//     };
//     screen->setSearchPanelHidden(false, true);
//     screen->showLoadingView(true);
//
// Main-thread objects.
#pragma once

#include "platform/foundation/Outlet.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/TextField.h"
#include "platform/uikit/ViewController.h"
#include "toolkit/cells/UITableViewWithNoDataHandler.h"
#include "toolkit/controls/AlertsView.h"

#include <memory>
#include <string>

class CommonTableVC_iPhone
    : public Foundation::Named<CommonTableVC_iPhone, "CommonTableVC_iPhone", UIKit::ViewController> {
public:
    // Registers the class and its nib actions with the run time (the module's registerClasses
    // calls it).
    static void registerNibBindings();

    static constexpr const char* PlainNibName = "PlainTableVC_iPhone";
    static constexpr const char* GroupedNibName = "GroupedTableVC_iPhone";
    // The keyboard and the bars above the screen's view that the shown search panel rests on.
    static constexpr double KeyboardHeight = 216;
    static constexpr double TopBarsHeight = 64;
    static constexpr double SearchPanelDuration = 0.23;
    static constexpr double LoadingFadeInDuration = 0.25;

    enum class Style { Plain, Grouped };

    // initWithPlainStyle / initWithGroupedStyle.
    explicit CommonTableVC_iPhone(Style style);
    // initWithNibName:bundle:, unchanged.
    explicit CommonTableVC_iPhone(std::string nibName,
                                  std::shared_ptr<Foundation::Bundle> nibBundle = nullptr);

    Foundation::StrongOutlet<UIKit::View> searchView{this, "searchView"};
    Foundation::Outlet<UITableViewWithNoDataHandler> tableView{this, "tableView"};
    // The server-alert banner, hidden until the screen shows an alert.
    Foundation::Outlet<AlertsView> alertsView{this, "alertsView"};
    Foundation::Outlet<UIKit::View> loadingView{this, "loadingView"};
    Foundation::Outlet<UIKit::ActivityIndicatorView> loadingProgressIndicator{this,
                                                                              "loadingProgressIndicator"};
    Foundation::Outlet<UIKit::Button> searchCancelButton{this, "searchCancelButton"};
    Foundation::Outlet<UIKit::TextField> searchTextField{this, "searchTextField"};

    // The search field's placeholder becomes the localised "Search".
    void viewDidLoad() override;

    // Hidden: the panel waits just below the screen; shown: it rests on the keyboard under the
    // status and navigation bars. Animated over 0.23 s, linear.
    void setSearchPanelHidden(bool hidden, bool animated);
    // Fades the overlay in over 0.25 s with the spinner already turning, or hides it at once
    // and stops the spinner.
    void showLoadingView(bool show);
    // Hides the keyboard; the search text and the filtering it caused stay.
    void cancelSearchButtonClicked(const std::shared_ptr<Foundation::Object>& sender);

private:
};
