#include "toolkit/cells/MyMoviesSection.h"

#include "app/Artwork.h"
#include "app/MyMoviesFilterModel.h"
#include "platform/foundation/Bundle.h"
#include "toolkit/cells/UITableViewWithNoDataHandler.h"

void MyMoviesSection::didCreate()
{
    Named::didCreate();
    auto filter = MyMoviesFilterModel::sharedInstance();
    setFetchController(initShowGrid(filter->fetchPredicate(), filter->fetchSortDescriptors()));
}

void MyMoviesSection::updateFetchedResultsController()
{
    auto filter = MyMoviesFilterModel::sharedInstance();
    refetch(*fetchController(), filter->fetchPredicate(), filter->fetchSortDescriptors());
}

void MyMoviesSection::artworkSelected(const std::shared_ptr<Artwork>& artwork, int32_t)
{
    openShowPage(artwork, true);
}

void MyMoviesSection::controllerDidChangeContent(CoreData::FetchedResultsController&)
{
    reloadTable();
}

int MyMoviesSection::numberOfRowsInSection(UIKit::TableView& tableView, int section)
{
    if (auto* table = dynamic_cast<UITableViewWithNoDataHandler*>(&tableView))
        if (const auto& label = table->emptyResultLabel())
            label->setText(Foundation::localizedString("Movie collection empty"));
    return ShowGridSection::numberOfRowsInSection(tableView, section);
}

std::shared_ptr<ArtworkCell>
MyMoviesSection::artworkCellReuseOrCreateForTableView(UIKit::TableView& tableView)
{
    return posterRowCell(tableView, PortraitLayout, LandscapeLayout);
}
