// The episode road end to end, on each device family, against the in-process demo server: from
// a tile of a season's episode grid through the popup's pickers to a queued download whose
// queue row and tab badge follow the real transfer to its end, then playback of the downloaded
// file from the popup, whose closing saves the position in the store. Touches go through the
// touch driver; what is checked is read from the view-tree dump and the store file. The queue
// tab is the queue screen's shared part (QueueScreenBase, with the family's row layout) in a
// plain controller; the family's shell, which lives above the toolkit, is stood in for by the
// tab switch and the queue badge it would show.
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
#include "libs/http/HttpRequest.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/media/MoviePlayerViewController.h"
#include "platform/network/TrustSettings.h"
#include "platform/runtime/Class.h"
#include "platform/runtime/Properties.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Nib.h"
#include "platform/uikit/Painter.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/TouchDriver.h"
#include "platform/uikit/TreeDump.h"
#include "platform/uikit/Window.h"
#include "testing/ManualClock.h"
#include "testing/TestEnvironment.h"
#include "toolkit/ToolkitClasses.h"
#include "toolkit/cells/EpisodeCell.h"
#include "toolkit/cells/EpisodeSection.h"
#include "toolkit/cells/EpisodeView.h"
#include "toolkit/controllers/ViewControllerExtended.h"
#include "toolkit/controls/QueueBadgeView.h"
#include "toolkit/controls/SGSegmentedControl.h"
#include "toolkit/popups/DownloadAndWatchView.h"
#include "toolkit/popups/EpisodePopupVC.h"
#include "toolkit/popups/UpdateView.h"
#include "toolkit/queue/QueueCell.h"
#include "toolkit/queue/QueueScreenBase.h"
#include "toolkit/queue/UIProgressViewEx.h"
#include "toolkit/tests/DemoTestSupport.h"
#include "toolkit/tests/GridTestSupport.h"
#include "toolkit/tests/QueueScreenTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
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

// The family's shell as far as the road reaches it: the tab it is asked to select (the window
// then shows that tab's screen) and the queue badge it sets, each count recorded as the badge
// then shows it in the dump.
struct RoadFamily : DeviceFamily {
    void selectTabWithIndex(int index) override
    {
        tabs.push_back(index);
        if (onSelectTab)
            onSelectTab(index);
    }
    void updateQueueCount(int count) override
    {
        if (auto shown = badge.lock()) {
            shown->setBageCount(count);
            badgeStates.push_back(QueueScreenTesting::badgeState(*shown));
        }
    }
    void showAlertWithMessage(const std::string& message, const std::string&) override
    {
        alerts.push_back(message);
    }

    std::weak_ptr<QueueBadgeView> badge;
    std::function<void(int)> onSelectTab;
    std::vector<int> tabs;
    std::vector<std::string> badgeStates;
    std::vector<std::string> alerts;
};

