// One row of a show grid: a table cell holding up to five show tiles (ArtworkView), loaded
// from a row layout (nib) that connects as many tile outlets as its row has tiles, four in a
// portrait tablet row, five in a landscape one, fewer on the phone. Binding a row hands each
// connected tile its show (or hides it when its slot is empty) and the section as delegate.
//
//     cell->setFirstArtwork(a, b, c, d, nullptr, section);
//
// An outlet the layout does not connect stays empty and is left alone. Main-thread objects.
#pragma once

#include "platform/foundation/Outlet.h"
#include "platform/uikit/TableViewCell.h"
#include "toolkit/cells/ArtworkView.h"
#include "toolkit/cells/ArtworkViewDelegate.h"

#include <array>
#include <memory>

class Artwork;

class ArtworkCell : public Foundation::Named<ArtworkCell, "ArtworkCell", UIKit::TableViewCell> {
public:
    using Tile = std::shared_ptr<ArtworkView>;
    using Show = std::shared_ptr<Artwork>;

    Foundation::Outlet<ArtworkView> firstArtworkView{this, "firstArtworkView"};
    Foundation::Outlet<ArtworkView> secondArtworkView{this, "secondArtworkView"};
    Foundation::Outlet<ArtworkView> thirdArtworkView{this, "thirdArtworkView"};
    Foundation::Outlet<ArtworkView> fourthArtworkView{this, "fourthArtworkView"};
    Foundation::Outlet<ArtworkView> fiveArtworkView{this, "fiveArtworkView"};

    // setFirstArtwork:secondArtwork:thirdArtwork:fourthArtwork:fiveArtwork:delegate: slot i
    // (from 0) with a show: the tile's index i, shown, the show with its own type, the
    // delegate; without one: hidden, keeping what it showed.
    void setFirstArtwork(const Show& first, const Show& second, const Show& third, const Show& fourth,
                         const Show& five, const std::weak_ptr<ArtworkViewDelegate>& delegate);
    // The phone's wide rows: the first two tiles' titles get more room.
    void updateTitleForBigIPhoneItems();

    // Rasterised at the main screen's scale.
    void layoutSubviews() override;

private:
    std::array<Tile, 5> tiles() const;
};
