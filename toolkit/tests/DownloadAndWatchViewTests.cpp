#include "toolkit/popups/DownloadAndWatchView.h"

#include "app/Artwork.h"
#include "app/DownloadModel.h"
#include "app/Episode.h"
#include "app/Language.h"
#include "app/PlayVideoModel.h"
#include "app/PlaybackHost.h"
#include "app/Quality.h"
#include "app/tests/CatalogueStackSupport.h"
#include "app/tests/RawRows.h"
#include "demo/VideoFile.h"
#include "libs/datastack/DataStack.h"
#include "libs/datastack/DataStackContext.h"
#include "libs/datastack/DataStackSaves.h"
#include "libs/datastack/SaveTracker.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/MoviePlayerViewController.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"
#include "testing/HttpServer.h"
#include "testing/ManualClock.h"
#include "toolkit/ToolkitClasses.h"
#include "toolkit/controls/SGSegmentedControl.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// What the view asks of the family and tells its delegate when a file is queued.
struct PopupQueueFamily : DeviceFamily {
    void selectTabWithIndex(int index) override { tabs.push_back(index); }
    void showAlertWithMessage(const std::string& message, const std::string&) override
    {
        alerts.push_back(message);
    }
    std::vector<int> tabs;
    std::vector<std::string> alerts;
};

struct PopupDownloadStarts : DownloadAndWatchViewDelegate {
    void downloadDidStarted() override { ++started; }
    int started = 0;
};

struct RecordingHost : PlaybackHost {
    void presentMoviePlayerViewController(
        const std::shared_ptr<MediaPlayer::MoviePlayerViewController>& controller,
        DeviceFamily::Kind) override
    {
        presented.push_back(controller);
    }
    std::vector<std::shared_ptr<MediaPlayer::MoviePlayerViewController>> presented;
};

class DownloadAndWatchViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Toolkit::registerClasses();
        storePath = StoreTesting::openCatalogueStack();
        ASSERT_FALSE(storePath.empty());
        context = DataStackContext::DS_defaultContext();
        episode = context->insertNewObject<Episode>(Episode::EntityName);
        episode->setParentId(5);
        episode->setSeasonNumber(1);
        episode->setEpisodeNumber(3);
        episode->setLanguagesWasStored(true);
        view = std::make_shared<DownloadAndWatchView>(CoreGraphics::Rect{0, 0, 600, 200});
        view->initWithCoder();
        status = std::make_shared<UIKit::Label>();
        view->alredyLabel.set(status);
        view->setArtworkType(1);
        view->setViewedEpisode(episode);
    }
    void TearDown() override
    {
        view.reset();
        context.reset();
        DataStack::cleanUp();
    }

    // A voice-over with one quality at "http://127.0.0.1/<id>.mp4"; an empty name makes a
    // nameless one.
    std::shared_ptr<Language> language(int32_t id, const std::string& name, bool downloaded = false)
    {
        auto made = context->insertNewObject<Language>(Language::EntityName);
        made->setBackendId(id);
        made->setArtworkType(1);
        made->setIsActive(true);
        if (!name.empty())
            made->setLanguageName(name);
        made->setAlreadyDownloaded(downloaded);
        made->setEpisode(episode);
        auto quality = context->insertNewObject<Quality>(Quality::EntityName);
        quality->setQualityName("(1)HD");
        quality->setDirectURL("http://127.0.0.1/" + std::to_string(id) + ".mp4");
        made->addQualitiesObject(quality);
        return made;
    }

    std::vector<std::string> languageSegments() const
    {
        std::vector<std::string> titles;
        for (const auto& item : view->languagesSC()->items())
            titles.push_back(std::get<std::string>(item));
        return titles;
    }

    // The show of the episode (parent 5), saved with everything made so far.
    std::shared_ptr<Artwork> saveWithShow(int32_t inFavoriteCount = 0)
    {
        auto show = context->insertNewObject<Artwork>(Artwork::EntityName);
        show->setBackendId(5);
        show->setType(1);
        show->setTitle("Подмена");
        show->setPoster("http://127.0.0.1/poster.jpg");
        show->setInFavoriteCount(inFavoriteCount);
        show->setInFavorite(inFavoriteCount > 0);
        DataStackSaves::DS_saveToPersistentStoreAndWait(context);
        return show;
    }
    // The downloaded file of the voice-over: an MP4 header with the duration.
    static std::string writeDownloadedFile(int32_t id, uint32_t seconds)
    {
        const std::string path = DownloadModel::downloadedFilePath(1, id);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        Demo::VideoFile file(16384, seconds);
        std::ofstream(path, std::ios::binary) << file.bytes(0, file.size());
        return path;
    }
    std::string onDisk(const std::string& sql) const
    {
        auto rows = StoreTesting::rawRows(storePath, sql);
        return rows.empty() ? "none" : rows.front();
    }

    std::string storePath;
    std::shared_ptr<CoreData::ManagedObjectContext> context;
    std::shared_ptr<Episode> episode;
    std::shared_ptr<DownloadAndWatchView> view;
    std::shared_ptr<UIKit::Label> status;
};

