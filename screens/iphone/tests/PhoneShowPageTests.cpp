// The phone's show page, opened by a tap in the catalogue and fed by a loopback details server:
// header and episode grid, the season wheel, the favourite icons, the hourly details refresh,
// answers that arrive late or empty or for a page that is no longer the model's delegate, the
// problem report and the full description.
#include "screens/iphone/DeviceFamily_iPhone.h"
#include "screens/iphone/EpisodeSection_iPhone.h"
#include "screens/iphone/FullDescriptionViewController_iPhone.h"
#include "screens/iphone/ReportProblemViewController_iPhone.h"
#include "screens/iphone/ScreensIPhoneClasses.h"
#include "screens/iphone/SeasonsPickerView_iPhone.h"
#include "screens/iphone/TVShowItemViewController_iPhone.h"
#include "screens/iphone/TabBarController_iPhone.h"
#include "screens/iphone/UINavigationController_iPhone.h"

#include "app/AppDelegate.h"
#include "app/Category.h"
#include "app/DataModel.h"
#include "app/SettingsManager.h"
#include "app/tests/DefaultStoreTestSupport.h"
#include "app/tests/FamilyLaunchSupport.h"
#include "demo/DemoServer.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Data.h"
#include "platform/runtime/Class.h"
#include "platform/runtime/Properties.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/KeyboardWindow.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/Painter.h"
#include "platform/uikit/Toolbar.h"
#include "platform/uikit/TouchDriver.h"
#include "platform/uikit/Window.h"
#include "testing/HttpServer.h"
#include "testing/LogCapture.h"
#include "testing/ManualClock.h"
#include "testing/TestEnvironment.h"
#include "toolkit/activity/ActivityIndicatorView.h"
#include "toolkit/activity/ShadeActivityView.h"
#include "toolkit/cells/EpisodeCell.h"
#include "toolkit/cells/EpisodeView.h"
#include "toolkit/cells/UITableViewWithNoDataHandler.h"
#include "toolkit/controllers/FavouriteShows.h"
#include "toolkit/controls/SeasonSelectorButton.h"
#include "toolkit/tests/DemoTestSupport.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <set>

namespace {

using Foundation::Value;
using Page = TVShowItemViewController_iPhone;

// Details answers by season; a season can be held back until the test lets it go.
class ShowPageDetailsServer {
public:
    ShowPageDetailsServer()
    {
        server.onPrefix("POST", "/api/kelmora/rs/",
                        [this](const Testing::HttpRequest& request, auto& response) {
                            std::string season = request.target.substr(request.target.find("season=") + 7);
                            std::unique_lock lock(mutex);
                            changed.wait(lock, [&] { return !held.count(season); });
                            response.setBody(bodies.count(season) ? bodies[season] : "{}",
                                             "application/json; charset=utf-8");
                        });
    }
    ~ShowPageDetailsServer() { releaseAll(); }

    void answer(const std::string& season, const std::string& body)
    {
        std::lock_guard lock(mutex);
        bodies[season] = body;
    }
    void hold(const std::string& season)
    {
        std::lock_guard lock(mutex);
        held.insert(season);
    }
    void release(const std::string& season)
    {
        std::lock_guard lock(mutex);
        held.erase(season);
        changed.notify_all();
    }
    void releaseAll()
    {
        std::lock_guard lock(mutex);
        held.clear();
        changed.notify_all();
    }
    std::vector<std::string> targets() const
    {
        std::vector<std::string> out;
        for (const auto& request : server.requests())
            out.push_back(request.target);
        return out;
    }

