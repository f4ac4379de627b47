// What the two show grids (the catalogue's TVShowSection and the library's MyMoviesSection)
// share beyond every grid section: the fetched-results controller over the shows, which they
// watch and stop watching when they go, and the rows of posters it turns into: as many rows as
// the fetched shows fill, PosterRowHeight high, each cell the grid's own row cell
// (artworkCellReuseOrCreateForTableView) bound to its row of shows with the grid as the tiles'
// delegate. Each grid names its filter, its layouts and what a tapped poster opens.
//
// It names no class of its own: the run time sees the grids as direct kinds of CommonSection.
//
// Main-thread objects.
#pragma once

#include "platform/coredata/FetchedResultsController.h"
#include "platform/coredata/FetchedResultsControllerDelegate.h"
#include "toolkit/cells/ArtworkViewDelegate.h"
#include "toolkit/cells/CommonSection.h"

#include <memory>

namespace Toolkit {

class ShowGridSection : public CommonSection,
                        public CoreData::FetchedResultsControllerDelegate,
                        public ArtworkViewDelegate {
public:
    using CommonSection::CommonSection;
    ~ShowGridSection() override;

    const std::shared_ptr<CoreData::FetchedResultsController>& fetchController() const
    {
        return m_fetchController;
    }

    // artworkCellReuseOrCreateForTableView: the row cell for the current orientation.
    virtual std::shared_ptr<ArtworkCell>
    artworkCellReuseOrCreateForTableView(UIKit::TableView& tableView) = 0;

    int numberOfRowsInSection(UIKit::TableView& tableView, int section) override;
    std::optional<Float> heightForRowAtIndexPath(UIKit::TableView& tableView,
                                                 const UIKit::IndexPath& indexPath) override;
    std::shared_ptr<UIKit::TableViewCell> cellForRowAtIndexPath(UIKit::TableView& tableView,
                                                                const UIKit::IndexPath& indexPath) override;

protected:
    // The grid's fetch, made once the grid is held (initShowGrid).
    void setFetchController(std::shared_ptr<CoreData::FetchedResultsController> controller)
    {
        m_fetchController = std::move(controller);
    }

private:
    std::shared_ptr<CoreData::FetchedResultsController> m_fetchController;
};

} // namespace Toolkit
