// The favourites grid of the library: the user's favourite TV shows (or everything, as the
// library filter, MyMoviesFilterModel, says) as rows of posters, latest favourite first. The
// section is the table's data source and delegate, its fetched-results controller's delegate
// (a store change reloads the table) and its tiles' delegate: a tapped poster opens the show
// page in favourites mode. While the grid is empty its table (UITableViewWithNoDataHandler)
// says "Movie collection empty" (localised).
//
//     m_section = MyMoviesSection::create(tableView, navigationController(), self<ViewControllerExtended>());
//     m_section->updateFetchedResultsController(); // after a filter change
//
// Rows hold 4 posters in portrait and 5 in landscape, 278 points high, from the layouts
// "MyArtworkCell_Portrait_iPad" and "MyArtworkCell_Landscape_iPad". The phone's library
// subclasses it (create<Subclass>).
//
// Main-thread objects.
#pragma once

#include "toolkit/cells/ShowGridSection.h"

#include <memory>

class MyMoviesSection
    : public Foundation::Named<MyMoviesSection, "MyMoviesSection", Toolkit::ShowGridSection> {
public:
    static constexpr const char* PortraitLayout = "MyArtworkCell_Portrait_iPad";
    static constexpr const char* LandscapeLayout = "MyArtworkCell_Landscape_iPad";

    // initWithTableView:navigationController:parentController: (no screen:
    // initWithTableView:navigationController:): keeps the three; made, the section becomes the
    // table's data source and delegate and fetches with the library filter's predicate and order.
    template <class Section = MyMoviesSection>
    static std::shared_ptr<Section> create(const std::shared_ptr<UIKit::TableView>& tableView,
                                           const std::shared_ptr<UIKit::NavigationController>& navController,
                                           const std::shared_ptr<ViewControllerExtended>& parent = nullptr)
    {
        return Object::create<Section>(tableView, navController, parent);
    }
    using Named::Named;

    // Fetches again with the library filter's predicate and order; reloads the table when the
    // fetch succeeds.
    virtual void updateFetchedResultsController();
    std::shared_ptr<ArtworkCell> artworkCellReuseOrCreateForTableView(UIKit::TableView& tableView) override;

    // Opens the show page in favourites mode.
    void artworkSelected(const std::shared_ptr<Artwork>& artwork, int32_t type) override;
    void controllerDidChangeContent(CoreData::FetchedResultsController& controller) override;

    // Also sets the table's empty-result text, each time it is asked.
    int numberOfRowsInSection(UIKit::TableView& tableView, int section) override;

protected:
    void didCreate() override;
};
