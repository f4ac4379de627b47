#include "DataStackTestSupport.h"

#include "libs/datastack/DataStackObserving.h"
#include "libs/datastack/DataStackThreading.h"
#include "platform/coredata/FetchedResultsController.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Thread.h"

#include <atomic>
#include <thread>
#include <vector>

using namespace DataStackTest;

namespace {

// The registered error handler: a target that records what it is sent.
struct ErrorSink : Foundation::Object {
    std::vector<Foundation::ErrorPtr> errors;
    static std::shared_ptr<ErrorSink> install()
    {
        auto sink = std::make_shared<ErrorSink>();
        DataStack::setErrorHandlerTarget(sink,
                                         [](Foundation::Object& target, const Foundation::ErrorPtr& error) {
                                             static_cast<ErrorSink&>(target).errors.push_back(error);
                                         });
        return sink;
    }
};

class Counter : public CoreData::FetchedResultsControllerDelegate {
public:
    void controllerDidChangeContent(CoreData::FetchedResultsController& controller) override
    {
        ++changes;
        onMain = onMain && Foundation::Thread::isMainThread();
        lastCount = controller.fetchedObjects().size();
    }
    int changes = 0;
    bool onMain = true;
    size_t lastCount = 0;
};

} // namespace

TEST_F(StackTest, ChangesReachTheFileOnlyWhenTheRootSaves)
{
    auto child = DataStackContext::DS_contextWithParent(DataStackContext::DS_defaultContext());
    child->performBlockAndWait([&] { insertShow(child, 1, "A"); });
    DataStackSaves::DS_saveOnlySelfAndWait(child);
    EXPECT_EQ(storedCount("Show"), 0);
    EXPECT_TRUE(Show::fetchOneObjectWithPredicate(showWithId(1)));

    // The default context carries even an only-itself save on to the root and the file.
    DataStackSaves::DS_saveOnlySelfAndWait(DataStackContext::DS_defaultContext());
    EXPECT_EQ(storedCount("Show"), 1);

    // Without waiting: the child's own save ends in the default context.
    bool done = false, saved = false;
    child->performBlockAndWait([&] { insertShow(child, 2, "B"); });
    DataStackSaves::DS_saveOnlySelfWithCompletion(child, [&](bool ok, const Foundation::ErrorPtr&) {
        saved = ok;
        done = true;
    });
    ASSERT_TRUE(runMainUntil([&] { return done; }));
    EXPECT_TRUE(saved);
    EXPECT_EQ(storedCount("Show"), 1);
    DataStackSaves::DS_saveToPersistentStoreAndWait(DataStackContext::DS_defaultContext());
    EXPECT_EQ(storedCount("Show"), 2);
}

TEST_F(StackTest, ABlockSaveCompletesOnTheMainQueueAfterTheFileIsWritten)
{
    bool called = false, saved = false, onMain = false, returned = false, calledBeforeReturn = false;
    int64_t storedInCompletion = -1;
    DataStack::saveWithBlock([](const auto& context) { insertShow(context, 7, "Seven"); },
                             [&](bool ok, const Foundation::ErrorPtr& error) {
                                 calledBeforeReturn = !returned;
                                 called = true;
                                 saved = ok && !error;
                                 onMain = Foundation::Thread::isMainThread();
                                 storedInCompletion = storedCount("Show", "backendId = 7");
                             });
    returned = true;
    ASSERT_TRUE(runMainUntil([&] { return called; }));
    EXPECT_FALSE(calledBeforeReturn);
    EXPECT_TRUE(saved);
    EXPECT_TRUE(onMain);
    EXPECT_EQ(storedInCompletion, 1);
    auto show = Show::fetchOneObjectWithPredicate(showWithId(7));
    ASSERT_TRUE(show);
    EXPECT_FALSE(show->objectID()->isTemporaryID());

    // Nothing to save: (NO, nothing), and the file stays as it was.
    auto [nothingSaved, noError] = blockSave([](const auto&) {});
    EXPECT_FALSE(nothingSaved);
    EXPECT_FALSE(noError);
    EXPECT_EQ(storedCount("Show"), 1);
}

