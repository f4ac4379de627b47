// One season's episode grid on the phone's show page: the tablet's episode section laid out as
// rows of two tiles, 121 points high, from the row layout "EpisodeCell_iPhone" (reused under
// the same identifier). Row r shows the season's episodes 2r and 2r + 1, newest first; a tile
// tap opens the episode popup as on the tablet.
//
//     m_section = EpisodeSection::create<EpisodeSection_iPhone>(table, self<ViewControllerExtended>(),
//                                                               show, season);
//
// Main-thread objects.
#pragma once

#include "toolkit/cells/EpisodeSection.h"

#include <memory>

class EpisodeSection_iPhone
    : public Foundation::Named<EpisodeSection_iPhone, "EpisodeSection_iPhone", EpisodeSection> {
public:
    static constexpr const char* Layout = "EpisodeCell_iPhone";
    static constexpr int EpisodesPerRow = 2;
    static constexpr float PhoneRowHeight = 121;

    using Named::Named;

    // The reused row cell, else a new one from the layout (handed over by episodeCell_Portrait).
    std::shared_ptr<EpisodeCell> episodeCellReuseOrCreateForTableView(UIKit::TableView& tableView) override;

    std::optional<Float> heightForRowAtIndexPath(UIKit::TableView& tableView,
                                                 const UIKit::IndexPath& indexPath) override;

protected:
    // The base section's row count and row filling then give ceil(n / 2) rows of two.
    int episodesPerRow() const override { return EpisodesPerRow; }
};
