// The download queue's row as its row layouts make it, filled as the queue screens fill it:
// the status line and bar of waiting, paused and running rows, play and pause against real
// transfers from a loopback file server (rows read back from the store file), the poster's
// spinner and the removal question.
#include "toolkit/queue/QueueCell.h"

#include "app/Download.h"
#include "app/DownloadModel.h"
#include "app/tests/RawRows.h"
#include "libs/datastack/DataStackObject.h"
#include "libs/datastack/DataStackSaves.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/FileManager.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Nib.h"
#include "testing/HttpServer.h"
#include "toolkit/queue/UIProgressViewEx.h"
#include "toolkit/tests/GridTestSupport.h"
#include "toolkit/tests/QueueScreenTestSupport.h"
#include "toolkit/tests/WebImageTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int64_t HundredMegabytes = 100 * 1024 * 1024;

std::string downloadedWord()
{
    return Foundation::localizedString("Downloaded");
}

struct RemovalQuestions : QueueCellDelegate {
    void askRemoveWithInfo(const Foundation::Dictionary& info, const std::string& title) override
    {
        asked.push_back({info, title});
    }
    std::vector<std::pair<Foundation::Dictionary, std::string>> asked;
};

class QueueCellTest : public GridTesting::GridTest {
protected:
    void SetUp() override
    {
        GridTest::SetUp();
        ASSERT_TRUE(files.start());
    }
    void TearDown() override
    {
        Foundation::FileManager::setFileSystemFreeSizeLimit(std::nullopt);
        DownloadModel::sharedModel()->setPauseForCurrentDownload();
        GridTest::TearDown();
    }

    // A row of the queue's layout for the family.
    std::shared_ptr<QueueCell> queueRow(const std::string& layout = "QueueCell")
    {
        Foundation::ErrorPtr error;
        auto nib = UIKit::Nib::nibWithNibName(layout, nullptr, &error);
        auto objects = nib ? nib->instantiateWithOwner(nullptr, {}, &error) : std::nullopt;
        EXPECT_TRUE(objects) << layout << ": " << (error ? error->description() : "");
        return objects ? std::dynamic_pointer_cast<QueueCell>(objects->front()) : nullptr;
    }

    // The cell filled as the queue screens fill it from the row of (1, id).
    void fill(QueueCell& cell, int32_t id, const std::string& url, bool waiting, bool paused, double stored,
              int64_t size)
    {
        cell.setPosterForUrl("");
        cell.titleLabel()->setText("Серия " + std::to_string(id));
        cell.setFileSizeInBytes(size);
        cell.setInfoForDownload(1, id);
        cell.setupProgressViewForUrl(url, waiting, paused, stored);
    }

    // A file of `size` bytes served at the path (with Range), slowly when asked.
    std::string serveFile(const std::string& path, uint64_t size, bool slow)
    {
        files.on("GET", path, [=](const Testing::HttpRequest& request, Testing::HttpResponse& response) {
            response.setGeneratedBody(size, Testing::HttpResponse::patternGenerator(), "video/mp4");
            response.applyRange(request);
            if (slow)
                response.setThrottle(16 * 1024, std::chrono::milliseconds(40));
        });
        return files.url(path);
    }

    // The store file's queue, oldest first, each row as "<languageId> <state>".
    std::vector<std::string> queueRows() const { return QueueScreenTesting::storedQueue(storePath); }
    double storedProgress(int32_t id) const
    {
        auto rows = StoreTesting::rawRows(
            storePath, "SELECT storedProgress FROM Download WHERE languageId = " + std::to_string(id));
        return rows.empty() ? -1.0 : std::stod(rows.front());
    }

    // A row of (1, id) saved through to the store, as an earlier run of the queue left it.
    void addQueueRow(int32_t id, const std::string& url, bool waiting, bool paused, double stored)
    {
        auto row = DataStackObject<Download>::DS_createInContext(context);
        row->setArtworkType(1);
        row->setLanguageId(id);
        row->setFileUrl(url);
        row->setTitle("Серия " + std::to_string(id));
        row->setFileSize(HundredMegabytes);
        row->setCreateDate(Foundation::Date::now());
        row->setIsWaiting(waiting);
        row->setIsPaused(paused);
        row->setStoredProgress(stored);
        DataStackSaves::DS_saveToPersistentStoreAndWait(context);
    }

    static void press(const std::shared_ptr<UIKit::Button>& button)
    {
        button->sendActionsForControlEvents(UIKit::ControlEventTouchUpInside);
    }

    Testing::HttpServer files;
};

TEST_F(QueueCellTest, WaitingAndPausedRowsShowTheirProgressInTheStatusLineAndTheBar)
{
    struct Case {
        const char* name;
        bool paused;
        double stored;
        std::string status;
        float bar;
    };
    const Case cases[] = {
        {"paused at 0.42", true, 0.42, downloadedWord() + " 42%. (42 мб)", 0.42f},
        {"never started", false, 0.0, downloadedWord() + " 0%. (0 мб)", 0.0f},
        {"waiting shows 0 whatever is stored", false, 0.42, downloadedWord() + " 0%. (0 мб)", 0.0f},
    };
    for (const char* layout : {"QueueCell", "QueueCell_iPhone"}) {
        for (const Case& c : cases) {
            auto cell = queueRow(layout);
            ASSERT_TRUE(cell && cell->statusLabel() && cell->progressView() && cell->playPauseButton());
            fill(*cell, 1234, "http://127.0.0.1/1234.mp4", true, c.paused, c.stored, HundredMegabytes);
            EXPECT_EQ(cell->statusLabel()->text(), c.status) << layout << ", " << c.name;
            EXPECT_FLOAT_EQ(cell->progressView()->progress(), c.bar) << layout << ", " << c.name;
            EXPECT_FALSE(cell->playPauseButton()->isSelected()) << layout << ", " << c.name;
            EXPECT_EQ(cell->downloadInfo(), DownloadModel::downloadKey(1, 1234)) << layout;
        }
    }
}

