#include "toolkit/cells/ArtworkCell.h"

#include "app/Artwork.h"
#include "platform/foundation/ThreadChecker.h"
#include "toolkit/cells/GridRows.h"

std::array<ArtworkCell::Tile, 5> ArtworkCell::tiles() const
{
    return {firstArtworkView(), secondArtworkView(), thirdArtworkView(), fourthArtworkView(),
            fiveArtworkView()};
}

void ArtworkCell::setFirstArtwork(const Show& first, const Show& second, const Show& third,
                                  const Show& fourth, const Show& five,
                                  const std::weak_ptr<ArtworkViewDelegate>& delegate)
{
    Foundation::checkMainThread();
    const std::array<Show, 5> shows{first, second, third, fourth, five};
    const std::array<Tile, 5> tiles = this->tiles();
    for (size_t i = 0; i < tiles.size(); ++i) {
        const Tile& tile = tiles[i];
        if (!tile)
            continue;
        if (!shows[i]) {
            tile->setHidden(true);
            continue;
        }
        tile->setIndex(int32_t(i));
        tile->setHidden(false);
        tile->setData(shows[i], shows[i]->type());
        tile->setDelegate(delegate);
    }
}

void ArtworkCell::updateTitleForBigIPhoneItems()
{
    Foundation::checkMainThread();
    for (const Tile& tile : {firstArtworkView(), secondArtworkView()})
        if (tile)
            tile->updateTitleForBigIPhoneItems();
}

void ArtworkCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    Toolkit::GridRows::rasterizeAtScreenScale(*this);
}
