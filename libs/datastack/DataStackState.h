// Internal to the data stack: the process-wide state its classes share (the default model,
// coordinator, store and contexts, the error handler, the flags), one instance guarded by one
// lock. Readers copy what they need under the lock and call out without it.
#pragma once

#include "libs/datastack/DataStack.h"
#include "platform/coredata/ManagedObjectContext.h"
#include "platform/coredata/ManagedObjectModel.h"
#include "platform/coredata/PersistentStore.h"
#include "platform/coredata/PersistentStoreCoordinator.h"
#include "platform/coredata/StoreFault.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace DS {

using Context = std::shared_ptr<CoreData::ManagedObjectContext>;
using ErrorAction = std::function<void(Foundation::Object& target, const Foundation::ErrorPtr& error)>;

struct StackState {
    std::mutex mutex;
    std::shared_ptr<CoreData::ManagedObjectModel> defaultModel;
    std::shared_ptr<CoreData::PersistentStoreCoordinator> defaultCoordinator;
    std::shared_ptr<CoreData::PersistentStore> defaultStore;
    Context rootSavingContext;
    Context defaultContext;
    Foundation::NotificationCenter::Observer cloudSetupObserver;
    std::shared_ptr<Foundation::Object> errorHandlerTarget;
    ErrorAction errorHandlerAction;
    bool shouldAutoCreateManagedObjectModel = true;
    bool shouldAutoCreateDefaultPersistentStoreCoordinator = false;
    bool shouldDeleteStoreOnModelMismatch = false;
    bool iCloudEnabled = false;
    size_t defaultBatchSize = 20;
    // The set-up moved a store it could not open aside (DataStack::storeStartedAnew).
    std::optional<DataStack::StoreStartedAnew> storeStartedAnew;
    // The store could not be opened for writing, or a write of it failed, for want of permission
    // or room (DataStack::storeFault); the first such fault is kept.
    std::optional<CoreData::StoreFault> storeFault;
};

// Keeps the fault behind an error of the store's open or save, when it is one; true when it was.
bool noteStoreFault(const Foundation::ErrorPtr& error, const std::string& path);

StackState& state();

// Without raising when there is none (the save chain asks this, also after clean-up).
Context currentDefaultContext();
Context currentRootSavingContext();

} // namespace DS
