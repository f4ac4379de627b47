// The episode road end to end, on each device family, against the in-process demo server: from
// a tile of a season's episode grid through the popup's pickers to a queued download whose
// queue row and tab badge follow the real transfer to its end, then playback of the downloaded
// file from the popup, whose closing saves the position in the store. Touches go through the
// touch driver; what is checked is read from the view-tree dump and the store file. The queue
// screen and the family's tab bar do not exist yet: the test stands in for them as they will
// behave (the screen fills a queue row from the Download row, moves its status line on every
// progress report and sets the queue badge whenever the queue's rows change).
#include "app/Artwork.h"
#include "app/Download.h"
#include "app/DownloadModel.h"
#include "app/Episode.h"
#include "app/EpisodeParseOperation.h"
#include "app/Language.h"
#include "app/tests/DataModelTestSupport.h"
#include "demo/DemoServer.h"
#include "libs/datastack/DataStackContext.h"
#include "libs/datastack/DataStackSaves.h"
#include "libs/datastack/JCFetchedResultsController.h"
#include "libs/http/HttpRequest.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/media/MoviePlayerViewController.h"
#include "platform/network/TrustSettings.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Nib.h"
#include "platform/uikit/Painter.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/TouchDriver.h"
#include "platform/uikit/TreeDump.h"
#include "platform/uikit/Window.h"
#include "testing/ManualClock.h"
#include "testing/TestEnvironment.h"
#include "toolkit/DownloadAndWatchView.h"
#include "toolkit/EpisodeCell.h"
#include "toolkit/EpisodePopupVC.h"
#include "toolkit/EpisodeSection.h"
#include "toolkit/EpisodeView.h"
#include "toolkit/QueueBadgeView.h"
#include "toolkit/QueueCell.h"
#include "toolkit/SGSegmentedControl.h"
#include "toolkit/ToolkitClasses.h"
#include "toolkit/UpdateView.h"
#include "toolkit/UIProgressViewEx.h"
#include "toolkit/ViewControllerExtended.h"
#include "toolkit/tests/DemoTestSupport.h"
#include "toolkit/tests/GridTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

using Demo::Catalogue;
using namespace std::chrono_literals;

namespace {

struct RoadDevice {
    const char* name;
    bool tablet;
    double width, height;
    const char* queueCellNib;
};

// The family's shell as far as the road reaches it: the tab it is asked to select and the
// queue badge it sets, each count recorded as the badge then shows it in the dump.
struct RoadFamily : DeviceFamily {
    void selectTabWithIndex(int index) override { tabs.push_back(index); }
    void updateQueueCount(int count) override
    {
        if (auto shown = badge.lock()) {
            shown->setBageCount(count);
            auto entry = UIKit::TreeDump::describeView(*shown);
            std::string label;
            for (const Foundation::Value& child : entry["subviews"].array())
                if (child.dictionary()["class"].stringValue() == "UILabel")
                    label = child.dictionary()["text"].stringValue();
            badgeStates.push_back(label + (entry["alpha"].doubleValue() > 0 ? " shown" : " hidden"));
        }
    }
    void showAlertWithMessage(const std::string& message, const std::string&) override
    {
        alerts.push_back(message);
    }

