#include "screens/iphone/MyMoviesSection_iPhone.h"

#include "app/Artwork.h"
#include "toolkit/cells/GridRows.h"

std::shared_ptr<ArtworkCell>
MyMoviesSection_iPhone::artworkCellReuseOrCreateForTableView(UIKit::TableView& tableView)
{
    return std::dynamic_pointer_cast<ArtworkCell>(Toolkit::GridRows::reuseOrLoadRowCell(
        tableView, ReuseIdentifier, Layout, self<MyMoviesSection_iPhone>(),
        [this]() -> std::shared_ptr<UIKit::TableViewCell> {
            auto cell = artWorkCell();
            artWorkCell.reset();
            return cell;
        }));
}

std::optional<UIKit::TableViewDelegate::Float>
MyMoviesSection_iPhone::heightForRowAtIndexPath(UIKit::TableView&, const UIKit::IndexPath&)
{
    return RowHeight;
}

int MyMoviesSection_iPhone::numberOfRowsInSection(UIKit::TableView&, int)
{
    return Toolkit::GridRows::rowCount(fetchController()->fetchedObjects().size(), PostersPerRow);
}

std::shared_ptr<UIKit::TableViewCell>
MyMoviesSection_iPhone::cellForRowAtIndexPath(UIKit::TableView& tableView, const UIKit::IndexPath& indexPath)
{
    auto cell = artworkCellReuseOrCreateForTableView(tableView);
    if (!cell)
        return nullptr;
    auto shows = Toolkit::GridRows::rowObjects<Artwork>(fetchController()->fetchedObjects(), indexPath.row,
                                                        PostersPerRow, PostersPerRow);
    cell->setFirstArtwork(shows[0], shows[1], shows[2], nullptr, nullptr,
                          std::weak_ptr<ArtworkViewDelegate>(self<MyMoviesSection_iPhone>()));
    return cell;
}

void MyMoviesSection_iPhone::artworkSelected(const std::shared_ptr<Artwork>& artwork, int32_t)
{
    openShowPage(artwork, true, DeviceFamily::Kind::Phone);
}
