// The tablet show page opened from the catalogue as the grid sections open it, against a
// loopback details server: its header and episode grid, the season popover, the favourites
// button, the one-hour refresh, rotation, the problem report, and the details request's
// faults (an answer stored under the season it was asked for, an empty answer that still
// unlocks the page, and two pages loading at once).
#include "screens/ipad/SeasonPopoverContentVC.h"
#include "screens/ipad/TVShowItemViewController_iPad.h"
#include "screens/ipad/TVshowsViewController_iPad.h"
#include "screens/ipad/WebViewPopupVC.h"
#include "screens/ipad/tests/TabletFamilyTestSupport.h"

#include "app/AppDelegate.h"
#include "app/SettingsManager.h"
#include "app/UpdateCacheModel.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/network/TrustSettings.h"
#include "platform/runtime/Class.h"
#include "platform/runtime/Messages.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/Painter.h"
#include "platform/uikit/TouchDriver.h"
#include "platform/uikit/Window.h"
#include "testing/HttpServer.h"
#include "testing/LogCapture.h"
#include "testing/ManualClock.h"
#include "testing/TestEnvironment.h"
#include "toolkit/activity/ActivityIndicatorView.h"
#include "toolkit/activity/ShadeActivityView.h"
#include "toolkit/popover/APPopoverContainerView.h"
#include "toolkit/tests/DemoTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

using Foundation::Value;

namespace {

std::string showPageText(const char* key)
{
    return Foundation::Bundle::mainBundle()->localizedString(key, "", "");
}

std::string seasonTitle(int season)
{
    return Foundation::format("%@ %@", showPageText("Season"), season);
}

// A details answer of `count` episodes whose titles name the season they were made for.
std::string detailsAnswer(int season, int count)
{
    std::string titles, thumbs;
    for (int episode = 1; episode <= count; ++episode) {
        std::string sep = episode > 1 ? ", " : "";
        titles += sep + Foundation::format("\"%d\": \"S%dE%d\"", episode, season, episode);
        thumbs += sep + Foundation::format("\"%d\": \"\"", episode);
    }
    return Foundation::format("{\"description\": \"Описание %d\", \"banner\": \"\", \"titles\": {%@}, "
                              "\"thumbs\": {%@}}",
                              season, titles, thumbs);
}

// The details server: answers a season with its episode count; a held show or season waits
// until released.
class HeldDetailsServer {
public:
    HeldDetailsServer()
    {
        m_server.on("POST", "/api/kelmora/rs/",
                    [this](const Testing::HttpRequest& request, Testing::HttpResponse& response) {
                        std::string key = request.queryValue("id") + "/" + request.queryValue("season");
                        std::unique_lock lock(m_mutex);
                        m_changes.wait(lock, [&] { return !m_held.contains(key) || m_stopping; });
                        auto body = m_bodies.find(key);
                        response.setBody(body != m_bodies.end()
                                             ? body->second
                                             : detailsAnswer(std::stoi(request.queryValue("season")), 3),
                                         "application/json; charset=utf-8");
                    });
        m_server.start();
    }
    ~HeldDetailsServer()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_changes.notify_all();
        m_server.stop();
    }
    void answer(int show, int season, std::string body)
    {
        std::lock_guard lock(m_mutex);
        m_bodies[std::to_string(show) + "/" + std::to_string(season)] = std::move(body);
    }
    void hold(int show, int season)
    {
        std::lock_guard lock(m_mutex);
        m_held.insert(std::to_string(show) + "/" + std::to_string(season));
    }
    void release(int show, int season)
    {
        {
            std::lock_guard lock(m_mutex);
            m_held.erase(std::to_string(show) + "/" + std::to_string(season));
        }
        m_changes.notify_all();
    }
    std::vector<std::string> targets() const
    {
        std::vector<std::string> sent;
        for (const auto& request : m_server.requests())
            sent.push_back(request.target);
        return sent;
    }
    Testing::HttpServer& server() { return m_server; }

private:
    Testing::HttpServer m_server;
    std::mutex m_mutex;
    std::condition_variable m_changes;
    std::set<std::string> m_held;
    std::map<std::string, std::string> m_bodies;
    bool m_stopping = false;
};

