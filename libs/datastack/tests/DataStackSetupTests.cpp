#include "DataStackTestSupport.h"

#include "libs/datastack/DataStackCoordinator.h"
#include "libs/datastack/DataStackThreading.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Thread.h"

#include <atomic>

using namespace DataStackTest;
using CoreData::ConcurrencyType;

namespace {

std::string applicationSupport(const std::string& folder = "Kelmora")
{
    return Foundation::Sandbox::applicationSupportDirectory() + "/" + folder;
}

void touch(const std::string& path)
{
    auto& files = Foundation::FileManager::defaultManager();
    files.createDirectoryAtPath(path.substr(0, path.rfind('/')), true);
    files.createFileAtPath(path, Foundation::Data());
}

} // namespace

TEST_F(StackTest, SetUpBuildsTheNamedChainOnAWriteAheadStoreInApplicationSupport)
{
    auto context = DataStackContext::DS_defaultContext();
    auto root = DataStackContext::DS_rootSavingContext();
    ASSERT_TRUE(root);
    EXPECT_EQ(context->concurrencyType(), ConcurrencyType::MainQueue);
    EXPECT_EQ(root->concurrencyType(), ConcurrencyType::PrivateQueue);
    EXPECT_EQ(context->parentContext(), root);
    EXPECT_EQ(root->persistentStoreCoordinator(), DataStackCoordinator::DS_defaultStoreCoordinator());
    EXPECT_EQ(DataStackContext::DS_workingName(context), "DEFAULT");
    EXPECT_EQ(DataStackContext::DS_workingName(root), "BACKGROUND SAVING (ROOT)");
    EXPECT_EQ(root->mergePolicy(), CoreData::MergePolicy::MergeByPropertyObjectTrump);
    EXPECT_EQ(DataStackContext::DS_description(context),
              Foundation::format("<NSManagedObjectContext (%p): *** DEFAULT ***> on *** MAIN THREAD ***",
                                 static_cast<const void*>(context.get())));

    EXPECT_EQ(storePath(), applicationSupport() + "/Storage.sqlite");
    EXPECT_EQ(DataStackStore::DS_defaultPersistentStore()->path(), storePath());
    EXPECT_EQ(rawInteger("SELECT count(*) FROM \"Show\""), 0);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(storePath().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &statement, nullptr);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)), "wal");
    sqlite3_finalize(statement);
    sqlite3_close(db);

    // A second set-up changes nothing.
    auto coordinator = DataStackCoordinator::DS_defaultStoreCoordinator();
    DataStack::setupAutoMigratingCoreDataStack();
    EXPECT_EQ(DataStackCoordinator::DS_defaultStoreCoordinator(), coordinator);
    EXPECT_EQ(DataStackContext::DS_defaultContext(), context);
    EXPECT_EQ(DataStackContext::DS_rootSavingContext(), root);
}

TEST(DataStackLocationTest, DocumentsComeFirstThenTheBundleNamedFolderOfApplicationSupport)
{
    const std::string documents = Foundation::Sandbox::documentsDirectory() + "/Storage.sqlite";
    auto urlPath = [] { return DataStackStore::DS_urlForStoreName("Storage.sqlite").path(); };

    // Nowhere yet: Application Support/<bundle name>, whatever other folders hold.
    touch(applicationSupport("SomeOtherName") + "/Storage.sqlite");
    EXPECT_EQ(urlPath(), applicationSupport() + "/Storage.sqlite");
    touch(applicationSupport() + "/Storage.sqlite");
    EXPECT_EQ(urlPath(), applicationSupport() + "/Storage.sqlite");
    touch(documents);
    EXPECT_EQ(urlPath(), documents);
    EXPECT_EQ(DataStackStore::DS_applicationStorageDirectory(), applicationSupport());
}

