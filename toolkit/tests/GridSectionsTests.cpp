// The grid sections over the catalogue store: rows of tiles per orientation, the row cells
// they load and reuse, reloading when the store changes (a background import among them),
// the empty library, the episode grid and its popup, opening a show, and tiles that wait for
// one poster.
#include "toolkit/cells/EpisodeSection.h"
#include "toolkit/cells/MyMoviesSection.h"
#include "toolkit/cells/TVShowSection.h"

#include "app/TVShowFilterModel.h"
#include "libs/datastack/DataStack.h"
#include "platform/foundation/Exception.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/Nib.h"
#include "platform/uikit/TouchDriver.h"
#include "toolkit/cells/UITableViewWithNoDataHandler.h"
#include "toolkit/popups/EpisodePopupPresenter.h"
#include "toolkit/tests/GridTestSupport.h"
#include "toolkit/tests/ShowPageTestSupport.h"
#include "toolkit/tests/ToolkitTestSupport.h"
#include "toolkit/tests/WebImageTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace GridTesting;
using CoreGraphics::Rect;
using Rows = std::vector<std::vector<std::string>>;

namespace {

using ShowPageTesting::showPageLog;

void registerShowPage()
{
    ShowPageTesting::installShowPage(DeviceFamily::Kind::Tablet);
}

struct RecordingEpisodePopup : EpisodePopupPresenter {
    void showForEpisode(const std::shared_ptr<Episode>& episode, std::function<void()> closeHandler) override
    {
        shown.push_back(episode);
        close = std::move(closeHandler);
    }
    std::vector<std::shared_ptr<Episode>> shown;
    std::function<void()> close;
};

// Counts the rows it loads, so a reload shows.
struct ReloadCountingTable : Foundation::Named<ReloadCountingTable, "ReloadCountingTable", UIKit::TableView> {
    using Named::Named;
    void reloadData() override
    {
        ++reloads;
        TableView::reloadData();
    }
    int reloads = 0;
};

std::shared_ptr<UIKit::NavigationController>
navigationRootedAt(const std::shared_ptr<UIKit::ViewController>& root)
{
    auto navigation = std::make_shared<UIKit::NavigationController>();
    navigation->pushViewController(root, false);
    return navigation;
}

class SectionTest : public GridTest {
protected:
    std::shared_ptr<ReloadCountingTable> tableFor(UIKit::InterfaceOrientation orientation)
    {
        screen->setOrientation(orientation);
        bool portrait = orientation == Portrait;
        return Foundation::Object::create<ReloadCountingTable>(portrait ? Rect{0, 0, 768, 1024}
                                                                        : Rect{0, 0, 1024, 768});
    }
    std::vector<std::shared_ptr<Artwork>> addShows(int count, int from = 1)
    {
        std::vector<std::shared_ptr<Artwork>> made;
        for (int i = from; i < from + count; ++i)
            made.push_back(addShow(i, "Шоу " + std::to_string(i)));
        return made;
    }
    Rows rows(const std::shared_ptr<UIKit::Window>& window)
    {
        return shownRows(window, "ArtworkCell", "ArtworkView");
    }
    // The ranking the catalogue sorts by: the best-rated first.
    static std::vector<std::string> titles(int from, int to)
    {
        std::vector<std::string> out;
        for (int i = from; i >= to; --i)
            out.push_back("Шоу " + std::to_string(i));
        return out;
    }
};

TEST_F(SectionTest, TheCatalogueHoldsFourPostersARowInPortraitAndFiveInLandscape)
{
    struct Case {
        int shows;
        UIKit::InterfaceOrientation orientation;
        Rows expected;
    };
    const Case cases[] = {
        {0, Portrait, {}},
        {4, Portrait, {titles(4, 1)}},
        {5, Portrait, {titles(5, 2), titles(1, 1)}},
        {9, Landscape, {titles(9, 5), titles(4, 1)}},
        {5, Landscape, {titles(5, 1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.shows) + " shows, orientation " + std::to_string(c.orientation));
        context->reset();
        addShows(c.shows);
        saveToStore();
        auto table = tableFor(c.orientation);
        auto section = TVShowSection::create(table, nullptr, screen);
        auto window = show(table);
        EXPECT_EQ(rows(window), c.expected);
        EXPECT_EQ(table->numberOfRowsInSection(0), int(c.expected.size()));
        for (int row = 0; row < int(c.expected.size()); ++row)
            EXPECT_EQ(table->rectForRowAtIndexPath({0, row}).size.height, 278);
        DataStack::saveWithBlockAndWait([](const DataStack::Context& background) {
            auto all = background->fetchObjects(CoreData::FetchRequest(Artwork::EntityName));
            for (const auto& object : all.value())
                background->deleteObject(object);
        });
        WebImageTesting::runMainUntil([&] { return section->fetchController()->fetchedObjects().empty(); });
    }
}

TEST_F(SectionTest, RotatingAndReloadingChangesTheRowsWithoutAnotherFetch)
{
    addShows(10);
    saveToStore();
    auto table = tableFor(Portrait);
    auto section = TVShowSection::create(table, nullptr, screen);
    auto window = show(table);
    EXPECT_EQ(rows(window), (Rows{titles(10, 7), titles(6, 3), titles(2, 1)}));

    const auto fetched = section->fetchController()->fetchedObjects();
    screen->setOrientation(Landscape);
    table->setFrame({0, 0, 1024, 768});
    table->reloadData();
    EXPECT_EQ(rows(window), (Rows{titles(10, 6), titles(5, 1)}));
    EXPECT_EQ(section->fetchController()->fetchedObjects(), fetched);
    auto cells = table->visibleCells();
    ASSERT_FALSE(cells.empty());
    EXPECT_EQ(cells.front()->reuseIdentifier(), TVShowSection::LandscapeLayout);
    EXPECT_EQ(UIKit::Nib::nibNameOfObject(*cells.front()), TVShowSection::LandscapeLayout);
}

TEST_F(SectionTest, AShowsImportSavedInTheBackgroundReloadsTheGridWithTheSearchKept)
{
    addShows(3);
    saveToStore();
    auto table = tableFor(Portrait);
    auto section = TVShowSection::create(table, nullptr, screen);
    EXPECT_EQ(table->dataSource(), section);
    EXPECT_EQ(table->delegate(), section);
    auto window = show(table);
    section->updateFetchedResultsController("шоу 1");
    EXPECT_EQ(rows(window), (Rows{{"Шоу 1"}}));

    // The catalogue import's block save, on its own queue and context.
    int reloads = table->reloads;
    DataStack::saveWithBlock([](const DataStack::Context& background) {
        for (int i = 10; i <= 12; ++i) {
            auto imported = background->insertNewObject<Artwork>(Artwork::EntityName);
            imported->setBackendId(i);
            imported->setType(1);
            imported->setActive(1);
            imported->setRating(i);
            imported->setTitle("Шоу " + std::to_string(i));
        }
    });
    ASSERT_TRUE(WebImageTesting::runMainUntil([&] { return table->reloads > reloads; }));
    EXPECT_EQ(section->searchedStr(), "шоу 1");
    EXPECT_EQ(rows(window), (Rows{{"Шоу 12", "Шоу 11", "Шоу 10", "Шоу 1"}}));

    section->updateFetchedResultsController("");
    EXPECT_EQ(rows(window), (Rows{{"Шоу 12", "Шоу 11", "Шоу 10", "Шоу 3"}, {"Шоу 2", "Шоу 1"}}));
}

TEST_F(SectionTest, TheEmptyLibrarySaysSoAndItsFavouritesOpenInFavouritesMode)
{
    registerShowPage();
    auto table = ToolkitTest::fromNib<::UITableViewWithNoDataHandler>(
        R"({"objects": [{"class": "UITableViewWithNoDataHandler", "frame": [0, 0, 768, 1024]}]})");
    ASSERT_TRUE(table);
    auto navigation = navigationRootedAt(screen);
    auto section = MyMoviesSection::create(table, navigation, screen);
    auto window = show(table);
    table->reloadData();
    EXPECT_EQ(table->numberOfRowsInSection(0), 0);
    EXPECT_EQ(table->emptyResultLabel()->text(), Foundation::localizedString("Movie collection empty"));
    EXPECT_EQ(table->emptyResultLabel()->alpha(), 1);

    auto shows = addShows(6);
    for (int i : {1, 4}) {
        shows[size_t(i)]->setInFavorite(true);
        shows[size_t(i)]->setFavoriteDate(Foundation::Date(1000.0 * i));
    }
    WebImageTesting::runMainUntil([&]() -> bool { return table->numberOfRowsInSection(0) == 1; });
    EXPECT_EQ(shownRows(window, "ArtworkCell", "ArtworkView"), (Rows{{"Шоу 5", "Шоу 2"}}));
    EXPECT_EQ(table->visibleCells().front()->reuseIdentifier(), MyMoviesSection::PortraitLayout);

    shows[4]->setSeasonsCount(3);
    UIKit::TouchDriver().tapView(std::dynamic_pointer_cast<ArtworkCell>(table->visibleCells().front())
                                     ->firstArtworkView()
                                     ->posterImageView());
    EXPECT_EQ(showPageLog(),
              (std::vector<std::string>{"setFavMode: 1", "view loaded", "setViewedSeason: 3",
                                        "showDetailsForTVShow: Шоу 5 (pushed)", "updateTVshowInfo"}));
}

TEST_F(SectionTest, ATappedPosterOpensTheShowPageOnTheNavigationController)
{
    auto shows = addShows(2);
    saveToStore();
    auto table = tableFor(Portrait);
    auto navigation = navigationRootedAt(screen);
    auto section = TVShowSection::create(table, navigation, screen);
    auto window = show(table);
    auto cell = std::dynamic_pointer_cast<ArtworkCell>(table->visibleCells().front());
    ASSERT_TRUE(cell);

    // Before the screens install their page, a tapped show is a program built wrong.
    EXPECT_THROW(section->showDetailsForArtwork(shows[0]), Foundation::Exception);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);

    registerShowPage();
    UIKit::TouchDriver().tapView(cell->secondArtworkView()->titleLabel());
    EXPECT_EQ(showPageLog(),
              (std::vector<std::string>{"view loaded", "setViewedSeason: <null>",
                                        "showDetailsForTVShow: Шоу 1 (pushed)", "updateTVshowInfo"}))
        << "no favourites mode; a show never opened has no season to view";
    EXPECT_TRUE(
        std::dynamic_pointer_cast<ShowPageTesting::RecordingShowPage>(navigation->viewControllers().back()));
}

TEST_F(SectionTest, TheEpisodeGridHoldsThreeEpisodesARowInPortraitNewestFirst)
{
    auto shown = addShow(7, "Шоу");
    for (int number = 1; number <= 7; ++number)
        addEpisode(7, 2, number, "Серия " + std::to_string(number));
    addEpisode(7, 1, 9, "Другой сезон");
    addEpisode(8, 2, 8, "Другое шоу");
    saveToStore();

    auto table = tableFor(Portrait);
    auto section = EpisodeSection::create(table, screen, shown, Foundation::Value(2));
    EXPECT_FALSE(table->dataSource()) << "the show page is the data source";
    // The show page forwards the rows.
    auto page = std::make_shared<EpisodeShowPage>();
    page->section = section;
    table->setDataSource(page);
    table->setDelegate(page);
    auto window = show(table);
    EXPECT_EQ(shownRows(window, "EpisodeCell", "EpisodeView"),
              (Rows{{"7. Серия 7", "6. Серия 6", "5. Серия 5"},
                    {"4. Серия 4", "3. Серия 3", "2. Серия 2"},
                    {"1. Серия 1"}}));
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 2}).size.height, 200);

    screen->setOrientation(Landscape);
    table->setFrame({0, 0, 1024, 768});
    table->reloadData();
    EXPECT_EQ(shownRows(window, "EpisodeCell", "EpisodeView"),
              (Rows{{"7. Серия 7", "6. Серия 6", "5. Серия 5", "4. Серия 4"},
                    {"3. Серия 3", "2. Серия 2", "1. Серия 1"}}));
}

