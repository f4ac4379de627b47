// A scratch pad of objects: fetches bring objects into it (one object per stored row per
// context), changes are made to them there, and save() pushes the changes on — into the parent
// context, or, for a root context, into the store file in one transaction. Fetches and faults
// see the unsaved changes of the parent chain.
//
// Concurrency follows the platform: a main-queue context is used on the main thread (its
// blocks run on the main queue), a private-queue context only inside performBlock /
// performBlockAndWait (its blocks run one at a time on a serial queue of its own; a waiting
// call runs the block on the calling thread while the queue is held), a confined context on the
// thread that created it. Objects belong to their context; pass object IDs between contexts.
//
// A context posts "NSManagedObjectContextWillSaveNotification" (with no user info) and
// "NSManagedObjectContextDidSaveNotification" (with the object arrays "inserted", "updated" and
// "deleted") on the default notification center with itself as the object;
// mergeChangesFromContextDidSaveNotification brings another context's saved changes in. A parent
// keeps the rows a child's save brings it, and any context the changed objects of its own that
// nobody holds any more, without objects until asked for them (see RowState.h).
// Conflicting changes are settled property by property in favour of the saving context.
#pragma once

#include "platform/coredata/FetchRequest.h"
#include "platform/coredata/ManagedObject.h"
#include "platform/coredata/PersistentStoreCoordinator.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Dispatch {
class Queue;
}
namespace Foundation {
class Thread;
}

namespace CoreData {

class PendingChanges;
class SQLiteStore;
class FetchExecutor;

inline constexpr const char* ManagedObjectContextWillSaveNotification =
    "NSManagedObjectContextWillSaveNotification";
inline constexpr const char* ManagedObjectContextDidSaveNotification =
    "NSManagedObjectContextDidSaveNotification";
inline constexpr const char* InsertedObjectsKey = "inserted";
inline constexpr const char* UpdatedObjectsKey = "updated";
inline constexpr const char* DeletedObjectsKey = "deleted";

enum class ConcurrencyType { Confinement, PrivateQueue, MainQueue };

// Every policy settles conflicts in favour of the saving context's changed properties (no
// conflict is ever reported); the setting is kept for callers that read it back.
enum class MergePolicy { Error, MergeByPropertyObjectTrump, MergeByPropertyStoreTrump, Overwrite, Rollback };

class ManagedObjectContext : public Foundation::Named<ManagedObjectContext, "NSManagedObjectContext"> {
public:
    // What reached a context during one turn of its queue (for fetched-results controllers).
    struct ChangeSummary {
        std::unordered_set<uint32_t> entities;
        std::unordered_set<uint64_t> keys;
        bool everything = false; // reset
    };
    using ChangeObserver = std::function<void(const ChangeSummary&)>;

    static std::shared_ptr<ManagedObjectContext> create(ConcurrencyType type);
    explicit ManagedObjectContext(ConcurrencyType type);
    ~ManagedObjectContext() override;

    ConcurrencyType concurrencyType() const { return m_type; }
    void performBlock(std::function<void()> block);
    void performBlockAndWait(const std::function<void()>& block);

    // A context has either a parent or a coordinator; set them before first use.
    std::shared_ptr<ManagedObjectContext> parentContext() const { return m_parent; }
    void setParentContext(std::shared_ptr<ManagedObjectContext> parent);
    // The coordinator of the root of the chain.
    std::shared_ptr<PersistentStoreCoordinator> persistentStoreCoordinator() const;
    void setPersistentStoreCoordinator(std::shared_ptr<PersistentStoreCoordinator> coordinator);
    // Nothing while the chain has no coordinator.
    std::shared_ptr<ManagedObjectModel> managedObjectModel() const;

    MergePolicy mergePolicy() const { return m_mergePolicy; }
    void setMergePolicy(MergePolicy policy) { m_mergePolicy = policy; }
    // Free for the context's users (read and written on its queue).
    Foundation::Dictionary& userInfo() { return m_userInfo; }

    // A new object of the entity, registered as inserted; its primary key is final. Raises for
    // an unknown entity or a chain without a coordinator.
    std::shared_ptr<ManagedObject> insertNewObject(std::string_view entityName);
    template <class T> std::shared_ptr<T> insertNewObject(std::string_view entityName)
    {
        return std::dynamic_pointer_cast<T>(insertNewObject(entityName));
    }
    // Marks the object deleted and applies its relationships' delete rules.
    void deleteObject(const std::shared_ptr<ManagedObject>& object);

