// What the catalogue model's tests share: the application's data stack on a fresh store with a
// look at its file through a second SQLite connection, a family that records the update panel's
// calls (and whether each came on the main thread), a hand-off that records the genre lists and
// news, and a way to wait for a run of the update to end.
#pragma once

#include "app/CatalogueHandOff.h"
#include "app/CatalogueModel.h"
#include "app/DataModel.h"
#include "app/tests/CatalogueStackSupport.h"
#include "app/tests/RawRows.h"
#include "app/tests/ServerTestSupport.h"
#include "libs/datastack/DataStack.h"
#include "libs/datastack/DataStackStore.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Thread.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace DataModelTesting {

struct PanelFamily : ServerTesting::RecordingFamily {
    void showUpdateProgresView(bool show, bool animated) override
    {
        note(show ? "panel shown" : "panel hidden");
    }
    void resetUpdateProgressBar() override { note("panel reset"); }
    void updateProgress(float progress) override
    {
        note("progress");
        std::lock_guard lock(mutex);
        progressValues.push_back(progress);
    }
    std::vector<float> progressList() const
    {
        std::lock_guard lock(mutex);
        return progressValues;
    }
    std::vector<std::string> panelCalls() const
    {
        std::vector<std::string> panel;
        for (const std::string& call : callList())
            if (call.rfind("panel", 0) == 0)
                panel.push_back(call);
        return panel;
    }

    std::vector<float> progressValues;
};

struct RecordingHandOff : CatalogueHandOff {
    void updateMovieYearFilterDataSet(const std::optional<Foundation::Array>& years) override
    {
        yearCalls.push_back(years);
    }
    void updateMovieGenreFilterDataSet(const Foundation::Array& genres) override
    {
        movieGenres.push_back(genres);
    }
    void updateTVShowGenreFilterDataSet(const Foundation::Array& genres) override
    {
        tvGenres.push_back(genres);
    }
    void updateNews(const std::optional<Foundation::Array>& movieNews,
                    const std::optional<Foundation::Array>& tvNews,
                    const std::optional<Foundation::Array>& musicNews) override
    {
        EXPECT_FALSE(movieNews);
        EXPECT_FALSE(musicNews);
        news.push_back(tvNews);
    }

    std::vector<std::optional<Foundation::Array>> yearCalls;
    std::vector<Foundation::Array> movieGenres;
    std::vector<Foundation::Array> tvGenres;
    std::vector<std::optional<Foundation::Array>> news;
};

class DataModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        family = std::make_shared<PanelFamily>();
        DeviceFamily::setCurrent(family);
        CatalogueHandOff::setSharedHandOff(handOff);
        storePath = StoreTesting::openCatalogueStack();
        ASSERT_FALSE(storePath.empty());
        failures = Foundation::NotificationCenter::defaultCenter().addObserver(
            kFirstBaseUpdateFailedNotification, {}, [this](const Foundation::Notification&) {
                EXPECT_TRUE(Foundation::Thread::isMainThread());
                ++firstUpdateFailures;
            });
    }
    void TearDown() override { DataStack::cleanUp(); }

    // Starts a run and waits for its end; false when it did not start or did not end.
    bool runUpdate()
    {
        model->checkForUpdate();
        if (!model->liteUpdateInProgress())
            return false;
        return ServerTesting::runMainUntil([&] { return !model->liteUpdateInProgress(); },
                                           std::chrono::seconds(30));
    }

    // The rows one query answers on a connection of its own; each row's columns joined by "|".
    std::vector<std::string> rawRows(const std::string& sql) const
    {
        return StoreTesting::rawRows(storePath, sql);
    }
    int count(const std::string& sql) const
    {
        auto rows = rawRows(sql);
        return rows.empty() ? -1 : std::stoi(rows.front());
    }
    // Show backendId to the backendIds of its genres, as "3,7" in ascending order.
    std::map<std::string, std::string> genresByShow() const
    {
        std::map<std::string, std::string> genres;
        for (const std::string& row :
             rawRows("SELECT a.backendId, c.backendId FROM Artwork a JOIN _join_Artwork_categories j "
                     "ON j.source = a._pk JOIN Category c ON c._pk = j.target ORDER BY a.backendId, "
                     "c.backendId")) {
            auto bar = row.find('|');
            std::string& list = genres[row.substr(0, bar)];
            list += (list.empty() ? "" : ",") + row.substr(bar + 1);
        }
        return genres;
    }

    std::shared_ptr<PanelFamily> family;
    std::shared_ptr<RecordingHandOff> handOff = std::make_shared<RecordingHandOff>();
    std::shared_ptr<DataModel> model = std::make_shared<DataModel>();
    std::string storePath;
    int firstUpdateFailures = 0;
    Foundation::NotificationCenter::Observer failures;
};

} // namespace DataModelTesting