    Testing::HttpServer server;
    std::mutex mutex;
    std::condition_variable changed;
    std::map<std::string, std::string> bodies;
    std::set<std::string> held;
};

// A details answer with episodes 1..count of the season, titled "<prefix> N".
std::string episodesAnswer(int count, const std::string& prefix)
{
    std::string titles, thumbs;
    for (int n = 1; n <= count; ++n) {
        std::string sep = n > 1 ? "," : "";
        titles += sep + "\"" + std::to_string(n) + "\":\"" + prefix + " " + std::to_string(n) + "\"";
        thumbs += sep + "\"" + std::to_string(n) + "\":\"\"";
    }
    return "{\"description\":\"Описание\",\"banner\":\"\",\"titles\":{" + titles + "},\"thumbs\":{" + thumbs +
           "}}";
}

class PhoneShowPageTest : public StoreTesting::DefaultStoreTest {
protected:
    void SetUp() override
    {
        System::DeviceProfile::setCurrent(System::DeviceProfile::phone());
        Foundation::Bundle::setMainBundlePath(KELMORA_BUNDLE_DIR);
        Screens_iPhone::registerClasses();
        DefaultStoreTest::SetUp();
        ASSERT_TRUE(details.server.start());
        SettingsManager::setFixedServerURL(details.server.origin());
        // The pages reach the catalogue model through the application delegate.
        AppDelegate::sharedDelegate()->initModels();
    }
    void TearDown() override
    {
        details.releaseAll();
        DeviceFamily::setCurrent(nullptr);
        window.reset();
        phone.reset();
        DefaultStoreTest::TearDown();
    }
    std::shared_ptr<Artwork> addShow(int32_t id, const std::string& title, int32_t seasons,
                                     bool zeroSeason = false)
    {
        auto show = addArtwork(id, 1, title);
        show->setSeasonsCount(seasons);
        show->setHasZeroSeason(zeroSeason);
        show->setRating(100 - id);
        return show;
    }
    void launch()
    {
        saveToStore();
        phone = std::make_shared<DeviceFamily_iPhone>();
        window = FamilyTesting::show(phone);
        ASSERT_NE(window, nullptr);
        driver.runUntilIdle();
    }
    std::shared_ptr<UIKit::NavigationController> catalogueTab() const
    {
        return std::dynamic_pointer_cast<UIKit::NavigationController>(
            phone->tabBarController_iPhone()->viewControllers().at(0));
    }
    std::shared_ptr<Page> topPage() const
    {
        return std::dynamic_pointer_cast<Page>(catalogueTab()->viewControllers().back());
    }
    // Taps the show's tile in the catalogue and waits until its page has asked for details.
    std::shared_ptr<Page> openFromCatalogue(const std::string& title, size_t requestsBefore = 0)
    {
        auto tapped = driver.tapText(title);
        EXPECT_TRUE(tapped.ok) << tapped.message;
        driver.runUntilIdle();
        return topPage();
    }
    // Opens a show of the given seasons whose latest season is answered with one episode, on
    // the manual clock, and waits until the answer is stored and the page is shown.
    std::shared_ptr<Page> openStoredOnManualClock(Testing::ManualClock& clock, int32_t seasons)
    {
        addShow(1, "Альфа", seasons);
        details.answer(std::to_string(seasons), episodesAnswer(1, "Серия"));
        launch();
        auto page = openFromCatalogue("Альфа");
        EXPECT_TRUE(waitForRequests(1));
        EXPECT_TRUE(runMainUntil([&] { return rawRows("SELECT count(*) FROM Episode")[0] == "1"; }));
        EXPECT_TRUE(runMainUntil([&] { return !icons(*page).empty(); }));
        clock.advanceAndRun(1); // the push and the overlay's fade run on the manual clock
        return page;
    }
    bool waitForRequests(size_t count)
    {
        // The requests go out from the main loop, so it runs while the test waits.
        return runMainUntil([&] { return details.server.requestCount() >= count; });
    }
    // The page's request ended: no overlay of its own, its icons back.
    bool loaded(Page& page)
    {
        return runMainUntil(
            [&] { return !covered(page) && page.navigationItem()->rightBarButtonItem() != nullptr; });
    }
    static bool covered(Page& page)
    {
        auto overlay = ShadeActivityView::currentActivityView();
        return overlay && overlay->originalView() == page.view();
    }
    // The titles of the shown episode tiles, row by row.
    std::vector<std::vector<std::string>> episodeRows(Page& page)
    {
        window->layoutIfNeeded();
        auto table = page.showTableView();
        std::vector<std::vector<std::string>> rows;
        for (int r = 0; r < table->numberOfRowsInSection(0); ++r) {
            auto cell = std::dynamic_pointer_cast<EpisodeCell>(page.cellForRowAtIndexPath(*table, {0, r}));
            std::vector<std::string> titles;
            for (const auto& tile : {cell->firstView(), cell->secondView()})
                if (tile && !tile->isHidden() && tile->episode())
                    titles.push_back(tile->titleLabel()->text());
            rows.push_back(titles);
        }
        return rows;
    }
    // The navigation bar's icon buttons, favourite first.
    static std::vector<std::shared_ptr<UIKit::Button>> icons(Page& page)
    {
        std::vector<std::shared_ptr<UIKit::Button>> buttons;
        if (auto item = page.navigationItem()->rightBarButtonItem())
            for (const auto& view : item->customView()->subviews())
                if (auto button = std::dynamic_pointer_cast<UIKit::Button>(view))
                    buttons.push_back(button);
        return buttons;
    }
    static std::string favouriteIcon(Page& page)
    {
        auto buttons = icons(page);
        return buttons.empty() ? "" : buttons[0]->imageForState(UIKit::ControlStateNormal)->resourceName();
    }

