// The phone's favourites grid: the library's favourite shows (MyMoviesSection) three a row,
// 156 points high, from the layout "MyMoviesCell_iPhone" (reuse identifier "MyArtworkCell");
// a tapped poster opens the phone's show page in favourites mode.
//
//     m_section = MyMoviesSection::create<MyMoviesSection_iPhone>(table, navigationController);
//
// Main-thread objects.
#pragma once

#include "toolkit/cells/MyMoviesSection.h"

#include <memory>

class MyMoviesSection_iPhone
    : public Foundation::Named<MyMoviesSection_iPhone, "MyMoviesSection_iPhone", MyMoviesSection> {
public:
    static constexpr int PostersPerRow = 3;
    static constexpr float RowHeight = 156;
    static constexpr const char* ReuseIdentifier = "MyArtworkCell";
    static constexpr const char* Layout = "MyMoviesCell_iPhone";

    using Named::Named;

    std::shared_ptr<ArtworkCell> artworkCellReuseOrCreateForTableView(UIKit::TableView& tableView) override;
    std::optional<Float> heightForRowAtIndexPath(UIKit::TableView& tableView,
                                                 const UIKit::IndexPath& indexPath) override;
    int numberOfRowsInSection(UIKit::TableView& tableView, int section) override;
    std::shared_ptr<UIKit::TableViewCell> cellForRowAtIndexPath(UIKit::TableView& tableView,
                                                                const UIKit::IndexPath& indexPath) override;
    void artworkSelected(const std::shared_ptr<Artwork>& artwork, int32_t type) override;
};
