// The catalogue grid: the table of active TV shows as rows of posters, filtered and sorted as
// the catalogue filter (TVShowFilterModel) says and narrowed by the search text. The section
// is the table's data source and delegate, the delegate of its fetched-results controller on
// the store's main context (so a catalogue import saved in the background reloads the grid,
// still narrowed by the search text last applied), and the delegate of its tiles: a tapped
// poster opens the show page on the navigation controller.
//
//     m_section = TVShowSection::create(tableView, navigationController(), self<ViewControllerExtended>());
//     m_section->updateFetchedResultsController(searchField->text()); // after a search or filter change
//
// Rows hold 4 posters while the screen last saw a portrait orientation and 5 otherwise, 278
// points high, from the layouts "ArtworkCell_Portrait_iPad" and "ArtworkCell_Landscape_iPad".
// A rotation needs only a reload. The phone's catalogue subclasses it (create<Subclass>) and
// replaces the row hooks and the show page.
//
// Main-thread objects.
#pragma once

#include "toolkit/cells/ShowGridSection.h"

#include <memory>
#include <string>

class TVShowSection : public Foundation::Named<TVShowSection, "TVShowSection", Toolkit::ShowGridSection> {
public:
    static constexpr const char* PortraitLayout = "ArtworkCell_Portrait_iPad";
    static constexpr const char* LandscapeLayout = "ArtworkCell_Landscape_iPad";

    // initWithTableView:navigationController:parentController: (no screen:
    // initWithTableView:navigationController:): keeps the three; made, the section becomes the
    // table's data source and delegate and fetches the shows for an empty search text in the
    // current order.
    template <class Section = TVShowSection>
    static std::shared_ptr<Section> create(const std::shared_ptr<UIKit::TableView>& tableView,
                                           const std::shared_ptr<UIKit::NavigationController>& navController,
                                           const std::shared_ptr<ViewControllerExtended>& parent = nullptr)
    {
        return Object::create<Section>(tableView, navController, parent);
    }
    using Named::Named;

    const std::string& searchedStr() const { return m_searchedStr; }
    void setSearchedStr(std::string text) { m_searchedStr = std::move(text); }

    // Keeps the text, fetches again with the filter's predicate for it and its order, and
    // reloads the table when the fetch succeeds.
    virtual void updateFetchedResultsController(const std::string& searchText);
    // Opens the tablet show page for the show.
    virtual void showDetailsForArtwork(const std::shared_ptr<Artwork>& artwork);
    std::shared_ptr<ArtworkCell> artworkCellReuseOrCreateForTableView(UIKit::TableView& tableView) override;

    void artworkSelected(const std::shared_ptr<Artwork>& artwork, int32_t type) override;
    // The store changed: fetched again with the search text kept.
    void controllerDidChangeContent(CoreData::FetchedResultsController& controller) override;

protected:
    void didCreate() override;

private:
    std::string m_searchedStr;
};
