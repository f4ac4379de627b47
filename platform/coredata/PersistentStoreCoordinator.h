// Joins a model to the store that keeps its objects: one SQLite file added with
// addPersistentStore (created when missing, migrated additively when the model grew). The root
// contexts of a context tree hold the coordinator; it hands out the primary keys new objects
// get at insert, so object IDs are permanent from the start. Thread-safe.
#pragma once

#include "platform/coredata/ManagedObjectModel.h"
#include "platform/coredata/PersistentStore.h"
#include "platform/foundation/Error.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace CoreData {

class PersistentStoreCoordinator
    : public Foundation::Named<PersistentStoreCoordinator, "NSPersistentStoreCoordinator"> {
public:
    // Seals the model.
    static std::shared_ptr<PersistentStoreCoordinator> create(std::shared_ptr<ManagedObjectModel> model);
    explicit PersistentStoreCoordinator(std::shared_ptr<ManagedObjectModel> model);

    const std::shared_ptr<ManagedObjectModel>& managedObjectModel() const { return m_model; }

    // Adds the store of the type (SQLiteStoreType) at the path; the folder must exist. Nothing
    // and an error when the file cannot be opened (not a database, unreadable) or its schema
    // cannot be brought to the model (without MigratePersistentStoresAutomaticallyOption any
    // change of model is an error). A coordinator holds one store.
    std::shared_ptr<PersistentStore> addPersistentStore(std::string_view type, const std::string& path,
                                                        const Foundation::Dictionary& options = {},
                                                        Foundation::ErrorPtr* error = nullptr);
    bool removePersistentStore(const std::shared_ptr<PersistentStore>& store,
                               Foundation::ErrorPtr* error = nullptr);
    std::vector<std::shared_ptr<PersistentStore>> persistentStores() const;
    std::shared_ptr<PersistentStore> persistentStoreForPath(const std::string& path) const;

    // Internal to the stand-in.
    int64_t newPrimaryKey(const EntityDescription& entity);
    std::shared_ptr<SQLiteStore> sqliteStore() const;

private:
    std::shared_ptr<ManagedObjectModel> m_model;
    mutable std::mutex m_mutex;
    std::shared_ptr<PersistentStore> m_store;
    std::unique_ptr<std::atomic<int64_t>[]> m_lastKeys;
};

} // namespace CoreData