class TabletShowPageTest : public TabletTesting::TabletFamilyTest {
protected:
    void SetUp() override
    {
        TabletFamilyTest::SetUp();
        AppDelegate::sharedDelegate()->initModels();
        SettingsManager::storeSettings(Foundation::Dictionary{{"srv", details.server().origin()}});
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
    std::shared_ptr<UIKit::NavigationController> catalogueTab() const { return tab(0); }
    std::shared_ptr<TVShowItemViewController_iPad> topPage() const
    {
        return std::dynamic_pointer_cast<TVShowItemViewController_iPad>(catalogueTab()->topViewController());
    }
    // The catalogue opens the show as a tapped poster does.
    std::shared_ptr<TVShowItemViewController_iPad> open(const std::shared_ptr<Artwork>& show)
    {
        auto catalogue =
            std::dynamic_pointer_cast<TVshowsViewController_iPad>(catalogueTab()->viewControllers().front());
        catalogue->showArtwork(show);
        driver.runUntilIdle();
        return topPage();
    }
    static bool locked(const std::shared_ptr<TVShowItemViewController_iPad>& page)
    {
        auto overlay = ShadeActivityView::currentActivityView();
        return (overlay && overlay->originalView() == page->view()) || page->libraryButton()->alpha() < 1;
    }
    // The overlay fades out on the clock: a test's manual clock is moved on for the fade.
    bool waitUnlocked(const std::shared_ptr<TVShowItemViewController_iPad>& page)
    {
        return runMainUntil([&] {
            driver.runUntilIdle();
            // Only once the answer is in (the buttons are back): the request's time-out runs
            // on the same clock.
            if (manualClock && page->libraryButton()->alpha() == 1)
                manualClock->advanceAndRun(0.25);
            return !locked(page);
        });
    }
    bool waitForSeasonPopoverGone(const std::shared_ptr<TVShowItemViewController_iPad>& page)
    {
        return runMainUntil([&] {
            driver.runUntilIdle();
            const auto& popover = page->yellowPopoverController();
            return !popover || !popover->view() || !popover->view()->window();
        });
    }
    bool waitForSeasonPopover(const std::shared_ptr<TVShowItemViewController_iPad>& page)
    {
        return runMainUntil([&] {
            driver.runUntilIdle();
            const auto& popover = page->yellowPopoverController();
            return popover && popover->view() && popover->view()->window() && popover->view()->alpha() == 1;
        });
    }
    std::vector<std::string> episodeNumbers(const TVShowItemViewController_iPad& page) const
    {
        std::vector<std::string> numbers;
        for (const auto& object : page.episodesSection()->fetchController()->fetchedObjects())
            numbers.push_back(std::to_string(std::dynamic_pointer_cast<Episode>(object)->episodeNumber()));
        return numbers;
    }

    HeldDetailsServer details;
    Testing::ManualClock* manualClock = nullptr;
};

TEST_F(TabletShowPageTest, ATappedPosterOpensThePageWithTheLatestSeasonsEpisodesNewestFirst)
{
    auto show = addShow(1, "Альфа", 3);
    show->addCategoriesObject(addCategory(2, "Комедия"));
    show->addCategoriesObject(addCategory(1, "Драма"));
    showTablet();
    details.answer(1, 3, detailsAnswer(3, 4));

    auto tapped = driver.tapText("Альфа");
    ASSERT_TRUE(tapped.ok) << tapped.message;
    auto page = topPage();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUnlocked(page));

    EXPECT_EQ(details.targets(), std::vector<std::string>{"/api/kelmora/rs/?id=1&season=3"});
    const auto& header = page->headerDetailsVC();
    EXPECT_EQ(header->titleLabel()->text(), "Альфа");
    EXPECT_EQ(header->titleLabel2()->text(), "Альфа");
    EXPECT_EQ(header->catsLabel2()->text(), "Драма, Комедия");
    EXPECT_EQ(header->descriptionTextView()->text(), "Описание 3");
    EXPECT_EQ(header->latestEpisodeButtonPortrait()->titleForState(UIKit::ControlStateNormal),
              seasonTitle(3));
    EXPECT_EQ(episodeNumbers(*page), (std::vector<std::string>{"4", "3", "2", "1"}));
    auto table = page->episodesTableView();
    EXPECT_EQ(table->numberOfRowsInSection(0), 2) << "3 episodes a row upright";
    driver.rotate(UIKit::DeviceOrientationLandscapeLeft);
    EXPECT_EQ(table->numberOfRowsInSection(0), 1) << "4 episodes a row lying";
}