TEST_F(DownloadAndWatchViewTest, ANamelessVoiceOverNeverShiftsTheSelection)
{
    // The nameless voice-over comes first: the picker's segment 1 is "EN", and so is the file.
    auto languages = std::vector{language(1, ""), language(2, "RU"), language(3, "EN")};
    view->buildControlsForLanguages(languages, -1, 0, {});
    EXPECT_EQ(languageSegments(), (std::vector<std::string>{"Рус", "Англ"}));
    EXPECT_EQ(view->getDirectURLForCurrentState(), "http://127.0.0.1/2.mp4");

    view->languagesSC()->setSelectedSegmentIndex(1);
    EXPECT_EQ(view->selectedLanguageIndex(), 1);
    EXPECT_EQ(view->getDirectURLForCurrentState(), "http://127.0.0.1/3.mp4");
}

TEST_F(DownloadAndWatchViewTest, TheFirstDownloadedVoiceOverIsPickedAmongTheNamedOnes)
{
    auto languages = std::vector{language(1, ""), language(2, "RU"), language(3, "EN", true)};
    view->buildControlsForLanguages(languages, -1, 0, {});
    EXPECT_EQ(view->languagesSC()->selectedSegmentIndex(), 1);
    EXPECT_EQ(view->inputLangs().at(size_t(view->selectedLanguageIndex()))->backendId(), 3);
    EXPECT_EQ(status->text(), Foundation::localizedString("Already downloaded."));
    EXPECT_TRUE(view->qualitiesSC()->isHidden());
}

TEST_F(DownloadAndWatchViewTest, WithoutAnActiveVoiceOverOnlyTheStatusShows)
{
    auto quiet = language(1, "RU");
    quiet->setIsActive(false);
    episode->setLanguagesWasStored(false);
    view->buildControlsForLanguages({quiet}, -1, 0, {});
    EXPECT_EQ(status->text(), "Пожалуйста подождите...");
    EXPECT_FALSE(view->languagesSC());
    EXPECT_FALSE(view->qualitiesSC());

    episode->setLanguagesWasStored(true);
    view->buildControlsForLanguages({quiet}, -1, 0, {});
    EXPECT_EQ(status->text(), Foundation::localizedString("Sorry not avaibale now"));
}

TEST_F(DownloadAndWatchViewTest, WithNothingToChooseNoActionIsOffered)
{
    auto download = Foundation::Object::create<UIKit::Button>(),
         watch = Foundation::Object::create<UIKit::Button>();
    view->downloadButton.set(download);
    view->watchButton.set(watch);
    auto offered = [&] { return download->alpha() > 0 || watch->alpha() > 0; };

    // Every voice-over nameless: no picker, and the status says why.
    view->buildControlsForLanguages({language(1, ""), language(2, "")}, -1, 0, {});
    EXPECT_FALSE(offered());
    EXPECT_FALSE(view->languagesSC());
    EXPECT_FALSE(view->qualitiesSC());
    EXPECT_EQ(status->alpha(), 1);
    EXPECT_EQ(status->text(), Foundation::localizedString("Sorry not avaibale now"));

    // A named voice-over whose qualities are all nameless.
    auto ru = language(3, "RU");
    for (const auto& quality : ru->qualities())
        quality->setQualityName(std::nullopt);
    view->buildControlsForLanguages({ru}, -1, 0, {});
    EXPECT_FALSE(offered());
    EXPECT_EQ(status->text(), Foundation::localizedString("Not available now."));

    // One named file to choose: download and watch are offered again.
    view->buildControlsForLanguages({language(4, "EN")}, -1, 0, {});
    EXPECT_TRUE(offered());
    EXPECT_EQ(status->alpha(), 0);
}