    std::weak_ptr<QueueBadgeView> badge;
    std::vector<int> tabs;
    std::vector<std::string> badgeStates;
    std::vector<std::string> alerts;
};

// The queue screen as it will drive its rows: it counts the queue's rows into the badge when
// they change, fills one row cell from the first Download row in the screens' order, and moves
// that cell's status line on each progress report of the running download.
struct RoadQueueScreen : CoreData::FetchedResultsControllerDelegate,
                         DownloadModelDelegate,
                         QueueCellDelegate {
    void controllerDidChangeContent(CoreData::FetchedResultsController& controller) override
    {
        DeviceFamily::current()->updateQueueCount(int(controller.fetchedObjects().size()));
        if (controller.fetchedObjects().empty())
            return;
        auto row = std::dynamic_pointer_cast<Download>(controller.fetchedObjects().front());
        cell->setDelegate(self);
        cell->setPosterForUrl(row->postal());
        cell->titleLabel()->setText(row->title());
        cell->setFileSizeInBytes(row->fileSize());
        cell->setInfoForDownload(row->artworkType(), row->languageId());
        cell->setupProgressViewForUrl(row->fileUrl(), row->isWaiting(), row->isPaused(),
                                      row->storedProgress());
        filledRows.push_back(std::to_string(row->languageId()) + " " + row->fileUrl() +
                             (row->isWaiting() ? " waiting" : " running"));
    }
    void progressDidChanged(float progress) override
    {
        auto running = DownloadModel::sharedModel()->nowDownloadInfo();
        if (!running || cell->downloadInfo().empty() ||
            (*running)["id"].intValue() != cell->downloadInfo()["id"].intValue())
            return;
        cell->updateStatusLabelForProgress(progress);
        statusLines.push_back(cell->statusLabel()->text());
        barProgress.push_back(cell->progressView()->progress());
    }

    std::weak_ptr<RoadQueueScreen> self;
    std::shared_ptr<QueueCell> cell;
    std::shared_ptr<CoreData::FetchedResultsController> rows;
    std::vector<std::string> filledRows;
    std::vector<std::string> statusLines;
    std::vector<float> barProgress;
};

// The whole percentage of a status line ("Загружено 42%. (…)").
int roadPercent(const std::string& line)
{
    const size_t percent = line.find('%');
    size_t start = line.rfind(' ', percent);
    return std::stoi(line.substr(start + 1, percent - start - 1));
}

class EpisodeRoadTest : public DataModelTesting::DataModelTest,
                        public ::testing::WithParamInterface<RoadDevice> {
protected:
    void SetUp() override
    {
        System::DeviceProfile::setCurrent(GetParam().tablet ? System::DeviceProfile::tablet()
                                                            : System::DeviceProfile::phone());
        Foundation::Bundle::setMainBundlePath(KELMORA_BUNDLE_DIR);
        Toolkit::registerClasses();
        DataModelTest::SetUp();
        DeviceFamily::setCurrent(shell);
        UIKit::Application::sharedApplication()->launch();
    }
    void TearDown() override
    {
        EpisodePopupVC::hide();
        DownloadModel::sharedModel()->setPauseForCurrentDownload();
        HttpRequest::setMaxBandwidthPerSecond(0);
        if (window)
            window->setHidden(true);
        window.reset();
        CFNetwork::TrustSettings::setExtraTrustedCAFiles({});
        DataModelTest::TearDown();
    }

    // A demo episode of a numbered season with two active voice-overs or more, so that the
    // voice-over picker has a choice to make.
    Catalogue::Place chosenEpisode() const
    {
        auto unusable = demo.catalogue().unusableEpisode();
        for (const Catalogue::Show& show : demo.catalogue().shows())
            for (const Catalogue::Season& season : show.seasons)
                for (const Catalogue::Episode& episode : season.episodes) {
                    int active = 0;
                    for (const auto& voice : episode.voiceOvers)
                        active += voice.active;
                    if (active >= 2 && season.number > 0 && (!unusable || unusable->episode != &episode))
                        return {&show, &season, &episode, nullptr};
                }
        return {};
    }

    // The show and its season's episodes in the store, as the show page's import leaves them.
    void storeSeason()
    {
        auto context = DataStackContext::DS_defaultContext();
        show = context->insertNewObject<Artwork>(Artwork::EntityName);
        show->setBackendId(int32_t(place.show->id));
        show->setType(1);
        show->setTitle(place.show->title);
        show->setActive(1);
        for (const Catalogue::Episode& demoEpisode : place.season->episodes) {
            auto episode = context->insertNewObject<Episode>(Episode::EntityName);
            episode->setParentId(int32_t(place.show->id));
            episode->setSeasonNumber(place.season->number);
            episode->setEpisodeNumber(demoEpisode.number);
            episode->setTitle(demoEpisode.title);
        }
        DataStackSaves::DS_saveToPersistentStoreAndWait(context);
    }

    // The key window; its root screen shows the season's episode grid over its whole view and
    // the queue badge in its corner, where the shell's tab bar will put it.
    void openShowPage()
    {
        const RoadDevice& device = GetParam();
        window = std::make_shared<UIKit::Window>(CoreGraphics::Rect{0, 0, device.width, device.height});
        root = std::make_shared<ViewControllerExtended>();
        root->setOrientation(1);
        window->setRootViewController(root);
        root->view()->setBackgroundColor(UIKit::Color::whiteColor());
        table = std::make_shared<UIKit::TableView>(root->view()->bounds());
        root->view()->addSubview(table);
        page->section = EpisodeSection::create(table, root, show, Foundation::Value(place.season->number));
        table->setDataSource(page);
        table->setDelegate(page);
        badge = QueueBadgeView::create({device.width - 45, 4, 41, 32});
        root->view()->addSubview(badge);
        shell->badge = badge;
        window->makeKeyAndVisible();
        table->reloadData();
    }

    // The queue screen's row cell from the family's layout, and the screen watching the queue.
    void openQueueScreen()
    {
        Foundation::ErrorPtr error;
        auto nib = UIKit::Nib::nibWithNibName(GetParam().queueCellNib, nullptr, &error);
        auto objects = nib ? nib->instantiateWithOwner(nullptr, {}, &error) : std::nullopt;
        ASSERT_TRUE(objects) << (error ? error->description() : "");
        queue->cell = std::dynamic_pointer_cast<QueueCell>(objects->front());
        ASSERT_TRUE(queue->cell);
        queue->self = queue;
        queue->rows = JCFetchedResultsController<Download>::newFetchedResultsControllerWithPredicate(
            std::nullopt, "", CoreData::SortDescriptor("createDate", true));
        queue->rows->setDelegate(std::weak_ptr<CoreData::FetchedResultsControllerDelegate>(queue));
        ASSERT_TRUE(queue->rows->performFetch());
        DownloadModel::sharedModel()->setDelegate(queue);
    }

    // Scrolls the grid to the chosen episode's tile and taps it; the popup that opens.
    std::shared_ptr<EpisodePopupVC> tapEpisodeTile()
    {
        const auto& episodes = page->section->fetchController()->fetchedObjects();
        int index = 0;
        while (index < int(episodes.size()) &&
               std::dynamic_pointer_cast<Episode>(episodes[size_t(index)])->episodeNumber() !=
                   place.episode->number)
            ++index;
        table->scrollToRowAtIndexPath({0, index / EpisodeSection::PortraitEpisodes},
                                      UIKit::TableViewScrollPosition::Top, false);
        window->layoutIfNeeded();
        std::shared_ptr<EpisodeView> tile;
        for (const auto& visible : table->visibleCells())
            if (auto cell = std::dynamic_pointer_cast<EpisodeCell>(visible))
                for (const auto& candidate : {cell->firstView(), cell->secondView(), cell->thirdView()})
                    if (candidate && !candidate->isHidden() &&
                        candidate->episode()->episodeNumber() == place.episode->number)
                        tile = candidate;
        EXPECT_TRUE(tile) << "no tile of episode " << place.episode->number;
        if (!tile)
            return nullptr;
        auto tapped = driver.tapView(tile->viewWithTag(EpisodeView::TouchButtonTag));
        EXPECT_TRUE(tapped.ok) << tapped.message;
        return EpisodePopupVC::currentPopup();
    }

    // Waits until the popup has its voice-overs (details and resolution done) and has faded in.
    static bool popupReady(const std::shared_ptr<EpisodePopupVC>& popup)
    {
        return ServerTesting::runMainUntil(
            [&] { return popup->updateView()->isHidden() && popup->view()->alpha() == 1; }, 60s);
    }

    // Taps the middle of a picker's segment.
    UIKit::TouchDriver::Result tapSegment(const std::shared_ptr<SGSegmentedControl>& picker, int segment)
    {
        const auto size = picker->bounds().size;
        const double x = (segment + 0.5) * size.width / picker->numberOfSegments();
        return driver.tapPoint(picker->convertPointToView({x, size.height / 2}, nullptr));
    }

    static std::vector<std::string> segmentTitles(const std::shared_ptr<SGSegmentedControl>& picker)
    {
        std::vector<std::string> titles;
        const Foundation::Dictionary entry = UIKit::TreeDump::describeView(*picker);
        for (const Foundation::Value& title : entry["segments"].array())
            titles.push_back(title.stringValue());
        return titles;
    }

    void snapshot(const std::string& name)
    {
        auto png = UIKit::Painter::screenPNG(window);
        ASSERT_TRUE(png);
        ASSERT_TRUE(png->writeToFile(Testing::TestEnvironment::makeTempDir("road") + "/" + GetParam().name +
                                         "-" + name + ".png",
                                     true));
    }

    // The stored restart position of the chosen episode, read through a second connection.
    double storedPosition() const
    {
        auto rows = rawRows(
            "SELECT initialPlaybackTime FROM Episode WHERE parentId = " + std::to_string(place.show->id) +
            " AND seasonNumber = " + std::to_string(place.season->number) +
            " AND episodeNumber = " + std::to_string(place.episode->number));
        return rows.empty() || rows.front() == "NULL" ? -1 : std::stod(rows.front());
    }

    Demo::DemoServer demo;
    Catalogue::Place place;
    std::shared_ptr<Artwork> show;
    std::shared_ptr<RoadFamily> shell = std::make_shared<RoadFamily>();
    std::shared_ptr<GridTesting::EpisodeShowPage> page = std::make_shared<GridTesting::EpisodeShowPage>();
    std::shared_ptr<RoadQueueScreen> queue = std::make_shared<RoadQueueScreen>();
    std::shared_ptr<UIKit::Window> window;
    std::shared_ptr<ViewControllerExtended> root;
    std::shared_ptr<UIKit::TableView> table;
    std::shared_ptr<QueueBadgeView> badge;
    UIKit::TouchDriver driver;
};

TEST_P(EpisodeRoadTest, AnEpisodeIsChosenQueuedDownloadedAndPlayedWithItsPositionSaved)
{
    DemoTesting::startDemoSite(demo);
    ASSERT_FALSE(HasFatalFailure());
    place = chosenEpisode();
    ASSERT_TRUE(place.episode);
    storeSeason();
    openShowPage();
    openQueueScreen();
    // The badge starts from the queue's stored rows: none.
    ServerTesting::settleMain(100ms);
    EXPECT_EQ(badge->alpha(), 0);

    // A tile of the grid opens the popup, which offers the demo site's active voice-overs and
    // the sizes the site has for the first of them.
    auto popup = tapEpisodeTile();
    ASSERT_TRUE(popup);
    ASSERT_TRUE(popupReady(popup));
    auto controls = popup->downloadAndWatchView();
    ASSERT_TRUE(controls->languagesSC()) << controls->alredyLabel.lock()->text();
    std::vector<const Catalogue::VoiceOver*> active;
    for (const auto& voice : place.episode->voiceOvers)
        if (voice.active)
            active.push_back(&voice);
    EXPECT_EQ(segmentTitles(controls->languagesSC()).size(), active.size());
    snapshot("popup");

    // The user picks the last voice-over, then the last size it comes in.
    const int voiceSegment = controls->languagesSC()->numberOfSegments() - 1;
    ASSERT_TRUE(tapSegment(controls->languagesSC(), voiceSegment).ok);
    EXPECT_EQ(UIKit::TreeDump::describeView(*controls->languagesSC())["selectedSegmentIndex"].intValue(),
              voiceSegment);
    auto voice = controls->inputLangs()[size_t(voiceSegment)];
    const Catalogue::VoiceOver* demoVoice = nullptr;
    for (const auto* candidate : active)
        if (candidate->id == voice->backendId())
            demoVoice = candidate;
    ASSERT_TRUE(demoVoice) << "voice-over " << voice->backendId() << " is not one of the demo's";
    // The application offers the sizes above the smallest that are large enough to be usable.
    size_t sizes = 0;
    for (size_t tag = 1; tag < demoVoice->fileSizes.size(); ++tag)
        sizes += double(demoVoice->fileSizes[tag]) >= EpisodeParseOperation::MinimumFileSize;
    ASSERT_TRUE(controls->qualitiesSC());
    EXPECT_EQ(segmentTitles(controls->qualitiesSC()).size(), sizes);
    const int sizeSegment = controls->qualitiesSC()->numberOfSegments() - 1;
    ASSERT_TRUE(tapSegment(controls->qualitiesSC(), sizeSegment).ok);
    EXPECT_EQ(controls->selectedQualityIndex(), sizeSegment);
    const std::string chosenFile = controls->getDirectURLForCurrentState();
    ASSERT_FALSE(chosenFile.empty());

    // The loopback transfer is held to a pace at which the queue row sees it run.
    HttpRequest::setMaxBandwidthPerSecond(4 * 1024 * 1024);
    // Download: the file is queued, the queue tab is selected and the popup closes with the
    // fade, its handler reloading the grid.
    ASSERT_TRUE(driver.tapLabel("Скачать").ok);
    EXPECT_EQ(shell->tabs, std::vector<int>{3});
    ASSERT_TRUE(ServerTesting::runMainUntil([&] { return popup->isClosed(); }, 5s));
    EXPECT_FALSE(popup->view()->superview());
    EXPECT_FALSE(EpisodePopupVC::currentPopup());
    ASSERT_FALSE(queue->filledRows.empty());
    EXPECT_EQ(queue->filledRows.front(), std::to_string(voice->backendId()) + " " + chosenFile + " running");

    // The queue row follows the real transfer to its end; then the finished download leaves
    // the queue and the badge counts it out again.
    const std::string file = DownloadModel::downloadedFilePath(1, voice->backendId());
    ASSERT_TRUE(ServerTesting::runMainUntil(
        [&] {
            return count("SELECT count(*) FROM Download") == 0 && !shell->badgeStates.empty() &&
                   shell->badgeStates.back() == "0 hidden";
        },
        60s));
    EXPECT_TRUE(shell->alerts.empty()) << shell->alerts.front();
    EXPECT_TRUE(Foundation::FileManager::defaultManager().fileExistsAtPath(file));
    EXPECT_EQ(count("SELECT alreadyDownloaded FROM Language WHERE backendId = " +
                    std::to_string(voice->backendId())),
              1);
    std::vector<int> percents;
    for (const std::string& line : queue->statusLines) {
        EXPECT_EQ(line.rfind(Foundation::localizedString("Downloaded") + " ", 0), 0u) << line;
        percents.push_back(roadPercent(line));
    }
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end())) << ::testing::PrintToString(percents);
    ASSERT_FALSE(percents.empty());
    EXPECT_TRUE(std::any_of(percents.begin(), percents.end(), [](int p) { return p > 0 && p < 100; }))
        << "no progress shown while the file came in: " << ::testing::PrintToString(percents);
    EXPECT_EQ(percents.back(), 100);
    EXPECT_FLOAT_EQ(queue->barProgress.back(), 1.0f);
    EXPECT_EQ(queue->cell->titleLabel()->text().rfind(place.show->title + ". ", 0), 0u);
    EXPECT_EQ(shell->badgeStates.front(), "1 shown");
    EXPECT_EQ(shell->badgeStates.back(), "0 hidden");

    // The same tile again: the popup now plays the downloaded file, over the root.
    popup = tapEpisodeTile();
    ASSERT_TRUE(popup);
    ASSERT_TRUE(popupReady(popup));
    EXPECT_EQ(popup->downloadAndWatchView()
                  ->inputLangs()[size_t(popup->downloadAndWatchView()->selectedLanguageIndex())]
                  ->backendId(),
              voice->backendId());
    snapshot("downloaded");
    Testing::ManualClock clock(1800000000.0);
    ASSERT_TRUE(driver.tapLabel("Смотреть файл").ok);
    clock.advanceAndRun(1);
    auto player =
        std::dynamic_pointer_cast<MediaPlayer::MoviePlayerViewController>(root->presentedViewController());
    ASSERT_TRUE(player);
    EXPECT_EQ(window->subviews().back(), player->view()) << "the player covers the screen";

    // Seven seconds of the movie play, the user leaves with Done, and the position is saved.
    clock.advanceAndRun(6);
    ASSERT_TRUE(driver.tapLabel("Done").ok);
    clock.advanceAndRun(1);
    EXPECT_FALSE(root->presentedViewController());
    ASSERT_TRUE(ServerTesting::runMainUntil([&] { return storedPosition() == 7; }, 10s)) << storedPosition();
}

INSTANTIATE_TEST_SUITE_P(Families, EpisodeRoadTest,
                         ::testing::Values(RoadDevice{"tablet", true, 768, 1024, "QueueCell"},
                                           RoadDevice{"phone", false, 320, 480, "QueueCell_iPhone"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