TEST(SeasonPopoverContentTest, ListsTheSeasonsNewestFirstThenTheZeroSeason)
{
    struct Case {
        int32_t count;
        bool zeroSeason;
        std::vector<int32_t> rows;
    };
    const Case cases[] = {
        {3, true, {3, 2, 1, 0}}, {3, false, {3, 2, 1}}, {0, true, {1}}, {0, false, {1}}, {-1, true, {0}},
    };
    for (const Case& c : cases) {
        SeasonPopoverContentVC list(c.count, Value(2), c.zeroSeason);
        EXPECT_EQ(list.seasonNumbers(), c.rows) << c.count << (c.zeroSeason ? " with zero season" : "");
    }
    // A count stored before the import bounded it lists the bound's seasons.
    SeasonPopoverContentVC list(1000000, Value(2), true);
    ASSERT_EQ(list.seasonNumbers().size(), size_t(Artwork::MaxSeasonsCount) + 1);
    EXPECT_EQ(list.seasonNumbers().front(), Artwork::MaxSeasonsCount);
    EXPECT_EQ(list.seasonNumbers().back(), 0);
}

TEST_F(TabletShowPageTest, ASeasonChosenInThePopoverIsShownFetchedAndRemembered)
{
    auto show = addShow(1, "Альфа", 2, true);
    showTablet();
    auto page = open(show);
    ASSERT_TRUE(waitUnlocked(page));

    struct Case {
        int chosen;
        const char* stored;
    };
    for (Case c : {Case{1, "1"}, Case{0, "-1"}}) {
        ASSERT_TRUE(driver.tapText(seasonTitle(page->viewedSeason().intValue())).ok);
        ASSERT_TRUE(waitForSeasonPopover(page));
        auto tapped = driver.tapText(seasonTitle(c.chosen));
        ASSERT_TRUE(tapped.ok) << tapped.message;
        ASSERT_TRUE(waitUnlocked(page));
        EXPECT_TRUE(waitForSeasonPopoverGone(page));
        EXPECT_EQ(page->viewedSeason().intValue(), c.chosen);
        EXPECT_EQ(
            page->headerDetailsVC()->latestEpisodeButtonPortrait()->titleForState(UIKit::ControlStateNormal),
            seasonTitle(c.chosen));
        EXPECT_EQ(details.targets().back(), Foundation::format("/api/kelmora/rs/?id=1&season=%d", c.chosen));
        EXPECT_EQ(rawRows("SELECT lastViewedSeasonNumber FROM Artwork"), std::vector<std::string>{c.stored});
    }
}

TEST_F(TabletShowPageTest, TheLibraryButtonAddsAndRemovesTheFavouriteWithAShortConfirmation)
{
    auto show = addShow(1, "Альфа", 1);
    showTablet();
    auto page = open(show);
    ASSERT_TRUE(waitUnlocked(page));
    Testing::ManualClock clock;
    auto library = page->libraryButton();
    EXPECT_EQ(library->titleForState(UIKit::ControlStateNormal), showPageText("Add to library"));

    ASSERT_TRUE(driver.tapText(showPageText("Add to library")).ok);
    EXPECT_EQ(rawRows("SELECT inFavorite, isWatchLater, favoriteDate IS NOT NULL FROM Artwork"),
              std::vector<std::string>{"1|1|1"});
    auto overlay = ShadeActivityView::currentActivityView();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->activityLabel()->text(), showPageText("Added to fav"));
    EXPECT_EQ(overlay->activityIndicator(), nullptr);
    EXPECT_EQ(overlay->originalView(), tablet->rootViewController()->view());
    EXPECT_EQ(library->titleForState(UIKit::ControlStateNormal), showPageText("Remove from library"));
    clock.advanceAndRun(1.4);
    EXPECT_NE(ShadeActivityView::currentActivityView(), nullptr);
    clock.advanceAndRun(0.5);
    clock.advanceAndRun(1);
    EXPECT_EQ(ShadeActivityView::currentActivityView(), nullptr);

    std::vector<std::string> added = rawRows("SELECT favoriteDate FROM Artwork");
    clock.advanceAndRun(1);
    ASSERT_TRUE(driver.tapText(showPageText("Remove from library")).ok);
    EXPECT_EQ(rawRows("SELECT inFavorite, isWatchLater FROM Artwork"), std::vector<std::string>{"0|0"});
    EXPECT_EQ(rawRows("SELECT favoriteDate FROM Artwork"), added) << "the date stays on removal";
    EXPECT_EQ(ShadeActivityView::currentActivityView()->activityLabel()->text(),
              showPageText("Removed from fav"));
    EXPECT_EQ(topPage(), page) << "opened from the catalogue, the page stays";
}

