// For tests of models that work in the application's data stack: the stack on a fresh store in
// the test's app home, small builders of shows, movies, episodes and voice-overs in the main
// context, a save through to the file, and a look at the file through a second SQLite
// connection. A device family that records the news badge is installed.
#pragma once

#include "app/Artwork.h"
#include "app/CatalogueModel.h"
#include "app/Category.h"
#include "app/DeviceFamily.h"
#include "app/Episode.h"
#include "app/Language.h"
#include "app/Season.h"
#include "app/tests/CatalogueStackSupport.h"
#include "app/tests/RawRows.h"
#include "libs/datastack/DataStack.h"
#include "libs/datastack/DataStackContext.h"
#include "libs/datastack/DataStackSaves.h"
#include "libs/datastack/DataStackStore.h"
#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace StoreTesting {

struct BadgeFamily : DeviceFamily {
    void updateNewsCount(int count) override { newsCounts.push_back(count); }
    std::vector<int> newsCounts;
};

class DefaultStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DeviceFamily::setCurrent(family);
        storePath = openCatalogueStack();
        ASSERT_FALSE(storePath.empty());
        context = DataStackContext::DS_defaultContext();
    }
    void TearDown() override
    {
        context.reset();
        DataStack::cleanUp();
    }

    std::shared_ptr<Artwork> addArtwork(int32_t backendId, int32_t type, const std::string& title)
    {
        auto artwork = context->insertNewObject<Artwork>(Artwork::EntityName);
        artwork->setBackendId(backendId);
        artwork->setType(type);
        artwork->setTitle(title);
        artwork->setActive(1);
        return artwork;
    }
    std::shared_ptr<Category> addCategory(int32_t backendId, const std::string& title)
    {
        auto category = context->insertNewObject<Category>(Category::EntityName);
        category->setBackendId(backendId);
        category->setTitle(title);
        return category;
    }
    // A voice-over of an episode of the show (type 1), or of the movie (type 0).
    std::shared_ptr<Language> addLanguage(const std::shared_ptr<Artwork>& artwork, int32_t backendId,
                                          bool downloaded)
    {
        auto language = context->insertNewObject<Language>(Language::EntityName);
        language->setBackendId(backendId);
        language->setArtworkType(artwork->type());
        language->setAlreadyDownloaded(downloaded);
        if (artwork->type() == 1) {
            auto episode = context->insertNewObject<Episode>(Episode::EntityName);
            episode->setParentId(artwork->backendId());
            episode->setSeasonNumber(1);
            episode->setEpisodeNumber(backendId);
            language->setEpisode(episode);
        } else {
            language->setArtwork(artwork);
        }
        return language;
    }
    void saveToStore() { DataStackSaves::DS_saveToPersistentStoreAndWait(context); }

    bool runMainUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        return Foundation::RunLoop::main().runUntil(done, timeout);
    }

    // The rows one query answers on a connection of its own; each row's columns joined by "|".
    std::vector<std::string> rawRows(const std::string& sql) const
    {
        return StoreTesting::rawRows(storePath, sql);
    }

    std::shared_ptr<BadgeFamily> family = std::make_shared<BadgeFamily>();
    std::string storePath;
    DataStack::Context context;
};

} // namespace StoreTesting
