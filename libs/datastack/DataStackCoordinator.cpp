#include "libs/datastack/DataStackCoordinator.h"

#include "libs/datastack/DataStack.h"
#include "libs/datastack/DataStackModel.h"
#include "libs/datastack/DataStackState.h"
#include "libs/datastack/DataStackStore.h"
#include "libs/datastack/DictionaryMerging.h"
#include "platform/coredata/CoreDataErrors.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Path.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UUID.h"

#include <mutex>

namespace {

using Coordinator = DataStackCoordinator::Coordinator;
using Store = DataStackCoordinator::Store;

// Adding a cloud store locks the coordinator against other set-up work, as the platform's lock does.
std::mutex& coordinatorSetupMutex()
{
    static Foundation::NoDestructor<std::mutex> s_mutex;
    return *s_mutex;
}

Coordinator newCoordinator()
{
    auto model = DataStackModel::DS_defaultManagedObjectModel();
    if (!model)
        Foundation::Exception::raise(
            Foundation::InternalInconsistencyException,
            "DataStack: there is no managed object model (the bundle registers none)");
    return CoreData::PersistentStoreCoordinator::create(model);
}

Store addStore(const Coordinator& coordinator, const std::string& path, const Foundation::Dictionary& options,
               Foundation::ErrorPtr* failure)
{
    DataStackCoordinator::DS_createPathToStoreFileIfNeccessary(coordinator,
                                                               Foundation::URL::fileURLWithPath(path));
    Foundation::ErrorPtr error;
    auto store = coordinator->addPersistentStore(CoreData::SQLiteStoreType, path, options, &error);
    if (!store && DataStack::shouldDeleteStoreOnModelMismatch() && error &&
        error->domain() == Foundation::CocoaErrorDomain &&
        (error->code() == CoreData::PersistentStoreIncompatibleVersionHashError ||
         error->code() == CoreData::MigrationMissingSourceModelError)) {
        Foundation::FileManager::defaultManager().removeItemAtPath(path);
        error = nullptr;
        store = coordinator->addPersistentStore(CoreData::SQLiteStoreType, path, options, &error);
    }
    if (!store) {
        Foundation::log("DataStack: the store %@ could not be opened: %@", path, Foundation::Value(error));
        DS::noteStoreFault(error, path);
        DataStack::handleErrors(error);
    }
    if (failure)
        *failure = error;
    return store;
}

// What was wrong with a store, as a clause: the error's description without its capital and
// full stop ("the file holds no store").
std::string reasonOf(const Foundation::ErrorPtr& error)
{
    std::string reason = error ? error->localizedDescription() : std::string("it could not be opened");
    if (!reason.empty() && reason.back() == '.')
        reason.pop_back();
    if (!reason.empty() && reason[0] >= 'A' && reason[0] <= 'Z')
        reason[0] = char(reason[0] - 'A' + 'a');
    return reason;
}

} // namespace

Coordinator DataStackCoordinator::DS_defaultStoreCoordinator()
{
    auto& s = DS::state();
    {
        std::lock_guard lock(s.mutex);
        if (s.defaultCoordinator || !s.shouldAutoCreateDefaultPersistentStoreCoordinator)
            return s.defaultCoordinator;
    }
    auto coordinator = DS_newPersistentStoreCoordinator();
    DS_setDefaultStoreCoordinator(coordinator);
    return coordinator;
}

void DataStackCoordinator::DS_setDefaultStoreCoordinator(const Coordinator& coordinator)
{
    auto& s = DS::state();
    std::lock_guard lock(s.mutex);
    s.defaultCoordinator = coordinator;
    if (coordinator && !s.defaultStore)
        if (auto stores = coordinator->persistentStores(); !stores.empty())
            s.defaultStore = stores.front();
}

Coordinator DataStackCoordinator::DS_newPersistentStoreCoordinator()
{
    return DS_coordinatorWithSqliteStoreNamed(DataStack::defaultStoreName());
}

Coordinator
DataStackCoordinator::DS_coordinatorWithAutoMigratingSqliteStoreNamed(const std::string& storeFileName)
{
    auto coordinator = newCoordinator();
    std::string path = DataStackStore::DS_urlForStoreName(storeFileName).path();
    auto options = DS_autoMigrationOptions();
    Foundation::ErrorPtr failure;
    if (addStore(coordinator, path, options, &failure))
        return coordinator;
    // A store that may not be written, or has no room, is whole: trying again or moving it aside
    // would change nothing but lose it, or fill the disk further with copies.
    if (CoreData::StoreFault::of(failure, path))
        return coordinator;
    Foundation::log("DataStack: trying the store %@ once more", path);
    if (addStore(coordinator, path, options, &failure))
        return coordinator;
    if (CoreData::StoreFault::of(failure, path))
        return coordinator;
    if (auto aside = DS_moveStoreAside(path)) {
        Foundation::log("DataStack: moved the store that could not be opened to %@ and started a new one",
                        *aside);
        if (addStore(coordinator, path, options, nullptr)) {
            auto& s = DS::state();
            std::lock_guard lock(s.mutex);
            s.storeStartedAnew = DataStack::StoreStartedAnew{path, *aside, reasonOf(failure)};
        }
    }
    return coordinator;
}

std::optional<std::string> DataStackCoordinator::DS_moveStoreAside(const std::string& path)
{
    Foundation::ErrorPtr error;
    auto aside =
        Foundation::FileManager::defaultManager().moveItemAsideAsBroken(path, {"-wal", "-shm"}, &error);
    if (!aside) {
        Foundation::log("DataStack: the store %@ could not be moved aside: %@", path,
                        Foundation::Value(error));
        DataStack::handleErrors(error);
    }
    return aside;
}

