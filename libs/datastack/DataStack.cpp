#include "libs/datastack/DataStack.h"

#include "libs/datastack/DataStackContext.h"
#include "libs/datastack/DataStackCoordinator.h"
#include "libs/datastack/DataStackModel.h"
#include "libs/datastack/DataStackState.h"
#include "libs/datastack/DataStackStore.h"
#include "libs/datastack/SaveTracker.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Path.h"

namespace {

// How long clean-up lets the saves still under way finish.
constexpr double CleanUpDrainSeconds = 10.0;

template <class Make> void setUpWith(Make&& makeCoordinator)
{
    if (DataStackCoordinator::DS_defaultStoreCoordinator())
        return;
    auto coordinator = makeCoordinator();
    DataStackCoordinator::DS_setDefaultStoreCoordinator(coordinator);
    DataStackContext::DS_initializeDefaultContextWithCoordinator(coordinator);
}

// A short, stable fingerprint of an entity's declarations (the platform's version hash).
std::string entityHash(const CoreData::EntityDescription& entity)
{
    uint64_t hash = 1469598103934665603ull;
    auto add = [&](std::string_view text) {
        for (unsigned char c : text)
            hash = (hash ^ c) * 1099511628211ull;
    };
    add(entity.name());
    for (const auto& attribute : entity.attributes()) {
        add(attribute.name);
        add(CoreData::attributeTypeName(attribute.type));
    }
    for (const auto& relationship : entity.relationships()) {
        add(relationship.name);
        add(relationship.destinationEntityName);
        add(relationship.toMany ? "*" : "1");
    }
    return Foundation::format("%016llx", static_cast<unsigned long long>(hash));
}

} // namespace

void DataStack::setupAutoMigratingCoreDataStack()
{
    setupCoreDataStackWithAutoMigratingSqliteStoreNamed(defaultStoreName());
}

void DataStack::setupCoreDataStackWithAutoMigratingSqliteStoreNamed(const std::string& storeName)
{
    setUpWith(
        [&] { return DataStackCoordinator::DS_coordinatorWithAutoMigratingSqliteStoreNamed(storeName); });
}

void DataStack::setupCoreDataStack()
{
    setupCoreDataStackWithStoreNamed(defaultStoreName());
}

void DataStack::setupCoreDataStackWithStoreNamed(const std::string& storeName)
{
    setUpWith([&] { return DataStackCoordinator::DS_coordinatorWithSqliteStoreNamed(storeName); });
}

void DataStack::setupCoreDataStackWithInMemoryStore()
{
    setUpWith([] { return DataStackCoordinator::DS_coordinatorWithInMemoryStore(); });
}

void DataStack::setupCoreDataStackWithiCloudContainer(const std::string& containerID,
                                                      const std::string& localStoreName)
{
    auto bundle = Foundation::Bundle::mainBundle();
    setupCoreDataStackWithiCloudContainer(containerID, bundle ? bundle->bundleIdentifier() : std::string(),
                                          localStoreName, std::string());
}

void DataStack::setupCoreDataStackWithiCloudContainer(const std::string& containerID,
                                                      const std::string& contentNameKey,
                                                      const std::string& localStoreName,
                                                      const std::string& cloudStorePathComponent,
                                                      std::function<void()> completion)
{
    setUpWith([&] {
        return DataStackCoordinator::DS_coordinatorWithiCloudContainerID(
            containerID, contentNameKey, localStoreName, cloudStorePathComponent, std::move(completion));
    });
}

void DataStack::cleanUp()
{
    if (!DS::SaveTracker::drain(CleanUpDrainSeconds))
        Foundation::log("DataStack: %d saves were still under way at clean-up",
                        static_cast<int>(DS::SaveTracker::outstanding()));
    cleanUpErrorHanding();
    cleanUpStack();
}

