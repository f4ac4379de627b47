// The favourite toggle both show pages share: the show's record as the store keeps it, and the
// confirmation over the given view for a second and a half, which never takes away an overlay
// that has replaced it.
#include "toolkit/controllers/FavouriteShows.h"

#include "testing/ManualClock.h"
#include "toolkit/activity/ShadeBezelActivityView.h"
#include "toolkit/tests/GridTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

class FavouriteShowsTest : public GridTesting::GridTest {
protected:
    void SetUp() override
    {
        GridTest::SetUp();
        series = addShow(1, "Альфа");
        saveToStore();
        window->makeKeyAndVisible();
        clock.emplace();
    }
    void TearDown() override
    {
        clock.reset();
        GridTest::TearDown();
    }

    std::shared_ptr<Artwork> series;
    std::shared_ptr<UIKit::Window> window =
        std::make_shared<UIKit::Window>(CoreGraphics::Rect{0, 0, 768, 1024});
    std::optional<Testing::ManualClock> clock;
};

TEST_F(FavouriteShowsTest, AddingAndRemovingSaveTheShowAndConfirmItForOneAndAHalfSeconds)
{
    FavouriteShows::setFavourite(*series, true, window);
    EXPECT_EQ(rawRows("SELECT inFavorite, isWatchLater, favoriteDate IS NOT NULL FROM Artwork"),
              std::vector<std::string>{"1|1|1"});
    auto overlay = ShadeActivityView::currentActivityView();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->activityLabel()->text(), Foundation::localizedString("Added to fav"));
    EXPECT_EQ(overlay->activityIndicator(), nullptr) << "text only";
    EXPECT_EQ(overlay->originalView(), window);
    clock->advanceAndRun(FavouriteShows::ConfirmationDuration - 0.1);
    EXPECT_EQ(ShadeActivityView::currentActivityView(), overlay);
    clock->advanceAndRun(0.1 + ShadeBezelActivityView::RemoveDuration + 0.1);
    EXPECT_EQ(ShadeActivityView::currentActivityView(), nullptr);

    std::vector<std::string> added = rawRows("SELECT favoriteDate FROM Artwork");
    clock->advanceAndRun(10);
    FavouriteShows::setFavourite(*series, false, window);
    EXPECT_EQ(rawRows("SELECT inFavorite, isWatchLater FROM Artwork"), std::vector<std::string>{"0|0"});
    EXPECT_EQ(rawRows("SELECT favoriteDate FROM Artwork"), added) << "the date stays on removal";
    EXPECT_EQ(ShadeActivityView::currentActivityView()->activityLabel()->text(),
              Foundation::localizedString("Removed from fav"));
}

TEST_F(FavouriteShowsTest, TheConfirmationsEndLeavesAnOverlayThatReplacedItInPlace)
{
    FavouriteShows::setFavourite(*series, true, window);
    clock->advanceAndRun(0.5);
    auto loading = ShadeBezelActivityView::activityViewForView(window);
    clock->advanceAndRun(FavouriteShows::ConfirmationDuration + 1);
    EXPECT_EQ(ShadeActivityView::currentActivityView(), loading);
}

} // namespace
