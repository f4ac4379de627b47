// The phone's "My library" tab: the favourites three a row, the downloaded files two a row, the
// edit controls on the navigation bar with the bulk removal after the confirmation, and playing
// a file.
#include "screens/iphone/DeviceFamily_iPhone.h"
#include "screens/iphone/FilesViewController_iPhone.h"
#include "screens/iphone/MyLibraryViewController_iPhone.h"
#include "screens/iphone/MyMoviesViewController_iPhone.h"
#include "screens/iphone/ScreensIPhoneClasses.h"
#include "screens/iphone/TabBarController_iPhone.h"

#include "app/PlayVideoModel.h"
#include "app/tests/FamilyLaunchSupport.h"
#include "libs/datastack/SaveTracker.h"
#include "platform/media/MoviePlayerViewController.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/TouchDriver.h"
#include "testing/ManualClock.h"
#include "toolkit/tests/LibraryTestSupport.h"

#include <gtest/gtest.h>

namespace {

class PhoneLibraryTest : public LibraryTesting::LibraryScreensTest {
protected:
    void SetUp() override
    {
        System::DeviceProfile::setCurrent(System::DeviceProfile::phone());
        Screens_iPhone::registerClasses();
        LibraryScreensTest::SetUp();
    }
    void TearDown() override
    {
        DeviceFamily::setCurrent(nullptr);
        window.reset();
        phone.reset();
        LibraryScreensTest::TearDown();
    }
    void openLibrary()
    {
        saveToStore();
        phone = std::make_shared<DeviceFamily_iPhone>();
        window = FamilyTesting::show(phone);
        ASSERT_NE(window, nullptr);
        phone->selectTabWithIndex(1);
        driver.runUntilIdle();
        ASSERT_NE(library(), nullptr);
    }
    std::shared_ptr<UIKit::NavigationController> libraryTab() const
    {
        return std::dynamic_pointer_cast<UIKit::NavigationController>(
            phone->tabBarController_iPhone()->viewControllers().at(1));
    }
    std::shared_ptr<MyLibraryViewController_iPhone> library() const
    {
        return std::dynamic_pointer_cast<MyLibraryViewController_iPhone>(
            libraryTab()->viewControllers().front());
    }
    std::shared_ptr<FilesViewController_iPhone> files() const { return library()->filesViewController(); }
    void openFiles()
    {
        openLibrary();
        ASSERT_TRUE(driver.tapLabel("files filter").ok);
        driver.runUntilIdle();
    }

