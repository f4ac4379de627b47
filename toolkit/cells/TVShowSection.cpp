#include "toolkit/cells/TVShowSection.h"

#include "app/Artwork.h"
#include "app/TVShowFilterModel.h"
#include "toolkit/cells/detail/GridRows.h"

TVShowSection::~TVShowSection()
{
    if (m_fetchController)
        m_fetchController->setDelegate({});
}

void TVShowSection::didCreate()
{
    Named::didCreate();
    auto filter = TVShowFilterModel::sharedInstance();
    m_fetchController =
        initShowGrid(filter->fetchPredicateWithSearchText(""), filter->fetchSortDescriptors());
}

void TVShowSection::updateFetchedResultsController(const std::string& searchText)
{
    m_searchedStr = searchText;
    auto filter = TVShowFilterModel::sharedInstance();
    refetch(*m_fetchController, filter->fetchPredicateWithSearchText(m_searchedStr),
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

int TVShowSection::numberOfRowsInSection(UIKit::TableView&, int)
{
    return Toolkit::detail::rowCount(m_fetchController->fetchedObjects().size(), postersPerRow());
}

std::optional<UIKit::TableViewDelegate::Float> TVShowSection::heightForRowAtIndexPath(UIKit::TableView&,
                                                                                      const UIKit::IndexPath&)
{
    return PosterRowHeight;
}

std::shared_ptr<ArtworkCell> TVShowSection::artworkCellReuseOrCreateForTableView(UIKit::TableView& tableView)
{
    return posterRowCell(tableView, PortraitLayout, LandscapeLayout);
}

std::shared_ptr<UIKit::TableViewCell> TVShowSection::cellForRowAtIndexPath(UIKit::TableView& tableView,
                                                                           const UIKit::IndexPath& indexPath)
{
    auto cell = artworkCellReuseOrCreateForTableView(tableView);
    if (cell)
        bindPosterRow(*cell, m_fetchController->fetchedObjects(), indexPath.row);
    return cell;
}
