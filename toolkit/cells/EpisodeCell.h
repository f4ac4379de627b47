// One row of a season's episode grid: a table cell holding up to four episode tiles
// (EpisodeView), loaded from a row layout (nib) that connects as many tile outlets as its row
// has tiles. Binding a row hands each connected tile its episode (or hides it when its slot is
// empty) and the section as delegate.
//
//     cell->setFirstEpisode(a, b, c, nullptr, section);
//
// An outlet the layout does not connect stays empty and is left alone. Main-thread objects.
#pragma once

#include "platform/foundation/Outlet.h"
#include "platform/uikit/TableViewCell.h"
#include "toolkit/cells/EpisodeView.h"
#include "toolkit/cells/EpisodeViewDelegate.h"

#include <array>
#include <memory>

class Episode;

class EpisodeCell : public Foundation::Named<EpisodeCell, "EpisodeCell", UIKit::TableViewCell> {
public:
    using Tile = std::shared_ptr<EpisodeView>;
    using EpisodePtr = std::shared_ptr<Episode>;

    Foundation::Outlet<EpisodeView> firstView{this, "firstView"};
    Foundation::Outlet<EpisodeView> secondView{this, "secondView"};
    Foundation::Outlet<EpisodeView> thirdView{this, "thirdView"};
    Foundation::Outlet<EpisodeView> fourthView{this, "fourthView"};

    // setFirstEpisode:secondEpisode:thirdEpisode:fourthEpisode:delegate: a slot with an
    // episode: the tile shown, the episode, the delegate; without one: hidden, keeping what it
    // showed.
    void setFirstEpisode(const EpisodePtr& first, const EpisodePtr& second, const EpisodePtr& third,
                         const EpisodePtr& fourth, const std::weak_ptr<EpisodeViewDelegate>& delegate);

    // Rasterised at the main screen's scale.
    void layoutSubviews() override;

private:
};