// A block save's own objects are kept until its context goes, and it goes with the save:
// nothing of the block outlives it.
TEST_F(StackTest, ABlockSavesOwnObjectsAreFreedAfterItsSave)
{
    std::weak_ptr<CoreData::ManagedObject> inserted;
    std::weak_ptr<CoreData::ManagedObjectContext> blockContext;
    auto [saved, error] = blockSave([&](const auto& context) {
        inserted = insertShow(context, 3, "C");
        blockContext = context;
    });
    ASSERT_TRUE(saved);
    EXPECT_TRUE(runMainUntil([&] { return inserted.expired() && blockContext.expired(); }));
    EXPECT_EQ(storedCount("Show"), 1);
    EXPECT_TRUE(Show::fetchOneObjectWithPredicate(showWithId(3)));
}

TEST_F(StackTest, FailedSavesReachTheErrorHandlerOnceWithTheirError)
{
    auto sink = ErrorSink::install();
    DataStack::handleErrors(nullptr);
    EXPECT_TRUE(sink->errors.empty());

    auto [saved, error] = blockSave([](const auto& context) { Note::DS_createInContext(context); });
    EXPECT_FALSE(saved);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 1570);
    ASSERT_EQ(sink->errors.size(), 1u);
    EXPECT_EQ(sink->errors[0], error);
    EXPECT_EQ(storedCount("Note"), 0);

    // An exception raised inside a save arrives as an error carrying its text.
    sink->errors.clear();
    auto raiser = Foundation::NotificationCenter::defaultCenter().addObserver(
        CoreData::ManagedObjectContextWillSaveNotification, Value(), [](const Foundation::Notification& n) {
            if (n.object.object() != DataStackContext::DS_rootSavingContext())
                Foundation::Exception::raise(Foundation::GenericException, "will-save observer broke");
        });
    auto [savedAfterRaise, raised] = blockSave([](const auto& context) { insertShow(context, 1, "A"); });
    EXPECT_FALSE(savedAfterRaise);
    ASSERT_TRUE(raised);
    EXPECT_EQ(raised->domain(), DataStackErrorDomain);
    EXPECT_EQ(raised->localizedDescription(), "will-save observer broke");
    EXPECT_EQ(raised->userInfo()[DataStackExceptionNameKey], Value(Foundation::GenericException));
    ASSERT_EQ(sink->errors.size(), 1u);
    EXPECT_EQ(sink->errors[0], raised);
}

TEST_F(StackTest, WhatTheRootFailedToWriteNeverReachesTheStoreWithALaterSave)
{
    auto sink = ErrorSink::install();
    auto raiser = Foundation::NotificationCenter::defaultCenter().addObserver(
        CoreData::ManagedObjectContextWillSaveNotification, Value(), [](const Foundation::Notification& n) {
            if (n.object.object() == DataStackContext::DS_rootSavingContext())
                Foundation::Exception::raise(Foundation::GenericException, "store write refused");
        });
    auto [failed, error] = blockSave([](const auto& context) { insertShow(context, 1, "Lost"); });
    EXPECT_FALSE(failed);
    ASSERT_TRUE(error);
    raiser.remove();

    auto [saved, none] = blockSave([](const auto& context) { insertShow(context, 2, "Kept"); });
    EXPECT_TRUE(saved);
    EXPECT_EQ(storedCount("Show"), 1);
    EXPECT_EQ(storedCount("Show", "backendId = 2"), 1);
}

TEST_F(StackTest, FetchOrCreateInTwoConcurrentBlockSavesMakesOneRow)
{
    std::atomic<int> completions{0};
    for (const char* title : {"first", "second"})
        DataStack::saveWithBlock(
            [title](const auto& context) {
                auto show = Show::fetchOrCreateOneObjectWithPredicate(showWithId(5), context);
                show->setValueForKey("backendId", 5);
                show->setValueForKey("type", 1);
                show->setValueForKey("title", title);
                // Give the other block save every chance to run meanwhile.
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            },
            [&](bool, const Foundation::ErrorPtr&) { ++completions; });
    ASSERT_TRUE(runMainUntil([&] { return completions == 2; }));
    EXPECT_EQ(storedCount("Show", "backendId = 5"), 1);
    EXPECT_EQ(Show::fetchOneObjectWithPredicate(showWithId(5))->title(), "second");
}

