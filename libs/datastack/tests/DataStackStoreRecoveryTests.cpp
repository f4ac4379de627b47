#include "DataStackTestSupport.h"

#include "libs/datastack/DataStackCoordinator.h"
#include "platform/coredata/CoreDataErrors.h"
#include "platform/foundation/FileManager.h"
#include "testing/LogCapture.h"

#include <fstream>

using namespace DataStackTest;

namespace {

std::vector<std::string> brokenFiles(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& name :
         Foundation::FileManager::defaultManager().contentsOfDirectoryAtPath(folder).value_or(
             std::vector<std::string>{}))
        if (name.find(".broken-") != std::string::npos)
            names.push_back(name);
    return names;
}

std::string folderOf(const std::string& path)
{
    return path.substr(0, path.rfind('/'));
}

void writeFile(const std::string& path, const std::string& bytes)
{
    Foundation::FileManager::defaultManager().createDirectoryAtPath(folderOf(path), true);
    std::ofstream(path, std::ios::binary) << bytes;
}

} // namespace

TEST(DataStackMigrationTest, AGrownModelOpensTheExistingFileAndKeepsItsRows)
{
    registerModel();
    DataStack::setupAutoMigratingCoreDataStack();
    DataStack::saveWithBlockAndWait([](const auto& context) {
        auto show = Show::DS_createInContext(context);
        show->setValueForKey("backendId", 3);
        show->setValueForKey("title", "kept");
    });
    DataStack::cleanUp();

    registerModel(/*grown=*/true);
    DataStack::setupAutoMigratingCoreDataStack();
    EXPECT_TRUE(DataStackStore::DS_defaultPersistentStore());
    EXPECT_TRUE(brokenFiles(folderOf(storePath())).empty());
    EXPECT_FALSE(DataStack::storeStartedAnew());
    auto show = Show::DS_findFirstByAttribute("backendId", 3);
    ASSERT_TRUE(show);
    EXPECT_EQ(show->title(), "kept");
    EXPECT_TRUE(show->valueForKey("year").isNull());
    show->setValueForKey("year", "2012");
    DataStackSaves::DS_saveToPersistentStoreAndWait(DataStackContext::DS_defaultContext());
    EXPECT_EQ(rawInteger("SELECT count(*) FROM \"Show\" WHERE \"year\" = '2012'"), 1);
    DataStack::cleanUp();
}

TEST(DataStackRecoveryTest, AStoreThatCannotBeOpenedIsMovedAsideAndReplaced)
{
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> damage;
        int64_t code;
        const char* reason;
    };
    const Case cases[] = {
        {"not a database",
         [](const std::string& path) {
             writeFile(path, std::string(8192, 'x'));
             writeFile(path + "-wal", "stale journal");
         },
         CoreData::FileReadCorruptFileError, "the file is not a store in the expected format"},
        // What a full disk or an interrupted copy leaves: SQLite opens it as an empty database.
        {"empty file", [](const std::string& path) { writeFile(path, ""); },
         CoreData::FileReadCorruptFileError, "the file holds no store"},
        // A model that changed beyond what migration can do (a text became a number).
        {"incompatible model",
         [](const std::string& path) {
             Foundation::FileManager::defaultManager().createDirectoryAtPath(folderOf(path), true);
             auto other = CoreData::ManagedObjectModel::create();
             other->addEntity("Show").addAttribute({.name = "title", .type = AttributeType::Integer32});
             auto writer = CoreData::PersistentStoreCoordinator::create(other);
             ASSERT_TRUE(writer->addPersistentStore(CoreData::SQLiteStoreType, path));
         },
         CoreData::MigrationError, "the store cannot be migrated: property Show.title changed"},
    };
    registerModel();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = storePath();
        std::string folder = folderOf(path);
        Foundation::FileManager::defaultManager().removeItemAtPath(folder);
        c.damage(path);
        auto damaged = Foundation::FileManager::defaultManager().contentsAtPath(path);
        ASSERT_TRUE(damaged);

        std::vector<Foundation::ErrorPtr> errors;
        struct Target : Foundation::Object {};
        DataStack::setErrorHandlerTarget(
            std::make_shared<Target>(),
            [&](Foundation::Object&, const Foundation::ErrorPtr& e) { errors.push_back(e); });
        Testing::LogCapture log;
        DataStack::setupAutoMigratingCoreDataStack();

        // Reported, tried again, and kept under another name beside the new store.
        ASSERT_EQ(errors.size(), 2u);
        EXPECT_EQ(errors[0]->code(), c.code);
        EXPECT_TRUE(log.contains("could not be opened"));
        EXPECT_TRUE(log.contains("started a new one"));
        auto broken = brokenFiles(folder);
        ASSERT_FALSE(broken.empty());
        EXPECT_EQ(Foundation::FileManager::defaultManager().contentsAtPath(folder + "/" + broken.front()),
                  damaged);
        // Said, so that what the application keeps about the old store's rows can go too.
        std::optional<DataStack::StoreStartedAnew> anew = DataStack::storeStartedAnew();
        ASSERT_TRUE(anew);
        EXPECT_EQ(anew->path, path);
        EXPECT_EQ(anew->movedTo, folder + "/" + broken.front());
        EXPECT_TRUE(anew->reason.starts_with(c.reason)) << anew->reason;

        // The new store works.
        EXPECT_TRUE(DataStackStore::DS_defaultPersistentStore());
        DataStack::saveWithBlockAndWait(
            [](const auto& context) { Show::DS_createInContext(context)->setValueForKey("title", "fresh"); });
        EXPECT_EQ(storedCount("Show"), 1);
        EXPECT_EQ(Show::DS_countOfEntities(), 1u);
        DataStack::cleanUp();
        EXPECT_FALSE(DataStack::storeStartedAnew()) << "the next stack's set-up says its own";
    }
}