    // The registered object for the ID, or a fault for it (no store access).
    std::shared_ptr<ManagedObject> objectWithID(const ManagedObjectID& objectID);
    // The object with its values, or nothing and an error when no such object exists (or it
    // was deleted in this context).
    std::shared_ptr<ManagedObject> existingObjectWithID(const ManagedObjectID& objectID,
                                                        Foundation::ErrorPtr* error = nullptr);
    std::shared_ptr<ManagedObject> objectRegisteredForID(const ManagedObjectID& objectID) const;
    // IDs are permanent from insertion: nothing to do.
    bool obtainPermanentIDsForObjects(const std::vector<std::shared_ptr<ManagedObject>>& objects,
                                      Foundation::ErrorPtr* error = nullptr);

    // Results as the request's result type asks: object references, object IDs or dictionaries.
    std::optional<Foundation::Array> executeFetchRequest(const FetchRequest& request,
                                                         Foundation::ErrorPtr* error = nullptr);
    // Results as objects (whatever the result type).
    std::optional<std::vector<std::shared_ptr<ManagedObject>>>
    fetchObjects(const FetchRequest& request, Foundation::ErrorPtr* error = nullptr);
    std::optional<size_t> countForFetchRequest(const FetchRequest& request,
                                               Foundation::ErrorPtr* error = nullptr);

    bool hasChanges() const;
    std::vector<std::shared_ptr<ManagedObject>> insertedObjects() const;
    std::vector<std::shared_ptr<ManagedObject>> updatedObjects() const;
    std::vector<std::shared_ptr<ManagedObject>> deletedObjects() const;

    // Pushes the changes into the parent, or writes them to the store. False and an error when
    // a required value is missing, a deny rule holds, or the store fails; the changes then stay.
    bool save(Foundation::ErrorPtr* error = nullptr);
    // Forgets every object and unsaved change; objects handed out before are detached.
    void reset();
    void mergeChangesFromContextDidSaveNotification(const Foundation::Notification& notification);
    // Delivers the changes of this turn to the change observers now.
    void processPendingChanges();
    // For a context used for one save and then let go: the objects it saved are released with
    // the context rather than at the end of each save, so whoever waits for the save does not
    // wait for them to be freed.
    void setReleasesSavedObjectsWithContext(bool later) { m_releaseSavedWithContext = later; }

    // Internal to the stand-in (fetched-results controllers).
    uint64_t addChangeObserver(ChangeObserver observer);
    void removeChangeObserver(uint64_t token);

    std::string description() const override;

private:
    friend class ManagedObject;
    friend class FetchExecutor;
    using Property = EntityDescription::Property;

    bool isCurrentExecutionContext() const;
    const ManagedObjectModel& requireModel() const;
    std::shared_ptr<SQLiteStore> store() const;
    // Self first, then the ancestors.
    std::vector<ManagedObjectContext*> chain();
    template <class F> auto withPending(F&& body)
    {
        std::lock_guard lock(m_mutex);
        if (!m_pending)
            createPendingLocked();
        return body(*m_pending);
    }
    void ensurePending();
    void createPendingLocked();

    // Objects.
    std::shared_ptr<ManagedObject> registered(uint64_t key) const;
    // The object for a pending bare row, which takes the row's place (see RowState.h).
    std::shared_ptr<ManagedObject> materialize(RowState& row);
    // This context's pending row for the key, else its registered object's (held in `holder`).
    RowState* rowFor(uint64_t key, std::shared_ptr<ManagedObject>& holder) const;
    std::shared_ptr<ManagedObject> objectFor(const EntityDescription& entity, int64_t primaryKey);
    // The objects of many rows of one entity, appended in the keys' order: as objectFor answers
    // each, with the new faults made and registered together.
    void objectsFor(const EntityDescription& entity, std::span<const int64_t> primaryKeys,
                    std::vector<std::shared_ptr<ManagedObject>>& out);
    // An unregistered fault for the row, and its registration (under m_mutex).
    std::shared_ptr<ManagedObject> newFault(const EntityDescription& entity, int64_t primaryKey) const;
    void initFault(ManagedObject& object, const EntityDescription& entity, int64_t primaryKey) const;
    void registerLocked(const std::shared_ptr<ManagedObject>& object);
    void fill(ManagedObject& object, SlotValues values);
    void fireFault(ManagedObject& object);
    // Values of rows as the chain above this context and the store hold them; missing rows
    // get none.
    bool loadRows(const EntityDescription& entity, const std::vector<int64_t>& keys,
                  const std::function<void(int64_t, SlotValues*)>& found, Foundation::ErrorPtr* error);
    // Forgets every registered object, leaving it without a context.
    void detachAll();
    // Lets changed objects that nobody outside holds any more give way to bare rows, once enough
    // of them came since the last time (see RowState.h). Called where the context starts new work
    // (inserts, fetches), when no call of its own still works on an object it may let go.
    void releaseUnheldObjects();

