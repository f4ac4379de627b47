#include "StoreTestSupport.h"

#include "platform/coredata/CoreDataErrors.h"

#include <filesystem>
#include <fstream>

using namespace CoreDataTest;
using Foundation::Value;

TEST(PersistentStore, MigrationAddsAttributesAndEntities)
{
    std::string path = Testing::TestEnvironment::makeTempDir("migrate") + "/Storage.sqlite";
    {
        auto psc = PersistentStoreCoordinator::create(makeModel());
        ASSERT_TRUE(psc->addPersistentStore(SQLiteStoreType, path, migratingOptions()));
        EXPECT_TRUE(std::filesystem::exists(path + "-wal"));
        EXPECT_TRUE(std::filesystem::exists(path + "-shm"));
        auto context = ManagedObjectContext::create(ConcurrencyType::Confinement);
        context->setPersistentStoreCoordinator(psc);
        context->insertNewObject("Show")->setValueForKey("title", "Old");
        ASSERT_TRUE(context->save());
    }
    Foundation::ErrorPtr error;
    auto strict = PersistentStoreCoordinator::create(makeModel(true));
    EXPECT_FALSE(strict->addPersistentStore(SQLiteStoreType, path, {}, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), PersistentStoreIncompatibleVersionHashError);

    auto psc = PersistentStoreCoordinator::create(makeModel(true));
    ASSERT_TRUE(psc->addPersistentStore(SQLiteStoreType, path, migratingOptions(), &error))
        << (error ? error->description() : "");
    auto context = ManagedObjectContext::create(ConcurrencyType::Confinement);
    context->setPersistentStoreCoordinator(psc);
    FetchRequest request("Show");
    auto shows = *context->fetchObjects(request);
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_EQ(shows[0]->valueForKey("title"), Value("Old"));
    EXPECT_EQ(shows[0]->valueForKey("year"), Value("unknown")) << "existing rows take the default";
    auto note = context->insertNewObject("Note");
    note->setValueForKey("text", "new entity");
    ASSERT_TRUE(context->save());
    EXPECT_EQ(rawText(path, "SELECT text FROM Note"), "new entity");
}

namespace {

// A store the model wrote, holding a show in a genre, closed; then the SQL run on the file alone.
void writeStoreThen(const std::string& path, const std::string& sql)
{
    {
        auto psc = PersistentStoreCoordinator::create(makeModel());
        ASSERT_TRUE(psc->addPersistentStore(SQLiteStoreType, path, migratingOptions()));
        auto context = ManagedObjectContext::create(ConcurrencyType::Confinement);
        context->setPersistentStoreCoordinator(psc);
        auto show = context->insertNewObject("Show");
        show->setValueForKey("title", "Kept");
        auto genre = context->insertNewObject("Genre");
        genre->addToMany("shows", show);
        ASSERT_TRUE(context->save());
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// The file's tables and columns, one text (empty when it is no database).
std::string tablesAndColumns(const std::string& path)
{
    return rawText(path, "SELECT group_concat(m.name || '.' || c.name) FROM sqlite_master AS m, "
                         "pragma_table_info(m.name) AS c WHERE m.type = 'table'");
}

} // namespace

// A file that cannot be the model's store is not opened, and opening it changes none of its
// tables: one that lost a table or column its schema records, one that was there but holds no
// store at all, one a model that has more than this one (a newer one) wrote.
TEST(PersistentStore, IncompatibleChangesAndBrokenFilesAreErrors)
{
    std::string dir = Testing::TestEnvironment::makeTempDir("broken");
    struct Case {
        const char* name;
        std::function<void(const std::string&)> prepare;
        int64_t code;
        const char* said = "";
    };
    const std::vector<Case> cases{
        {"not a database", [](const std::string& p) { std::ofstream(p) << std::string(4096, 'x'); },
         FileReadCorruptFileError},
        {"empty file", [](const std::string& p) { std::ofstream{p}; }, FileReadCorruptFileError,
         "The file holds no store."},
        {"a database of something else",
         [](const std::string& p) {
             sqlite3* db = nullptr;
             sqlite3_open(p.c_str(), &db);
             sqlite3_exec(db, "CREATE TABLE other (x)", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         },
         FileReadCorruptFileError, "The file holds no store."},
        {"table dropped", [](const std::string& p) { writeStoreThen(p, "DROP TABLE Season"); },
         FileReadCorruptFileError, "The store lacks the table \"Season\" that it was written with."},
        {"column dropped",
         [](const std::string& p) { writeStoreThen(p, "ALTER TABLE Show DROP COLUMN title"); },
         FileReadCorruptFileError, "The store lacks the column \"Show\".\"title\" that it was written with."},
        {"relationship table dropped",
         [](const std::string& p) { writeStoreThen(p, "DROP TABLE _join_Genre_shows"); },
         FileReadCorruptFileError,
         "The store lacks the table \"_join_Genre_shows\" that it was written with."},
        {"a newer model's store",
         [](const std::string& p) {
             ASSERT_TRUE(PersistentStoreCoordinator::create(makeModel(true))
                             ->addPersistentStore(SQLiteStoreType, p, migratingOptions()));
         },
         MigrationMissingSourceModelError,
         "The store was written by a model this one does not know (a newer one?): the model has no entity "
         "Note."},
        {"attribute changed its kind",
         [](const std::string& p) {
             auto model = ManagedObjectModel::create();
             model->addEntity("Show").addAttribute({.name = "title", .type = AttributeType::Date});
             ASSERT_TRUE(PersistentStoreCoordinator::create(model)->addPersistentStore(SQLiteStoreType, p));
         },
         MigrationError},
        {"folder missing", [](const std::string&) {}, PersistentStoreOpenError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path =
            dir + "/" + c.name + (c.code == PersistentStoreOpenError ? "/no/such/folder" : "") + ".sqlite";
        c.prepare(path);
        const std::string tables = tablesAndColumns(path);
        Foundation::ErrorPtr error;
        auto psc = PersistentStoreCoordinator::create(makeModel());
        EXPECT_FALSE(psc->addPersistentStore(SQLiteStoreType, path, migratingOptions(), &error));
        EXPECT_TRUE(psc->persistentStores().empty());
        EXPECT_EQ(tablesAndColumns(path), tables) << "opening changed nothing";
        EXPECT_TRUE(error);
        if (!error)
            continue;
        EXPECT_EQ(error->domain(), Foundation::CocoaErrorDomain);
        EXPECT_EQ(error->code(), c.code);
        if (*c.said) {
            EXPECT_EQ(error->localizedDescription(), c.said);
        }
    }
}