TEST(DataStackLocationTest, ANewStoreGetsItsFolderCreated)
{
    registerModel();
    ASSERT_FALSE(Foundation::FileManager::defaultManager().fileExistsAtPath(applicationSupport()));
    DataStack::setupAutoMigratingCoreDataStack();
    EXPECT_TRUE(
        Foundation::FileManager::defaultManager().fileExistsAtPath(applicationSupport() + "/Storage.sqlite"));
    DataStack::cleanUp();
}

TEST_F(StackTest, TheDefaultContextIsGoneAfterCleanUpAndComesBackWithANewSetUp)
{
    auto before = DataStackContext::DS_defaultContext();
    DataStack::cleanUp();
    try {
        DataStackContext::DS_defaultContext();
        FAIL() << "no exception";
    } catch (const Foundation::Exception& e) {
        EXPECT_EQ(e.name(), Foundation::InternalInconsistencyException);
        EXPECT_EQ(e.reason(), "Default Context is nil! Did you forget to initialize the Core Data Stack?");
    }
    EXPECT_FALSE(DataStackCoordinator::DS_defaultStoreCoordinator());
    DataStack::setupAutoMigratingCoreDataStack();
    EXPECT_NE(DataStackContext::DS_defaultContext(), before);
}

TEST_F(StackTest, EachThreadHasItsOwnChildOfTheDefaultContext)
{
    auto main = DataStackContext::DS_defaultContext();
    EXPECT_EQ(DataStackThreading::DS_contextForCurrentThread(), main);

    std::shared_ptr<CoreData::ManagedObjectContext> first, again, second;
    std::string chain;
    auto a = Foundation::Thread::detachNewThread([&] {
        first = DataStackThreading::DS_contextForCurrentThread();
        again = DataStackThreading::DS_contextForCurrentThread();
        chain = DataStackContext::DS_parentChain(first);
    });
    auto b = Foundation::Thread::detachNewThread(
        [&] { second = DataStackThreading::DS_contextForCurrentThread(); });
    ASSERT_TRUE(runMainUntil([&] { return a->isFinished() && b->isFinished(); }));
    EXPECT_EQ(first, again);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->parentContext(), main);
    EXPECT_EQ(first->concurrencyType(), ConcurrencyType::PrivateQueue);
    EXPECT_EQ(DataStackContext::DS_workingName(first), "UNNAMED");
    EXPECT_EQ(chain,
              Foundation::format("\n- UNNAMED (%p) (*)\n- DEFAULT (%p) \n- BACKGROUND SAVING (ROOT) (%p) \n",
                                 static_cast<const void*>(first.get()), static_cast<const void*>(main.get()),
                                 static_cast<const void*>(main->parentContext().get())));
}

TEST_F(StackTest, AWorkerThreadsContextLastsOneWorkItemAndServesNothingStaleToTheNext)
{
    std::shared_ptr<Show> show;
    blockSave([&](const auto& context) { insertShow(context, 1, "old"); });
    show = Show::fetchOneObjectWithPredicate(showWithId(1));
    ASSERT_TRUE(show);

    // One work item reads the show in its thread's context, and keeps asking for the same context.
    auto queue = Dispatch::Queue::createSerial("test.worker-items");
    std::weak_ptr<CoreData::ManagedObjectContext> firstContext;
    std::string firstTitle;
    bool sameWithinItem = false;
    queue->sync([&] {
        auto context = DataStackThreading::DS_contextForCurrentThread();
        firstContext = context;
        sameWithinItem = DataStackThreading::DS_contextForCurrentThread() == context;
        firstTitle = Show::DS_inThreadContext(show)->title();
    });
    queue->sync([] {}); // the item's end has run
    EXPECT_TRUE(sameWithinItem);
    EXPECT_EQ(firstTitle, "old");
    // Nothing keeps it once the item has ended (the worker's dictionary let it go).
    EXPECT_TRUE(firstContext.expired());

    show->setValueForKey("title", "new");
    DataStackSaves::DS_saveToPersistentStoreAndWait(DataStackContext::DS_defaultContext());
    std::string secondTitle;
    queue->sync([&] { secondTitle = Show::DS_inThreadContext(show)->title(); });
    EXPECT_EQ(secondTitle, "new");
}