    // Changes.
    void markChangedLocked(RowState& row, uint8_t state);
    void markRelationshipChanged(ManagedObject& object);
    bool cacheValid(const ManagedObject& object, const Property& property) const;
    void setSlot(ManagedObject& object, const Property& property, Foundation::Value value);
    void setAttribute(ManagedObject& object, const Property& property, const Foundation::Value& value);
    void setToOne(ManagedObject& object, const Property& property, ManagedObject* target);
    const std::vector<int64_t>& toManyKeys(ManagedObject& object, const Property& property);
    void addToMany(ManagedObject& object, const Property& property, ManagedObject& target);
    void removeFromMany(ManagedObject& object, const Property& property, ManagedObject& target);
    void noteChange(const ManagedObject& object);
    void noteChange(uint32_t entity, uint64_t key);
    void noteEverythingChanged();
    void invalidateRelationships() { ++m_generation; }

    // The pending rows that pass the test, as objects.
    std::vector<std::shared_ptr<ManagedObject>>
    objectsWhere(const std::function<bool(const RowState&)>& test) const;

    // Saving.
    Foundation::ErrorPtr validate();
    // The saved rows as objects, for the did-save notification (bare rows become objects).
    Foundation::Dictionary changeInfo();
    // With `shareValues` the parent's objects share the child's values instead of copying them
    // (see save()).
    void absorb(ManagedObjectContext& child, bool shareValues);
    bool writeToStore(Foundation::ErrorPtr* error);
    // Clears the saved changes and hands them back; the keys of the objects that stayed
    // registered.
    std::unique_ptr<PendingChanges> clearChanges(std::vector<uint64_t>& kept);
    // Drops the registrations among the keys whose objects are gone.
    void forgetReleased(const std::vector<uint64_t>& keys);

    const ConcurrencyType m_type;
    std::shared_ptr<Dispatch::Queue> m_queue;
    // A private-queue context runs one block at a time: queued blocks and waiting callers
    // hold this while they run; m_queued counts queued blocks not yet finished.
    std::mutex m_executionMutex;
    std::atomic<int> m_queued{0};
    std::shared_ptr<Foundation::Thread> m_thread;
    std::shared_ptr<ManagedObjectContext> m_parent;
    std::shared_ptr<PersistentStoreCoordinator> m_coordinator;
    mutable std::shared_ptr<ManagedObjectModel> m_model;
    std::vector<std::shared_ptr<const EntityDescription>> m_entities;
    MergePolicy m_mergePolicy = MergePolicy::Error;
    Foundation::Dictionary m_userInfo;

    // Guards what children read (pending changes and the values of pending objects) and every
    // write to this context's objects; the owning queue reads its objects without it.
    mutable std::mutex m_mutex;
    std::unordered_map<uint64_t, std::weak_ptr<ManagedObject>> m_registered;
    size_t m_sweepAt = 4096;
    size_t m_releaseAt = 64;
    std::unique_ptr<PendingChanges> m_pending;
    bool m_releaseSavedWithContext = false;
    // The saved change sets kept with the context (their objects go after it detached them).
    std::vector<std::unique_ptr<PendingChanges>> m_savedChanges;
    std::vector<Foundation::Dictionary> m_savedChangeInfo;
    uint64_t m_generation = 1;

    std::mutex m_observerMutex;
    std::atomic<bool> m_hasObservers{false};
    std::vector<std::pair<uint64_t, std::shared_ptr<ChangeObserver>>> m_observers;
    uint64_t m_nextObserver = 1;
    ChangeSummary m_turnChanges;
    bool m_processScheduled = false;
};

} // namespace CoreData
