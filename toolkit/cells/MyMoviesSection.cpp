#include "toolkit/cells/MyMoviesSection.h"

#include "app/Artwork.h"
#include "app/MyMoviesFilterModel.h"
#include "platform/foundation/Bundle.h"
#include "toolkit/cells/UITableViewWithNoDataHandler.h"
#include "toolkit/cells/detail/GridRows.h"

MyMoviesSection::~MyMoviesSection()
{
    if (m_fetchController)
        m_fetchController->setDelegate({});
}

void MyMoviesSection::didCreate()
{
    Named::didCreate();
    auto filter = MyMoviesFilterModel::sharedInstance();
    m_fetchController = initShowGrid(filter->fetchPredicate(), filter->fetchSortDescriptors());
}

void MyMoviesSection::updateFetchedResultsController()
{
    auto filter = MyMoviesFilterModel::sharedInstance();
    refetch(*m_fetchController, filter->fetchPredicate(), filter->fetchSortDescriptors());
}

void MyMoviesSection::artworkSelected(const std::shared_ptr<Artwork>& artwork, int32_t)
{
    openShowPage(artwork, true);
}

void MyMoviesSection::controllerDidChangeContent(CoreData::FetchedResultsController&)
{
    reloadTable();
}

int MyMoviesSection::numberOfRowsInSection(UIKit::TableView& tableView, int)
{
    if (auto* table = dynamic_cast<UITableViewWithNoDataHandler*>(&tableView))
        if (const auto& label = table->emptyResultLabel())
            label->setText(Foundation::localizedString("Movie collection empty"));
    return Toolkit::detail::rowCount(m_fetchController->fetchedObjects().size(), postersPerRow());
}

std::optional<UIKit::TableViewDelegate::Float>
MyMoviesSection::heightForRowAtIndexPath(UIKit::TableView&, const UIKit::IndexPath&)
{
    return PosterRowHeight;
}

std::shared_ptr<ArtworkCell>
MyMoviesSection::artworkCellReuseOrCreateForTableView(UIKit::TableView& tableView)
{
    return posterRowCell(tableView, PortraitLayout, LandscapeLayout);
}

std::shared_ptr<UIKit::TableViewCell>
MyMoviesSection::cellForRowAtIndexPath(UIKit::TableView& tableView, const UIKit::IndexPath& indexPath)
{
    auto cell = artworkCellReuseOrCreateForTableView(tableView);
    if (cell)
        bindPosterRow(*cell, m_fetchController->fetchedObjects(), indexPath.row);
    return cell;
}
