// The grid's row cells as their layouts make them: binding a row to its tiles, hiding the
// tiles of empty slots, the tiles' places in the row, and the rasterised layer.
#include "toolkit/cells/ArtworkCell.h"
#include "toolkit/cells/EpisodeCell.h"

#include "platform/uikit/Nib.h"
#include "platform/uikit/Screen.h"
#include "toolkit/tests/GridTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace GridTesting;

namespace {

template <class Cell> std::shared_ptr<Cell> rowCellFromLayout(const std::string& name)
{
    Foundation::ErrorPtr error;
    auto nib = UIKit::Nib::nibWithNibName(name, nullptr, &error);
    auto objects = nib ? nib->instantiateWithOwner(nullptr, {}, &error) : std::nullopt;
    EXPECT_TRUE(objects) << name << ": " << (error ? error->description() : "");
    return objects ? std::dynamic_pointer_cast<Cell>(objects->front()) : nullptr;
}

struct RowDelegate : ArtworkViewDelegate, EpisodeViewDelegate {
    void artworkSelected(const std::shared_ptr<Artwork>&, int32_t) override {}
    void episodeSelected(const std::shared_ptr<Episode>&) override {}
};

class CellTest : public GridTest {
protected:
    std::vector<std::shared_ptr<Artwork>> shows(int count)
    {
        std::vector<std::shared_ptr<Artwork>> made;
        for (int i = 1; i <= count; ++i)
            made.push_back(addShow(i, "Шоу " + std::to_string(i)));
        return made;
    }

