// The phone's catalogue grid: the catalogue section (TVShowSection) laid out as up to four big
// rows of two posters (236 points high, layout "BigArtworkCell_iPhone") followed by rows of
// three (156 points, layout "ArtworkCell_iPhone"), opening the phone's show page. With n shows
// fetched there are big = min(4, ceil(n / 2)) big rows and ceil((n - 2 big) / 3) small ones;
// small row r holds the shows 3r - 4 to 3r - 2.
//
//     m_section = TVShowSection::create<TVShowSection_IPhone>(table, navigationController());
//
// Main-thread objects.
#pragma once

#include "toolkit/cells/TVShowSection.h"

#include <memory>

class TVShowSection_IPhone
    : public Foundation::Named<TVShowSection_IPhone, "TVShowSection_IPhone", TVShowSection> {
public:
    static constexpr int MaxBigRows = 4;
    static constexpr float BigRowHeight = 236;
    static constexpr float SmallRowHeight = 156;
    static constexpr const char* BigReuseIdentifier = "ArtworkCell_Big";
    static constexpr const char* SmallReuseIdentifier = "ArtworkCell";
    static constexpr const char* BigLayout = "BigArtworkCell_iPhone";
    static constexpr const char* SmallLayout = "ArtworkCell_iPhone";

    using Named::Named;

    // Also stores the number of big rows in bigItemsCellsCount.
    int numberOfRowsInSection(UIKit::TableView& tableView, int section) override;
    std::optional<Float> heightForRowAtIndexPath(UIKit::TableView& tableView,
                                                 const UIKit::IndexPath& indexPath) override;
    std::shared_ptr<UIKit::TableViewCell> cellForRowAtIndexPath(UIKit::TableView& tableView,
                                                                const UIKit::IndexPath& indexPath) override;
    // artworkCellReuseOrCreateForTableView:forIndexPath: the row kind's reused cell, else a
    // new one from the row kind's layout.
    using TVShowSection::artworkCellReuseOrCreateForTableView;
    std::shared_ptr<ArtworkCell> artworkCellReuseOrCreateForTableView(UIKit::TableView& tableView,
                                                                      const UIKit::IndexPath& indexPath);
    void showDetailsForArtwork(const std::shared_ptr<Artwork>& artwork) override;

    // The number of big rows for n shows.
    static int bigRows(size_t shows);

private:
    bool isBigRow(int row) const { return row < bigItemsCellsCount(); }
};
