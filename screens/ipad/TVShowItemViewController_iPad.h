// The tablet page of one TV show, pushed on the catalogue's or the library's navigation
// controller by the grid sections (the tablet's ShowPage, installed when the screens register
// their classes): the show's banner, title, genres and
// description in the header (ArtworkHeaderViewController) over a grid of the chosen season's
// episodes (EpisodeSection), a top bar with the back, library and "Report a problem" buttons,
// and the season buttons that open the season list in a popover (SeasonPopoverContentVC).
//
// The page keeps its season fresh: when the season's cache record is an hour old (or missing)
// it asks the server for the season's details behind a loading overlay, and the answer is stored
// under the show and season the request was sent for, whatever the page shows by then. The model
// tells only its one delegate (the page that loaded last) that an answer was stored, so each
// request also restores its own page when its answer has been stored or has failed.
//
// Opening order, as every caller uses it:
//     auto page = std::make_shared<TVShowItemViewController_iPad>();
//     page->setFavMode(true);                          // from the favourites only
//     page->view()->setAlpha(1);
//     page->setViewedSeason(show->seasonNumberToView());
//     navigation->pushViewController(page, true);
//     page->showDetailsForTVShow(show);
//     page->updateTVshowInfo();
//
// The problem report opens in the web page popup (WebViewPopupVC::showWithTitle) with the
// title and the address text.
//
// Main-thread objects.
#pragma once

#include "app/DataModelTVShowDelegate.h"
#include "platform/foundation/Outlet.h"
#include "platform/foundation/Value.h"
#include "platform/uikit/TableViewDataSource.h"
#include "platform/uikit/TableViewDelegate.h"
#include "platform/uikit/View.h"
#include "screens/ipad/SeasonPopoverDelegate.h"
#include "toolkit/cells/EpisodeSection.h"
#include "toolkit/cells/UITableViewWithNoDataHandler.h"
#include "toolkit/controllers/ArtworkHeaderViewController.h"
#include "toolkit/controllers/ShowPage.h"
#include "toolkit/controls/CommonYellowButton.h"
#include "toolkit/popover/APPopoverController.h"

#include <memory>
#include <string>

class Artwork;
class ShadeActivityView;

