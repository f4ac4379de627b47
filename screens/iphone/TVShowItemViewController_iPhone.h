// The phone page of one TV show, pushed on the catalogue's or the library's navigation
// controller by the grid sections (the phone's ShowPage, installed when the screens register
// their classes): a header with the show's banner, title
// and genres, the season button and the button that opens the full description, the
// favourite and problem-report icons in the navigation bar, and the chosen season's episodes
// two a row (EpisodeSection_iPhone). The season is chosen on a wheel (SeasonsPickerView_iPhone)
// raised as the keyboard of a hidden text field, with a "Done" bar above it; turning the wheel
// remembers the season in the show's record at once, "Done" shows and refreshes it.
//
// Opening order (every caller):
//     auto page = std::make_shared<TVShowItemViewController_iPhone>();
//     page->setFavMode(true);                      // opened from the favourites only
//     page->view()->setAlpha(1);
//     page->setViewedSeason(show->seasonNumberToView());
//     navigation->pushViewController(page, true);
//     page->showDetailsForTVShow(show);
//     page->updateTVshowInfo();
//
// A season's details are asked from the server at most once an hour (UpdateCacheModel); while
// a request runs the page is covered by the loading overlay and has no navigation-bar icons.
// Each request remembers the show and the season it was sent for, stores its answer under
// those, and restores the page that sent it when the answer is stored (or when none came),
// whichever page the catalogue model's single show delegate is by then.
//
// Main-thread objects.
#pragma once

#include "app/DataModelTVShowDelegate.h"
#include "platform/foundation/Outlet.h"
#include "platform/foundation/Value.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TableViewDataSource.h"
#include "platform/uikit/TableViewDelegate.h"
#include "platform/uikit/TextField.h"
#include "toolkit/activity/ActivityIndicatorView.h"
#include "toolkit/cells/UITableViewWithNoDataHandler.h"
#include "toolkit/controllers/ShowPage.h"
#include "toolkit/controls/SeasonSelectorButton.h"

#include <memory>
#include <optional>
#include <string>

class Artwork;
class EpisodeSection_iPhone;
class SeasonsPickerView_iPhone;

namespace Foundation {
class OperationQueue;
}

class TVShowItemViewController_iPhone
    : public Foundation::Named<TVShowItemViewController_iPhone, "TVShowItemViewController_iPhone", ShowPage>,
      public DataModelTVShowDelegate,
      public UIKit::TableViewDataSource,
      public UIKit::TableViewDelegate {
public:
    // Registers the class and its nib actions with the run time (the module's registerClasses
    // calls it).
    static void registerNibBindings();

    static constexpr CoreGraphics::Float PickerHeight = 216;
    static constexpr CoreGraphics::Float DoneSpaceWidth = 245;
    static constexpr CoreGraphics::Float EmptyLabelDrop = 130;
    static constexpr CoreGraphics::Float SeasonButtonRight = 313;
    static constexpr CoreGraphics::Float MoreButtonGap = 34;
    static constexpr CoreGraphics::Float TitleGap = 4;
    static constexpr float BannerLength = 320;

    TVShowItemViewController_iPhone();
    ~TVShowItemViewController_iPhone() override;

    bool favMode() const { return m_favMode; }
    void setFavMode(bool favMode) override { m_favMode = favMode; }
    const Foundation::Value& viewedSeason() const { return m_viewedSeason; }
    void setViewedSeason(const Foundation::Value& season) override { m_viewedSeason = season; }
    const std::shared_ptr<Artwork>& viewedShow() const { return m_viewedShow; }
    const std::shared_ptr<EpisodeSection_iPhone>& episodesSection() const { return m_episodesSection; }
    const std::shared_ptr<SeasonsPickerView_iPhone>& selectionPickerView() const
    {
        return m_selectionPickerView;
    }
    const std::shared_ptr<Foundation::OperationQueue>& updateOperationQueue() const
    {
        return m_updateOperationQueue;
    }

    // The nib's outlets.
    Foundation::Outlet<UIKit::Button> moreButton{this, "moreButton"};
    Foundation::Outlet<UITableViewWithNoDataHandler> showTableView{this, "showTableView"};
    Foundation::Outlet<UIKit::View> headerView{this, "headerView"};
    Foundation::Outlet<ActivityIndicatorView> indicatorView{this, "indicatorView"};
    Foundation::Outlet<SeasonSelectorButton> selectSeasonButton{this, "selectSeasonButton"};
    Foundation::Outlet<UIKit::TextField> fakeSeasonTextField{this, "fakeSeasonTextField"};
    Foundation::Outlet<UIKit::ImageView> bannerImageView{this, "bannerImageView"};
    Foundation::Outlet<UIKit::Label> showCatsLabel{this, "showCatsLabel"};
    Foundation::Outlet<UIKit::Label> showTitleLabel{this, "showTitleLabel"};

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidUnload() override;
    void didReceiveMemoryWarning() override;

    // Nothing for no show; otherwise makes it the page's show and fills the header.
    void showDetailsForTVShow(const std::shared_ptr<Artwork>& show) override;
    // Shows viewedSeason (1 when none): a new episode section, the season button's title and
    // the header's layout.
    void updateViewedSeason();
    // Asks for the season's details unless they are less than an hour old.
    void updateTVshowInfo() override;
    // The favourite and report icons; in favourites mode a show that stopped being a favourite
    // pops to the root.
    void refreshNavigationButtons();

    bool implementsTvShowInfoUpdated() const override { return true; }
    // For the page's show: the overlay goes, the icons return, the header is filled again.
    void tvShowInfoUpdated(const Foundation::Value& tvShowId) override;

    // Actions.
    void selectSeasonButtonClicked(const std::shared_ptr<Foundation::Object>& sender);
    void seasonSelectedButtonClicked();
    void moreDescriptionButtonClicked(const std::shared_ptr<Foundation::Object>& sender);
    void watchLaterButtonClicked(const std::shared_ptr<Foundation::Object>& sender);
    void removeFromFavButtonClicked(const std::shared_ptr<Foundation::Object>& sender);
    void reportProblemButtonClicked();
    void leftBarButtonClicked();
    void hideAlert();

    int numberOfRowsInSection(UIKit::TableView& tableView, int section) override;
    std::shared_ptr<UIKit::TableViewCell> cellForRowAtIndexPath(UIKit::TableView& tableView,
                                                                const UIKit::IndexPath& indexPath) override;
    std::optional<Float> heightForRowAtIndexPath(UIKit::TableView& tableView,
                                                 const UIKit::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(UIKit::TableView& tableView, const UIKit::IndexPath& indexPath) override;

private:
    // Stores a details answer under the show and season the request was sent for, then
    // restores this page.
    void storeDetails(const Foundation::Value& showId, const Foundation::Dictionary& details,
                      const Foundation::Value& season);
    // The end of a request of this page: its overlay (if it still covers this page) goes and
    // the icons return.
    void detailsRequestEnded();
    void reloadGrid();
    // Changes the favourite fields, saves, shows the confirmation and refreshes the icons.
    void changeFavorite(bool favorite);

    bool m_memmoryWarningOccuared = false;
    std::shared_ptr<SeasonsPickerView_iPhone> m_selectionPickerView;
    bool m_favMode = false;
    Foundation::Value m_viewedSeason;
    std::shared_ptr<Artwork> m_viewedShow;
    std::shared_ptr<EpisodeSection_iPhone> m_episodesSection;
    std::shared_ptr<Foundation::OperationQueue> m_updateOperationQueue;
    // Details requests sent and not yet answered.
    int m_requestsInFlight = 0;
};