    UIKit::TouchDriver driver;
    std::shared_ptr<UIKit::Window> window;
    std::shared_ptr<DeviceFamily_iPhone> phone;
};

TEST_F(PhoneLibraryTest, TheFavouritesStandThreeARowAndAPosterOpensThePhoneShowPageInFavouritesMode)
{
    ShowPageTesting::installShowPage(DeviceFamily::Kind::Phone);
    for (int32_t id = 1; id <= 4; ++id)
        addFavourite(id, "Сериал " + std::to_string(id), 100 * id);
    openLibrary();
    EXPECT_FALSE(library()->tvShowsFilterButton()->isEnabled());
    auto table = library()->myMoviesViewController()->tableView();
    EXPECT_EQ(table->numberOfRowsInSection(0), 2);
    auto cell = std::dynamic_pointer_cast<ArtworkCell>(table->cellForRowAtIndexPath({0, 1}));
    ASSERT_NE(cell, nullptr);
    EXPECT_FALSE(cell->firstArtworkView()->isHidden());
    EXPECT_TRUE(cell->secondArtworkView()->isHidden());
    EXPECT_EQ(library()->navigationItem()->rightBarButtonItem(), nullptr);

    ASSERT_TRUE(driver.tapText("Сериал 4").ok);
    driver.runUntilIdle();
    EXPECT_TRUE(std::dynamic_pointer_cast<ShowPageTesting::RecordingShowPage>(
        libraryTab()->viewControllers().back()));
    EXPECT_EQ(ShowPageTesting::showPageLog(),
              (std::vector<std::string>{"setFavMode: 1", "view loaded", "setViewedSeason: <null>",
                                        "showDetailsForTVShow: Сериал 4 (pushed)", "updateTVshowInfo"}));
}

TEST_F(PhoneLibraryTest, TheFilesStandTwoARowUnderTheirShowAndEmptyTheySayTheCollectionIsEmpty)
{
    auto show = addArtwork(5, 1, "Подмена");
    for (int32_t i = 1; i <= 3; ++i)
        addDownloadedFile(show, 10 + i, "Серия " + std::to_string(i), 1000 + i);
    openFiles();
    auto table = files()->tableView();
    ASSERT_EQ(table->numberOfSections(), 1);
    EXPECT_EQ(table->numberOfRowsInSection(0), 2);
    EXPECT_EQ(table->emptyResultLabel()->alpha(), 0);
    auto header = table->delegate()->viewForHeaderInSection(*table, 0);
    ASSERT_EQ(header->subviews().size(), 1u);
    EXPECT_EQ(std::dynamic_pointer_cast<UIKit::Label>(header->subviews()[0])->text(), "Подмена - Сезон 1");
    auto edit = library()->navigationItem()->rightBarButtonItem();
    ASSERT_NE(edit, nullptr) << "the files mode puts its Edit button on the library's bar";

    ASSERT_TRUE(driver.tapLabel("favourites filter").ok);
    driver.runUntilIdle();
    EXPECT_EQ(library()->navigationItem()->rightBarButtonItem(), nullptr);
}

TEST_F(PhoneLibraryTest, TheBarButtonsMarkAndRemoveFilesAfterTheConfirmation)
{
    auto show = addFavourite(5, "Подмена", 100, 3);
    addDownloadedFile(show, 11, "Пилот", 1001);
    addDownloadedFile(show, 12, "Вторая", 1002);
    openFiles();
    ASSERT_TRUE(driver.tapText(Foundation::localizedString("Edit")).ok);
    driver.runUntilIdle();
    EXPECT_TRUE(files()->editModeEnabled());
    ASSERT_NE(library()->navigationItem()->leftBarButtonItem(), nullptr);
    ASSERT_TRUE(driver.tapText("Вторая. (RU)").ok);
    driver.runUntilIdle();
    ASSERT_TRUE(driver.tapText(Foundation::localizedString("Delete")).ok);
    driver.runUntilIdle();
    ASSERT_TRUE(driver.pressAlertButton(Foundation::localizedString("Yes")).ok);
    driver.wait(1);
    ASSERT_TRUE(runMainUntil([&] { return posted.size() == 2; }));
    EXPECT_EQ(posted, (std::vector<std::string>{episodeRemoved(5, 12, 1), fileRemoved(1, 12)}));
    ASSERT_TRUE(DS::SaveTracker::drain(10));
    EXPECT_EQ(rawRows("SELECT backendId FROM Language WHERE alreadyDownloaded = 1"),
              (std::vector<std::string>{"11"}));
    EXPECT_FALSE(fileExists(1, 12));
    EXPECT_TRUE(fileExists(1, 11));
    EXPECT_EQ(rawRows("SELECT inFavoriteCount, inFavorite FROM Artwork WHERE backendId = 5"),
              (std::vector<std::string>{"2|1"}));
    EXPECT_FALSE(files()->editModeEnabled());
    EXPECT_EQ(library()->navigationItem()->leftBarButtonItem(), nullptr);
    ASSERT_TRUE(runMainUntil([&] { return files()->tableView()->numberOfRowsInSection(0) == 1; }));
}

TEST_F(PhoneLibraryTest, LeavingTheFilesInEditModeClearsTheMarks)
{
    auto show = addArtwork(5, 1, "Подмена");
    addDownloadedFile(show, 11, "Пилот", 1001);
    openFiles();
    ASSERT_TRUE(driver.tapText(Foundation::localizedString("Edit")).ok);
    ASSERT_TRUE(driver.tapText("Пилот. (RU)").ok);
    driver.runUntilIdle();
    ASSERT_EQ(files()->idsForRemove(), (std::vector<int32_t>{11}));
    ASSERT_TRUE(driver.tapLabel("favourites filter").ok);
    ASSERT_TRUE(driver.tapLabel("files filter").ok);
    driver.runUntilIdle();
    EXPECT_FALSE(files()->editModeEnabled());
    EXPECT_TRUE(files()->idsForRemove().empty());
}

TEST_F(PhoneLibraryTest, ATappedFilePlaysAndItsPositionIsSaved)
{
    Testing::ManualClock clock;
    UIKit::Application::sharedApplication()->launch();
    addDownloadedFile(addArtwork(5, 1, "Подмена"), 11, "Пилот", 1001, 300);
    openFiles();
    ASSERT_TRUE(driver.tapText("Пилот. (RU)").ok);
    clock.advanceAndRun(1);
    auto player = files()->playVideoModel()->moviePlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(window->rootViewController()->presentedViewController(), player);
    clock.advanceAndRun(5);
    ASSERT_TRUE(DS::SaveTracker::drain(10));
    EXPECT_EQ(rawRows("SELECT initialPlaybackTime FROM Episode WHERE episodeNumber = 11"),
              (std::vector<std::string>{"5.0"}));
}

TEST_F(PhoneLibraryTest, Snapshots)
{
    addFavourite(1, "Подмена", 100);
    addFavourite(2, "Берег", 200);
    addFavourite(3, "Тёмная вода", 300);
    addFavourite(4, "Город", 400);
    auto show = addArtwork(5, 1, "Подмена");
    for (int32_t i = 1; i <= 3; ++i)
        addDownloadedFile(show, 10 + i, "Серия " + std::to_string(i), 1000 + i);
    addDownloadedFile(addArtwork(6, 1, "Берег"), 21, "Пролог", 900);
    openLibrary();
    snapshot(window, "phone-favourites");
    ASSERT_TRUE(driver.tapLabel("files filter").ok);
    ASSERT_TRUE(driver.tapText(Foundation::localizedString("Edit")).ok);
    ASSERT_TRUE(driver.tapText("Серия 2. (RU)").ok);
    driver.runUntilIdle();
    snapshot(window, "phone-files-edit");
}

} // namespace