TEST_F(DownloadAndWatchViewTest, QualitiesShowTheirSizeUnderTheCleanedName)
{
    auto ru = language(2, "RU");
    auto sd = context->insertNewObject<Quality>(Quality::EntityName);
    sd->setQualityName("(0)SD");
    sd->setFileSize("350 Мб");
    ru->addQualitiesObject(sd);
    view->buildControlsForLanguages({ru}, -1, 0, {});
    const auto& picker = *view->qualitiesSC();
    ASSERT_EQ(picker.numberOfSegments(), 2);
    EXPECT_EQ(std::get<std::string>(picker.items()[0]), "SD");
    EXPECT_EQ(picker.descriptions()->at(0), "350 Мб");
    EXPECT_EQ(picker.descriptions()->at(1), "");
}

TEST_F(DownloadAndWatchViewTest, WatchingPlaysThroughThePlayerHelperFromTheSavedPosition)
{
    auto host = std::make_shared<RecordingHost>();
    auto installed = PlaybackHost::sharedHost();
    PlaybackHost::setSharedHost(host);
    episode->setInitialPlaybackTime(42);
    view->buildControlsForLanguages({language(2, "RU")}, -1, 0, {});
    view->watchButtonClicked();
    ASSERT_EQ(host->presented.size(), 1u);
    ASSERT_TRUE(view->player());
    EXPECT_EQ(view->player()->viewedEpisode(), episode);
    EXPECT_DOUBLE_EQ(host->presented[0]->moviePlayer()->initialPlaybackTime(), 42);
    PlaybackHost::setSharedHost(installed);
}

TEST_F(DownloadAndWatchViewTest, PlayingPresentsThePlayerOverTheRootAndClosingItSavesTheNewestPosition)
{
    Testing::ManualClock clock;
    auto window = std::make_shared<UIKit::Window>(CoreGraphics::Rect{0, 0, 768, 1024});
    auto root = std::make_shared<UIKit::ViewController>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    auto application = UIKit::Application::sharedApplication();
    application->launch();
    auto russian = language(2, "RU", true);
    episode->setInitialPlaybackTime(42);
    DataStackSaves::DS_saveToPersistentStoreAndWait(context);
    writeDownloadedFile(2, 300);
    view->buildControlsForLanguages({russian}, -1, 0, {});

    view->playButtonClicked();
    clock.advanceAndRun(1);
    ASSERT_TRUE(view->player() && view->player()->moviePlayer());
    auto player = view->player()->moviePlayer();
    EXPECT_EQ(root->presentedViewController(), player);
    EXPECT_EQ(window->subviews().back(), player->view()) << "the player covers the root's view";
    // The restart position saved on disk, checked with the fraction saved beside it.
    auto position = [&] {
        EXPECT_TRUE(DS::SaveTracker::drain(10));
        const std::string row =
            onDisk("SELECT initialPlaybackTime, playbackProgress FROM Episode WHERE episodeNumber = 3");
        const double seconds = std::stod(row.substr(0, row.find('|')));
        EXPECT_NEAR(std::stod(row.substr(row.find('|') + 1)), float(seconds / 300), 1e-6) << row;
        return seconds;
    };

    clock.advanceAndRun(4);
    EXPECT_DOUBLE_EQ(position(), 47);
    // The timer saves nothing while the application is in the background.
    application->enterBackground();
    clock.advanceAndRun(10);
    EXPECT_DOUBLE_EQ(position(), 47);
    application->enterForeground();
    clock.advanceAndRun(5);

    // The user's Done two seconds after a tick: the later position is the one kept, and the
    // player leaves the root.
    clock.advanceAndRun(2);
    player->done();
    clock.advanceAndRun(1);
    EXPECT_DOUBLE_EQ(position(), 64);
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_NE(window->subviews().back(), player->view());
}

