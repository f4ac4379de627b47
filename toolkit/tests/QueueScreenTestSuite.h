// The download-queue screen tests of both families, written once: each family's test file
// instantiates them with its traits. The fixture is the family launched as the application
// shows it, with a show's episode and its voice-overs in the store and a loopback file server
// that serves their files (honouring Range, at a pace a test picks) and a poster; it reads the
// queue tab's rows as a user reads them, the queue badge as the dump shows it, and the store
// through a connection of its own. Each family's test names its family and screen:
//
//     struct TabletQueueTraits { using Family = DeviceFamily_iPad; using Screen = ...; ... };
//     INSTANTIATE_TYPED_TEST_SUITE_P(Tablet, QueueScreenTest, TabletQueueTraits);
#pragma once

#include "app/Artwork.h"
#include "app/DownloadModel.h"
#include "app/Episode.h"
#include "app/Language.h"
#include "app/tests/FamilyLaunchSupport.h"
#include "app/tests/RawRows.h"
#include "app/tests/ServerTestSupport.h"
#include "libs/datastack/DataStack.h"
#include "libs/datastack/DataStackStore.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/Painter.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/TouchDriver.h"
#include "platform/uikit/TreeDump.h"
#include "platform/uikit/Window.h"
#include "testing/HttpServer.h"
#include "testing/TestEnvironment.h"
#include "toolkit/cells/UITableViewWithNoDataHandler.h"
#include "toolkit/queue/QueueCell.h"
#include "toolkit/tests/QueueScreenTestSupport.h"
#include "toolkit/tests/WebImageTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace QueueScreenTesting {

// The show every test's downloads belong to, and the voice-overs of its one episode.
inline constexpr int32_t ShowId = 10;
inline constexpr int32_t FirstVoiceOver = 1234;
inline constexpr int VoiceOvers = 3;