    ShowPageDetailsServer details;
    UIKit::TouchDriver driver;
    std::shared_ptr<UIKit::Window> window;
    std::shared_ptr<DeviceFamily_iPhone> phone;
};

TEST_F(PhoneShowPageTest, ATappedShowOpensItsPageWithTheLatestSeasonTwoEpisodesARow)
{
    auto show = addShow(1, "Альфа", 3);
    for (const char* genre : {"Драма", "Комедия", "Драма"}) {
        auto category = addCategory(genre[0] == 'K' ? 2 : 1, genre);
        show->addCategoriesObject(category);
    }
    details.answer("3", episodesAnswer(5, "Серия"));
    launch();
    auto page = openFromCatalogue("Альфа");
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitForRequests(1));
    ASSERT_TRUE(loaded(*page));
    EXPECT_EQ(details.targets(), std::vector<std::string>{"/api/kelmora/rs/?id=1&season=3"});
    EXPECT_FALSE(covered(*page));

    EXPECT_EQ(page->title(), "Сериал");
    EXPECT_EQ(page->showTitleLabel()->text(), "Альфа");
    EXPECT_EQ(page->showCatsLabel()->text(), "Драма, Комедия");
    auto season = page->selectSeasonButton();
    EXPECT_EQ(season->titleForState(UIKit::ControlStateNormal), "Сезон 3");
    EXPECT_EQ(season->frame().origin.x + season->frame().size.width, Page::SeasonButtonRight);
    EXPECT_EQ(page->moreButton()->frame().origin.x, season->frame().origin.x - Page::MoreButtonGap);
    EXPECT_EQ(page->showTitleLabel()->frame().origin.x + page->showTitleLabel()->frame().size.width,
              page->moreButton()->frame().origin.x - Page::TitleGap);
    EXPECT_EQ(episodeRows(*page),
              (std::vector<std::vector<std::string>>{
                  {"5. Серия 5", "4. Серия 4"}, {"3. Серия 3", "2. Серия 2"}, {"1. Серия 1"}}));
    EXPECT_EQ(page->showTableView()->rectForRowAtIndexPath({0, 2}).size.height,
              EpisodeSection_iPhone::PhoneRowHeight);
    EXPECT_EQ(icons(*page).size(), 2u);
    EXPECT_EQ(favouriteIcon(*page), "navigationAddToFavButton");
}

