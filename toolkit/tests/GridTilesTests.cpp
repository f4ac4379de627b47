// The grid's tiles as their row layouts make them: the show tile (poster, spinner, star,
// title, year, one touch target), the episode tile (still, mark, watched bar, title,
// notifications), the spinner of the tiles and the yellow button.
#include "toolkit/activity/ActivityIndicatorView.h"
#include "toolkit/cells/ArtworkView.h"
#include "toolkit/cells/EpisodeView.h"
#include "toolkit/controls/CommonYellowButton.h"

#include "app/DownloadModel.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/GraphicsContext.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Nib.h"
#include "platform/uikit/TouchDriver.h"
#include "testing/ManualClock.h"
#include "toolkit/tests/GridTestSupport.h"
#include "toolkit/tests/ToolkitTestSupport.h"
#include "toolkit/tests/WebImageTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace GridTesting;
using CoreGraphics::Rect;

namespace {

// The first object of a row layout of the bundle: the row cell.
std::shared_ptr<UIKit::View> tileRowFromLayout(const std::string& name)
{
    Foundation::ErrorPtr error;
    auto nib = UIKit::Nib::nibWithNibName(name, nullptr, &error);
    EXPECT_TRUE(nib) << name << ": " << (error ? error->description() : "");
    auto objects = nib ? nib->instantiateWithOwner(nullptr, {}, &error) : std::nullopt;
    EXPECT_TRUE(objects) << name << ": " << (error ? error->description() : "");
    return objects ? std::dynamic_pointer_cast<UIKit::View>(objects->front()) : nullptr;
}

// The tiles of a row, in their order in the row.
template <class Tile> std::vector<std::shared_ptr<Tile>> tilesOf(const std::shared_ptr<UIKit::View>& row)
{
    std::vector<std::shared_ptr<Tile>> tiles;
    for (const auto& subview : row->subviews())
        if (auto tile = std::dynamic_pointer_cast<Tile>(subview))
            tiles.push_back(tile);
    return tiles;
}

Foundation::Dictionary tileFacts(const std::shared_ptr<UIKit::View>& view)
{
    return UIKit::TreeDump::facts(*view);
}

struct TileTaps : ArtworkViewDelegate, EpisodeViewDelegate {
    void artworkSelected(const std::shared_ptr<Artwork>& artwork, int32_t type) override
    {
        shows.push_back({artwork, type});
    }
    void episodeSelected(const std::shared_ptr<Episode>& episode) override { episodes.push_back(episode); }
    std::vector<std::pair<std::shared_ptr<Artwork>, int32_t>> shows;
    std::vector<std::shared_ptr<Episode>> episodes;
};

class TileTest : public GridTest {
protected:
    std::shared_ptr<ArtworkView> posterTile(const std::string& layout = "ArtworkCell_Portrait_iPad")
    {
        row = tileRowFromLayout(layout);
        return row ? tilesOf<ArtworkView>(row).front() : nullptr;
    }
    std::shared_ptr<EpisodeView> episodeTile(const std::string& layout = "EpisodeCellPortrait_Pad")
    {
        row = tileRowFromLayout(layout);
        return row ? tilesOf<EpisodeView>(row).front() : nullptr;
    }

