// Shared by the data stack's tests: a small catalogue model shaped like the application's (shows
// with genres, seasons and episodes, natural keys indexed, plus a note with a required text for
// failing saves), registered as the bundle's model; a fixture that sets the stack up in the
// test's app home; and ways to look at the store file from outside and to run the main loop.
#pragma once

#include "libs/datastack/DataStack.h"
#include "libs/datastack/DataStackCategories.h"
#include "libs/datastack/DataStackContext.h"
#include "libs/datastack/DataStackStore.h"
#include "platform/coredata/BundleModels.h"
#include "platform/coredata/ManagedObject.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/RunLoop.h"
#include "platform/runtime/Class.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace DataStackTest {

using CoreData::AttributeType;
using CoreData::DeleteRule;
using Foundation::Value;

class Show : public CoreData::ManagedObject, public DataStackCategories<Show> {
public:
    std::string title() const { return valueForKey("title").stringValue(); }
    int backendId() const { return valueForKey("backendId").intValue(); }
};
class Genre : public CoreData::ManagedObject, public DataStackCategories<Genre> {};
class Season : public CoreData::ManagedObject, public DataStackCategories<Season> {};
class Episode : public CoreData::ManagedObject, public DataStackCategories<Episode> {};
class Note : public CoreData::ManagedObject, public DataStackCategories<Note> {};

// `grown` adds the attribute Show.year (a newer version of the model).
inline std::shared_ptr<CoreData::ManagedObjectModel> makeModel(bool grown = false)
{
    auto model = CoreData::ManagedObjectModel::create();
    auto& show = model->addEntity("Show");
    show.addAttribute({.name = "backendId", .type = AttributeType::Integer32, .indexed = true});
    show.addAttribute({.name = "type", .type = AttributeType::Integer32});
    show.addAttribute({.name = "title", .type = AttributeType::String});
    show.addAttribute({.name = "rating", .type = AttributeType::Integer32});
    if (grown)
        show.addAttribute({.name = "year", .type = AttributeType::String});
    show.addRelationship(
        {.name = "genres", .destinationEntityName = "Genre", .inverseName = "shows", .toMany = true});
    show.addRelationship({.name = "seasons",
                          .destinationEntityName = "Season",
                          .inverseName = "show",
                          .toMany = true,
                          .deleteRule = DeleteRule::Cascade});
    auto& genre = model->addEntity("Genre");
    genre.addAttribute({.name = "backendId", .type = AttributeType::Integer32, .indexed = true});
    genre.addAttribute({.name = "title", .type = AttributeType::String});
    genre.addRelationship(
        {.name = "shows", .destinationEntityName = "Show", .inverseName = "genres", .toMany = true});
    auto& season = model->addEntity("Season");
    season.addAttribute({.name = "parentId", .type = AttributeType::Integer32, .indexed = true});
    season.addAttribute({.name = "number", .type = AttributeType::Integer32});
    season.addRelationship({.name = "show", .destinationEntityName = "Show", .inverseName = "seasons"});
    season.addRelationship({.name = "episodes",
                            .destinationEntityName = "Episode",
                            .inverseName = "season",
                            .toMany = true,
                            .deleteRule = DeleteRule::Cascade});
    auto& episode = model->addEntity("Episode");
    episode.addAttribute({.name = "parentId", .type = AttributeType::Integer32, .indexed = true});
    episode.addAttribute({.name = "seasonNumber", .type = AttributeType::Integer32});
    episode.addAttribute({.name = "episodeNumber", .type = AttributeType::Integer32});
    episode.addAttribute({.name = "title", .type = AttributeType::String});
    episode.addRelationship({.name = "season", .destinationEntityName = "Season", .inverseName = "episodes"});
    model->addEntity("Note").addAttribute({.name = "text", .type = AttributeType::String, .optional = false});
    return model;
}

inline void registerModel(bool grown = false)
{
    static const bool classes = [] {
        Runtime::registerClass(CoreData::ManagedObject::classDescription<Show>("Show"));
        Runtime::registerClass(CoreData::ManagedObject::classDescription<Genre>("Genre"));
        Runtime::registerClass(CoreData::ManagedObject::classDescription<Season>("Season"));
        Runtime::registerClass(CoreData::ManagedObject::classDescription<Episode>("Episode"));
        Runtime::registerClass(CoreData::ManagedObject::classDescription<Note>("Note"));
        return true;
    }();
    (void)classes;
    CoreData::BundleModels::registerModel("Storage.momd", [grown] { return makeModel(grown); });
}

// Runs the main loop until `done` (false after the time-out).
inline bool runMainUntil(const std::function<bool()>& done,
                         std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    return Foundation::RunLoop::main().runUntil(done, timeout);
}

inline void spinMain(std::chrono::milliseconds time)
{
    auto end = std::chrono::steady_clock::now() + time;
    Foundation::RunLoop::main().runUntil([&] { return std::chrono::steady_clock::now() >= end; }, time * 2);
}

inline std::string storePath()
{
    return DataStackStore::DS_defaultLocalStoreUrl().path();
}

// One integer answered by a query on a connection of its own (-1 when it cannot be asked).
inline int64_t rawInteger(const std::string& sql, const std::string& path = storePath())
{
    sqlite3* db = nullptr;
    int64_t value = -1;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            value = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return value;
}

inline int64_t storedCount(const std::string& table, const std::string& where = "1")
{
    return rawInteger("SELECT count(*) FROM \"" + table + "\" WHERE " + where);
}

inline CoreData::Predicate showWithId(int backendId)
{
    return CoreData::Predicate::predicateWithFormat("(backendId == %d) AND (type == %d)", backendId, 1);
}

// The stack set up on the test's app home, cleaned up afterwards.
class StackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerModel();
        DataStack::setupAutoMigratingCoreDataStack();
        ASSERT_NO_THROW(DataStackContext::DS_defaultContext());
    }
    void TearDown() override { DataStack::cleanUp(); }

    static std::shared_ptr<Show> insertShow(const std::shared_ptr<CoreData::ManagedObjectContext>& context,
                                            int id, const std::string& title, int rating = 0)
    {
        auto show = Show::DS_createInContext(context);
        show->setValueForKey("backendId", id);
        show->setValueForKey("type", 1);
        show->setValueForKey("title", title);
        show->setValueForKey("rating", rating);
        return show;
    }

    // Block save and wait for its completion on the main loop.
    static std::pair<bool, Foundation::ErrorPtr> blockSave(DataStack::WorkBlock block)
    {
        bool done = false;
        std::pair<bool, Foundation::ErrorPtr> result;
        DataStack::saveWithBlock(std::move(block), [&](bool saved, const Foundation::ErrorPtr& error) {
            result = {saved, error};
            done = true;
        });
        EXPECT_TRUE(runMainUntil([&] { return done; }));
        return result;
    }
};

} // namespace DataStackTest