void DataStack::cleanUpErrorHanding()
{
    auto& s = DS::state();
    std::shared_ptr<Foundation::Object> target;
    {
        std::lock_guard lock(s.mutex);
        target = std::move(s.errorHandlerTarget);
        s.errorHandlerAction = nullptr;
    }
}

void DataStack::cleanUpStack()
{
    DataStackContext::DS_cleanUp();
    auto& s = DS::state();
    std::shared_ptr<CoreData::ManagedObjectModel> model;
    std::shared_ptr<CoreData::PersistentStoreCoordinator> coordinator;
    std::shared_ptr<CoreData::PersistentStore> store;
    {
        std::lock_guard lock(s.mutex);
        model = std::move(s.defaultModel);
        coordinator = std::move(s.defaultCoordinator);
        store = std::move(s.defaultStore);
        s.storeStartedAnew.reset();
        s.storeFault.reset();
    }
    // Contexts handed out (a screen's fetched-results controller, a per-thread context) keep the
    // coordinator alive, and with it an open store, maybe to the process's end: the store is
    // taken off it, so that its file is closed here (the last close folds the write-ahead
    // journal into the file) once no read or write still under way holds it. Such contexts then
    // work on what they hold, and a save of theirs fails: the stack has ended.
    if (coordinator)
        for (const auto& open : coordinator->persistentStores())
            coordinator->removePersistentStore(open);
}

std::optional<CoreData::StoreFault> DataStack::storeFault()
{
    auto& s = DS::state();
    std::lock_guard lock(s.mutex);
    return s.storeFault;
}

bool DS::noteStoreFault(const Foundation::ErrorPtr& error, const std::string& path)
{
    std::optional<CoreData::StoreFault> fault = CoreData::StoreFault::of(error, path);
    if (!fault)
        return false;
    Foundation::log("DataStack: %@", fault->sentence());
    auto& s = DS::state();
    std::lock_guard lock(s.mutex);
    if (!s.storeFault)
        s.storeFault = std::move(fault);
    return true;
}

std::optional<DataStack::StoreStartedAnew> DataStack::storeStartedAnew()
{
    auto& s = DS::state();
    std::lock_guard lock(s.mutex);
    return s.storeStartedAnew;
}

bool DataStack::moveStoreAsideAndStartAnew(const std::string& reason)
{
    auto store = DataStackStore::DS_defaultPersistentStore();
    if (!store)
        return false;
    const std::string path = store->path();
    store.reset();
    // Taking the store off its coordinator closes its file, so it moves aside whole.
    cleanUpStack();
    auto aside = DataStackCoordinator::DS_moveStoreAside(path);
    setupCoreDataStackWithAutoMigratingSqliteStoreNamed(Foundation::lastPathComponent(path));
    if (!aside)
        return false;
    Foundation::log("DataStack: moved the store %@ to %@ (%@) and started a new one", path, *aside, reason);
    auto& s = DS::state();
    std::lock_guard lock(s.mutex);
    s.storeStartedAnew = StoreStartedAnew{path, *aside, reason};
    return true;
}

std::string DataStack::defaultStoreName()
{
    return "Storage.sqlite";
}

void DataStack::setDefaultModelNamed(const std::string& modelFileName)
{
    DataStackModel::DS_setDefaultManagedObjectModel(
        DataStackModel::DS_managedObjectModelNamed(modelFileName));
}

void DataStack::setDefaultModelFromClass(std::string_view)
{
    DataStackModel::DS_setDefaultManagedObjectModel(DataStackModel::DS_mergedObjectModelFromMainBundle());
}