    WebImageTesting::ImageServer images;
    std::shared_ptr<UIKit::View> row;
};

TEST_F(TileTest, AShowTileShowsTheStarOnlyForAFavouriteAndOnlyWhereTheLayoutHasOne)
{
    auto tile = posterTile();
    ASSERT_TRUE(tile && tile->starImageView());
    auto favourite = addShow(1, "Звёздный путь");
    favourite->setInFavorite(true);
    tile->setData(favourite, 1);
    EXPECT_TRUE(tileFacts(tile->starImageView()).contains("image"));
    EXPECT_EQ(tile->titleLabel()->text(), "Звёздный путь");
    EXPECT_EQ(tile->yearLabel()->text(), "2012");

    tile->setData(addShow(2, "Другой"), 1); // the same tile, reused
    EXPECT_FALSE(tileFacts(tile->starImageView()).contains("image"));

    System::DeviceProfile::setCurrent(System::DeviceProfile::phone());
    auto phoneTile = posterTile("ArtworkCell_iPhone");
    ASSERT_TRUE(phoneTile);
    EXPECT_FALSE(phoneTile->starImageView());
    phoneTile->setData(favourite, 1);
    for (const auto& image : entriesOf(UIKit::TreeDump::describeView(*phoneTile), "UIImageView"))
        EXPECT_NE(image["image"].stringValue(), ArtworkView::FavouriteStar) << "no star anywhere";
}

TEST_F(TileTest, APosterThatCannotBeHadShowsTheStandInAndStopsTheSpinner)
{
    struct Case {
        std::string poster;
        bool loads;
    };
    const Case cases[] = {
        {images.url("/img/poster.png"), true},
        {images.url("/missing/poster.png"), false}, // 404
        {"no address at all", false},
        {"", false},
    };
    for (const Case& c : cases) {
        auto tile = posterTile();
        ASSERT_TRUE(tile);
        // The tile showed another show before, whose poster is still on its way.
        tile->setData(addShow(9, "Прежний", images.url("/gated/earlier.png")), 1);
        tile->setData(addShow(1, "Шоу", c.poster), 1);
        auto spinner = std::dynamic_pointer_cast<ActivityIndicatorView>(tile->indicatorView());
        ASSERT_TRUE(spinner);
        WebImageTesting::runMainUntil([&] { return !spinner->isAnimating(); });
        images.gate.open();
        WebImageTesting::settleMain();

        Foundation::Dictionary poster = tileFacts(tile->posterImageView());
        EXPECT_EQ(poster["image"].stringValue(), c.loads ? "" : ArtworkView::StandInPoster) << c.poster;
        if (c.loads) {
            EXPECT_EQ(tile->posterImageView()->image()->size().width, 4)
                << "the served poster, not the earlier one";
        }
        EXPECT_FALSE(tileFacts(spinner)["animating"].boolValue()) << c.poster;
        EXPECT_EQ(spinner->alpha(), 0) << c.poster;
    }
}

TEST_F(TileTest, ATapAnywhereOnAShowTileReportsTheShowOnceWithItsType)
{
    auto tile = posterTile();
    ASSERT_TRUE(tile);
    auto window = std::make_shared<UIKit::Window>(Rect{0, 0, 768, 1024});
    window->addSubview(row);
    window->makeKeyAndVisible();
    auto taps = std::make_shared<TileTaps>();
    auto show = addShow(1, "Шоу");
    tile->setData(show, 7);
    tile->setDelegate(taps);

    UIKit::TouchDriver driver;
    for (const auto& target :
         std::vector<std::shared_ptr<UIKit::View>>{tile->titleLabel(), tile->posterImageView()}) {
        auto tapped = driver.tapView(target);
        EXPECT_NE(tapped.view, target) << "the tile's button lies over its parts";
        EXPECT_EQ(tapped.view->superview(), tile);
    }
    ASSERT_EQ(taps->shows.size(), 2u);
    EXPECT_EQ(taps->shows[0].first, show);
    EXPECT_EQ(taps->shows[0].second, 7);
}

TEST_F(TileTest, OnThePhoneATitleWrapsWithinItsWidthAndNeverGrowsPastItsCap)
{
    System::DeviceProfile::setCurrent(System::DeviceProfile::phone());
    const std::string longTitle = "Очень длинное название сериала, которое не помещается в строку";
    auto small = posterTile("ArtworkCell_iPhone");
    ASSERT_TRUE(small);
    small->setData(addShow(1, longTitle), 1);
    Rect title = small->titleLabel()->frame();
    EXPECT_EQ(title.origin.y, 127);
    EXPECT_EQ(title.size.width, 95);
    EXPECT_GT(title.size.height, 15) << "wrapped onto a second line";
    EXPECT_LE(title.size.height, 30);

    auto wide = posterTile("BigArtworkCell_iPhone");
    ASSERT_TRUE(wide);
    wide->setData(addShow(2, longTitle + " " + longTitle), 1);
    wide->updateTitleForBigIPhoneItems();
    title = wide->titleLabel()->frame();
    EXPECT_EQ(title.origin.y, 192);
    EXPECT_EQ(title.size.width, 148);
    EXPECT_LE(title.size.height, 45);
    EXPECT_GT(title.size.height, 30);
}

TEST_F(TileTest, ATitleLongerThanItsLinesEndsTheLastLineShownWithAnEllipsis)
{
    const std::string longTitle = "Очень длинное название сериала, которое не помещается ни в две, ни в три "
                                  "строки своей плитки";
    auto picture = [](UIKit::Label& label) {
        auto context = CoreGraphics::Context::create(label.bounds().size, 1);
        UIKit::GraphicsPushContext(context);
        label.drawRect(*context, label.bounds());
        UIKit::GraphicsPopContext();
        return context->pngData();
    };
    for (const char* layout : {"ArtworkCell_iPhone", "BigArtworkCell_iPhone", "MyMoviesCell_iPhone",
                               "FileCell_iPhone", "EpisodeCellPortrait_Pad", "EpisodeCellLandscape_Pad",
                               "FileCellPortrait_Pad", "FileCellLandscape_Pad"}) {
        SCOPED_TRACE(layout);
        auto tileRow = tileRowFromLayout(layout);
        ASSERT_TRUE(tileRow);
        std::vector<std::shared_ptr<UIKit::Label>> titles;
        std::function<void(const std::shared_ptr<UIKit::View>&)> collect = [&](const auto& view) {
            auto label = std::dynamic_pointer_cast<UIKit::Label>(view);
            if (label && label->numberOfLines() != 1)
                titles.push_back(label);
            for (const auto& subview : view->subviews())
                collect(subview);
        };
        collect(tileRow);
        EXPECT_FALSE(titles.empty());
        for (const auto& label : titles) {
            label->setText(longTitle);
            auto shown = picture(*label);
            // Tail truncation, not a clipped word wrap that would read as the whole title.
            label->setLineBreakMode(UIKit::LineBreakMode::WordWrap);
            EXPECT_FALSE(picture(*label) == shown);
            label->setLineBreakMode(UIKit::LineBreakMode::TruncateTail);
            EXPECT_TRUE(picture(*label) == shown);
        }
    }
}

TEST_F(TileTest, TheSpinnerIsWhiteWhenTaggedOneAndTurnsOnlyWhileAnimating)
{
    Testing::ManualClock clock;
    auto white = ToolkitTest::fromNib<ActivityIndicatorView>(
        R"({"objects": [{"class": "ActivityIndicatorView", "frame": [10, 10, 45, 45], "tag": 1}]})");
    ASSERT_TRUE(white);
    auto grey = ActivityIndicatorView::create({45, 70});
    EXPECT_EQ(grey->frame(), (Rect{45, 70, 45, 45}));
    for (const auto& [spinner, image] : {std::pair{white, "CustomActivityIndicator_White"},
                                         std::pair{grey, "CustomActivityIndicator_Grey"}}) {
        ASSERT_EQ(spinner->subviews().size(), 1u);
        auto turning = spinner->subviews().front();
        EXPECT_EQ(turning->tag(), ActivityIndicatorView::ImageTag);
        EXPECT_EQ(tileFacts(turning)["image"].stringValue(), image);
        EXPECT_EQ(turning->frame(), (Rect{0, 0, 45, 45}));
        EXPECT_EQ(spinner->alpha(), 0) << "invisible until started";
    }

    grey->startAnimating();
    grey->startAnimating(); // replaces the turn under the same key
    EXPECT_EQ(grey->alpha(), 1);
    auto turn = grey->subviews().front()->layer()->animationForKey("rotating");
    ASSERT_TRUE(turn);
    clock.advanceAndRun(30);
    EXPECT_TRUE(grey->isAnimating()) << "it turns for ever";
    EXPECT_EQ(turn->duration(), 1.0);
    grey->stopAnimating();
    EXPECT_EQ(grey->alpha(), 0);
    EXPECT_FALSE(tileFacts(grey)["animating"].boolValue());
}

TEST_F(TileTest, AnEpisodeTileMarksADownloadInAnOfferedVoiceOverAndShowsTheWatchedPart)
{
    struct Voice {
        bool active, downloaded;
    };
    struct Case {
        std::vector<Voice> voices;
        double progress;
        double mark;
    };
    const Case cases[] = {
        {{{true, true}, {true, true}}, 0.5, 1}, // two downloads: fully visible, not more
        {{{false, true}, {true, false}}, 0, 0}, // the downloaded one is not offered
        {{}, 0, 0},
    };
    int number = 0;
    for (const Case& c : cases) {
        auto tile = episodeTile();
        ASSERT_TRUE(tile && tile->playbackProgressView());
        EXPECT_FALSE(tile->playbackProgressView_iPhone()) << "only the device's bar";
        auto episode = addEpisode(1, 1, ++number, "Пилот");
        for (size_t i = 0; i < c.voices.size(); ++i)
            addVoiceOver(episode, int32_t(number * 10 + int(i)), c.voices[i].active, c.voices[i].downloaded);
        episode->setPlaybackProgress(float(c.progress));
        tile->setEpisode(episode);

        EXPECT_EQ(tile->downloadedImageView()->alpha(), c.mark) << number;
        EXPECT_EQ(tile->downloadedImageView()->frame(), (Rect{14, 130, 16, 16}));
        const auto& bar = tile->playbackProgressView();
        EXPECT_EQ(bar->frame(), (Rect{150, 130, 44, 14}));
        EXPECT_EQ(bar->alpha(), c.progress > 0 ? 1 : 0) << number;
        if (c.progress > 0) {
            EXPECT_EQ(bar->viewWithTag(2)->frame().size.width, 35 * c.progress);
        }
        EXPECT_EQ(tile->viewWithTag(EpisodeView::TouchButtonTag), tile->subviews().back())
            << "the button on top";
    }
}

TEST_F(TileTest, AnEpisodeWithoutATitleIsCalledByItsNumberAndTheWordEpisode)
{
    auto tile = episodeTile();
    ASSERT_TRUE(tile);
    tile->setEpisode(addEpisode(1, 1, 7, ""));
    tile->layoutIfNeeded();
    EXPECT_EQ(tile->titleLabel()->text(), "7. " + Foundation::localizedString("Episode"));
    EXPECT_EQ(tileFacts(tile->titleLabel())["font"].stringValue(), "HelveticaNeue-Bold 14");
    tile->setEpisode(addEpisode(1, 1, 8, "Пилот"));
    EXPECT_EQ(tile->titleLabel()->text(), "8. Пилот");
}

TEST_F(TileTest, TheMarkFollowsTheNotificationsOfItsOwnEpisodeOnly)
{
    auto tile = episodeTile();
    ASSERT_TRUE(tile);
    auto episode = addEpisode(5, 2, 3, "Третья");
    auto voice = addVoiceOver(episode, 1, true, true);
    addVoiceOver(episode, 2, true, true);
    tile->setHidden(true); // hidden tiles listen too
    tile->setEpisode(episode);
    ASSERT_EQ(tile->downloadedImageView()->alpha(), 1);

    auto post = [](const char* name, int parent, int season, int number) {
        Foundation::NotificationCenter::defaultCenter().post(
            name, Foundation::Value(Foundation::Dictionary{
                      {"parentId", parent}, {"episodeNumber", number}, {"seasonNumber", season}}));
    };
    post(kSuccessfulEpisodeRemoveNotification, 5, 1, 3); // another season
    EXPECT_EQ(tile->downloadedImageView()->alpha(), 1);
    post(kSuccessfulEpisodeRemoveNotification, 5, 2, 3);
    EXPECT_EQ(tile->downloadedImageView()->alpha(), 0) << "even with another voice-over still downloaded";
    tile->setEpisode(episode);
    EXPECT_EQ(tile->downloadedImageView()->alpha(), 1);

    voice->setAlreadyDownloaded(false);
    post(kSuccessfulEpisodeRemoveNotification, 5, 2, 3);
    post(kSuccessfulEpisodeDownloadNotification, 6, 2, 3); // another show
    EXPECT_EQ(tile->downloadedImageView()->alpha(), 0);
    post(kSuccessfulEpisodeDownloadNotification, 5, 2, 3);
    EXPECT_EQ(tile->downloadedImageView()->alpha(), 1);

    std::weak_ptr<EpisodeView> gone = tile;
    tile.reset();
    row.reset();
    EXPECT_FALSE(gone.lock());
    post(kSuccessfulEpisodeDownloadNotification, 5, 2, 3); // nobody listens any more
}

TEST_F(TileTest, AStillThatCannotBeHadShowsTheDefaultThumbAndStopsTheSpinner)
{
    for (const std::string& address : {images.url("/missing/still.png"), std::string()}) {
        auto tile = episodeTile();
        ASSERT_TRUE(tile);
        auto episode = addEpisode(1, 1, 1, "Пилот");
        episode->setThumbURL(address);
        tile->setEpisode(episode);
        auto spinner = std::dynamic_pointer_cast<ActivityIndicatorView>(tile->indicatorView());
        ASSERT_TRUE(spinner);
        WebImageTesting::runMainUntil([&] { return !spinner->isAnimating(); });
        EXPECT_EQ(tileFacts(tile->episodeImageView())["image"].stringValue(), EpisodeView::StandInStill)
            << address;
        EXPECT_EQ(spinner->alpha(), 0);
    }
    auto tile = episodeTile();
    auto episode = addEpisode(1, 1, 2, "Вторая");
    episode->setThumbURL(images.url("/img/still.png"));
    tile->setEpisode(episode);
    WebImageTesting::runMainUntil([&] { return !tile->indicatorView()->alpha(); });
    EXPECT_EQ(tileFacts(tile->episodeImageView())["image"].stringValue(), "");
}

TEST_F(TileTest, AnEpisodeTileOnThePhoneMakesThePhonesMarkAndBar)
{
    System::DeviceProfile::setCurrent(System::DeviceProfile::phone());
    auto tile = episodeTile("EpisodeCell_iPhone");
    ASSERT_TRUE(tile && tile->playbackProgressView_iPhone());
    EXPECT_FALSE(tile->playbackProgressView());
    EXPECT_EQ(tile->downloadedImageView()->frame(), (Rect{4, 79, 14, 14}));
    EXPECT_EQ(tileFacts(tile->downloadedImageView())["image"].stringValue(), "AlreadyDownloadedIcon_iPhone");
    EXPECT_EQ(tile->playbackProgressView_iPhone()->frame(), (Rect{118, 83, 37, 8}));

    auto window = std::make_shared<UIKit::Window>(Rect{0, 0, 320, 480});
    window->addSubview(row);
    window->makeKeyAndVisible();
    auto taps = std::make_shared<TileTaps>();
    auto episode = addEpisode(1, 1, 1, "Пилот");
    tile->setEpisode(episode);
    tile->setDelegate(taps);
    UIKit::TouchDriver().tapView(tile->titleLabel());
    EXPECT_EQ(taps->episodes, std::vector<std::shared_ptr<Episode>>{episode});
}

TEST_F(TileTest, TheYellowButtonsTitleShadowFadesWhileTheFingerIsOnIt)
{
    auto button = ToolkitTest::fromNib<CommonYellowButton>(
        R"({"objects": [{"class": "CommonYellowButton", "frame": [0, 0, 120, 37], "title": "Смотреть"}]})");
    ASSERT_TRUE(button);
    auto shadowAlpha = [&] {
        button->layoutIfNeeded();
        auto shadow = button->titleLabel()->shadowColor();
        return shadow ? shadow->alpha() : -1.0;
    };
    EXPECT_DOUBLE_EQ(shadowAlpha(), 0.96);
    EXPECT_EQ(button->titleLabel()->shadowOffset(), (CoreGraphics::Size{0, 1}));
    Foundation::Dictionary said = tileFacts(button);
    EXPECT_EQ(said["font"].stringValue(), "HelveticaNeue-Bold 12");
    EXPECT_EQ(said["textColor"].stringValue(), UIKit::Color::colorWithBytes(0x2d, 0x2e, 0x30).description());
    EXPECT_EQ(said["backgroundImage"].stringValue(), "Common_YellowButton");

    button->setHighlighted(true);
    EXPECT_DOUBLE_EQ(shadowAlpha(), 0.15);
    button->setHighlighted(false);
    EXPECT_DOUBLE_EQ(shadowAlpha(), 0.96);
}

} // namespace