// The queue tab's screen: the queue screens' shared part in a plain controller, its list
// filling the view, its rows from the family's row layout.
struct RoadQueueScreen
    : Foundation::Named<RoadQueueScreen, "RoadQueueScreen", QueueScreenBase<UIKit::ViewController>> {
    std::string cellReuseIdentifier() const override { return rowLayout; }
    void loadView() override
    {
        auto table =
            Foundation::Object::create<UITableViewWithNoDataHandler>(UIKit::Screen::mainScreen()->bounds());
        table->setDataSource(self<RoadQueueScreen>());
        table->setDelegate(self<RoadQueueScreen>());
        list = table;
        queueTableView.set(table);
        setView(table);
    }
    void init()
    {
        buildFetchController();
        becomeDownloadModelDelegate();
    }

    std::string rowLayout;
    std::shared_ptr<UITableViewWithNoDataHandler> list;
};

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
        table = Foundation::Object::create<UIKit::TableView>(root->view()->bounds());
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

    // The queue tab's screen, made at launch as the families make theirs; selecting tab 3 shows
    // it in the window, any other tab the show page.
    void openQueueScreen()
    {
        Runtime::registerClass<RoadQueueScreen>();
        queue->rowLayout = GetParam().queueCellNib;
        queue->init();
        shell->onSelectTab = [this](int index) {
            window->setRootViewController(index == 3 ? std::shared_ptr<UIKit::ViewController>(queue) : root);
            window->layoutIfNeeded();
        };
    }

    // The queue's shown row of the voice-over, if any.
    std::shared_ptr<QueueCell> queueRow(int32_t languageId) const
    {
        window->layoutIfNeeded();
        for (const auto& visible : queue->list->visibleCells())
            if (auto cell = std::dynamic_pointer_cast<QueueCell>(visible))
                if (cell->downloadInfo()["id"].intValue() == languageId)
                    return cell;
        return nullptr;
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
    ASSERT_TRUE(controls->languagesSC()) << controls->alredyLabel()->text();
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

    // The loopback transfer is held to a slow pace until the queue row has shown it running (a
    // busy machine may take seconds to close the popup), then let go.
    HttpRequest::setMaxBandwidthPerSecond(256 * 1024);
    // Download: the file is queued, the queue tab is selected and the popup closes with the
    // fade, its handler reloading the grid.
    // The queue row's status is followed from the tap on, since on a busy machine the popup's
    // fade may take as long as the transfer.
    std::vector<std::string> statusLines;
    auto followStatus = [&] {
        if (auto shown = queueRow(voice->backendId()))
            if (statusLines.empty() || statusLines.back() != shown->statusLabel()->text()) {
                statusLines.push_back(shown->statusLabel()->text());
                int percent = QueueScreenTesting::statusPercent(statusLines.back());
                if (percent > 0 && percent < 100)
                    HttpRequest::setMaxBandwidthPerSecond(0);
            }
    };
    ASSERT_TRUE(driver.tapLabel("Скачать").ok);
    EXPECT_EQ(shell->tabs, std::vector<int>{3});
    ASSERT_TRUE(ServerTesting::runMainUntil(
        [&] {
            followStatus();
            return popup->isClosed();
        },
        5s));
    EXPECT_FALSE(popup->view()->superview());
    EXPECT_FALSE(EpisodePopupVC::currentPopup());
    EXPECT_EQ(window->rootViewController(), queue);
    EXPECT_EQ(rawRows("SELECT languageId, fileUrl, isWaiting FROM Download"),
              std::vector<std::string>{std::to_string(voice->backendId()) + "|" + chosenFile + "|0"});
    auto row = queueRow(voice->backendId());
    ASSERT_TRUE(row);
    EXPECT_EQ(row->titleLabel()->text().rfind(place.show->title + ". ", 0), 0u);
    EXPECT_TRUE(row->playPauseButton()->isSelected()) << "the running row offers pause";

    // The queue row follows the real transfer to its end; then the finished download leaves
    // the queue and the badge counts it out again.
    const std::string file = DownloadModel::downloadedFilePath(1, voice->backendId());
    ASSERT_TRUE(ServerTesting::runMainUntil(
        [&] {
            followStatus();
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
    for (const std::string& line : statusLines) {
        EXPECT_EQ(line.rfind(Foundation::localizedString("Downloaded") + " ", 0), 0u) << line;
        percents.push_back(QueueScreenTesting::statusPercent(line));
    }
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end())) << ::testing::PrintToString(percents);
    ASSERT_FALSE(percents.empty());
    EXPECT_TRUE(std::any_of(percents.begin(), percents.end(), [](int p) { return p > 0 && p < 100; }))
        << "no progress shown while the file came in: " << ::testing::PrintToString(percents);
    EXPECT_FALSE(queueRow(voice->backendId())) << "the finished download left the list";
    EXPECT_EQ(shell->badgeStates.front(), "1 shown");
    EXPECT_EQ(shell->badgeStates.back(), "0 hidden");

    // Back on the show page, the same tile again: the popup now plays the downloaded file,
    // over the root.
    shell->onSelectTab(0);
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
