// The clean-up of old downloads on a small store with files on disk, when it is due, and the
// idle-timer guard.
#include "app/AppDelegate.h"
#include "app/AppSleepModel.h"
#include "app/CleanUpModel.h"
#include "app/tests/DefaultStoreTestSupport.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/system/Crypto.h"
#include "platform/uikit/Application.h"
#include "testing/LogCapture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

using Foundation::Value;

namespace {

class CleanUpModelTest : public StoreTesting::DefaultStoreTest {
protected:
    static std::string filePath(int type, int languageId)
    {
        std::string name =
            System::Crypto::md5(std::to_string(type) + "_" + std::to_string(languageId)).hexString();
        return Foundation::Sandbox::libraryDirectory() + "/Artworks/" + name + ".mp4";
    }
    // A (sparse) file of that many bytes where the downloaded file of the voice-over belongs.
    static void writeFile(int type, int languageId, uintmax_t size)
    {
        std::string path = filePath(type, languageId);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path).close();
        std::filesystem::resize_file(path, size);
    }
    static bool fileExists(int type, int languageId)
    {
        return std::filesystem::exists(filePath(type, languageId));
    }

    // Runs a check to its end; false when none started.
    bool runCheck(const std::function<void()>& start)
    {
        start();
        if (!model->cleaningInProgress())
            return false;
        EXPECT_TRUE(runMainUntil([&] { return !model->cleaningInProgress(); }));
        return true;
    }

    std::string downloadedRows() const
    {
        auto rows = rawRows("SELECT artworkType, backendId FROM Language WHERE alreadyDownloaded = 1 "
                            "ORDER BY artworkType, backendId");
        std::string joined;
        for (const auto& row : rows)
            joined += (joined.empty() ? "" : " ") + row;
        return joined;
    }

    std::shared_ptr<CleanUpModel> model = CleanUpModel::sharedModel();
};

TEST_F(CleanUpModelTest, StubsAndMissingFilesAreUnmarkedDeletedAndAnnounced)
{
    // Movie 21's voice-over 101 is downloaded and whole; it shares its identifier with a stub
    // of show 10 and must survive the stub's repair.
    auto movie21 = addArtwork(21, 0, "Фильм");
    addLanguage(movie21, 101, true);
    writeFile(0, 101, 6000000);

    auto show10 = addArtwork(10, 1, "Сериал");
    show10->setInFavoriteCount(2);
    show10->setInFavorite(true);
    addLanguage(show10, 100, true);
    writeFile(1, 100, 5120000); // exactly the smallest usable size
    addLanguage(show10, 101, true);
    writeFile(1, 101, 5119999); // one byte short: a stub
    addLanguage(show10, 103, false);

    auto show11 = addArtwork(11, 1, "Другой");
    show11->setInFavoriteCount(1);
    show11->setInFavorite(true);
    addLanguage(show11, 102, true); // no file

    auto movie20 = addArtwork(20, 0, "Кино");
    movie20->setInFavoriteCount(1);
    movie20->setInFavorite(true);
    movie20->setIsWatchLater(true);
    addLanguage(movie20, 200, true); // no file

    // An episode whose show is not in the store: its voice-over is left alone.
    auto orphan = addLanguage(show11, 104, true);
    orphan->episode()->setParentId(99);
    saveToStore();

    std::vector<std::string> removed;
    auto observer = Foundation::NotificationCenter::defaultCenter().addObserver(
        "successfulRemoveNotification", {}, [&](const Foundation::Notification& notification) {
            removed.push_back(notification.object["type"].stringValue() + "_" +
                              notification.object["id"].stringValue());
        });
    Testing::LogCapture log;
    ASSERT_TRUE(runCheck([&] { model->checkCleanUp(); }));

    EXPECT_EQ(downloadedRows(), "0|101 1|100 1|104");
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed, (std::vector<std::string>{"0_200", "1_101", "1_102"}));
    EXPECT_FALSE(fileExists(1, 101));
    EXPECT_TRUE(fileExists(1, 100));
    EXPECT_TRUE(fileExists(0, 101));
    EXPECT_EQ(rawRows("SELECT backendId, inFavoriteCount, inFavorite FROM Artwork ORDER BY backendId"),
              (std::vector<std::string>{"10|1|1", "11|0|0", "20|0|1", "21|NULL|NULL"}));
    EXPECT_EQ(model->corrupedArtworks().size(), 3u);
    EXPECT_TRUE(Foundation::UserDefaults::standardUserDefaults()->objectForKey(kLastCleanDateKey).isDate());
    EXPECT_EQ(log.count("Cleaning...."), 1u);
    EXPECT_EQ(log.count("Finish cleaning..."), 1u);
}