    std::shared_ptr<RowDelegate> delegate = std::make_shared<RowDelegate>();
};

TEST_F(CellTest, APosterRowShowsOneShowATileAndNumbersItsTiles)
{
    struct Case {
        std::string layout;
        size_t tiles;
        double width;
    };
    for (const Case& c :
         {Case{"ArtworkCell_Portrait_iPad", 4, 668}, Case{"ArtworkCell_Landscape_iPad", 5, 924},
          Case{"MyArtworkCell_Portrait_iPad", 4, 668}, Case{"MyArtworkCell_Landscape_iPad", 5, 924}}) {
        auto cell = rowCellFromLayout<ArtworkCell>(c.layout);
        ASSERT_TRUE(cell) << c.layout;
        EXPECT_EQ(cell->reuseIdentifier(), c.layout);
        EXPECT_EQ(cell->frame(), (CoreGraphics::Rect{0, 0, c.width, 278}));
        auto five = shows(5);
        cell->setFirstArtwork(five[0], five[1], five[2], five[3], five[4], delegate);
        auto row = std::make_shared<UIKit::Window>(cell->frame());
        row->addSubview(cell);
        std::vector<std::string> expected{"Шоу 1", "Шоу 2", "Шоу 3", "Шоу 4", "Шоу 5"};
        expected.resize(c.tiles); // a portrait row has no fifth tile
        EXPECT_EQ(shownRows(row, "ArtworkCell", "ArtworkView"),
                  std::vector<std::vector<std::string>>{expected})
            << c.layout;

        std::vector<int32_t> indexes;
        double lastRight = 0;
        for (const auto& tile :
             {cell->firstArtworkView(), cell->secondArtworkView(), cell->thirdArtworkView(),
              cell->fourthArtworkView(), cell->fiveArtworkView()}) {
            if (!tile)
                continue;
            indexes.push_back(tile->index());
            EXPECT_EQ(tile->delegate(), delegate);
            CoreGraphics::Rect frame = tile->frame();
            EXPECT_GE(frame.origin.x, lastRight) << "side by side, left to right";
            EXPECT_LE(frame.origin.y + frame.size.height, 278) << "within the row";
            lastRight = frame.origin.x + frame.size.width;
        }
        EXPECT_LE(lastRight, c.width);
        std::vector<int32_t> expectedIndexes{0, 1, 2, 3, 4};
        expectedIndexes.resize(c.tiles);
        EXPECT_EQ(indexes, expectedIndexes);

        // Fewer shows: the empty slots' tiles hide and keep what they showed.
        cell->setFirstArtwork(five[4], nullptr, nullptr, nullptr, nullptr, delegate);
        EXPECT_EQ(shownRows(row, "ArtworkCell", "ArtworkView"),
                  (std::vector<std::vector<std::string>>{{"Шоу 5"}}));
        EXPECT_EQ(cell->secondArtworkView()->titleLabel()->text(), "Шоу 2");
    }
}

TEST_F(CellTest, AnEpisodeRowHidesTheTileOfAnEmptySlotUntilItIsFilledAgain)
{
    for (const char* layout : {"EpisodeCellPortrait_Pad", "EpisodeCellLandscape_Pad"}) {
        auto cell = rowCellFromLayout<EpisodeCell>(layout);
        ASSERT_TRUE(cell && cell->firstView() && cell->thirdView()) << layout;
        EXPECT_EQ(cell->frame().size.height, 200);
        std::vector<std::shared_ptr<Episode>> episodes;
        for (int i = 1; i <= 4; ++i)
            episodes.push_back(addEpisode(1, 1, i, "Серия " + std::to_string(i)));
        auto row = std::make_shared<UIKit::Window>(cell->frame());
        row->addSubview(cell);

        cell->setFirstEpisode(episodes[0], episodes[1], episodes[2], nullptr, delegate);
        std::vector<std::string> three{"1. Серия 1", "2. Серия 2", "3. Серия 3"};
        EXPECT_EQ(shownRows(row, "EpisodeCell", "EpisodeView"), std::vector<std::vector<std::string>>{three})
            << layout;
        if (auto fourth = cell->fourthView()) {
            EXPECT_TRUE(fourth->isHidden());
            cell->setFirstEpisode(episodes[0], episodes[1], episodes[2], episodes[3], delegate);
            EXPECT_FALSE(fourth->isHidden());
            EXPECT_EQ(fourth->delegate(), delegate);
        } else {
            EXPECT_EQ(layout, "EpisodeCellPortrait_Pad") << "a portrait row has three tiles";
        }
    }
}

TEST_F(CellTest, TheWideTitlesOfThePhonesBigRowsTouchOnlyTheFirstTwoTiles)
{
    System::DeviceProfile::setCurrent(System::DeviceProfile::phone());
    auto cell = rowCellFromLayout<ArtworkCell>("ArtworkCell_iPhone");
    ASSERT_TRUE(cell && cell->thirdArtworkView());
    auto three = shows(3);
    cell->setFirstArtwork(three[0], three[1], three[2], nullptr, nullptr, delegate);
    CoreGraphics::Rect third = cell->thirdArtworkView()->titleLabel()->frame();
    cell->updateTitleForBigIPhoneItems();
    EXPECT_EQ(cell->firstArtworkView()->titleLabel()->frame().origin.y, 192);
    EXPECT_EQ(cell->secondArtworkView()->titleLabel()->frame().size.width, 148);
    EXPECT_EQ(cell->thirdArtworkView()->titleLabel()->frame(), third);
}

TEST_F(CellTest, RowsRasteriseTheirLayerAtTheScreensScale)
{
    auto phone = System::DeviceProfile::phone();
    phone.scale = 2;
    System::DeviceProfile::setCurrent(phone);
    for (const char* layout : {"BigArtworkCell_iPhone", "EpisodeCell_iPhone"}) {
        auto cell = rowCellFromLayout<UIKit::TableViewCell>(layout);
        ASSERT_TRUE(cell);
        EXPECT_FALSE(cell->layer()->shouldRasterize());
        cell->setNeedsLayout();
        cell->layoutIfNeeded();
        EXPECT_TRUE(cell->layer()->shouldRasterize()) << layout;
        EXPECT_EQ(cell->layer()->rasterizationScale(), 2) << layout;
    }
}

} // namespace