template <class Traits> class QueueScreenTest : public ::testing::Test {
protected:
    using Family = typename Traits::Family;
    using Screen = typename Traits::Screen;

    void SetUp() override
    {
        System::DeviceProfile::setCurrent(Traits::profile());
        Foundation::Bundle::setMainBundlePath(KELMORA_BUNDLE_DIR);
        Traits::registerClasses();
        family = std::make_shared<Family>();
        window = FamilyTesting::launch(family);
        ASSERT_NE(window, nullptr);
        storePath = DataStackStore::DS_defaultPersistentStore()->path();
        DataStack::saveWithBlockAndWait([](const DataStack::Context& context) {
            auto show = context->insertNewObject<Artwork>(Artwork::EntityName);
            show->setBackendId(ShowId);
            show->setType(1);
            show->setTitle("Подмена");
            auto episode = context->insertNewObject<Episode>(Episode::EntityName);
            episode->setParentId(ShowId);
            episode->setSeasonNumber(2);
            episode->setEpisodeNumber(5);
            for (int32_t id = FirstVoiceOver; id < FirstVoiceOver + VoiceOvers; ++id) {
                auto language = context->insertNewObject<Language>(Language::EntityName);
                language->setBackendId(id);
                language->setArtworkType(1);
                language->setEpisode(episode);
            }
        });
        server.on("GET", "/poster.png", [](const Testing::HttpRequest&, Testing::HttpResponse& response) {
            response.setBody(WebImageTesting::pngBytes(60, 84, 0x3f6fa8), "image/png");
        });
        ASSERT_TRUE(server.start());
        driver.runUntilIdle();
    }

    void TearDown() override
    {
        DownloadModel::sharedModel()->setPauseForCurrentDownload();
        for (const auto& alert : UIKit::AlertView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(0, false);
        server.stop();
        DeviceFamily::setCurrent(nullptr);
        window.reset();
        family.reset();
        DataStack::cleanUp();
    }

    // The tab-3 root of the family, whatever tab is shown.
    std::shared_ptr<Screen> queueScreen() const
    {
        auto navigation = std::dynamic_pointer_cast<UIKit::NavigationController>(
            Traits::tabs(*family)->viewControllers().at(3));
        return navigation ? std::dynamic_pointer_cast<Screen>(navigation->viewControllers().front())
                          : nullptr;
    }
    std::shared_ptr<UIKit::View> badge() const { return Traits::queueBadge(*family); }

    // Serves `bytes` of the test pattern for the voice-over, at `bytesPerTick` every 40 ms.
    std::string serveFile(int32_t id, uint64_t bytes, size_t bytesPerTick)
    {
        const std::string path = "/files/" + std::to_string(id) + ".mp4";
        server.on("GET", path, [=](const Testing::HttpRequest& request, Testing::HttpResponse& response) {
            response.setGeneratedBody(bytes, Testing::HttpResponse::patternGenerator(), "video/mp4");
            response.applyRange(request);
            response.setThrottle(bytesPerTick, std::chrono::milliseconds(40));
        });
        return server.url(path);
    }
    // Queues the voice-over's file as the episode popup does; the queue tab is then shown.
    bool queue(int32_t id, uint64_t bytes, size_t bytesPerTick)
    {
        const bool added = DownloadModel::sharedModel()->addFileToQueue(
            1, id, serveFile(id, bytes, bytesPerTick), title(id), server.url("/poster.png"), int64_t(bytes));
        driver.runUntilIdle();
        return added;
    }
    static std::string title(int32_t id)
    {
        return "Подмена. Серия " + std::to_string(id - FirstVoiceOver + 1);
    }

    // The queue's rows in the store, oldest first: "<languageId> running|waiting|paused".
    std::vector<std::string> storedQueue() const { return QueueScreenTesting::storedQueue(storePath); }

    // The rows the list shows, top to bottom.
    std::vector<std::shared_ptr<QueueCell>> shownCells() const
    {
        auto table = queueScreen()->queueTableView();
        window->layoutIfNeeded();
        std::vector<std::pair<int, std::shared_ptr<QueueCell>>> cells;
        for (const auto& visible : table->visibleCells())
            if (auto cell = std::dynamic_pointer_cast<QueueCell>(visible))
                cells.emplace_back(table->indexPathForCell(cell)->row, cell);
        std::sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<std::shared_ptr<QueueCell>> ordered;
        for (auto& [row, cell] : cells)
            ordered.push_back(cell);
        return ordered;
    }
    // Each shown row as the user reads it: "<title> | <status line> | pause" (the transfer runs)
    // or "... | play".
    std::vector<std::string> shownRows() const
    {
        std::vector<std::string> rows;
        for (const auto& cell : shownCells())
            rows.push_back(cell->titleLabel()->text() + " | " + cell->statusLabel()->text() + " | " +
                           (cell->playPauseButton()->isSelected() ? "pause" : "play"));
        return rows;
    }
    std::shared_ptr<QueueCell> shownCell(int32_t id) const
    {
        for (const auto& cell : shownCells())
            if (cell->titleLabel()->text() == title(id))
                return cell;
        return nullptr;
    }
    bool emptyTextShown() const
    {
        const auto& label = queueScreen()->queueTableView()->emptyResultLabel();
        return label && label->alpha() == 1 && label->text() == Foundation::localizedString("Queue empty");
    }

    void snapshot(const std::string& name)
    {
        auto png = UIKit::Painter::screenPNG(window);
        ASSERT_TRUE(png);
        ASSERT_TRUE(png->writeToFile(snapshotDir + "/" + name + ".png", true));
    }

    UIKit::TouchDriver driver;
    Testing::HttpServer server;
    std::shared_ptr<Family> family;
    std::shared_ptr<UIKit::Window> window;
    std::string storePath;
    const std::string snapshotDir = Testing::TestEnvironment::makeTempDir("queue");
};

TYPED_TEST_SUITE_P(QueueScreenTest);

// The list in createDate order whatever each row's state; play and pause through the rows.
TYPED_TEST_P(QueueScreenTest, ListsTheQueueOldestFirstAndPlaysAndPausesThroughItsRows)
{
    const std::string downloaded = Foundation::localizedString("Downloaded");
    const std::string nothingYet = downloaded + " 0%. (0 " + QueueCell::ZeroUnit + ")";
    this->family->selectTabWithIndex(3);
    this->driver.runUntilIdle();
    auto screen = this->queueScreen();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(screen->isViewLoaded());
    EXPECT_TRUE(this->shownRows().empty());
    EXPECT_TRUE(this->emptyTextShown());
    EXPECT_EQ(badgeState(*this->badge()), "0 hidden");
    this->snapshot(std::string(TypeParam::name) + "-queue-empty");

    const int32_t a = FirstVoiceOver, b = FirstVoiceOver + 1, c = FirstVoiceOver + 2;
    for (int32_t id : {a, b, c})
        ASSERT_TRUE(this->queue(id, 8 << 20, 16 * 1024));
    EXPECT_EQ(this->storedQueue(),
              (std::vector<std::string>{"1234 running", "1235 waiting", "1236 waiting"}));
    EXPECT_EQ(badgeState(*this->badge()), "3 shown");
    EXPECT_FALSE(this->emptyTextShown());
    auto rows = this->shownRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].rfind(this->title(a) + " | " + downloaded + " ", 0), 0u) << rows[0];
    EXPECT_EQ(buttonShown(rows[0]), "pause");
    EXPECT_EQ(rows[1], this->title(b) + " | " + nothingYet + " | play");
    EXPECT_EQ(rows[2], this->title(c) + " | " + nothingYet + " | play");

    // The running row's status line moves with its transfer.
    ASSERT_TRUE(ServerTesting::runMainUntil(
        [&] { return statusPercent(this->shownCell(a)->statusLabel()->text()) > 0; },
        std::chrono::seconds(20)));

    // Play on the last row pauses the first one where it was and runs the last; the order stays.
    ASSERT_TRUE(this->driver.tapView(this->shownCell(c)->playPauseButton()).ok);
    this->driver.runUntilIdle();
    EXPECT_EQ(this->storedQueue(), (std::vector<std::string>{"1234 paused", "1235 waiting", "1236 running"}));
    ASSERT_TRUE(ServerTesting::runMainUntil(
        [&] { return statusPercent(this->shownCell(c)->statusLabel()->text()) > 0; },
        std::chrono::seconds(20)));
    rows = this->shownRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(buttonShown(rows[0]), "play") << rows[0];
    EXPECT_GT(statusPercent(rows[0]), 0) << rows[0];
    EXPECT_EQ(rows[1], this->title(b) + " | " + nothingYet + " | play");
    EXPECT_EQ(buttonShown(rows[2]), "pause") << rows[2];
    this->snapshot(std::string(TypeParam::name) + "-queue");

    // Pause on it keeps its row, paused where it was.
    ASSERT_TRUE(this->driver.tapView(this->shownCell(c)->playPauseButton()).ok);
    this->driver.runUntilIdle();
    EXPECT_EQ(this->storedQueue(), (std::vector<std::string>{"1234 paused", "1235 waiting", "1236 paused"}));
    rows = this->shownRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(buttonShown(rows[2]), "play") << rows[2];
    EXPECT_GT(statusPercent(rows[2]), 0) << rows[2];
    EXPECT_EQ(badgeState(*this->badge()), "3 shown");
}

