// The tablet's catalogue, the root screen of tab 0: the TV shows as a grid of posters (a
// TVShowSection) under a header with the title, the search field and the sort and genre
// filters, the server-alert banner that slides down below the header (y 88) and a loading
// overlay for the first catalogue import. The search text and the filter choices re-run the
// section's fetch; a poster opens the show page on tab 0's navigation controller.
//
// Made once at launch with its nib "TVshowsViewController_iPad" (outlets as members,
// class and actions in registerNibBindings) and kept for the whole run; the device family reaches it as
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
#include "platform/foundation/Outlet.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/TextField.h"
#include "platform/uikit/TextFieldDelegate.h"
#include "screens/ipad/GenrePopoverDelegate.h"
#include "screens/ipad/SortPopoverDelegate.h"
#include "toolkit/cells/TVShowSection.h"
#include "toolkit/controllers/CatalogueScreen.h"
#include "toolkit/controllers/ViewControllerExtended.h"
#include "toolkit/controls/AlertsView.h"
#include "toolkit/controls/AlertsViewDelegate.h"
#include "toolkit/popover/APPopoverController.h"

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
    // Registers the class and its nib actions with the run time (the module's registerClasses
    // calls it).
    static void registerNibBindings();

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

    Foundation::Outlet<UIKit::TableView> TVShowsTableView{this, "TVShowsTableView"};
    const std::shared_ptr<TVShowSection>& section() const { return m_TVShowSection; }
    Foundation::Outlet<UIKit::Label> azFilterLabel{this, "azFilterLabel"};
    Foundation::Outlet<UIKit::Label> genreFilterLabel{this, "genreFilterLabel"};
    Foundation::Outlet<UIKit::TextField> searchTextField{this, "searchTextField"};
    const std::shared_ptr<APPopoverController>& yellowPopoverController() const
    {
        return m_yellowPopoverController;
    }
    Foundation::Outlet<UIKit::ActivityIndicatorView> loadingIndicator{this, "loadingIndicator"};
    Foundation::Outlet<AlertsView> alertsView{this, "alertsView"};
    Foundation::Outlet<UIKit::View> loadingView{this, "loadingView"};
    Foundation::Outlet<UIKit::Label> titleLabel{this, "titleLabel"};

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

    std::shared_ptr<TVShowSection> m_TVShowSection;
    std::shared_ptr<APPopoverController> m_yellowPopoverController;
    std::vector<Foundation::NotificationCenter::Observer> m_observers;
};