TEST_F(TabletShowPageTest, InFavouritesModeRemovingTheFavouriteLeavesThePage)
{
    auto show = addShow(1, "Альфа", 1);
    show->setInFavorite(true);
    showTablet();
    auto page = open(show);
    ASSERT_TRUE(waitUnlocked(page));
    page->setFavMode(true);
    ASSERT_TRUE(driver.tapText(showPageText("Remove from library")).ok);
    driver.runUntilIdle();
    EXPECT_EQ(topPage(), nullptr);
    EXPECT_EQ(catalogueTab()->viewControllers().size(), 1u);
}

TEST_F(TabletShowPageTest, ASeasonIsFetchedAtMostOnceAnHour)
{
    Testing::ManualClock clock;
    manualClock = &clock;
    Testing::LogCapture log;
    auto show = addShow(1, "Альфа", 2);
    showTablet();
    ASSERT_TRUE(waitUnlocked(open(show)));
    ASSERT_EQ(details.server().requestCount(), 1u);
    auto updates = Foundation::UserDefaults::standardUserDefaults()->dictionaryForKey(kTVShowUpdatesKey);
    ASSERT_TRUE(updates);
    Value fetched = (*updates)["1"].dictionary()["2"];
    ASSERT_TRUE(fetched.isDate());
    double elapsed = Foundation::Date::now().timeIntervalSince1970() - fetched.date().timeIntervalSince1970();

    catalogueTab()->popViewControllerAnimated(false);
    clock.advanceAndRun(3599 - elapsed);
    auto again = open(show);
    EXPECT_FALSE(locked(again));
    EXPECT_EQ(details.server().requestCount(), 1u);
    EXPECT_EQ(log.count("TVShow info taken from cache"), 1u);

    catalogueTab()->popViewControllerAnimated(false);
    clock.advanceAndRun(1);
    ASSERT_TRUE(waitUnlocked(open(show)));
    EXPECT_EQ(details.server().requestCount(), 2u);
}

// A late answer for the season the user left is stored under that season; it never replaces
// the season now shown.
TEST_F(TabletShowPageTest, AnAnswerArrivingAfterASeasonChangeIsStoredUnderTheSeasonItWasAskedFor)
{
    auto show = addShow(1, "Альфа", 3);
    showTablet();
    details.hold(1, 3);
    details.answer(1, 3, detailsAnswer(3, 5));
    details.answer(1, 2, detailsAnswer(2, 2));
    auto page = open(show);
    ASSERT_TRUE(details.server().waitForRequests(1, std::chrono::seconds(5)));

    // The season button lies under the loading overlay; the popover opens above it.
    page->seasonSelectorButtonClicked(nullptr);
    ASSERT_TRUE(waitForSeasonPopover(page));
    ASSERT_TRUE(driver.tapText(seasonTitle(2)).ok);
    ASSERT_TRUE(
        runMainUntil([&] { return rawRows("SELECT 1 FROM Episode WHERE seasonNumber = 2").size() == 2; }));

    details.release(1, 3);
    ASSERT_TRUE(
        runMainUntil([&] { return rawRows("SELECT 1 FROM Episode WHERE seasonNumber = 3").size() == 5; }));
    ASSERT_TRUE(waitUnlocked(page));
    EXPECT_EQ(rawRows("SELECT title FROM Episode WHERE seasonNumber = 2 ORDER BY episodeNumber"),
              (std::vector<std::string>{"S2E1", "S2E2"}));
    EXPECT_EQ(rawRows("SELECT title FROM Episode WHERE seasonNumber = 3 ORDER BY episodeNumber").front(),
              "S3E1");
    EXPECT_EQ(episodeNumbers(*page), (std::vector<std::string>{"2", "1"})) << "the page still shows season 2";
}

// An answer that carries nothing, or no answer at all, ends the wait: the overlay goes and the
// buttons come back.
TEST_F(TabletShowPageTest, AnEmptyOrFailedAnswerUnlocksThePage)
{
    auto first = addShow(1, "Альфа", 1);
    auto second = addShow(2, "Бета", 1);
    showTablet();
    details.answer(1, 1, "");
    auto page = open(first);
    ASSERT_TRUE(waitUnlocked(page)) << "empty body";
    EXPECT_EQ(page->reportButton()->alpha(), 1);

    catalogueTab()->popViewControllerAnimated(false);
    details.server().stop();
    page = open(second);
    ASSERT_TRUE(waitUnlocked(page)) << "no server";
}

