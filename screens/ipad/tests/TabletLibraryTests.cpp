// The tablet's "My library" tab: the favourites grid and the downloaded files, the mode kept
// across launches, the edit mode with its buttons, the bulk removal after the confirmation (the
// store through a second connection, the files on disk, the notifications), and playing a file.
#include "screens/ipad/DeviceFamily_iPad.h"
#include "screens/ipad/FilesViewController_iPad.h"
#include "screens/ipad/MyLibraryViewController_iPad.h"
#include "screens/ipad/MyMoviesViewController_iPad.h"
#include "screens/ipad/ScreensIPadClasses.h"
#include "screens/ipad/TabBarController_iPad.h"

#include "app/MyMoviesFilterModel.h"
#include "app/PlayVideoModel.h"
#include "app/tests/FamilyLaunchSupport.h"
#include "libs/datastack/SaveTracker.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/MoviePlayerViewController.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/TouchDriver.h"
#include "testing/ManualClock.h"
#include "toolkit/tests/LibraryTestSupport.h"

#include <gtest/gtest.h>

namespace {

class TabletLibraryTest : public LibraryTesting::LibraryScreensTest {
protected:
    void SetUp() override
    {
        System::DeviceProfile::setCurrent(System::DeviceProfile::tablet());
        Screens_iPad::registerClasses();
        LibraryScreensTest::SetUp();
    }
    void TearDown() override
    {
        DeviceFamily::setCurrent(nullptr);
        window.reset();
        tablet.reset();
        LibraryScreensTest::TearDown();
    }
    // The store saved, the tablet shown, the library tab chosen.
    void openLibrary()
    {
        saveToStore();
        tablet = std::make_shared<DeviceFamily_iPad>();
        window = FamilyTesting::show(tablet);
        ASSERT_NE(window, nullptr);
        tablet->selectTabWithIndex(1);
        driver.runUntilIdle();
        ASSERT_NE(library(), nullptr);
    }
    std::shared_ptr<UIKit::NavigationController> libraryTab() const
    {
        return std::dynamic_pointer_cast<UIKit::NavigationController>(
            tablet->tabBarController_iPad()->viewControllers().at(1));
    }
    std::shared_ptr<MyLibraryViewController_iPad> library() const
    {
        return std::dynamic_pointer_cast<MyLibraryViewController_iPad>(
            libraryTab()->viewControllers().front());
    }
    std::shared_ptr<FilesViewController_iPad> files() const { return library()->filesViewController(); }
    // A show with five downloaded files (ids 11..15, the newest last) and one with one (21).
    void addFiles()
    {
        auto show = addArtwork(5, 1, "Подмена");
        for (int32_t i = 1; i <= 5; ++i)
            addDownloadedFile(show, 10 + i, "Серия " + std::to_string(i), 1000 + i);
        addDownloadedFile(addArtwork(6, 1, "Берег"), 21, "Пролог", 900);
    }
    int rows(const std::shared_ptr<UIKit::TableView>& table, int section) const
    {
        return table->numberOfRowsInSection(section);
    }