TEST_F(DownloadAndWatchViewTest, DownloadingQueuesTheChosenFileAndShowsTheQueueTab)
{
    auto family = std::make_shared<PopupQueueFamily>();
    DeviceFamily::setCurrent(family);
    Testing::HttpServer files;
    files.on("GET", "/v/3.mp4", [](const Testing::HttpRequest& request, Testing::HttpResponse& response) {
        response.setGeneratedBody(2 * 1024 * 1024, Testing::HttpResponse::patternGenerator(), "video/mp4");
        response.applyRange(request);
        response.setThrottle(16 * 1024, std::chrono::milliseconds(40));
    });
    ASSERT_TRUE(files.start());
    // The nameless voice-over comes first: the second segment is voice-over 3.
    auto english = language(3, "EN");
    auto quality = english->sortedQualities().front();
    quality->setDirectURL(files.url("/v/3.mp4"));
    quality->setFileBytes(2 * 1024 * 1024);
    auto languages = std::vector{language(1, ""), language(2, "RU"), english};
    saveWithShow();
    auto popup = std::make_shared<PopupDownloadStarts>();
    view->buildControlsForLanguages(languages, -1, 0, popup);
    view->languagesSC()->setSelectedSegmentIndex(1);

    view->downloadButtonClicked();
    const std::string title = "Подмена. " + Foundation::localizedString("Season") + " 1. " +
                              Foundation::localizedString("Episode") + " 3. (Англ)";
    EXPECT_EQ(
        StoreTesting::rawRows(
            storePath, "SELECT artworkType, languageId, title, postal, fileUrl, fileSize FROM Download"),
        std::vector<std::string>{"1|3|" + title + "|http://127.0.0.1/poster.jpg|" + files.url("/v/3.mp4") +
                                 "|2097152"});
    EXPECT_EQ(family->tabs, std::vector<int>{3});
    EXPECT_EQ(popup->started, 1);

    // The same file again: the queue refuses it with its own alert and the popup stays.
    view->downloadButtonClicked();
    EXPECT_EQ(family->alerts, std::vector<std::string>{Foundation::localizedString("Episode in queue")});
    EXPECT_EQ(popup->started, 1);
    DownloadModel::sharedModel()->setPauseForCurrentDownload();
}

TEST_F(DownloadAndWatchViewTest, DeletingUnmarksTheChosenVoiceOverThenDeletesOnlyItsFileAndAnnouncesIt)
{
    auto downloadButton = Foundation::Object::create<UIKit::Button>();
    view->downloadButton.set(downloadButton);
    auto languages = std::vector{language(1, "", true), language(2, "RU", true), language(3, "EN", true)};
    std::vector<std::string> paths;
    for (int32_t id : {1, 2, 3})
        paths.push_back(writeDownloadedFile(id, 60));
    saveWithShow(2);
    view->buildControlsForLanguages(languages, -1, 0, {});
    view->languagesSC()->setSelectedSegmentIndex(1);

    // What each announcement finds when it comes: the file of voice-over 3, its mark and the
    // show's library count on disk.
    std::vector<std::string> seen;
    std::vector<Foundation::NotificationCenter::Observer> observers;
    for (const char* name : {kSuccessfulEpisodeRemoveNotification, kSuccessfulRemoveNotification})
        observers.push_back(Foundation::NotificationCenter::defaultCenter().addObserver(
            name, {}, [&](const Foundation::Notification& n) {
                seen.push_back(n.name + " " + n.object.description() + " file " +
                               (std::filesystem::exists(paths[2]) ? "kept" : "gone") + ", marked " +
                               onDisk("SELECT alreadyDownloaded FROM Language WHERE backendId = 3") +
                               ", count " +
                               onDisk("SELECT inFavoriteCount FROM Artwork WHERE backendId = 5"));
            }));
    view->deleteButtonClicked();
    ASSERT_FALSE(UIKit::AlertView::visibleAlerts().empty());
    UIKit::AlertView::visibleAlerts().back()->clickButtonAtIndex(1);

    const Foundation::Value episodeKey(Foundation::Dictionary{{"parentId", Foundation::Value(5)},
                                                              {"episodeNumber", Foundation::Value(3)},
                                                              {"seasonNumber", Foundation::Value(1)}});
    EXPECT_EQ(seen, (std::vector<std::string>{
                        std::string(kSuccessfulEpisodeRemoveNotification) + " " + episodeKey.description() +
                            " file kept, marked 1, count 2",
                        std::string(kSuccessfulRemoveNotification) + " " +
                            Foundation::Value(DownloadModel::downloadKey(1, 3)).description() +
                            " file gone, marked 0, count 1",
                    }));
    EXPECT_TRUE(std::filesystem::exists(paths[0]));
    EXPECT_TRUE(std::filesystem::exists(paths[1]));
    EXPECT_EQ(onDisk("SELECT inFavorite FROM Artwork WHERE backendId = 5"), "1");
    // The view offers the download again.
    EXPECT_EQ(downloadButton->alpha(), 1);
    EXPECT_EQ(status->alpha(), 0);
}

} // namespace