class TVShowItemViewController_iPad
    : public Foundation::Named<TVShowItemViewController_iPad, "TVShowItemViewController_iPad", ShowPage>,
      public DataModelTVShowDelegate,
      public SeasonPopoverDelegate,
      public UIKit::TableViewDataSource,
      public UIKit::TableViewDelegate {
public:
    // Registers the class and its nib actions with the run time (the module's registerClasses
    // calls it).
    static void registerNibBindings();

    static constexpr int SeasonPopoverIdentifier = 999;
    // The top bar's back button, titled in code.
    static constexpr int BackButtonTag = 7001;
    static constexpr double EmptyResultLabelOffset = 550;
    static constexpr CoreGraphics::Float SectionHeaderHeight = 15;
    // The header's banner per orientation. Upright the page is 668 points wide and the banner
    // spans it with the description below; lying (924 wide) the banner leaves room on its
    // right for the details.
    static constexpr CoreGraphics::Size PortraitHeaderSize{668, 327};
    static constexpr CoreGraphics::Size LandscapeHeaderSize{661, 330};
    // Right edges of the top bar's buttons and of the upright season button.
    static constexpr CoreGraphics::Float PortraitButtonsRight = 656;
    static constexpr CoreGraphics::Float LandscapeButtonsRight = 912;
    static constexpr CoreGraphics::Float PortraitSeasonButtonRight = 652;
    static constexpr CoreGraphics::Float ButtonPadding = 34;
    // The season popover's anchor: x (when the season button cannot tell) and the lift off the
    // section header's bottom, per orientation, 310 wide, and the background's arrow offset.
    static constexpr CoreGraphics::Float PortraitPopoverX = 385;
    static constexpr CoreGraphics::Float LandscapePopoverX = 640;
    static constexpr CoreGraphics::Float PortraitPopoverLift = 20;
    static constexpr CoreGraphics::Float LandscapePopoverLift = 30;
    static constexpr CoreGraphics::Float PopoverAnchorWidth = 310;
    static constexpr float PortraitArrowXOffset = 75;
    static constexpr float LandscapeArrowXOffset = 10;

    // init: the header controller is made now; the view comes from the class's nib.
    TVShowItemViewController_iPad();
    // Lets go of the grid: the section's store watch and the table's data source and delegate.
    ~TVShowItemViewController_iPad() override;

    bool favMode() const { return m_favMode; }
    void setFavMode(bool favMode) override { m_favMode = favMode; }
    const Foundation::Value& viewedSeason() const { return m_viewedSeason; }
    void setViewedSeason(const Foundation::Value& season) override { m_viewedSeason = season; }
    const std::shared_ptr<Artwork>& viewedShow() const { return m_viewedShow; }
    const std::shared_ptr<ArtworkHeaderViewController>& headerDetailsVC() const { return m_headerDetailsVC; }
    const std::shared_ptr<EpisodeSection>& episodesSection() const { return m_episodesSection; }
    const std::shared_ptr<APPopoverController>& yellowPopoverController() const
    {
        return m_yellowPopoverController;
    }

    Foundation::Outlet<CommonYellowButton> reportButton{this, "reportButton"};
    Foundation::Outlet<UIKit::View> navigationView{this, "navigationView"};
    Foundation::Outlet<UITableViewWithNoDataHandler> episodesTableView{this, "episodesTableView"};
    Foundation::Outlet<CommonYellowButton> libraryButton{this, "libraryButton"};

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidUnload() override;
    void didReceiveMemoryWarning() override;
    // Closes the season popover and lays the header and the buttons out for the orientation.
    void willRotateToInterfaceOrientation(UIKit::InterfaceOrientation orientation, double duration) override;

    // Makes the show the page's show and fills the header; nothing for no show.
    void showDetailsForTVShow(const std::shared_ptr<Artwork>& show) override;
    // Asks the server for the season's details unless its cache record is younger than an hour.
    void updateTVshowInfo() override;
    // The same for the latest season; a fresh season opens its newest episode at once.
    void updateTVshowInfoForLatestEpisode();
    // Shows viewedSeason (1 when none): season button titles, a new episode section, reload.
    void updateViewedSeason();
    void updateLibraryButtonStatus();
    // In favourites mode, leaves the page when the show is no longer a favourite.
    void refreshFavoriteStatus();
    bool tvShowInFavorite() const;

    bool implementsTvShowInfoUpdated() const override { return true; }
    // The show's details were stored: for this page's show, the page is restored and refilled.
    void tvShowInfoUpdated(const Foundation::Value& tvShowId) override;
    // The same, then the newest episode opens.
    void tvShowInfoForLatestEpisodeUpdated(const Foundation::Value& tvShowId) override;
    void didSelectSeason(const Foundation::Value& season) override;

    void seasonSelectorButtonClicked(const std::shared_ptr<Foundation::Object>& sender);
    void libararyButtonClicked(const std::shared_ptr<Foundation::Object>& sender);
    void reportAProblemButtonClicked(const std::shared_ptr<Foundation::Object>& sender);
    void watchLaterButtonClicked(const std::shared_ptr<Foundation::Object>& sender);
    void removeFromFavButtonClicked(const std::shared_ptr<Foundation::Object>& sender);
    void latestEpisodeButtonClicked(const std::shared_ptr<Foundation::Object>& sender);
    void hideAlert();
    void dismissPopover();

    // The episode grid: one section under the header's selector view; rows from the section.
    int numberOfRowsInSection(UIKit::TableView& tableView, int section) override;
    std::shared_ptr<UIKit::TableViewCell> cellForRowAtIndexPath(UIKit::TableView& tableView,
                                                                const UIKit::IndexPath& indexPath) override;
    std::optional<Float> heightForRowAtIndexPath(UIKit::TableView& tableView,
                                                 const UIKit::IndexPath& indexPath) override;
    std::optional<Float> heightForHeaderInSection(UIKit::TableView& tableView, int section) override;
    std::shared_ptr<UIKit::View> viewForHeaderInSection(UIKit::TableView& tableView, int section) override;
    void didSelectRowAtIndexPath(UIKit::TableView& tableView, const UIKit::IndexPath& indexPath) override;

private:
    // Sends the details request for the season on display behind the overlay; the answer is
    // stored under the show and season of this moment.
    void requestDetails(bool forLatestEpisode);
    // The overlay this page put up goes (never another page's), and the buttons come back.
    void unlock();
    // After a stored answer: unlocked, the header filled again and the grid reloaded.
    void restoreAfterDetails();
    void saveShow() const;
    // Where the favourite confirmation shows: over the family's root container.
    std::shared_ptr<UIKit::View> confirmationHost();
    void reloadGrid();

    bool m_memmoryWarningOccuared = false;
    std::shared_ptr<Artwork> m_viewedShow;
    std::shared_ptr<ArtworkHeaderViewController> m_headerDetailsVC;
    std::shared_ptr<EpisodeSection> m_episodesSection;
    Foundation::Value m_viewedSeason;
    std::shared_ptr<APPopoverController> m_yellowPopoverController;
    bool m_favMode = false;
    std::weak_ptr<ShadeActivityView> m_loadingOverlay;
};
