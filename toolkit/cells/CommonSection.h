// The base of the grid sections: a plain object (not a view) that serves a table as its data
// source and delegate and turns fetched objects into rows of tiles. It reaches the table, the
// navigation controller a tapped show is pushed on and the screen whose orientation chooses
// the tiles a row holds, all weakly: the screen owns the section. Row layouts (nibs) loaded
// with the section as owner hand their new cell to one of its outlets.
//
// Alone it answers one section of one row with no cell and ignores selection; the grid
// sections (TVShowSection, MyMoviesSection, EpisodeSection, NewsSection) and the phone
// screens' subclasses of them answer for real. Those are made with Object::create (through
// their own create functions): their constructors keep the references, and didCreate, once
// the section is held, makes it the listener of its table, fetch and model.
//
// Main-thread objects.
#pragma once

#include "app/DeviceFamily.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Outlet.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/TableViewDataSource.h"
#include "platform/uikit/TableViewDelegate.h"
#include "toolkit/cells/ArtworkCell.h"
#include "toolkit/cells/EpisodeCell.h"
#include "toolkit/controllers/ViewControllerExtended.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class Artwork;

namespace CoreData {
class FetchedResultsController;
class ManagedObject;
class Predicate;
class SortDescriptor;
} // namespace CoreData

class CommonSection : public Foundation::Named<CommonSection, "CommonSection">,
                      public UIKit::TableViewDataSource,
                      public UIKit::TableViewDelegate {
public:
    // initWithTableView: (and the initialisers of the grids with the other references): stores them.
    explicit CommonSection(std::weak_ptr<UIKit::TableView> tableView = {},
                           std::weak_ptr<UIKit::NavigationController> navController = {},
                           std::weak_ptr<ViewControllerExtended> parent = {});

    std::shared_ptr<UIKit::TableView> tableView() const { return m_tableView.lock(); }
    void setTableView(std::weak_ptr<UIKit::TableView> tableView) { m_tableView = std::move(tableView); }
    std::shared_ptr<UIKit::NavigationController> navController() const { return m_navController.lock(); }
    void setNavController(std::weak_ptr<UIKit::NavigationController> controller)
    {
        m_navController = std::move(controller);
    }
    std::shared_ptr<ViewControllerExtended> parentViewController() const
    {
        return m_parentViewController.lock();
    }
    void setParentViewController(std::weak_ptr<ViewControllerExtended> controller)
    {
        m_parentViewController = std::move(controller);
    }
    // Kept for the phone catalogue's subclass, which counts its wide rows here.
    int32_t bigItemsCellsCount() const { return m_bigItemsCellsCount; }
    void setBigItemsCellsCount(int32_t count) { m_bigItemsCellsCount = count; }

    // The outlets row layouts fill.
    Foundation::Outlet<EpisodeCell> episodeCell_Landscape{this, "episodeCell_Landscape"};
    Foundation::Outlet<EpisodeCell> episodeCell_Portrait{this, "episodeCell_Portrait"};
    Foundation::Outlet<ArtworkCell> artWorkCell{this, "artWorkCell"};
    Foundation::Outlet<ArtworkCell> artWorkCell_Landscape{this, "artWorkCell_Landscape"};
    Foundation::Outlet<ArtworkCell> artWorkCell_Portrait{this, "artWorkCell_Portrait"};

    // The defaults the grid sections replace.
    int numberOfSectionsInTableView(UIKit::TableView& tableView) override;
    int numberOfRowsInSection(UIKit::TableView& tableView, int section) override;
    std::shared_ptr<UIKit::TableViewCell> cellForRowAtIndexPath(UIKit::TableView& tableView,
                                                                const UIKit::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(UIKit::TableView& tableView, const UIKit::IndexPath& indexPath) override;

protected:
    // What the show grids do once made: the section becomes its table's data source and
    // delegate, and answers a fetched controller over the shows that it watches.
    std::shared_ptr<CoreData::FetchedResultsController>
    initShowGrid(std::optional<CoreData::Predicate> predicate,
                 const std::vector<CoreData::SortDescriptor>& sortDescriptors);
    // The controller with this section (a fetched-results controller delegate) as its delegate.
    std::shared_ptr<CoreData::FetchedResultsController>
    watched(std::shared_ptr<CoreData::FetchedResultsController> controller);
    // Puts the predicate and the order into the controller's request and fetches; reloads the
    // table when the fetch succeeds.
    void refetch(CoreData::FetchedResultsController& controller, std::optional<CoreData::Predicate> predicate,
                 std::vector<CoreData::SortDescriptor> sortDescriptors);
    void reloadTable();

    // The screen last saw a portrait orientation (no screen: landscape).
    bool isPortrait() const;
    // Opens a new show page of the family for the show on the navigation controller, in this
    // order: made, favourites mode (only when asked), its view loaded at full alpha, the season
    // to view, pushed with animation, the show's details shown, then refreshed. The toolkit's
    // grids open the tablet's page; the phone's sections name their family.
    void openShowPage(const std::shared_ptr<Artwork>& artwork, bool favMode,
                      DeviceFamily::Kind family = DeviceFamily::Kind::Tablet);

    // The show grids (catalogue and favourites): 4 posters a row in portrait, 5 in landscape,
    // rows 278 points high, row cells from the layout named for the orientation, which hands
    // the cell to artWorkCell_Portrait or artWorkCell_Landscape.
    static constexpr int PortraitPosters = 4;
    static constexpr int LandscapePosters = 5;
    static constexpr float PosterRowHeight = 278;
    int postersPerRow() const { return isPortrait() ? PortraitPosters : LandscapePosters; }
    std::shared_ptr<ArtworkCell> posterRowCell(UIKit::TableView& tableView, const std::string& portraitLayout,
                                               const std::string& landscapeLayout);
    // Binds the row of the fetched shows to the cell, this section as the tiles' delegate.
    void bindPosterRow(ArtworkCell& cell, const std::vector<std::shared_ptr<CoreData::ManagedObject>>& shows,
                       int row);

private:
    std::weak_ptr<UIKit::TableView> m_tableView;
    std::weak_ptr<UIKit::NavigationController> m_navController;
    int32_t m_bigItemsCellsCount = 0;
    std::weak_ptr<ViewControllerExtended> m_parentViewController;
};