TEST_F(PhoneShowPageTest, TheSameSeasonIsAskedOnceAnHour)
{
    Testing::ManualClock clock;
    auto page = openStoredOnManualClock(clock, 2);
    EXPECT_FALSE(covered(*page));

    Testing::LogCapture log;
    clock.advance(3598); // 3599 s after the answer was stored
    page->updateTVshowInfo();
    EXPECT_TRUE(log.contains("TVShow info taken from cache!"));
    EXPECT_FALSE(covered(*page));
    EXPECT_NE(page->navigationItem()->rightBarButtonItem(), nullptr);

    clock.advance(1);
    page->updateTVshowInfo();
    ASSERT_TRUE(waitForRequests(2));
    EXPECT_TRUE(runMainUntil([&] { return page->navigationItem()->rightBarButtonItem() != nullptr; }));
    EXPECT_EQ(details.server.requestCount(), 2u);
}

TEST_F(PhoneShowPageTest, ThePickerListsTheSeasonsNewestFirstAndRemembersTheWheelAtOnce)
{
    struct Case {
        int32_t count;
        bool zero;
        std::vector<int32_t> seasons;
    };
    for (const Case& c :
         {Case{0, false, {1}}, Case{3, true, {3, 2, 1, 0}}, Case{2, false, {2, 1}}, Case{-1, true, {0}}}) {
        auto picker = SeasonsPickerView_iPhone::create({0, 0, 320, 216}, c.count, 0, c.zero, {});
        EXPECT_EQ(picker->seasonNumbers(), c.seasons) << c.count;
        EXPECT_EQ(picker->pickerViewTitleForRow(*picker, 0, 0), "Сезон " + std::to_string(c.seasons[0]));
    }
    // A count stored before the import bounded it lists the bound's seasons.
    auto bounded = SeasonsPickerView_iPhone::create({0, 0, 320, 216}, 1000000, 0, false, {});
    ASSERT_EQ(bounded->seasonNumbers().size(), size_t(Artwork::MaxSeasonsCount));
    EXPECT_EQ(bounded->pickerViewTitleForRow(*bounded, 0, 0), "Сезон 1000");

    addShow(1, "Альфа", 2, true);
    details.answer("2", episodesAnswer(2, "Вторая"));
    details.answer("0", episodesAnswer(1, "Нулевая"));
    launch();
    auto page = openFromCatalogue("Альфа");
    ASSERT_TRUE(loaded(*page));

    ASSERT_TRUE(driver.tapLabel("choose season").ok);
    driver.runUntilIdle();
    auto picker = page->selectionPickerView();
    ASSERT_TRUE(picker->window() != nullptr) << "the wheel is raised as the keyboard";
    EXPECT_EQ(picker->selectedRowInComponent(0), 0) << "never chosen: the wheel starts at the latest";
    // Two turns down reach season 0, which the show's record keeps as -1 before "Done".
    for (int turn = 0; turn < 2; ++turn) {
        CoreGraphics::Point middle{160,
                                   picker->frame().size.height / 2 + UIKit::PickerView::DefaultRowHeight};
        ASSERT_TRUE(driver.tapPoint(picker->convertPointToView(middle, nullptr)).ok);
    }
    EXPECT_EQ(picker->selectedRowInComponent(0), 2);
    EXPECT_EQ(rawRows("SELECT lastViewedSeasonNumber FROM Artwork"), std::vector<std::string>{"-1"});
    EXPECT_EQ(details.server.requestCount(), 1u);

    auto bar = std::dynamic_pointer_cast<UIKit::Toolbar>(page->fakeSeasonTextField()->inputAccessoryView());
    ASSERT_TRUE(driver.tapView(bar->viewForItem(bar->items().at(1))).ok);
    ASSERT_TRUE(waitForRequests(2));
    ASSERT_TRUE(loaded(*page));
    EXPECT_EQ(details.targets().back(), "/api/kelmora/rs/?id=1&season=0");
    EXPECT_EQ(page->selectSeasonButton()->titleForState(UIKit::ControlStateNormal), "Сезон 0");
    EXPECT_EQ(episodeRows(*page), (std::vector<std::vector<std::string>>{{"1. Нулевая 1"}}));
    EXPECT_FALSE(page->fakeSeasonTextField()->isFirstResponder()) << "the wheel went down";

    // Opened again, the wheel stands on the remembered zero season.
    page->selectSeasonButtonClicked(nullptr);
    EXPECT_EQ(picker->selectedRowInComponent(0), 2);
}