TEST_F(SectionTest, AChosenEpisodeOpensThePopupWhoseClosingReloadsTheGrid)
{
    auto presenter = std::make_shared<RecordingEpisodePopup>();
    EpisodePopupPresenter::setShared(presenter);
    auto shown = addShow(7, "Шоу");
    auto table = tableFor(Portrait);
    auto empty = EpisodeSection::create(table, screen, shown, Foundation::Value(1));
    empty->watchLatestEpisode();
    EXPECT_TRUE(presenter->shown.empty()) << "an empty season opens nothing";

    auto first = addEpisode(7, 1, 1, "Первая");
    auto latest = addEpisode(7, 1, 2, "Вторая");
    saveToStore();
    auto section = EpisodeSection::create(table, screen, shown, Foundation::Value(1));
    section->watchLatestEpisode();
    section->episodeSelected(first);
    EXPECT_EQ(presenter->shown, (std::vector<std::shared_ptr<Episode>>{latest, first}));

    int reloads = table->reloads;
    presenter->close();
    EXPECT_EQ(table->reloads, reloads + 1);
}

TEST_F(SectionTest, ThreeTilesWaitingForOnePosterGetItFromOneRequest)
{
    WebImageTesting::ImageServer images;
    for (int i = 1; i <= 3; ++i)
        addShow(i, "Шоу " + std::to_string(i), images.url("/gated/shared-poster.png"));
    saveToStore();
    auto table = tableFor(Portrait);
    auto section = TVShowSection::create(table, nullptr, screen);
    auto window = show(table);
    auto cell = std::dynamic_pointer_cast<ArtworkCell>(table->visibleCells().front());
    ASSERT_TRUE(cell);
    std::vector<std::shared_ptr<ArtworkView>> tiles{cell->firstArtworkView(), cell->secondArtworkView(),
                                                    cell->thirdArtworkView()};
    auto waiting = [&] {
        int count = 0;
        for (const auto& tile : tiles)
            count += UIKit::TreeDump::facts(*tile->indicatorView())["animating"].boolValue();
        return count;
    };
    EXPECT_EQ(waiting(), 3);
    WebImageTesting::runMainUntil([&] { return images.requestsFor("/gated/shared-poster.png") > 0; });
    images.gate.open();
    ASSERT_TRUE(WebImageTesting::runMainUntil([&] { return waiting() == 0; }));
    for (const auto& tile : tiles) {
        ASSERT_TRUE(tile->posterImageView()->image());
        EXPECT_EQ(tile->posterImageView()->image()->size().width, 4);
    }
    WebImageTesting::settleMain();
    EXPECT_EQ(images.requestsFor("/gated/shared-poster.png"), 1u);
}

} // namespace
