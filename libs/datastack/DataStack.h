// The application's Core Data stack. One stack per process: the model (the bundle's models,
// merged), one coordinator with the automatically migrating SQLite store "Storage.sqlite", the
// private-queue root saving context "BACKGROUND SAVING (ROOT)" that writes the file, the
// main-queue default context "DEFAULT" beneath it (DataStackContext), and one private-queue
// context per background thread (DataStackThreading). Set up once at launch, cleaned up at
// termination:
//     DataStack::setupAutoMigratingCoreDataStack();
//     DataStack::saveWithBlock([](const auto& context) { ...fetch or create, change... },
//                              [](bool saved, const auto& error) { ...main thread... });
//     DataStack::cleanUp();
//
// Background writers use the block saves: the work block runs on a new private-queue child of
// the default context, which is then saved through the default context to the file; the
// completion runs on the main queue once the file is written. Block saves run one at a time, in
// the order they were asked for: a block starts once the previous block save's changes are in
// the default context (its file write may still be under way on the main queue), so a
// fetch-or-create in one always finds the rows the earlier ones made. Main-thread code never
// blocks on a background save (see DataStackSaves.h): the waiting forms called on the main thread
// run the main loop while they wait, and return once their save has reached the file.
//
// Every error the layer meets goes to handleErrors: to a registered target and action, else to
// defaultErrorHandler, which drops it.
#pragma once

#include "libs/datastack/DataStackSaves.h"
#include "platform/coredata/ManagedObjectContext.h"
#include "platform/coredata/StoreFault.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class DataStack {
public:
    using Context = std::shared_ptr<CoreData::ManagedObjectContext>;
    using WorkBlock = std::function<void(const Context& context)>;
    using SaveCompletion = DataStackSaves::Completion;
    // The action a target is sent with an error.
    using ErrorAction = std::function<void(Foundation::Object& target, const Foundation::ErrorPtr& error)>;

    // Set-up: each does nothing when a default coordinator exists.
    static void setupAutoMigratingCoreDataStack();
    static void setupCoreDataStackWithAutoMigratingSqliteStoreNamed(const std::string& storeName);
    static void setupCoreDataStack();
    static void setupCoreDataStackWithStoreNamed(const std::string& storeName);
    static void setupCoreDataStackWithInMemoryStore();
    // Cloud-backed store, added in the background (no ubiquity container exists here, so it ends
    // as a local store). The short form takes the bundle identifier as content name.
    static void setupCoreDataStackWithiCloudContainer(const std::string& containerID,
                                                      const std::string& localStoreName);
    static void setupCoreDataStackWithiCloudContainer(const std::string& containerID,
                                                      const std::string& contentNameKey,
                                                      const std::string& localStoreName,
                                                      const std::string& cloudStorePathComponent,
                                                      std::function<void()> completion = nullptr);

    // Lets the block saves still under way finish (running the main loop when called there), then
    // drops the error handler, the contexts, the model, the coordinator and the store, and closes
    // the store's file (its journal folded in) though contexts handed out may still hold the
    // coordinator: they keep their chain and what they hold, without a store beneath. Set-up
    // afterwards builds a new stack.
    static void cleanUp();
    static void cleanUpErrorHanding();
    static void cleanUpStack();

    static std::string defaultStoreName();
    // A store moved aside and replaced by a new, empty one: one the set-up could not open (twice;
    // also a store lacking a table or column it was written with, an existing file holding no
    // store, a newer model's store), or one the application found damaged
    // (moveStoreAsideAndStartAnew). The store's path, where the old file went, and what was
    // wrong, as a clause ("the file holds no store"). Whatever the application keeps elsewhere
    // about the store's contents then describes rows that are gone.
    struct StoreStartedAnew {
        std::string path;
        std::string movedTo;
        std::string reason;
    };
    // Nothing unless the stack now in use did so; cleanUp forgets it.
    static std::optional<StoreStartedAnew> storeStartedAnew();
    // The store could not be opened for writing (the set-up then leaves the stack without a
    // store: it is neither retried nor moved aside, as nothing is wrong with it), or a save
    // could not write it: its file, folder or file system refuse writing, or its device has no
    // room. What was not written is not in the store. Nothing while every write worked;
    // cleanUp forgets it.
    static std::optional<CoreData::StoreFault> storeFault();
    // For a store that opened but whose contents the application knows to be damaged (they
    // contradict what it kept about them): before anything uses the stack, at launch, closes
    // the default store, moves its files aside (FileManager::moveItemAsideAsBroken) and sets
    // the stack up again over a new, empty store of the same name; storeStartedAnew then says
    // so with the reason given. False, and the store left in use, when its files could not be
    // moved aside.
    static bool moveStoreAsideAndStartAnew(const std::string& reason);
    // The bundle's model resource of that name becomes the default model.
    static void setDefaultModelNamed(const std::string& modelFileName);
    // The merged model of the bundle that holds the class: the application's one bundle.
    static void setDefaultModelFromClass(std::string_view className);
    // A text describing the default stack.
    static std::string currentStack();

    static void handleErrors(const Foundation::ErrorPtr& error);
    static void defaultErrorHandler(const Foundation::ErrorPtr& error);
    // Both must be set for errors to reach them.
    static void setErrorHandlerTarget(std::shared_ptr<Foundation::Object> target, ErrorAction action);
    static std::shared_ptr<Foundation::Object> errorHandlerTarget();
    static ErrorAction errorHandlerAction();

    static bool isICloudEnabled();
    static void setICloudEnabled(bool enabled);
    static bool shouldAutoCreateManagedObjectModel();
    static void setShouldAutoCreateManagedObjectModel(bool autoCreate);
    static bool shouldAutoCreateDefaultPersistentStoreCoordinator();
    static void setShouldAutoCreateDefaultPersistentStoreCoordinator(bool autoCreate);
    static bool shouldDeleteStoreOnModelMismatch();
    static void setShouldDeleteStoreOnModelMismatch(bool shouldDelete);

    // Block saves on a new child of the default context, saved to the store.
    static void saveWithBlock(WorkBlock block);
    static void saveWithBlock(WorkBlock block, SaveCompletion completion);
    static void saveWithBlockAndWait(WorkBlock block);
    // The same on the calling thread's context (the default context on the main thread).
    static void saveUsingCurrentThreadContextWithBlock(WorkBlock block, SaveCompletion completion);
    static void saveUsingCurrentThreadContextWithBlockAndWait(WorkBlock block);
    static void saveInBackgroundWithBlock(WorkBlock block);
    // The completion runs right after the save, on the child's queue, whether or not it saved.
    static void saveInBackgroundWithBlock(WorkBlock block, std::function<void()> completion);
    // On the main queue: the completion when it saved, else the error handler.
    static void saveInBackgroundUsingCurrentContextWithBlock(
        WorkBlock block, std::function<void()> completion,
        std::function<void(const Foundation::ErrorPtr&)> errorHandler);
};