TEST_F(StackTest, AControllerHearsOnceOfABackgroundBlockSave)
{
    auto controller = Show::newFetchedResultsControllerWithPredicate(std::nullopt, "",
                                                                     CoreData::SortDescriptor("title", true));
    auto counter = std::make_shared<Counter>();
    controller->setDelegate(counter);
    auto [saved, error] = blockSave([](const auto& context) {
        for (int i = 0; i < 3; ++i)
            insertShow(context, i, "show " + std::to_string(i));
    });
    EXPECT_TRUE(saved);
    spinMain(std::chrono::milliseconds(100));
    EXPECT_EQ(counter->changes, 1);
    EXPECT_TRUE(counter->onMain);
    EXPECT_EQ(counter->lastCount, 3u);
}

TEST_F(StackTest, MainThreadWaitsForABlockSaveWithoutBlockingTheMainQueue)
{
    std::atomic<bool> backgroundStarted{false};
    bool backgroundDone = false;
    DataStack::saveWithBlock(
        [&](const auto& context) {
            backgroundStarted = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            insertShow(context, 1, "background");
        },
        [&](bool, const Foundation::ErrorPtr&) { backgroundDone = true; });
    while (!backgroundStarted)
        std::this_thread::yield();
    // The earlier save needs the main queue for its default-context step while this one waits.
    bool mainQueueServed = false;
    Dispatch::Queue::main().async([&] { mainQueueServed = true; });
    DataStack::saveWithBlockAndWait([](const auto& context) {
        EXPECT_TRUE(Show::fetchOneObjectWithPredicate(showWithId(1), context));
        insertShow(context, 2, "waited");
    });
    EXPECT_TRUE(mainQueueServed);
    EXPECT_EQ(storedCount("Show"), 2);
    EXPECT_TRUE(runMainUntil([&] { return backgroundDone; }));
}

TEST_F(StackTest, CleanUpLetsQueuedBlockSavesFinish)
{
    std::atomic<int> completions{0};
    for (int i = 0; i < 5; ++i)
        DataStack::saveWithBlock(
            [i](const auto& context) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                insertShow(context, i, "queued");
            },
            [&](bool saved, const Foundation::ErrorPtr&) { completions += saved ? 1 : 0; });
    DataStack::cleanUp();
    EXPECT_EQ(completions, 5);
    EXPECT_EQ(storedCount("Show"), 5);
    EXPECT_THROW(DataStackContext::DS_defaultContext(), Foundation::Exception);
}

TEST_F(StackTest, AnObservingContextTakesInAnotherContextsSavesOnItsOwnQueue)
{
    // A main-queue context with a controller observes a context that writes the store itself.
    auto observer = DataStackContext::DS_newMainQueueContext();
    observer->setParentContext(DataStackContext::DS_rootSavingContext());
    auto controller = CoreData::FetchedResultsController::create(
        CoreData::FetchRequest::fetchRequestWithEntityName("Show"), observer);
    auto counter = std::make_shared<Counter>();
    controller->setDelegate(counter);
    ASSERT_TRUE(controller->performFetch());
    auto coordinator = DataStackContext::DS_rootSavingContext()->persistentStoreCoordinator();
    auto writer = DataStackContext::DS_contextWithStoreCoordinator(coordinator);
    DataStackObserving::DS_observeContext(observer, writer);
    DataStackObserving::DS_observeContext(observer, writer); // made once

    auto thread = Foundation::Thread::detachNewThread([&] {
        writer->performBlockAndWait([&] { insertShow(writer, 1, "merged"); });
        DataStackSaves::DS_saveToPersistentStoreAndWait(writer);
    });
    ASSERT_TRUE(runMainUntil([&] { return thread->isFinished(); }));
    spinMain(std::chrono::milliseconds(100));
    EXPECT_EQ(counter->changes, 1);
    EXPECT_TRUE(counter->onMain);
    EXPECT_EQ(counter->lastCount, 1u);

    DataStackObserving::DS_stopObservingContext(observer, writer);
    writer->performBlockAndWait([&] { insertShow(writer, 2, "not merged"); });
    DataStackSaves::DS_saveToPersistentStoreAndWait(writer);
    spinMain(std::chrono::milliseconds(100));
    EXPECT_EQ(counter->changes, 1);
}
