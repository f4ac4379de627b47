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

#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/TextField.h"
#include "platform/uikit/ViewController.h"

#include <memory>
#include <string>

class AlertsView;
class UITableViewWithNoDataHandler;

class CommonTableVC_iPhone
    : public Foundation::Named<CommonTableVC_iPhone, "CommonTableVC_iPhone", UIKit::ViewController> {
public:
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

    const std::shared_ptr<UIKit::View>& searchView() const { return m_searchView; }
    void setSearchView(std::shared_ptr<UIKit::View> view) { m_searchView = std::move(view); }
    std::shared_ptr<UITableViewWithNoDataHandler> tableView() const { return m_tableView.lock(); }
    void setTableView(std::weak_ptr<UITableViewWithNoDataHandler> table) { m_tableView = std::move(table); }
    // The server-alert banner, hidden until the screen shows an alert.
    std::shared_ptr<AlertsView> alertsView() const { return m_alertsView.lock(); }
    void setAlertsView(std::weak_ptr<AlertsView> view) { m_alertsView = std::move(view); }
    std::shared_ptr<UIKit::View> loadingView() const { return m_loadingView.lock(); }
    void setLoadingView(std::weak_ptr<UIKit::View> view) { m_loadingView = std::move(view); }
    std::shared_ptr<UIKit::ActivityIndicatorView> loadingProgressIndicator() const
    {
        return m_loadingProgressIndicator.lock();
    }
    void setLoadingProgressIndicator(std::weak_ptr<UIKit::ActivityIndicatorView> indicator)
    {
        m_loadingProgressIndicator = std::move(indicator);
    }
    std::shared_ptr<UIKit::Button> searchCancelButton() const { return m_searchCancelButton.lock(); }
    void setSearchCancelButton(std::weak_ptr<UIKit::Button> button)
    {
        m_searchCancelButton = std::move(button);
    }
    std::shared_ptr<UIKit::TextField> searchTextField() const { return m_searchTextField.lock(); }
    void setSearchTextField(std::weak_ptr<UIKit::TextField> field) { m_searchTextField = std::move(field); }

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
    std::shared_ptr<UIKit::View> m_searchView;
    std::weak_ptr<UITableViewWithNoDataHandler> m_tableView;
    std::weak_ptr<AlertsView> m_alertsView;
    std::weak_ptr<UIKit::View> m_loadingView;
    std::weak_ptr<UIKit::ActivityIndicatorView> m_loadingProgressIndicator;
    std::weak_ptr<UIKit::Button> m_searchCancelButton;
    std::weak_ptr<UIKit::TextField> m_searchTextField;
};