// The model tells only the page that loaded last; the page opened first still gets its answer.
TEST_F(TabletShowPageTest, TwoPagesLoadingAtOnceAreEachRestoredByTheirOwnAnswer)
{
    auto first = addShow(1, "Альфа", 1);
    auto second = addShow(2, "Бета", 1);
    showTablet();
    details.hold(1, 1);
    details.hold(2, 1);
    auto firstPage = open(first);
    ASSERT_TRUE(details.server().waitForRequests(1, std::chrono::seconds(5)));
    auto secondPage = open(second);
    ASSERT_NE(secondPage, firstPage);
    ASSERT_TRUE(details.server().waitForRequests(2, std::chrono::seconds(5)));

    details.release(1, 1);
    ASSERT_TRUE(runMainUntil([&] {
        driver.runUntilIdle();
        return firstPage->libraryButton()->alpha() == 1;
    }));
    EXPECT_EQ(firstPage->headerDetailsVC()->descriptionTextView()->text(), "Описание 1");
    EXPECT_TRUE(locked(secondPage)) << "the second page still waits for its own answer";

    details.release(2, 1);
    ASSERT_TRUE(waitUnlocked(secondPage));
    EXPECT_EQ(ShadeActivityView::currentActivityView(), nullptr);
}

TEST_F(TabletShowPageTest, TheProblemReportOpensTheReportPageOfTheShow)
{
    // The report pages are asked of the loopback server.
    const std::string fixedServer = SettingsManager::fixedServerURL();
    ASSERT_TRUE(SettingsManager::setFixedServerURL(details.server().origin()));
    auto series = addShow(7, "Альфа", 1);
    auto movie = addShow(8, "Бета", 1);
    movie->setType(0);
    showTablet();
    std::string version =
        Foundation::Bundle::mainBundle()->objectForInfoDictionaryKey("CFBundleVersion").stringValue();
    ASSERT_FALSE(version.empty());
    auto reportRequests = [&] {
        std::vector<std::string> sent;
        for (const std::string& target : details.targets())
            if (target.starts_with("/api/kelmora/report_problem/"))
                sent.push_back(target);
        return sent;
    };
    for (const auto& show : {series, movie}) {
        auto page = open(show);
        ASSERT_TRUE(waitUnlocked(page));
        size_t before = reportRequests().size();
        ASSERT_TRUE(driver.tapText(showPageText("Report a problem")).ok);
        auto popup = WebViewPopupVC::currentPopup();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->titleLabel()->text(), showPageText("Report a problem"));
        ASSERT_TRUE(Foundation::RunLoop::main().runUntil([&] { return reportRequests().size() > before; },
                                                         std::chrono::seconds(10)));
        WebViewPopupVC::hide();
        catalogueTab()->popViewControllerAnimated(false);
    }
    EXPECT_EQ(reportRequests(), (std::vector<std::string>{
                                    "/api/kelmora/report_problem/?type=tv&id=7&version=" + version,
                                    "/api/kelmora/report_problem/?type=movie&id=8&version=" + version,
                                }));
    SettingsManager::setFixedServerURL(fixedServer);
}

TEST_F(TabletShowPageTest, RotationClosesTheSeasonPopoverAndLaysTheHeaderOut)
{
    auto show = addShow(1, "Альфа", 2);
    showTablet();
    auto page = open(show);
    ASSERT_TRUE(waitUnlocked(page));
    ASSERT_TRUE(driver.tapText(seasonTitle(2)).ok);
    ASSERT_TRUE(waitForSeasonPopover(page));

    driver.rotate(UIKit::DeviceOrientationLandscapeLeft);
    driver.runUntilIdle();
    EXPECT_TRUE(waitForSeasonPopoverGone(page));
    const auto& header = page->headerDetailsVC();
    EXPECT_EQ(header->bannerContainerView()->frame(), (CoreGraphics::Rect{0, 0, 661, 330}));
    EXPECT_EQ(header->detailsContainerView()->frame().origin.x, 661);
    EXPECT_EQ(header->descriptionView()->alpha(), 0);
    EXPECT_EQ(header->ribbonImageView()->alpha(), 1);
    EXPECT_EQ(page->reportButton()->frame().maxX(), TVShowItemViewController_iPad::LandscapeButtonsRight);
    EXPECT_EQ(page->libraryButton()->frame().maxX(), page->reportButton()->frame().origin.x - 1);

    driver.rotate(UIKit::DeviceOrientationPortrait);
    driver.runUntilIdle();
    EXPECT_EQ(header->bannerContainerView()->frame(), (CoreGraphics::Rect{0, 0, 668, 327}));
    EXPECT_EQ(header->descriptionView()->alpha(), 1);
    EXPECT_EQ(page->reportButton()->frame().maxX(), TVShowItemViewController_iPad::PortraitButtonsRight);
}