std::string DataStack::currentStack()
{
    std::shared_ptr<CoreData::ManagedObjectModel> model;
    std::shared_ptr<CoreData::PersistentStoreCoordinator> coordinator;
    std::shared_ptr<CoreData::PersistentStore> store;
    {
        auto& s = DS::state();
        std::lock_guard lock(s.mutex);
        model = s.defaultModel;
        coordinator = s.defaultCoordinator;
        store = s.defaultStore;
    }
    Foundation::Dictionary hashes;
    if (model)
        for (const auto* entity : model->entities())
            hashes.set(entity->name(), entityHash(*entity));
    auto context = DS::currentDefaultContext();
    std::string text = "Current Default Core Data Stack: ---- \n";
    text += Foundation::format("Model:           %@\n", Foundation::Value(hashes));
    text += Foundation::format("Coordinator:     %@\n",
                               coordinator ? Foundation::Value(coordinator) : Foundation::Value());
    text +=
        Foundation::format("Store:           %@\n", store ? Foundation::Value(store) : Foundation::Value());
    text += Foundation::format("Default Context: %@\n", DataStackContext::DS_description(context));
    text += Foundation::format("Context Chain:   \n%@\n", DataStackContext::DS_parentChain(context));
    return text;
}

void DataStack::handleErrors(const Foundation::ErrorPtr& error)
{
    if (!error)
        return;
    std::shared_ptr<Foundation::Object> target;
    ErrorAction action;
    {
        auto& s = DS::state();
        std::lock_guard lock(s.mutex);
        target = s.errorHandlerTarget;
        action = s.errorHandlerAction;
    }
    if (target && action)
        action(*target, error);
    else
        defaultErrorHandler(error);
}

void DataStack::defaultErrorHandler(const Foundation::ErrorPtr&) {}

void DataStack::setErrorHandlerTarget(std::shared_ptr<Foundation::Object> target, ErrorAction action)
{
    auto& s = DS::state();
    std::lock_guard lock(s.mutex);
    s.errorHandlerTarget = std::move(target);
    s.errorHandlerAction = std::move(action);
}

std::shared_ptr<Foundation::Object> DataStack::errorHandlerTarget()
{
    auto& s = DS::state();
    std::lock_guard lock(s.mutex);
    return s.errorHandlerTarget;
}

DataStack::ErrorAction DataStack::errorHandlerAction()
{
    auto& s = DS::state();
    std::lock_guard lock(s.mutex);
    return s.errorHandlerAction;
}

namespace {

template <class T> T readFlag(T DS::StackState::*flag)
{
    auto& s = DS::state();
    std::lock_guard lock(s.mutex);
    return s.*flag;
}

template <class T> void writeFlag(T DS::StackState::*flag, T value)
{
    auto& s = DS::state();
    std::lock_guard lock(s.mutex);
    s.*flag = value;
}

} // namespace

bool DataStack::isICloudEnabled()
{
    return readFlag(&DS::StackState::iCloudEnabled);
}

void DataStack::setICloudEnabled(bool enabled)
{
    writeFlag(&DS::StackState::iCloudEnabled, enabled);
}

bool DataStack::shouldAutoCreateManagedObjectModel()
{
    return readFlag(&DS::StackState::shouldAutoCreateManagedObjectModel);
}

void DataStack::setShouldAutoCreateManagedObjectModel(bool autoCreate)
{
    writeFlag(&DS::StackState::shouldAutoCreateManagedObjectModel, autoCreate);
}

bool DataStack::shouldAutoCreateDefaultPersistentStoreCoordinator()
{
    return readFlag(&DS::StackState::shouldAutoCreateDefaultPersistentStoreCoordinator);
}

void DataStack::setShouldAutoCreateDefaultPersistentStoreCoordinator(bool autoCreate)
{
    writeFlag(&DS::StackState::shouldAutoCreateDefaultPersistentStoreCoordinator, autoCreate);
}

bool DataStack::shouldDeleteStoreOnModelMismatch()
{
    return readFlag(&DS::StackState::shouldDeleteStoreOnModelMismatch);
}

void DataStack::setShouldDeleteStoreOnModelMismatch(bool shouldDelete)
{
    writeFlag(&DS::StackState::shouldDeleteStoreOnModelMismatch, shouldDelete);
}