Coordinator DataStackCoordinator::DS_coordinatorWithSqliteStoreNamed(const std::string& storeFileName)
{
    return DS_coordinatorWithSqliteStoreNamed(storeFileName, {});
}

Coordinator DataStackCoordinator::DS_coordinatorWithSqliteStoreNamed(const std::string& storeFileName,
                                                                     const Foundation::Dictionary& options)
{
    auto coordinator = newCoordinator();
    DS_addSqliteStoreNamed(coordinator, storeFileName, options);
    return coordinator;
}

Coordinator DataStackCoordinator::DS_coordinatorWithInMemoryStore()
{
    auto coordinator = newCoordinator();
    DS_addInMemoryStore(coordinator);
    return coordinator;
}

Coordinator DataStackCoordinator::DS_coordinatorWithPersistentStore(const Store& store)
{
    auto coordinator = newCoordinator();
    if (store)
        DS_addSqliteStoreNamed(coordinator, Foundation::URL::fileURLWithPath(store->path()), {});
    return coordinator;
}

Coordinator DataStackCoordinator::DS_coordinatorWithiCloudContainerID(
    const std::string& containerID, const std::string& contentNameKey, const std::string& localStoreName,
    const std::string& cloudStorePathComponent, std::function<void()> completion)
{
    auto coordinator = newCoordinator();
    DS_addiCloudContainerID(coordinator, containerID, contentNameKey, localStoreName, cloudStorePathComponent,
                            std::move(completion));
    return coordinator;
}

Foundation::Dictionary DataStackCoordinator::DS_autoMigrationOptions()
{
    return Foundation::Dictionary{
        {CoreData::MigratePersistentStoresAutomaticallyOption, true},
        {CoreData::InferMappingModelAutomaticallyOption, true},
        {CoreData::SQLitePragmasOption, Foundation::Dictionary{{"journal_mode", "WAL"}}}};
}

Store DataStackCoordinator::DS_addSqliteStoreNamed(const Coordinator& coordinator,
                                                   const std::string& storeFileName,
                                                   const Foundation::Dictionary& options)
{
    return DS_addSqliteStoreNamed(coordinator, DataStackStore::DS_urlForStoreName(storeFileName), options);
}

Store DataStackCoordinator::DS_addSqliteStoreNamed(const Coordinator& coordinator,
                                                   const Foundation::URL& storeURL,
                                                   const Foundation::Dictionary& options)
{
    if (!coordinator)
        return nullptr;
    return addStore(coordinator, storeURL.path(), options, nullptr);
}

Store DataStackCoordinator::DS_addAutoMigratingSqliteStoreNamed(const Coordinator& coordinator,
                                                                const std::string& storeFileName)
{
    return DS_addSqliteStoreNamed(coordinator, storeFileName, DS_autoMigrationOptions());
}

Store DataStackCoordinator::DS_addInMemoryStore(const Coordinator& coordinator)
{
    if (!coordinator)
        return nullptr;
    std::string path = Foundation::Sandbox::temporaryDirectory() + "DataStack-" +
                       Foundation::UUID::create().UUIDString() + ".sqlite";
    return addStore(coordinator, path, {}, nullptr);
}

void DataStackCoordinator::DS_createPathToStoreFileIfNeccessary(const Coordinator&,
                                                                const Foundation::URL& storeURL)
{
    Foundation::ErrorPtr error;
    std::string folder = Foundation::deletingLastPathComponent(storeURL.path());
    if (!Foundation::FileManager::defaultManager().createDirectoryAtPath(folder, true, &error))
        DataStack::handleErrors(error);
}

void DataStackCoordinator::DS_addiCloudContainerID(const Coordinator& coordinator,
                                                   const std::string& containerID,
                                                   const std::string& contentNameKey,
                                                   const std::string& localStoreName,
                                                   const std::string& cloudStorePathComponent,
                                                   std::function<void()> completion)
{
    if (!coordinator)
        return;
    Dispatch::Queue::global().async([=] {
        auto cloudURL = DataStackStore::DS_cloudURLForUbiqutiousContainer(containerID);
        if (cloudURL && !cloudStorePathComponent.empty())
            cloudURL = Foundation::URL::fileURLWithPath(
                Foundation::appendingPathComponent(cloudURL->path(), cloudStorePathComponent));
        DataStack::setICloudEnabled(cloudURL.has_value());
        Foundation::Dictionary cloudOptions{{PersistentStoreUbiquitousContentNameKey, contentNameKey}};
        if (cloudURL)
            cloudOptions.set(PersistentStoreUbiquitousContentURLKey, cloudURL->absoluteString());
        auto options = DS_dictionaryByMergingDictionary(DS_autoMigrationOptions(), cloudOptions);
        {
            std::lock_guard lock(coordinatorSetupMutex());
            DS_addSqliteStoreNamed(coordinator, localStoreName, options);
        }
        Dispatch::Queue::main().async([coordinator, completion] {
            if (!DataStackStore::DS_defaultPersistentStore())
                if (auto stores = coordinator->persistentStores(); !stores.empty())
                    DataStackStore::DS_setDefaultPersistentStore(stores.front());
            if (completion)
                completion();
            Foundation::NotificationCenter::defaultCenter().post(
                DataStackPSCDidCompleteiCloudSetupNotification);
        });
    });
}
