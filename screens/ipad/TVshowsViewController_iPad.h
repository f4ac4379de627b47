// The tablet's catalogue, the root screen of tab 0: the TV shows as a grid of posters (a
// TVShowSection) under a header with the title, the search field and the sort and genre
// filters, the server-alert banner that slides down below the header (y 88) and a loading
// overlay for the first catalogue import. The search text and the filter choices re-run the
// section's fetch; a poster opens the show page on tab 0's navigation controller.
//
// Made once at launch with its nib "TVshowsViewController_iPad" (class, outlets and actions in
// Screens_iPad::registerClasses) and kept for the whole run; the device family reaches it as
// the first tab's CatalogueScreen:
//     auto catalogue = std::make_shared<TVshowsViewController_iPad>();
//     catalogue->showCurrentServerAlert();        // after the alerts model fetched alerts
//     catalogue->showArtwork(show);               // from a news tile
//
// The sort and genre buttons open their list (SortPopoverContentVC, GenrePopoverContentVC) with
// this screen as delegate in a yellow popover anchored below the buttons (x 370 in portrait, 627
// in landscape).
//
// Main-thread objects.
#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/TextField.h"
#include "platform/uikit/TextFieldDelegate.h"
#include "screens/ipad/GenrePopoverDelegate.h"
#include "screens/ipad/SortPopoverDelegate.h"
#include "toolkit/APPopoverController.h"
#include "toolkit/AlertsView.h"
#include "toolkit/AlertsViewDelegate.h"
#include "toolkit/CatalogueScreen.h"
#include "toolkit/TVShowSection.h"
#include "toolkit/ViewControllerExtended.h"

#include <memory>
#include <string>
#include <vector>

class Artwork;

class TVshowsViewController_iPad
    : public Foundation::Named<TVshowsViewController_iPad, "TVshowsViewController_iPad",
                               ViewControllerExtended>,
      public AlertsViewDelegate,
      public UIKit::TextFieldDelegate,
      public SortPopoverDelegate,
      public GenrePopoverDelegate,
      public CatalogueScreen {
public:
    // Where the banner rests while shown: right below the header.
    static constexpr double BannerShownY = 88;
    static constexpr double BannerDuration = 0.35;
    static constexpr double LoadingFadeInDuration = 0.25;
    static constexpr double AppearRotationDuration = 0.44;
    // The filter popovers: anchored at (x, 45, 310, 0), x by orientation, arrow up.
    static constexpr double PortraitPopoverX = 370;
    static constexpr double LandscapePopoverX = 627;
    static constexpr double PopoverAnchorY = 45;
    static constexpr double PopoverAnchorWidth = 310;

    std::shared_ptr<UIKit::TableView> TVShowsTableView() const { return m_TVShowsTableView.lock(); }
    void setTVShowsTableView(std::weak_ptr<UIKit::TableView> table) { m_TVShowsTableView = std::move(table); }
    const std::shared_ptr<TVShowSection>& section() const { return m_TVShowSection; }
    std::shared_ptr<UIKit::Label> azFilterLabel() const { return m_azFilterLabel.lock(); }
    void setAzFilterLabel(std::weak_ptr<UIKit::Label> label) { m_azFilterLabel = std::move(label); }
    std::shared_ptr<UIKit::Label> genreFilterLabel() const { return m_genreFilterLabel.lock(); }
    void setGenreFilterLabel(std::weak_ptr<UIKit::Label> label) { m_genreFilterLabel = std::move(label); }
    std::shared_ptr<UIKit::TextField> searchTextField() const { return m_searchTextField.lock(); }
    void setSearchTextField(std::weak_ptr<UIKit::TextField> field) { m_searchTextField = std::move(field); }
    const std::shared_ptr<APPopoverController>& yellowPopoverController() const
    {
        return m_yellowPopoverController;
    }
    std::shared_ptr<UIKit::ActivityIndicatorView> loadingIndicator() const
    {
        return m_loadingIndicator.lock();
    }
    void setLoadingIndicator(std::weak_ptr<UIKit::ActivityIndicatorView> spinner)
    {
        m_loadingIndicator = std::move(spinner);
    }
    std::shared_ptr<AlertsView> alertsView() const { return m_alertsView.lock(); }
    void setAlertsView(std::weak_ptr<AlertsView> banner) { m_alertsView = std::move(banner); }
    std::shared_ptr<UIKit::View> loadingView() const { return m_loadingView.lock(); }
    void setLoadingView(std::weak_ptr<UIKit::View> overlay) { m_loadingView = std::move(overlay); }
    std::shared_ptr<UIKit::Label> titleLabel() const { return m_titleLabel.lock(); }
    void setTitleLabel(std::weak_ptr<UIKit::Label> label) { m_titleLabel = std::move(label); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void willRotateToInterfaceOrientation(UIKit::InterfaceOrientation orientation, double duration) override;
    // Later changes of the store no longer refresh the grid by themselves; the next fetch does.
    void didReceiveMemoryWarning() override;

    // Opens the show page of the show.
    void showArtwork(const std::shared_ptr<Artwork>& artwork) override;
    // Brings the banner in line with the alerts model's first unread alert: the same alert is
    // slid in, another one replaces it by a slide-out and a slide-in, none slides a shown
    // banner out.
    void showCurrentServerAlert() override;
    void showAlertView(bool show, bool animated);
    void showLoadingView(bool show);
    void updateFilterLabels();
    void searchTextChanged();
    void firstUpdateStarted();
    void firstUpdateFinished();

    void sortFilterButtonClicked(const std::shared_ptr<Foundation::Object>& sender);
    void genreFilterButtonClicked(const std::shared_ptr<Foundation::Object>& sender);
    // The popover lists' delegate: store the choice, refresh the labels and the grid, dismiss.
    void didSelectedSortFilter(const std::string& choice) override;
    void didSelectedGenreFilter(const std::string& choice) override;

    void openAlertURL(const std::string& link) override;
    void closeAlertView() override;
    bool textFieldShouldClear(UIKit::TextField& textField) override;
    bool textFieldShouldReturn(UIKit::TextField& textField) override;

private:
    void presentFilterPopover(const std::shared_ptr<UIKit::ViewController>& content, const char* background,
                              double arrowXOffset);

    std::weak_ptr<UIKit::TableView> m_TVShowsTableView;
    std::shared_ptr<TVShowSection> m_TVShowSection;
    std::weak_ptr<UIKit::Label> m_azFilterLabel;
    std::weak_ptr<UIKit::Label> m_genreFilterLabel;
    std::weak_ptr<UIKit::TextField> m_searchTextField;
    std::shared_ptr<APPopoverController> m_yellowPopoverController;
    std::weak_ptr<UIKit::ActivityIndicatorView> m_loadingIndicator;
    std::weak_ptr<AlertsView> m_alertsView;
    std::weak_ptr<UIKit::View> m_loadingView;
    std::weak_ptr<UIKit::Label> m_titleLabel;
    std::vector<Foundation::NotificationCenter::Observer> m_observers;
};
