#include "toolkit/cells/TVShowSection.h"

#include "app/Artwork.h"
#include "app/TVShowFilterModel.h"

void TVShowSection::didCreate()
{
    Named::didCreate();
    auto filter = TVShowFilterModel::sharedInstance();
    setFetchController(
        initShowGrid(filter->fetchPredicateWithSearchText(""), filter->fetchSortDescriptors()));
}

void TVShowSection::updateFetchedResultsController(const std::string& searchText)
{
    m_searchedStr = searchText;
    auto filter = TVShowFilterModel::sharedInstance();
    refetch(*fetchController(), filter->fetchPredicateWithSearchText(m_searchedStr),
            filter->fetchSortDescriptors());
}

void TVShowSection::showDetailsForArtwork(const std::shared_ptr<Artwork>& artwork)
{
    openShowPage(artwork, false);
}

void TVShowSection::artworkSelected(const std::shared_ptr<Artwork>& artwork, int32_t)
{
    showDetailsForArtwork(artwork);
}

void TVShowSection::controllerDidChangeContent(CoreData::FetchedResultsController&)
{
    updateFetchedResultsController(m_searchedStr);
}

std::shared_ptr<ArtworkCell> TVShowSection::artworkCellReuseOrCreateForTableView(UIKit::TableView& tableView)
{
    return posterRowCell(tableView, PortraitLayout, LandscapeLayout);
}