// A real transfer's progress shows in its row; the finished download leaves the list and the
// badge counts it out, and the next one runs.
TYPED_TEST_P(QueueScreenTest, ShowsARunningDownloadsProgressAndDropsItsRowWhenItCompletes)
{
    const int32_t a = FirstVoiceOver, b = FirstVoiceOver + 1;
    ASSERT_TRUE(this->queue(a, 1 << 20, 32 * 1024));
    ASSERT_TRUE(this->queue(b, 64 * 1024, 32 * 1024));
    EXPECT_EQ(badgeState(*this->badge()), "2 shown");
    std::vector<int> percents;
    std::vector<std::string> badges;
    ASSERT_TRUE(ServerTesting::runMainUntil(
        [&] {
            if (auto cell = this->shownCell(a)) {
                const int percent = statusPercent(cell->statusLabel()->text());
                if (percents.empty() || percents.back() != percent)
                    percents.push_back(percent);
            }
            const std::string shown = badgeState(*this->badge());
            if (badges.empty() || badges.back() != shown)
                badges.push_back(shown);
            return this->storedQueue().empty() && badges.back() == "0 hidden";
        },
        std::chrono::seconds(30)));
    this->driver.runUntilIdle();
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end())) << ::testing::PrintToString(percents);
    EXPECT_TRUE(std::any_of(percents.begin(), percents.end(), [](int p) { return p > 0 && p < 100; }))
        << ::testing::PrintToString(percents);
    EXPECT_EQ(badges, (std::vector<std::string>{"2 shown", "1 shown", "0 hidden"}));
    EXPECT_TRUE(this->shownRows().empty());
    EXPECT_TRUE(this->emptyTextShown());
    for (int32_t id : {a, b})
        EXPECT_TRUE(Foundation::FileManager::defaultManager().fileExistsAtPath(
            DownloadModel::downloadedFilePath(1, id)))
            << id;
}

