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

TEST(PersistentStore, IncompatibleChangesAndBrokenFilesAreErrors)
{
    std::string dir = Testing::TestEnvironment::makeTempDir("broken");
    struct Case {
        const char* name;
        std::function<void(const std::string&)> prepare;
        int64_t code;
    };
    const std::vector<Case> cases{
        {"not a database", [](const std::string& p) { std::ofstream(p) << std::string(4096, 'x'); },
         FileReadCorruptFileError},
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
        Foundation::ErrorPtr error;
        auto psc = PersistentStoreCoordinator::create(makeModel());
        EXPECT_FALSE(psc->addPersistentStore(SQLiteStoreType, path, migratingOptions(), &error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain(), Foundation::CocoaErrorDomain);
        EXPECT_EQ(error->code(), c.code);
        EXPECT_TRUE(psc->persistentStores().empty());
    }
}