TEST_F(PhoneShowPageTest, AnAnswerIsStoredUnderTheSeasonItWasAskedFor)
{
    addShow(1, "Альфа", 2);
    details.answer("2", episodesAnswer(3, "Вторая"));
    details.answer("1", episodesAnswer(2, "Первая"));
    details.hold("2");
    launch();
    auto page = openFromCatalogue("Альфа");
    ASSERT_TRUE(waitForRequests(1));

    // While season 2's answer is on its way, the user turns the wheel to season 1 and taps "Done".
    page->selectSeasonButtonClicked(nullptr);
    auto picker = page->selectionPickerView();
    picker->pickerViewDidSelectRow(*picker, 1, 0);
    page->seasonSelectedButtonClicked();
    ASSERT_TRUE(waitForRequests(2));
    ASSERT_TRUE(runMainUntil([&] { return rawRows("SELECT count(*) FROM Episode")[0] == "2"; }));

    details.release("2");
    ASSERT_TRUE(runMainUntil([&] { return rawRows("SELECT count(*) FROM Episode")[0] == "5"; }));
    ASSERT_TRUE(loaded(*page));
    EXPECT_EQ(
        rawRows("SELECT seasonNumber, title FROM Episode ORDER BY seasonNumber, episodeNumber"),
        (std::vector<std::string>{"1|Первая 1", "1|Первая 2", "2|Вторая 1", "2|Вторая 2", "2|Вторая 3"}));
    EXPECT_EQ(episodeRows(*page), (std::vector<std::vector<std::string>>{{"2. Первая 2", "1. Первая 1"}}));
}

TEST_F(PhoneShowPageTest, AnEmptyAnswerEndsTheRequest)
{
    addShow(1, "Альфа", 1);
    details.answer("1", "");
    launch();
    auto page = openFromCatalogue("Альфа");
    ASSERT_TRUE(waitForRequests(1));
    ASSERT_TRUE(loaded(*page));
    // Asked again on the shown page (nothing was stored, so the season is still due).
    page->updateTVshowInfo();
    ASSERT_TRUE(waitForRequests(2));
    EXPECT_TRUE(loaded(*page));
    EXPECT_EQ(icons(*page).size(), 2u);
}

TEST_F(PhoneShowPageTest, EachPageIsRestoredByItsOwnAnswer)
{
    addShow(1, "Альфа", 1);
    addShow(2, "Бета", 2);
    details.answer("1", episodesAnswer(2, "Альфа"));
    details.answer("2", episodesAnswer(1, "Бета"));
    details.hold("1");
    details.hold("2");
    launch();
    auto first = openFromCatalogue("Альфа");
    ASSERT_TRUE(waitForRequests(1));
    // The user goes back and opens a second show while the first page still loads (the test
    // keeps the first page, as another tab would): the second page is now the model's one
    // show delegate.
    catalogueTab()->popToRootViewControllerAnimated(false);
    driver.runUntilIdle();
    auto second = openFromCatalogue("Бета");
    ASSERT_NE(second, first);
    ASSERT_TRUE(waitForRequests(2));
    EXPECT_EQ(AppDelegate::sharedDelegate()->dataModel()->tvShowDelegate().get(), second.get());

    details.release("1");
    ASSERT_TRUE(runMainUntil([&] { return first->navigationItem()->rightBarButtonItem() != nullptr; }));
    EXPECT_EQ(episodeRows(*first), (std::vector<std::vector<std::string>>{{"2. Альфа 2", "1. Альфа 1"}}));
    EXPECT_EQ(second->navigationItem()->rightBarButtonItem(), nullptr) << "the second still loads";
    EXPECT_TRUE(covered(*second));

    details.release("2");
    ASSERT_TRUE(loaded(*second));
    EXPECT_FALSE(covered(*second));
    EXPECT_EQ(episodeRows(*second), (std::vector<std::vector<std::string>>{{"1. Бета 1"}}));
}

} // namespace