    UIKit::TouchDriver driver;
    std::shared_ptr<UIKit::Window> window;
    std::shared_ptr<DeviceFamily_iPad> tablet;
};

TEST_F(TabletLibraryTest, AFirstLaunchShowsTheFavouritesNewestFirstAndAPosterOpensTheShowPageInFavouritesMode)
{
    ShowPageTesting::installShowPage(DeviceFamily::Kind::Tablet);
    addFavourite(1, "Старый", 100);
    addFavourite(2, "Новый", 200);
    addArtwork(3, 1, "Не в избранном");
    openLibrary();
    EXPECT_FALSE(library()->tvShowsFilterButton()->isEnabled()) << "the shown mode cannot be chosen again";
    EXPECT_TRUE(library()->filesFilterButton()->isEnabled());
    EXPECT_EQ(library()->selectedIndex(), 0);
    auto section = library()->myMoviesViewController()->myMoviesSection();
    ASSERT_EQ(section->fetchController()->fetchedObjects().size(), 2u);
    EXPECT_TRUE(library()->editButton()->isHidden());

    auto tapped = driver.tapText("Новый");
    ASSERT_TRUE(tapped.ok) << tapped.message;
    driver.runUntilIdle();
    EXPECT_TRUE(std::dynamic_pointer_cast<ShowPageTesting::RecordingShowPage>(
        libraryTab()->viewControllers().back()));
    EXPECT_EQ(ShowPageTesting::showPageLog(),
              (std::vector<std::string>{"setFavMode: 1", "view loaded", "setViewedSeason: <null>",
                                        "showDetailsForTVShow: Новый (pushed)", "updateTVshowInfo"}));
}

TEST_F(TabletLibraryTest, WithoutFavouritesTheGridSaysTheCollectionIsEmpty)
{
    openLibrary();
    auto table = library()->myMoviesViewController()->tableView();
    EXPECT_EQ(table->emptyResultLabel()->text(), Foundation::localizedString("Movie collection empty"));
    EXPECT_EQ(table->emptyResultLabel()->alpha(), 1);
}

TEST_F(TabletLibraryTest, TheFilesModeIsStoredAndALaterLaunchOpensInIt)
{
    addFiles();
    openLibrary();
    ASSERT_TRUE(driver.tapLabel("files filter").ok);
    driver.runUntilIdle();
    EXPECT_EQ(Foundation::UserDefaults::standardUserDefaults()->integerForKey(kMyMoviesSelectedFilterKey), 1);
    EXPECT_EQ(library()->selectedIndex(), 1);
    EXPECT_FALSE(library()->filesFilterButton()->isEnabled());
    EXPECT_FALSE(library()->editButton()->isHidden());

    // The next launch: a new container restores the mode when its view loads.
    auto again = std::make_shared<MyLibraryViewController_iPad>();
    again->setViewControllers(
        {std::make_shared<MyMoviesViewController_iPad>(), std::make_shared<FilesViewController_iPad>()});
    again->view();
    EXPECT_EQ(again->selectedIndex(), 1);
    EXPECT_FALSE(again->filesFilterButton()->isEnabled());
}

TEST_F(TabletLibraryTest, FilesAreGroupedByShowNewestFirstThreeARowUprightAndFourLying)
{
    addFiles();
    openLibrary();
    ASSERT_TRUE(driver.tapLabel("files filter").ok);
    driver.runUntilIdle();
    auto table = files()->tableView();
    ASSERT_EQ(table->numberOfSections(), 2);
    EXPECT_EQ(rows(table, 0), 1) << "Берег";
    EXPECT_EQ(rows(table, 1), 2) << "five files of Подмена upright";
    auto first =
        std::dynamic_pointer_cast<Language>(files()->fetchedResultsController()->objectAtIndexPath(1, 0));
    EXPECT_EQ(first->backendId(), 15);
    auto cell = std::dynamic_pointer_cast<FileCell>(table->cellForRowAtIndexPath({1, 1}));
    ASSERT_NE(cell, nullptr);
    EXPECT_FALSE(cell->firstView()->isHidden());
    EXPECT_FALSE(cell->secondView()->isHidden());
    EXPECT_TRUE(cell->thirdView()->isHidden());
    EXPECT_EQ(cell->firstView()->titleLabel()->text(), "Серия 2. (RU)");

    driver.rotate(UIKit::DeviceOrientationLandscapeLeft);
    EXPECT_EQ(rows(table, 1), 2) << "four and one lying";
    cell = std::dynamic_pointer_cast<FileCell>(table->cellForRowAtIndexPath({1, 1}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->reuseIdentifier(), FilesViewController_iPad::LandscapeIdentifier);
    EXPECT_FALSE(cell->firstView()->isHidden());
    EXPECT_TRUE(cell->secondView()->isHidden());
}

TEST_F(TabletLibraryTest, TheEditButtonEndsAtTheRightEdgeOfTheOrientationAndTheDeleteButtonSitsBesideIt)
{
    addFiles();
    openLibrary();
    ASSERT_TRUE(driver.tapLabel("files filter").ok);
    ASSERT_TRUE(driver.tapLabel("edit files").ok);
    driver.runUntilIdle();
    auto edit = library()->editButton();
    auto remove = library()->deleteButton();
    EXPECT_EQ(edit->titleForState(UIKit::ControlStateNormal), Foundation::localizedString("Done"));
    ASSERT_FALSE(remove->isHidden());
    auto check = [&](double rightEdge) {
        EXPECT_DOUBLE_EQ(edit->frame().origin.x + edit->frame().size.width, rightEdge);
        EXPECT_DOUBLE_EQ(remove->frame().origin.x + remove->frame().size.width + 1, edit->frame().origin.x);
    };
    check(MyLibraryViewController_iPad::PortraitRightEdge);
    driver.rotate(UIKit::DeviceOrientationLandscapeLeft);
    check(MyLibraryViewController_iPad::LandscapeRightEdge);
}

TEST_F(TabletLibraryTest, ConfirmedRemovalUnmarksTheMarkedFilesDeletesThemAndTellsTheApplication)
{
    auto show = addFavourite(5, "Подмена", 100, 2);
    addDownloadedFile(show, 11, "Пилот", 1001);
    addDownloadedFile(show, 12, "Вторая", 1002);
    addDownloadedFile(show, 13, "Третья", 1003);
    openLibrary();
    ASSERT_TRUE(driver.tapLabel("files filter").ok);
    ASSERT_TRUE(driver.tapLabel("edit files").ok);
    driver.runUntilIdle();
    for (const char* title : {"Третья. (RU)", "Пилот. (RU)", "Вторая. (RU)"})
        ASSERT_TRUE(driver.tapText(title).ok) << title;
    ASSERT_TRUE(driver.tapText("Вторая. (RU)").ok) << "a second tap unmarks";
    driver.runUntilIdle();
    EXPECT_EQ(files()->idsForRemove(), (std::vector<int32_t>{13, 11}));

    // "No" keeps the edit mode and the marks.
    ASSERT_TRUE(driver.tapLabel("delete files").ok);
    driver.runUntilIdle();
    ASSERT_EQ(UIKit::AlertView::visibleAlerts().size(), 1u);
    EXPECT_EQ(UIKit::AlertView::visibleAlerts()[0]->message(),
              Foundation::localizedString("Remove selected files?"));
    ASSERT_TRUE(driver.pressAlertButton(Foundation::localizedString("No")).ok);
    driver.wait(1);
    EXPECT_TRUE(files()->editModeEnabled());
    EXPECT_EQ(files()->idsForRemove(), (std::vector<int32_t>{13, 11}));

    ASSERT_TRUE(driver.tapLabel("delete files").ok);
    driver.runUntilIdle();
    ASSERT_TRUE(driver.pressAlertButton(Foundation::localizedString("Yes")).ok);
    driver.wait(1);
    EXPECT_FALSE(files()->editModeEnabled()) << "a confirmed removal ends the edit mode";
    EXPECT_TRUE(library()->deleteButton()->isHidden());
    ASSERT_TRUE(runMainUntil([&] { return posted.size() == 4; }));
    EXPECT_EQ(posted, (std::vector<std::string>{episodeRemoved(5, 13, 1), fileRemoved(1, 13),
                                                episodeRemoved(5, 11, 1), fileRemoved(1, 11)}));
    ASSERT_TRUE(DS::SaveTracker::drain(10));
    EXPECT_EQ(rawRows("SELECT backendId FROM Language WHERE alreadyDownloaded = 1"),
              (std::vector<std::string>{"12"}));
    EXPECT_FALSE(fileExists(1, 13));
    EXPECT_FALSE(fileExists(1, 11));
    EXPECT_TRUE(fileExists(1, 12));
    // Two removals of the show's files under the library-flags rule: 2 -> 1 (kept), 1 -> 0 (gone).
    EXPECT_EQ(rawRows("SELECT inFavoriteCount, inFavorite FROM Artwork WHERE backendId = 5"),
              (std::vector<std::string>{"0|0"}));
    ASSERT_TRUE(runMainUntil([&] { return files()->tableView()->numberOfRowsInSection(0) == 1; }));
    auto cell = std::dynamic_pointer_cast<FileCell>(files()->tableView()->cellForRowAtIndexPath({0, 0}));
    EXPECT_TRUE(cell->secondView()->isHidden()) << "one file left in the grid";
}

TEST_F(TabletLibraryTest, DeletingWithNothingMarkedOnlyAsksForAFile)
{
    addFiles();
    openLibrary();
    ASSERT_TRUE(driver.tapLabel("files filter").ok);
    ASSERT_TRUE(driver.tapLabel("edit files").ok);
    ASSERT_TRUE(driver.tapLabel("delete files").ok);
    driver.runUntilIdle();
    ASSERT_EQ(UIKit::AlertView::visibleAlerts().size(), 1u);
    EXPECT_EQ(UIKit::AlertView::visibleAlerts()[0]->message(),
              Foundation::localizedString("Please, select at least one downloaded file"));
    ASSERT_TRUE(driver.pressAlertButton(Foundation::localizedString("Ok")).ok);
    driver.wait(1);
    EXPECT_TRUE(files()->editModeEnabled());
    EXPECT_TRUE(posted.empty());
}

TEST_F(TabletLibraryTest, AMarkWhoseVoiceOverWasRemovedMeanwhileDeletesNoOtherFile)
{
    auto show = addFavourite(5, "Подмена", 100);
    auto gone = addDownloadedFile(show, 7, "Пилот", 1001);
    // A movie's voice-over with the same identifier, downloaded too.
    auto movie = addArtwork(40, 0, "Фильм");
    addLanguage(movie, 7, false);
    writeFile(0, 7);
    openLibrary();
    ASSERT_TRUE(driver.tapLabel("files filter").ok);
    ASSERT_TRUE(driver.tapLabel("edit files").ok);
    ASSERT_TRUE(driver.tapText("Пилот. (RU)").ok);
    // The clean-up removes the marked voice-over's row while the mark stands.
    context->deleteObject(gone);
    saveToStore();
    driver.runUntilIdle();
    ASSERT_EQ(files()->idsForRemove(), (std::vector<int32_t>{7}));

    ASSERT_TRUE(driver.tapLabel("delete files").ok);
    driver.runUntilIdle();
    ASSERT_TRUE(driver.pressAlertButton(Foundation::localizedString("Yes")).ok);
    driver.wait(1);
    ASSERT_TRUE(DS::SaveTracker::drain(10));
    driver.runUntilIdle();
    EXPECT_TRUE(fileExists(0, 7)) << "the movie's file is another file";
    EXPECT_TRUE(posted.empty());
}

TEST_F(TabletLibraryTest, ATappedFilePlaysInThePlayerOverTheRootAndItsPositionIsSaved)
{
    Testing::ManualClock clock;
    UIKit::Application::sharedApplication()->launch();
    auto show = addArtwork(5, 1, "Подмена");
    auto language = addDownloadedFile(show, 11, "Пилот", 1001, 300);
    language->episode()->setInitialPlaybackTime(42);
    openLibrary();
    ASSERT_TRUE(driver.tapLabel("files filter").ok);
    ASSERT_TRUE(driver.tapText("Пилот. (RU)").ok);
    clock.advanceAndRun(1);
    auto player = files()->playVideoModel()->moviePlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(window->rootViewController()->presentedViewController(), player);
    EXPECT_DOUBLE_EQ(player->moviePlayer()->initialPlaybackTime(), 42);
    clock.advanceAndRun(5);
    ASSERT_TRUE(DS::SaveTracker::drain(10));
    EXPECT_EQ(rawRows("SELECT initialPlaybackTime FROM Episode WHERE episodeNumber = 11"),
              (std::vector<std::string>{"47.0"}));
}

TEST_F(TabletLibraryTest, Snapshots)
{
    addFavourite(1, "Подмена", 100);
    addFavourite(2, "Берег", 200);
    addFavourite(3, "Тёмная вода", 300);
    addFiles();
    openLibrary();
    snapshot(window, "tablet-favourites");
    ASSERT_TRUE(driver.tapLabel("files filter").ok);
    ASSERT_TRUE(driver.tapLabel("edit files").ok);
    ASSERT_TRUE(driver.tapText("Серия 4. (RU)").ok);
    driver.runUntilIdle();
    snapshot(window, "tablet-files-edit");
    driver.rotate(UIKit::DeviceOrientationLandscapeLeft);
    snapshot(window, "tablet-files-landscape");
}

} // namespace