TEST_F(QueueCellTest, PlayOnAWaitingRowPausesTheRunningOneWithItsProgressAndStartsThisOne)
{
    auto model = DownloadModel::sharedModel();
    const uint64_t size = 4 * 1024 * 1024;
    const std::string first = serveFile("/e/1234.mp4", size, true);
    const std::string second = serveFile("/e/1235.mp4", size, true);
    ASSERT_TRUE(model->addFileToQueue(1, 1234, first, "Серия 1234", "", size));
    ASSERT_TRUE(model->addFileToQueue(1, 1235, second, "Серия 1235", "", size));
    ASSERT_EQ(queueRows(), (std::vector<std::string>{"1234 running", "1235 waiting"}));

    auto running = queueRow();
    auto waiting = queueRow();
    fill(*running, 1234, first, false, false, 0, size);
    fill(*waiting, 1235, second, true, false, 0, size);
    EXPECT_TRUE(running->playPauseButton()->isSelected());
    ASSERT_TRUE(WebImageTesting::runMainUntil([&] { return running->progressView()->progress() > 0; }));

    press(waiting->playPauseButton());
    const float kept = running->progressView()->progress();
    EXPECT_EQ(queueRows(), (std::vector<std::string>{"1234 paused", "1235 running"}));
    // The pause stores what is on disk, which is at least what the bar last showed (the
    // transfer may have written more since its last progress report reached the row).
    EXPECT_GE(float(storedProgress(1234)), kept);
    EXPECT_GT(storedProgress(1234), 0.0);
    EXPECT_TRUE(waiting->playPauseButton()->isSelected());
    EXPECT_EQ(*model->nowDownloadInfo(), DownloadModel::downloadKey(1, 1235));

    // The new transfer moves its own row's bar; the paused row's bar keeps its progress.
    ASSERT_TRUE(WebImageTesting::runMainUntil([&] { return waiting->progressView()->progress() > 0; }));
    EXPECT_FLOAT_EQ(running->progressView()->progress(), kept);
}

TEST_F(QueueCellTest, PausingARowShownAsRunningWithoutATransferKeepsItPaused)
{
    // A running row the last launch could not restart, and a paused row whose play was refused
    // for space: both show pause with nothing transferring. Pressing pause must leave them in
    // the queue, paused, with their progress.
    struct Case {
        const char* name;
        bool running;
    };
    const Case cases[] = {{"running row without a transfer", true}, {"play refused for space", false}};
    const std::string url = serveFile("/e/1234.mp4", 1024, false);
    Foundation::FileManager::setFileSystemFreeSizeLimit(0);
    for (const Case& c : cases) {
        addQueueRow(1234, url, !c.running, !c.running, 0.25);
        auto cell = queueRow();
        fill(*cell, 1234, url, !c.running, !c.running, 0.25, HundredMegabytes);
        if (!c.running)
            press(cell->playPauseButton());
        ASSERT_TRUE(cell->playPauseButton()->isSelected()) << c.name;

        press(cell->playPauseButton());
        EXPECT_FALSE(cell->playPauseButton()->isSelected()) << c.name;
        EXPECT_EQ(queueRows(), std::vector<std::string>{"1234 paused"}) << c.name;
        EXPECT_DOUBLE_EQ(storedProgress(1234), 0.25) << c.name;
        DownloadModel::sharedModel()->removeDownload(DownloadModel::downloadKey(1, 1234));
    }
}

TEST_F(QueueCellTest, APosterThatCannotBeHadLeavesTheSpinnerTurning)
{
    WebImageTesting::ImageServer images;
    struct Case {
        std::string path;
        bool arrives;
    };
    for (const Case& c : {Case{"/img/poster.png", true}, Case{"/none/poster.png", false}}) {
        auto cell = queueRow("QueueCell_iPhone");
        cell->setPosterForUrl(images.url(c.path));
        EXPECT_TRUE(cell->indicatorView()->isAnimating()) << c.path;
        WebImageTesting::runMainUntil([&] { return images.requestsFor(c.path) > 0; });
        WebImageTesting::runMainUntil([&] { return !cell->indicatorView()->isAnimating(); },
                                      std::chrono::milliseconds(c.arrives ? 10000 : 1500));
        EXPECT_EQ(cell->indicatorView()->isAnimating(), !c.arrives) << c.path;
        EXPECT_EQ(cell->posterImageView()->image() != nullptr, c.arrives) << c.path;
    }
}

TEST_F(QueueCellTest, RemoveAsksTheDelegateWithTheKeyAndTheTitle)
{
    auto questions = std::make_shared<RemovalQuestions>();
    auto cell = queueRow();
    cell->setDelegate(questions);
    fill(*cell, 1234, "http://127.0.0.1/1234.mp4", true, false, 0, HundredMegabytes);
    press(cell->removeButton());
    ASSERT_EQ(questions->asked.size(), 1u);
    EXPECT_EQ(questions->asked[0].first, DownloadModel::downloadKey(1, 1234));
    EXPECT_EQ(questions->asked[0].second, "Серия 1234");
    EXPECT_EQ(queueRows(), std::vector<std::string>{}) << "the row removes nothing itself";
}

} // namespace
