#include "platform/coredata/PersistentStoreCoordinator.h"

#include "platform/coredata/CoreDataErrors.h"
#include "platform/coredata/detail/SQLiteStore.h"

namespace CoreData {

PersistentStore::PersistentStore(std::string type, std::string path, Foundation::Dictionary options,
                                 std::shared_ptr<SQLiteStore> store)
    : m_type(std::move(type)), m_path(std::move(path)), m_options(std::move(options)),
      m_store(std::move(store))
{
}

PersistentStore::~PersistentStore() = default;

std::string PersistentStore::description() const
{
    return "<NSPersistentStore: " + m_type + " " + m_path + ">";
}

std::shared_ptr<PersistentStoreCoordinator>
PersistentStoreCoordinator::create(std::shared_ptr<ManagedObjectModel> model)
{
    return std::make_shared<PersistentStoreCoordinator>(std::move(model));
}

PersistentStoreCoordinator::PersistentStoreCoordinator(std::shared_ptr<ManagedObjectModel> model)
    : m_model(std::move(model))
{
    m_model->seal();
    m_lastKeys = std::make_unique<std::atomic<int64_t>[]>(m_model->entityCount());
    for (size_t i = 0; i < m_model->entityCount(); ++i)
        m_lastKeys[i].store(0);
}

std::shared_ptr<PersistentStore>
PersistentStoreCoordinator::addPersistentStore(std::string_view type, const std::string& path,
                                               const Foundation::Dictionary& options,
                                               Foundation::ErrorPtr* error)
{
    if (type != SQLiteStoreType) {
        if (error)
            *error = Foundation::Error::withDescription(Foundation::CocoaErrorDomain,
                                                        PersistentStoreInvalidTypeError,
                                                        "Unsupported store type " + std::string(type) + ".");
        return nullptr;
    }
    std::lock_guard lock(m_mutex);
    if (m_store) {
        if (error)
            *error = Foundation::Error::withDescription(Foundation::CocoaErrorDomain, CoreDataError,
                                                        "The coordinator already has a store.");
        return nullptr;
    }
    auto sqlite = SQLiteStore::open(path, m_model, options, error);
    if (!sqlite)
        return nullptr;
    // Objects inserted before the store arrived keep their keys; new keys continue past both.
    for (size_t i = 0; i < m_model->entityCount(); ++i) {
        int64_t stored = sqlite->maxPrimaryKeys()[i];
        int64_t current = m_lastKeys[i].load();
        while (current < stored && !m_lastKeys[i].compare_exchange_weak(current, stored)) {
        }
    }
    m_store = std::make_shared<PersistentStore>(std::string(type), path, options,
                                                std::shared_ptr<SQLiteStore>(std::move(sqlite)));
    return m_store;
}

bool PersistentStoreCoordinator::removePersistentStore(const std::shared_ptr<PersistentStore>& store,
                                                       Foundation::ErrorPtr* error)
{
    std::lock_guard lock(m_mutex);
    if (!store || store != m_store) {
        if (error)
            *error = Foundation::Error::withDescription(Foundation::CocoaErrorDomain, CoreDataError,
                                                        "The store does not belong to this coordinator.");
        return false;
    }
    m_store.reset();
    return true;
}

std::vector<std::shared_ptr<PersistentStore>> PersistentStoreCoordinator::persistentStores() const
{
    std::lock_guard lock(m_mutex);
    if (!m_store)
        return {};
    return {m_store};
}

std::shared_ptr<PersistentStore>
PersistentStoreCoordinator::persistentStoreForPath(const std::string& path) const
{
    std::lock_guard lock(m_mutex);
    return m_store && m_store->path() == path ? m_store : nullptr;
}

int64_t PersistentStoreCoordinator::newPrimaryKey(const EntityDescription& entity)
{
    return m_lastKeys[entity.index()].fetch_add(1) + 1;
}

std::shared_ptr<SQLiteStore> PersistentStoreCoordinator::sqliteStore() const
{
    std::lock_guard lock(m_mutex);
    return m_store ? m_store->sqlite() : nullptr;
}

} // namespace CoreData
