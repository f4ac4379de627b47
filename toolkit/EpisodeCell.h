// One row of a season's episode grid: a table cell holding up to four episode tiles
// (EpisodeView), loaded from a row layout (nib) that connects as many tile outlets as its row
// has tiles. Binding a row hands each connected tile its episode (or hides it when its slot is
// empty) and the section as delegate.
//
//     cell->setFirstEpisode(a, b, c, nullptr, section);
//
// An outlet the layout does not connect stays empty and is left alone. Main-thread objects.
#pragma once

#include "platform/uikit/TableViewCell.h"
#include "toolkit/EpisodeView.h"
#include "toolkit/EpisodeViewDelegate.h"

#include <array>
#include <memory>

class Episode;

class EpisodeCell : public Foundation::Named<EpisodeCell, "EpisodeCell", UIKit::TableViewCell> {
public:
    using Tile = std::shared_ptr<EpisodeView>;
    using EpisodePtr = std::shared_ptr<Episode>;

    Tile firstView() const { return m_firstView.lock(); }
    void setFirstView(std::weak_ptr<EpisodeView> tile) { m_firstView = std::move(tile); }
    Tile secondView() const { return m_secondView.lock(); }
    void setSecondView(std::weak_ptr<EpisodeView> tile) { m_secondView = std::move(tile); }
    Tile thirdView() const { return m_thirdView.lock(); }
    void setThirdView(std::weak_ptr<EpisodeView> tile) { m_thirdView = std::move(tile); }
    Tile fourthView() const { return m_fourthView.lock(); }
    void setFourthView(std::weak_ptr<EpisodeView> tile) { m_fourthView = std::move(tile); }

    // setFirstEpisode:secondEpisode:thirdEpisode:fourthEpisode:delegate: a slot with an
    // episode: the tile shown, the episode, the delegate; without one: hidden, keeping what it
    // showed.
    void setFirstEpisode(const EpisodePtr& first, const EpisodePtr& second, const EpisodePtr& third,
                         const EpisodePtr& fourth, const std::weak_ptr<EpisodeViewDelegate>& delegate);

    // Rasterised at the main screen's scale.
    void layoutSubviews() override;

private:
    std::weak_ptr<EpisodeView> m_firstView;
    std::weak_ptr<EpisodeView> m_secondView;
    std::weak_ptr<EpisodeView> m_thirdView;
    std::weak_ptr<EpisodeView> m_fourthView;
};