namespace {

TEST_F(PhoneShowPageTest, TheFavouriteIconsToggleTheShowAndOnlyTheFavouritesPagePopsToTheRoot)
{
    Testing::ManualClock clock;
    auto page = openStoredOnManualClock(clock, 1);

    auto tapped = driver.tapView(icons(*page)[0]);
    ASSERT_TRUE(tapped.ok) << tapped.message;
    EXPECT_EQ(rawRows("SELECT inFavorite, isWatchLater, favoriteDate IS NOT NULL FROM Artwork"),
              std::vector<std::string>{"1|1|1"});
    auto overlay = ShadeActivityView::currentActivityView();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->activityLabel()->text(), Foundation::localizedString("Added to fav"));
    EXPECT_EQ(overlay->originalView(), page->view()->window());
    clock.advanceAndRun(FavouriteShows::ConfirmationDuration + 0.5);
    EXPECT_EQ(ShadeActivityView::currentActivityView(), nullptr);
    EXPECT_EQ(favouriteIcon(*page), "navigationRemoveFromFavButton");

    // Opened from the catalogue, the page stays when the show leaves the favourites.
    ASSERT_TRUE(driver.tapView(icons(*page)[0]).ok);
    EXPECT_EQ(rawRows("SELECT inFavorite, isWatchLater, favoriteDate IS NOT NULL FROM Artwork"),
              std::vector<std::string>{"0|0|1"});
    EXPECT_EQ(ShadeActivityView::currentActivityView()->activityLabel()->text(),
              Foundation::localizedString("Removed from fav"));
    EXPECT_EQ(favouriteIcon(*page), "navigationAddToFavButton");
    EXPECT_EQ(topPage(), page);
    clock.advanceAndRun(FavouriteShows::ConfirmationDuration + 0.5);

    // Opened from the favourites, it returns to the root of its tab.
    ASSERT_TRUE(driver.tapView(icons(*page)[0]).ok);
    clock.advanceAndRun(FavouriteShows::ConfirmationDuration + 0.5);
    page->setFavMode(true);
    ASSERT_TRUE(driver.tapView(icons(*page)[0]).ok);
    clock.advanceAndRun(1);
    EXPECT_EQ(catalogueTab()->viewControllers().size(), 1u);
}

TEST_F(PhoneShowPageTest, TheProblemReportIsPresentedInItsOwnNavigationWithTheShowsAddress)
{
    addShow(7, "Альфа", 1);
    details.answer("1", episodesAnswer(1, "Серия"));
    launch();
    auto page = openFromCatalogue("Альфа");
    ASSERT_TRUE(loaded(*page));
    // The type is "tv" whatever the record says.
    page->viewedShow()->setType(0);

    ASSERT_TRUE(driver.tapView(icons(*page)[1]).ok);
    driver.runUntilIdle();
    auto presented = std::dynamic_pointer_cast<UINavigationController_iPhone>(
        phone->tabBarController_iPhone()->presentedViewController());
    ASSERT_NE(presented, nullptr);
    ASSERT_EQ(presented->viewControllers().size(), 1u);
    auto report =
        std::dynamic_pointer_cast<ReportProblemViewController_iPhone>(presented->viewControllers()[0]);
    ASSERT_NE(report, nullptr);
    const std::string version =
        Foundation::Bundle::mainBundle()->objectForInfoDictionaryKey("CFBundleVersion").stringValue();
    ASSERT_FALSE(version.empty());
    EXPECT_EQ(report->webURL(),
              details.server.origin() + "/api/kelmora/report_problem/?type=tv&id=7&version=" + version);
}

