// The stack's persistent store coordinator and its store (the category DataStack of
// coordinators). The application's store is an automatically migrating SQLite store with the
// write-ahead journal, so "Storage.sqlite" keeps "Storage.sqlite-wal" and "-shm" beside it.
//
// A store that cannot be opened is never ignored: the failure is logged and handed to
// DataStack::handleErrors, the store is tried once more, and when it still cannot be opened its
// files are moved aside (renamed "<name>.broken-<date and time>.<extension>", with their
// companion files, so nothing is lost) and a new, empty store is started in their place. A
// damaged file therefore costs the catalogue, never every launch. The object store refuses a
// file that lost a table or column it was written with, an existing file that holds no store
// (an empty one) and a newer model's store, so each of these is moved aside too, instead of
// being taken for a whole store. A store whose file, folder or device refuses writing (its
// permissions, a read-only file system, a full disk) is whole: it is neither tried again nor
// moved aside, and DataStack::storeFault says why the stack has no store.
#pragma once

#include "platform/coredata/PersistentStore.h"
#include "platform/coredata/PersistentStoreCoordinator.h"
#include "platform/foundation/Dictionary.h"
#include "platform/foundation/URL.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

inline constexpr const char* PersistentStoreUbiquitousContentNameKey =
    "NSPersistentStoreUbiquitousContentNameKey";
inline constexpr const char* PersistentStoreUbiquitousContentURLKey =
    "NSPersistentStoreUbiquitousContentURLKey";
inline constexpr const char* DataStackPSCDidCompleteiCloudSetupNotification =
    "kDataStackPSCDidCompleteiCloudSetupNotification";

class DataStackCoordinator {
public:
    using Coordinator = std::shared_ptr<CoreData::PersistentStoreCoordinator>;
    using Store = std::shared_ptr<CoreData::PersistentStore>;

    // When there is none and DataStack::shouldAutoCreateDefaultPersistentStoreCoordinator is on,
    // a new one with a plain SQLite store named DataStack::defaultStoreName() is made the default.
    static Coordinator DS_defaultStoreCoordinator();
    // The coordinator's first store becomes the default store when none is recorded.
    static void DS_setDefaultStoreCoordinator(const Coordinator& coordinator);
    static Coordinator DS_newPersistentStoreCoordinator();

    // New coordinators over the default model (raises NSInternalInconsistencyException when the
    // bundle carries no model).
    static Coordinator DS_coordinatorWithAutoMigratingSqliteStoreNamed(const std::string& storeFileName);
    static Coordinator DS_coordinatorWithSqliteStoreNamed(const std::string& storeFileName);
    static Coordinator DS_coordinatorWithSqliteStoreNamed(const std::string& storeFileName,
                                                          const Foundation::Dictionary& options);
    static Coordinator DS_coordinatorWithInMemoryStore();
    // A SQLite store at the given store's location, without options.
    static Coordinator DS_coordinatorWithPersistentStore(const Store& store);
    // The store is added in the background (see DS_addiCloudContainerID).
    static Coordinator DS_coordinatorWithiCloudContainerID(const std::string& containerID,
                                                           const std::string& contentNameKey,
                                                           const std::string& localStoreName,
                                                           const std::string& cloudStorePathComponent,
                                                           std::function<void()> completion = nullptr);

    // Automatic migration with inferred mapping, and the pragma "journal_mode" = "WAL".
    static Foundation::Dictionary DS_autoMigrationOptions();

    // The store, or nothing; the failure is logged and reported to DataStack::handleErrors. With
    // DataStack::shouldDeleteStoreOnModelMismatch on, a store whose model changed beyond migration
    // (codes 134100, 134130) is deleted and created anew.
    static Store DS_addSqliteStoreNamed(const Coordinator& coordinator, const std::string& storeFileName,
                                        const Foundation::Dictionary& options);
    static Store DS_addSqliteStoreNamed(const Coordinator& coordinator, const Foundation::URL& storeURL,
                                        const Foundation::Dictionary& options);
    static Store DS_addAutoMigratingSqliteStoreNamed(const Coordinator& coordinator,
                                                     const std::string& storeFileName);
    // A store nothing else sees: here a SQLite file of its own in the temporary folder.
    static Store DS_addInMemoryStore(const Coordinator& coordinator);
    // Moves the store file and its companion files aside (FileManager::moveItemAsideAsBroken);
    // the new name, or nothing when the store file could not be moved (logged and reported).
    static std::optional<std::string> DS_moveStoreAside(const std::string& path);
    // Creates the folder that will hold the store; a failure is reported.
    static void DS_createPathToStoreFileIfNeccessary(const Coordinator& coordinator,
                                                     const Foundation::URL& storeURL);
    // On a global queue: looks the ubiquity container up (there is none here, so the cloud flag
    // goes off), adds the SQLite store of the local name with the automatic-migration options and
    // the ubiquity content keys; then, on the main queue, records the default store, runs the
    // completion and posts "kDataStackPSCDidCompleteiCloudSetupNotification".
    static void DS_addiCloudContainerID(const Coordinator& coordinator, const std::string& containerID,
                                        const std::string& contentNameKey, const std::string& localStoreName,
                                        const std::string& cloudStorePathComponent,
                                        std::function<void()> completion = nullptr);
};