TEST_F(CleanUpModelTest, TheCheckIsDueFortyEightHoursAfterTheLastOne)
{
    auto defaults = Foundation::UserDefaults::standardUserDefaults();
    struct Case {
        std::optional<double> secondsAgo;
        bool runs;
    };
    for (const Case& c :
         {Case{std::nullopt, true}, Case{172799, false}, Case{172800, true}, Case{200000, true}}) {
        if (c.secondsAgo)
            defaults->setObject(
                Value(Foundation::Date(Foundation::Date::now().timeIntervalSince1970() - *c.secondsAgo)),
                kLastCleanDateKey);
        else
            defaults->removeObjectForKey(kLastCleanDateKey);
        Testing::LogCapture log;
        EXPECT_EQ(runCheck([&] { model->checkCleanUp(); }), c.runs) << c.secondsAgo.value_or(-1);
        EXPECT_EQ(log.contains("There is < 48 before cleanup"), !c.runs);
    }
}

TEST_F(CleanUpModelTest, ASecondActivationWithinTheIntervalOnlyLogs)
{
    Testing::LogCapture log;
    ASSERT_TRUE(runCheck([&] { model->checkCleanUp(); }));
    EXPECT_TRUE(Foundation::UserDefaults::standardUserDefaults()->objectForKey(kLastCleanDateKey).isDate());
    EXPECT_FALSE(runCheck([&] { model->checkCleanUp(); }));
    EXPECT_EQ(log.count("Cleaning...."), 1u);
    EXPECT_EQ(log.count("There is < 48 before cleanup"), 1u);
    // A check asked for while one runs is not started twice.
    model->startCleaning();
    model->startCleaning();
    EXPECT_TRUE(runMainUntil([&] { return !model->cleaningInProgress(); }));
    EXPECT_EQ(log.count("Cleaning...."), 2u);
    EXPECT_EQ(log.count("Finish cleaning..."), 2u);
}

TEST(AppSleepModelTest, TheIdleTimerIsOffWhileAnUpdateOrADownloadIsActive)
{
    auto delegate = AppDelegate::sharedDelegate();
    auto model = AppSleepModel::sharedModel();
    struct Case {
        bool update;
        bool download;
    };
    for (const Case& c :
         {Case{true, false}, Case{false, false}, Case{false, true}, Case{true, true}, Case{false, false}}) {
        model->updateActive(c.update);
        model->downloadActive(c.download);
        EXPECT_EQ(delegate->isIdleTimerDisabled(), c.update || c.download) << c.update << c.download;
        EXPECT_EQ(UIKit::Application::sharedApplication()->isIdleTimerDisabled(), c.update || c.download);
    }
}

} // namespace

TEST(AppSleepModelDeathTest, AReportFromAnotherThreadStopsACheckingBuild)
{
    if (!Foundation::kThreadChecks)
        GTEST_SKIP() << "this build compiles thread checks away";
    Foundation::Thread::mainThread();
    auto model = AppSleepModel::sharedModel();
    model->updateActive(false); // fine on the main thread
    EXPECT_DEATH(std::thread([&] { model->updateActive(true); }).join(),
                 "thread check failed: updateActive called off the main thread \\(.*AppSleepModel.cpp");
}