TEST_F(PhoneShowPageTest, TheMoreButtonPushesTheFullDescription)
{
    addShow(1, "Альфа", 1);
    details.answer("1", episodesAnswer(1, "Серия"));
    launch();
    auto page = openFromCatalogue("Альфа");
    ASSERT_TRUE(loaded(*page));

    ASSERT_TRUE(driver.tapLabel("full description").ok);
    driver.runUntilIdle();
    auto screen = std::dynamic_pointer_cast<FullDescriptionViewController_iPhone>(
        catalogueTab()->viewControllers().back());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->title(), "Альфа");
    EXPECT_EQ(screen->textView()->text(), "Описание");
    EXPECT_EQ(screen->textView()->contentInset(), FullDescriptionViewController_iPhone::TextInsets);
    EXPECT_NE(screen->navigationItem()->leftBarButtonItem(), nullptr);

    screen->leftBarButtonClicked();
    driver.runUntilIdle();
    EXPECT_EQ(topPage(), page);
}

// A real show of the demo server on the phone, written as PNGs of the page and of the raised
// wheel into the test's folder (to look at); the page shows the demo's banner and episodes.
TEST_F(PhoneShowPageTest, ADemoShowsPageAndItsWheel)
{
    Demo::DemoServer demo;
    DemoTesting::startDemoSite(demo);
    const Demo::Catalogue::Show& demoShow = demo.catalogue().shows().front();
    auto show = addShow(int32_t(demoShow.id), demoShow.title, demoShow.seasonCount(), demoShow.zeroSeason);
    for (int genre : demoShow.genreIds)
        show->addCategoriesObject(addCategory(genre, demo.catalogue().genres().at(genre)));
    launch();
    auto page = openFromCatalogue(demoShow.title);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(loaded(*page));
    ASSERT_TRUE(runMainUntil([&] { return page->bannerImageView()->image() != nullptr; }));
    EXPECT_GT(page->showTableView()->numberOfRowsInSection(0), 0);
    driver.runUntilIdle();
    const char* kept = std::getenv("KELMORA_SNAPSHOT_DIR");
    const std::string folder = kept ? kept : Testing::TestEnvironment::makeTempDir("snapshots");
    auto png = UIKit::Painter::screenPNG(window);
    ASSERT_TRUE(png);
    EXPECT_TRUE(png->writeToFile(folder + "/show-page-phone.png", true));

    ASSERT_TRUE(driver.tapLabel("choose season").ok);
    driver.runUntilIdle();
    png = UIKit::Painter::screenPNG(window);
    ASSERT_TRUE(png);
    EXPECT_TRUE(png->writeToFile(folder + "/show-page-picker-phone.png", true));

    page->fakeSeasonTextField()->resignFirstResponder();
    ASSERT_TRUE(driver.tapLabel("full description").ok);
    driver.runUntilIdle();
    png = UIKit::Painter::screenPNG(window);
    ASSERT_TRUE(png);
    EXPECT_TRUE(png->writeToFile(folder + "/show-description-phone.png", true));
    std::printf("snapshots in %s\n", folder.c_str());
    CFNetwork::TrustSettings::setExtraTrustedCAFiles({});
}

// A banner address that makes no address (a space, Cyrillic letters) ends as a failed download
// does: the stand-in banner, the spinner stopped.
TEST_F(PhoneShowPageTest, ABannerAddressThatIsNoAddressShowsTheStandInBannerAndStopsTheSpinner)
{
    const std::string banners[] = {"http://127.0.0.1:9/banners/1 2.png", "http://127.0.0.1:9/баннеры/1.png"};
    auto show = addShow(1, "Альфа", 1);
    show->setBannerURL(banners[0]);
    std::string answer = episodesAnswer(1, "Серия");
    answer.replace(answer.find("\"banner\":\"\""), 11, "\"banner\":\"" + banners[0] + "\"");
    details.answer("1", answer);
    launch();
    auto page = openFromCatalogue("Альфа");
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitForRequests(1));
    ASSERT_TRUE(loaded(*page));
    for (const std::string& banner : banners) {
        SCOPED_TRACE(banner);
        show->setBannerURL(banner);
        page->showDetailsForTVShow(show);
        EXPECT_TRUE(runMainUntil([&] { return !page->indicatorView()->isAnimating(); }));
        EXPECT_EQ(page->bannerImageView()->image(), UIKit::Image::imageNamed("BannerNoImg"));
    }
}

} // namespace
