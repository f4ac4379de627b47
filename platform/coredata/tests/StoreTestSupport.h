// Shared by the object store's tests: a small catalogue model (shows, seasons, genres), a store
// in the test's temporary folder, and a second SQLite connection to look at the file from
// outside.
#pragma once

#include "platform/coredata/ManagedObjectContext.h"
#include "platform/coredata/PersistentStoreCoordinator.h"
#include "platform/foundation/Exception.h"
#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>

namespace CoreDataTest {

using namespace CoreData;

// Show 1—n Season (cascade), Show n—m Genre. `grown` adds Show.year and the entity Note.
inline std::shared_ptr<ManagedObjectModel> makeModel(bool grown = false)
{
    auto model = ManagedObjectModel::create();
    auto& show = model->addEntity("Show");
    show.addAttribute({.name = "backendId", .type = AttributeType::Integer32, .indexed = true});
    show.addAttribute({.name = "title", .type = AttributeType::String});
    show.addAttribute({.name = "rating", .type = AttributeType::Integer32});
    show.addAttribute({.name = "favorite", .type = AttributeType::Boolean});
    show.addAttribute({.name = "added", .type = AttributeType::Date});
    if (grown)
        show.addAttribute({.name = "year", .type = AttributeType::String, .defaultValue = "unknown"});
    show.addRelationship({.name = "seasons",
                          .destinationEntityName = "Season",
                          .inverseName = "show",
                          .toMany = true,
                          .deleteRule = DeleteRule::Cascade});
    show.addRelationship(
        {.name = "genres", .destinationEntityName = "Genre", .inverseName = "shows", .toMany = true});
    auto& season = model->addEntity("Season");
    season.addAttribute({.name = "number", .type = AttributeType::Integer16});
    season.addRelationship({.name = "show", .destinationEntityName = "Show", .inverseName = "seasons"});
    auto& genre = model->addEntity("Genre");
    genre.addAttribute({.name = "backendId", .type = AttributeType::Integer32});
    genre.addAttribute({.name = "title", .type = AttributeType::String});
    genre.addRelationship(
        {.name = "shows", .destinationEntityName = "Show", .inverseName = "genres", .toMany = true});
    if (grown)
        model->addEntity("Note").addAttribute(
            {.name = "text", .type = AttributeType::String, .optional = false});
    return model;
}

inline Foundation::Dictionary migratingOptions()
{
    return Foundation::Dictionary{{MigratePersistentStoresAutomaticallyOption, true},
                                  {InferMappingModelAutomaticallyOption, true}};
}

// One integer answered by a query on a connection of its own.
inline int64_t rawInteger(const std::string& path, const std::string& sql)
{
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    int64_t value = -1;
    if (sqlite3_step(statement) == SQLITE_ROW)
        value = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return value;
}

inline std::string rawText(const std::string& path, const std::string& sql)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
    std::string value;
    if (statement && sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0))
        value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return value;
}

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = Testing::TestEnvironment::makeTempDir("store") + "/Storage.sqlite";
        model = makeModel();
        coordinator = PersistentStoreCoordinator::create(model);
        Foundation::ErrorPtr error;
        ASSERT_TRUE(coordinator->addPersistentStore(SQLiteStoreType, path, migratingOptions(), &error))
            << (error ? error->description() : "");
    }

    std::shared_ptr<ManagedObjectContext> rootContext(ConcurrencyType type = ConcurrencyType::PrivateQueue)
    {
        auto context = ManagedObjectContext::create(type);
        context->setPersistentStoreCoordinator(coordinator);
        return context;
    }

    static std::shared_ptr<ManagedObjectContext> childOf(const std::shared_ptr<ManagedObjectContext>& parent,
                                                         ConcurrencyType type = ConcurrencyType::PrivateQueue)
    {
        auto context = ManagedObjectContext::create(type);
        context->setParentContext(parent);
        return context;
    }

    static std::shared_ptr<ManagedObject> insertShow(ManagedObjectContext& context, int backendId,
                                                     const std::string& title, int rating = 0)
    {
        auto show = context.insertNewObject("Show");
        show->setValueForKey("backendId", backendId);
        show->setValueForKey("title", title);
        show->setValueForKey("rating", rating);
        return show;
    }

    static std::vector<std::shared_ptr<ManagedObject>>
    fetch(ManagedObjectContext& context, const std::string& entity,
          std::optional<Predicate> predicate = std::nullopt, std::vector<SortDescriptor> sorts = {})
    {
        FetchRequest request(entity);
        request.setPredicate(std::move(predicate));
        request.setSortDescriptors(std::move(sorts));
        Foundation::ErrorPtr error;
        auto objects = context.fetchObjects(request, &error);
        EXPECT_TRUE(objects) << (error ? error->description() : "");
        return objects ? *objects : std::vector<std::shared_ptr<ManagedObject>>{};
    }

    static std::vector<std::string> titles(const std::vector<std::shared_ptr<ManagedObject>>& objects)
    {
        std::vector<std::string> out;
        for (const auto& o : objects)
            out.push_back(o->valueForKey("title").stringValue());
        return out;
    }

    int64_t storedCount(const std::string& table) const
    {
        return rawInteger(path, "SELECT count(*) FROM \"" + table + "\"");
    }

    std::string path;
    std::shared_ptr<ManagedObjectModel> model;
    std::shared_ptr<PersistentStoreCoordinator> coordinator;
};

} // namespace CoreDataTest
