// One season's episode grid on the tablet show page: the show's episodes of the season, the
// newest first, as rows of episode tiles. Unlike the show grids it is not its table's data
// source: the show page is, and forwards the row count, row heights, cells and selection to
// the section as section 0. It is its fetched-results controller's delegate (a store change
// reloads the table) and its tiles' delegate: a chosen episode opens the episode popup
// (EpisodePopupPresenter), whose closing reloads the grid so every tile is filled again.
//
//     m_episodes = EpisodeSection::create(tableView, self<ViewControllerExtended>(), show, season);
//     int rows = m_episodes->numberOfRowsInSection(*tableView, 0);
//
// Rows hold 3 episodes while the screen last saw a portrait orientation and 4 otherwise, 200
// points high, from the layouts "EpisodeCellPortrait_Pad" and "EpisodeCellLandscape_Pad". The
// phone's show page subclasses it (create<Subclass>).
//
// Main-thread objects.
#pragma once

#include "platform/coredata/FetchedResultsController.h"
#include "platform/coredata/FetchedResultsControllerDelegate.h"
#include "platform/foundation/Value.h"
#include "toolkit/cells/CommonSection.h"
#include "toolkit/cells/EpisodeViewDelegate.h"

#include <memory>

class EpisodeSection : public Foundation::Named<EpisodeSection, "EpisodeSection", CommonSection>,
                       public CoreData::FetchedResultsControllerDelegate,
                       public EpisodeViewDelegate {
public:
    static constexpr const char* PortraitLayout = "EpisodeCellPortrait_Pad";
    static constexpr const char* LandscapeLayout = "EpisodeCellLandscape_Pad";
    static constexpr int PortraitEpisodes = 3;
    static constexpr int LandscapeEpisodes = 4;
    static constexpr float RowHeight = 200;

    // initWithTableView:parentViewController:viewedTVShow:seasonNumber: keeps the table and
    // the screen and fetches the episodes of the show's backendId and the season number, by
    // episodeNumber descending; made, the section watches the fetch.
    template <class Section = EpisodeSection>
    static std::shared_ptr<Section> create(const std::shared_ptr<UIKit::TableView>& tableView,
                                           const std::shared_ptr<ViewControllerExtended>& parent,
                                           const std::shared_ptr<Artwork>& show,
                                           const Foundation::Value& seasonNumber)
    {
        return Object::create<Section>(tableView, parent, show, seasonNumber);
    }
    EpisodeSection(const std::shared_ptr<UIKit::TableView>& tableView,
                   const std::shared_ptr<ViewControllerExtended>& parent,
                   const std::shared_ptr<Artwork>& show, const Foundation::Value& seasonNumber);
    ~EpisodeSection() override;

    const std::shared_ptr<CoreData::FetchedResultsController>& fetchController() const
    {
        return m_fetchController;
    }

    // Opens the popup for the episode; its closing reloads the table.
    void episodeSelected(const std::shared_ptr<Episode>& episode) override;
    // The popup for the newest episode of the season; nothing for an empty season.
    void watchLatestEpisode();
    // episodeCellReuseOrCreateForTableView: the row cell for the current orientation.
    virtual std::shared_ptr<EpisodeCell> episodeCellReuseOrCreateForTableView(UIKit::TableView& tableView);

    void controllerDidChangeContent(CoreData::FetchedResultsController& controller) override;

    int numberOfRowsInSection(UIKit::TableView& tableView, int section) override;
    std::optional<Float> heightForRowAtIndexPath(UIKit::TableView& tableView,
                                                 const UIKit::IndexPath& indexPath) override;
    std::shared_ptr<UIKit::TableViewCell> cellForRowAtIndexPath(UIKit::TableView& tableView,
                                                                const UIKit::IndexPath& indexPath) override;

protected:
    void didCreate() override;
    // Tiles a row; the phone's section has its own number.
    virtual int episodesPerRow() const { return isPortrait() ? PortraitEpisodes : LandscapeEpisodes; }

private:
    std::shared_ptr<CoreData::FetchedResultsController> m_fetchController;
};
