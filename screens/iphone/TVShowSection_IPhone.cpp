#include "screens/iphone/TVShowSection_IPhone.h"

#include "app/Artwork.h"
#include "platform/uikit/Nib.h"

#include <algorithm>
#include <cmath>

int TVShowSection_IPhone::bigRows(size_t shows)
{
    return std::min(MaxBigRows, int(std::ceil(double(shows) * 0.5)));
}

int TVShowSection_IPhone::numberOfRowsInSection(UIKit::TableView&, int)
{
    size_t n = fetchController()->fetchedObjects().size();
    int big = bigRows(n);
    setBigItemsCellsCount(big);
    double rest = double(n) - 2.0 * big;
    return big + (rest > 0 ? int(std::ceil(rest / 3.0)) : 0);
}

std::optional<UIKit::TableViewDelegate::Float>
TVShowSection_IPhone::heightForRowAtIndexPath(UIKit::TableView&, const UIKit::IndexPath& indexPath)
{
    return isBigRow(indexPath.row) ? BigRowHeight : SmallRowHeight;
}

std::shared_ptr<ArtworkCell>
TVShowSection_IPhone::artworkCellReuseOrCreateForTableView(UIKit::TableView& tableView,
                                                           const UIKit::IndexPath& indexPath)
{
    bool big = isBigRow(indexPath.row);
    if (auto reused = std::dynamic_pointer_cast<ArtworkCell>(
            tableView.dequeueReusableCellWithIdentifier(big ? BigReuseIdentifier : SmallReuseIdentifier)))
        return reused;
    // The layout's objects hold the new cell until the weak outlet has handed it over.
    UIKit::Nib::Objects objects =
        UIKit::loadNibNamed(nullptr, big ? BigLayout : SmallLayout, self<TVShowSection_IPhone>());
    auto cell = artWorkCell();
    artWorkCell.reset();
    return cell;
}

std::shared_ptr<UIKit::TableViewCell>
TVShowSection_IPhone::cellForRowAtIndexPath(UIKit::TableView& tableView, const UIKit::IndexPath& indexPath)
{
    auto cell = artworkCellReuseOrCreateForTableView(tableView, indexPath);
    if (!cell)
        return nullptr;
    const auto& shows = fetchController()->fetchedObjects();
    auto show = [&](int index) -> std::shared_ptr<Artwork> {
        if (index < 0 || size_t(index) >= shows.size())
            return nullptr;
        return std::dynamic_pointer_cast<Artwork>(shows[size_t(index)]);
    };
    auto delegate = std::weak_ptr<ArtworkViewDelegate>(self<TVShowSection_IPhone>());
    int r = indexPath.row;
    if (isBigRow(r)) {
        cell->setFirstArtwork(show(2 * r), show(2 * r + 1), nullptr, nullptr, nullptr, delegate);
        cell->updateTitleForBigIPhoneItems();
    } else {
        cell->setFirstArtwork(show(3 * r - 4), show(3 * r - 3), show(3 * r - 2), nullptr, nullptr, delegate);
    }
    return cell;
}

void TVShowSection_IPhone::showDetailsForArtwork(const std::shared_ptr<Artwork>& artwork)
{
    openShowPage(artwork, false, DeviceFamily::Kind::Phone);
}