// A store that opened but that the application knows to be damaged goes aside whole, closed
// (its journal folded in), and the stack goes on over a new, empty store at the same place.
TEST(DataStackRecoveryTest, AStoreTheApplicationFindsDamagedIsMovedAsideAndStartedAnew)
{
    registerModel();
    DataStack::setupAutoMigratingCoreDataStack();
    DataStack::saveWithBlockAndWait(
        [](const auto& context) { Show::DS_createInContext(context)->setValueForKey("title", "old"); });
    const std::string path = storePath();
    Testing::LogCapture log;

    ASSERT_TRUE(DataStack::moveStoreAsideAndStartAnew("its rows contradict what was kept"));
    std::optional<DataStack::StoreStartedAnew> anew = DataStack::storeStartedAnew();
    ASSERT_TRUE(anew);
    EXPECT_EQ(anew->path, path);
    EXPECT_EQ(anew->reason, "its rows contradict what was kept");
    EXPECT_EQ(brokenFiles(folderOf(path)),
              std::vector<std::string>{anew->movedTo.substr(folderOf(path).size() + 1)})
        << "no journal is left behind: it was folded into the file";
    EXPECT_EQ(rawInteger("SELECT count(*) FROM \"Show\" WHERE \"title\" = 'old'", anew->movedTo), 1);
    EXPECT_TRUE(log.contains("its rows contradict what was kept"));

    EXPECT_EQ(DataStackStore::DS_defaultPersistentStore()->path(), path);
    EXPECT_EQ(Show::DS_countOfEntities(), 0u);
    DataStack::saveWithBlockAndWait(
        [](const auto& context) { Show::DS_createInContext(context)->setValueForKey("title", "new"); });
    EXPECT_EQ(rawInteger("SELECT count(*) FROM \"Show\""), 1);
    DataStack::cleanUp();
    EXPECT_FALSE(DataStack::storeStartedAnew());
}

// A context of the stack still held after clean-up (as a screen holds one) keeps no store open:
// the file is closed, so its write-ahead journal is folded into it and the file alone holds
// every row.
TEST(DataStackCleanUpTest, CleanUpClosesTheStoreThoughAContextOfItIsStillHeld)
{
    registerModel();
    DataStack::setupAutoMigratingCoreDataStack();
    DataStack::saveWithBlockAndWait([](const auto& context) {
        for (int i = 1; i <= 3; ++i)
            Show::DS_createInContext(context)->setValueForKey("backendId", i);
    });
    auto& files = Foundation::FileManager::defaultManager();
    const std::string path = storePath();
    ASSERT_TRUE(files.fileExistsAtPath(path + "-wal")) << "the rows are in the journal while it is open";
    auto held = DataStackContext::DS_defaultContext();
    auto show = Show::DS_findFirstByAttribute("backendId", 2);
    ASSERT_TRUE(show);

    DataStack::cleanUp();
    EXPECT_FALSE(files.fileExistsAtPath(path + "-wal"));
    EXPECT_FALSE(files.fileExistsAtPath(path + "-shm"));
    EXPECT_EQ(rawInteger("SELECT count(*) FROM \"Show\""), 3);
    EXPECT_EQ(show->backendId(), 2) << "what the context holds stays readable";
}