// The remove button asks first: "No" changes nothing; "Yes" removes the row, the store row and
// the partial file, and the next download runs.
TYPED_TEST_P(QueueScreenTest, RemovesADownloadOnlyAfterTheUserConfirms)
{
    const int32_t a = FirstVoiceOver, b = FirstVoiceOver + 1;
    ASSERT_TRUE(this->queue(a, 8 << 20, 16 * 1024));
    ASSERT_TRUE(this->queue(b, 8 << 20, 16 * 1024));
    const std::string partial = DownloadModel::temporaryFilePath(1, a);
    auto& files = Foundation::FileManager::defaultManager();
    ASSERT_TRUE(ServerTesting::runMainUntil([&] { return files.fileExistsAtPath(partial); },
                                            std::chrono::seconds(20)));

    auto askToRemove = [&] {
        auto tapped = this->driver.tapView(this->shownCell(a)->removeButton());
        ASSERT_TRUE(tapped.ok) << tapped.message;
        this->driver.runUntilIdle();
        auto alerts = UIKit::AlertView::visibleAlerts();
        ASSERT_EQ(alerts.size(), 1u);
        Foundation::Dictionary alert = UIKit::TreeDump::describeView(*alerts.front())["alert"].dictionary();
        EXPECT_EQ(alert["title"].stringValue(), Foundation::localizedString("Remove from queue?"));
        EXPECT_EQ(alert["message"].stringValue(), "\"" + this->title(a) + "\"");
        std::vector<std::string> buttons;
        for (const Foundation::Value& button : alert["buttons"].array())
            buttons.push_back(button.stringValue());
        EXPECT_EQ(buttons, (std::vector<std::string>{Foundation::localizedString("No"),
                                                     Foundation::localizedString("Yes")}));
    };
    askToRemove();
    ASSERT_FALSE(this->HasFatalFailure());
    this->driver.wait(UIKit::AlertView::PresentationDuration);
    this->snapshot(std::string(TypeParam::name) + "-queue-remove");
    ASSERT_TRUE(this->driver.pressAlertButton(Foundation::localizedString("No")).ok);
    this->driver.wait(UIKit::AlertView::DismissalDuration);
    this->driver.runUntilIdle();
    EXPECT_TRUE(UIKit::AlertView::visibleAlerts().empty());
    EXPECT_EQ(this->storedQueue(), (std::vector<std::string>{"1234 running", "1235 waiting"}));
    EXPECT_EQ(this->shownRows().size(), 2u);
    EXPECT_TRUE(files.fileExistsAtPath(partial));

    askToRemove();
    ASSERT_FALSE(this->HasFatalFailure());
    ASSERT_TRUE(this->driver.pressAlertButton(Foundation::localizedString("Yes")).ok);
    this->driver.wait(UIKit::AlertView::DismissalDuration);
    this->driver.runUntilIdle();
    EXPECT_TRUE(UIKit::AlertView::visibleAlerts().empty());
    EXPECT_EQ(this->storedQueue(), std::vector<std::string>{"1235 running"});
    auto rows = this->shownRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].rfind(this->title(b) + " | ", 0), 0u) << rows[0];
    EXPECT_EQ(buttonShown(rows[0]), "pause") << rows[0];
    EXPECT_FALSE(files.fileExistsAtPath(partial));
    EXPECT_EQ(badgeState(*this->badge()), "1 shown");
}

// Progress of a row scrolled out of view changes nothing on screen; scrolled back, the row shows
// where its transfer is.
TYPED_TEST_P(QueueScreenTest, LeavesTheShownRowsAloneWhileTheRunningOneIsScrolledAway)
{
    const int rows = 12;
    for (int32_t id = FirstVoiceOver; id < FirstVoiceOver + rows; ++id)
        ASSERT_TRUE(this->queue(id, 8 << 20, 16 * 1024));
    auto table = this->queueScreen()->queueTableView();
    ASSERT_TRUE(ServerTesting::runMainUntil(
        [&] { return statusPercent(this->shownCell(FirstVoiceOver)->statusLabel()->text()) > 0; },
        std::chrono::seconds(20)));

    table->scrollToRowAtIndexPath({0, rows - 1}, UIKit::TableViewScrollPosition::Bottom, false);
    ASSERT_FALSE(this->shownCell(FirstVoiceOver)) << "the running row is out of view";
    const auto shown = this->shownRows();
    const float before = DownloadModel::sharedModel()->currentProgress();
    ASSERT_TRUE(ServerTesting::runMainUntil(
        [&] { return DownloadModel::sharedModel()->currentProgress() >= before + 0.02f; },
        std::chrono::seconds(20)));
    EXPECT_EQ(this->shownRows(), shown);

    table->scrollToRowAtIndexPath({0, 0}, UIKit::TableViewScrollPosition::Top, false);
    auto running = this->shownCell(FirstVoiceOver);
    ASSERT_TRUE(running);
    EXPECT_GE(statusPercent(running->statusLabel()->text()), int(before * 100) + 2)
        << running->statusLabel()->text();
}

REGISTER_TYPED_TEST_SUITE_P(QueueScreenTest, ListsTheQueueOldestFirstAndPlaysAndPausesThroughItsRows,
                            LeavesTheShownRowsAloneWhileTheRunningOneIsScrolledAway,
                            ShowsARunningDownloadsProgressAndDropsItsRowWhenItCompletes,
                            RemovesADownloadOnlyAfterTheUserConfirms);

} // namespace QueueScreenTesting