// A real show of the demo server, upright and lying, painted for a person to look at.
TEST_F(TabletShowPageTest, ADemoShowsPageLooksRightInBothOrientations)
{
    Demo::DemoServer demo;
    DemoTesting::startDemoSite(demo);
    const Demo::Catalogue::Show& shown = demo.catalogue().shows().front();
    auto show = addShow(int32_t(shown.id), shown.title, shown.seasonCount(), shown.zeroSeason);
    for (int genre : shown.genreIds)
        show->addCategoriesObject(addCategory(genre, demo.catalogue().genres().at(genre)));
    showTablet();
    auto page = open(show);
    ASSERT_TRUE(waitUnlocked(page));
    ASSERT_TRUE(
        runMainUntil([&] { return !page->headerDetailsVC()->activityIndicatorView()->isAnimating(); }));
    ASSERT_GT(page->episodesTableView()->numberOfRowsInSection(0), 0);

    std::string folder = Testing::TestEnvironment::makeTempDir("show-page");
    for (auto [name, orientation] : {std::pair{"upright", UIKit::DeviceOrientationPortrait},
                                     std::pair{"lying", UIKit::DeviceOrientationLandscapeLeft}}) {
        driver.rotate(orientation);
        runMainUntil([] { return false; }, std::chrono::milliseconds(300));
        driver.runUntilIdle();
        auto png = UIKit::Painter::screenPNG(window);
        ASSERT_TRUE(png);
        EXPECT_TRUE(png->writeToFile(folder + "/" + std::string(name) + ".png", true));
        page->seasonSelectorButtonClicked(nullptr);
        ASSERT_TRUE(waitForSeasonPopover(page));
        // Whole, inside the page, its arrow at the middle of the season button shown.
        const auto& popover = page->yellowPopoverController()->view();
        auto button = orientation == UIKit::DeviceOrientationPortrait
                          ? page->headerDetailsVC()->latestEpisodeButtonPortrait()
                          : page->headerDetailsVC()->latestEpisodeButtonLandscape();
        EXPECT_EQ(popover->bgRect().size, SeasonPopoverContentVC::SeasonContentSize) << name;
        EXPECT_LE(popover->convertRectToView(popover->bounds(), page->view()).maxX(),
                  page->view()->bounds().maxX())
            << name;
        EXPECT_NEAR(popover->convertRectToView(popover->arrowRect(), page->view()).midX(),
                    button->convertRectToView(button->bounds(), page->view()).midX(), 0.5)
            << name;
        png = UIKit::Painter::screenPNG(window);
        ASSERT_TRUE(png);
        EXPECT_TRUE(png->writeToFile(folder + "/" + std::string(name) + "-seasons.png", true));
    }
    CFNetwork::TrustSettings::setExtraTrustedCAFiles({});
}


// A banner address that makes no address (a space, Cyrillic letters) ends as a failed download
// does: the stand-in banner, the spinner stopped.
TEST_F(TabletShowPageTest, ABannerAddressThatIsNoAddressShowsTheStandInBannerAndStopsTheSpinner)
{
    const std::string banners[] = {"http://127.0.0.1:9/banners/1 2.png", "http://127.0.0.1:9/баннеры/1.png"};
    auto show = addShow(1, "Альфа", 1);
    show->setBannerURL(banners[0]);
    showTablet();
    std::string answer = detailsAnswer(1, 1);
    answer.replace(answer.find("\"banner\": \"\""), 12, "\"banner\": \"" + banners[0] + "\"");
    details.answer(1, 1, answer);
    auto page = open(show);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUnlocked(page));
    const auto& header = page->headerDetailsVC();
    for (const std::string& banner : banners) {
        SCOPED_TRACE(banner);
        show->setBannerURL(banner);
        page->showDetailsForTVShow(show);
        EXPECT_TRUE(runMainUntil([&] { return !header->activityIndicatorView()->isAnimating(); }));
        EXPECT_EQ(header->bannerImageView()->image(), UIKit::Image::imageNamed("BannerNoImg"));
    }
}

} // namespace
