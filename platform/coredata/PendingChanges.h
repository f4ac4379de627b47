// Internal to the Core Data stand-in: a context's unsaved changes — its inserted, updated and
// deleted objects, grouped by entity, and its changes to many-to-many links — as its save
// pushes them on and as its child contexts read through them. Guarded by the owning context's
// mutex. Fetches that look for one value of an attribute among many pending objects (the
// fetch-or-create of an import) find their candidates through an index built on first use.
#pragma once

#include "platform/coredata/ManagedObject.h"

#include <cstdint>
#include <map>
#include <memory>
#include <memory_resource>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace CoreData {

class PendingChanges {
public:
    using PairMap = std::map<std::pair<int64_t, int64_t>, bool>;
    // One change to a many-to-many link: added (present) or removed.
    struct LinkChange {
        int64_t source;
        int64_t target;
        bool present;
    };

    explicit PendingChanges(size_t entityCount)
        : m_objects(&m_memory), m_byEntity(entityCount), m_indexes(&m_memory)
    {
    }
    PendingChanges(const PendingChanges&) = delete;
    PendingChanges& operator=(const PendingChanges&) = delete;

    bool empty() const { return m_objects.empty() && m_joinChanges == 0; }
    size_t objectCount() const { return m_objects.size(); }
    ManagedObject* find(uint64_t key) const;
    size_t count(uint32_t entity) const { return m_byEntity[entity].size(); }
    const std::vector<std::shared_ptr<ManagedObject>>& objects(uint32_t entity) const
    {
        return m_byEntity[entity];
    }
    const std::vector<std::vector<std::shared_ptr<ManagedObject>>>& byEntity() const { return m_byEntity; }

    // Room for that many more objects, so absorbing a large child save does not rehash.
    void reserve(size_t more) { m_objects.reserve(m_objects.size() + more); }
    // An object enters when it first changes and leaves when saved, reset or un-inserted.
    void add(const std::shared_ptr<ManagedObject>& object);
    void remove(ManagedObject& object);
    // After a slot of a pending object was written.
    void noteValue(const ManagedObject& object, size_t slot);
    // Pending objects of the entity that may hold the value in the slot (every pending object
    // of the entity when the value is not indexable); callers check the value themselves.
    void candidates(uint32_t entity, size_t slot, const Foundation::Value& value,
                    std::vector<ManagedObject*>& out);

    // Many-to-many links (source key, target key) added (true) or removed (false).
    void setPair(int join, int64_t source, int64_t target, bool present);
    // The latest word on each link, by (source, target) or by (target, source).
    const PairMap* pairs(int join, bool bySource) const;
    bool hasJoinChanges(int join) const;
    // Per join table, every change in the order made: applied in order, they leave each link
    // as its latest change says.
    size_t joinCount() const { return m_joins.size(); }
    const std::vector<LinkChange>& linkChanges(int join) const { return m_joins[size_t(join)].changes; }

    void clear();

private:
    static uint64_t indexKey(uint32_t entity, size_t slot) { return (uint64_t(entity) << 32) | slot; }

    // The lookups by row key and by value take their nodes from here and give them back all at
    // once when the change set is saved or cleared, not one by one.
    std::pmr::monotonic_buffer_resource m_memory;
    std::pmr::unordered_map<uint64_t, ManagedObject*> m_objects;
    std::vector<std::vector<std::shared_ptr<ManagedObject>>> m_byEntity;
    // (entity, slot) -> value hash -> row keys; stale entries are harmless (checked on use).
    std::pmr::unordered_map<uint64_t, std::pmr::unordered_map<size_t, std::pmr::vector<uint64_t>>> m_indexes;
    // Per join table: the changes as made (a save hands them on as they are), and the latest
    // word on each link by (source, target) and by (target, source), each built when first
    // asked for (pairs() runs under the owning context's lock) and kept up from then on.
    struct Join {
        std::vector<LinkChange> changes;
        mutable std::optional<PairMap> bySource;
        mutable std::optional<PairMap> byTarget;
    };
    std::vector<Join> m_joins;
    size_t m_joinChanges = 0;
};

// A hash consistent with equality in predicates for values worth indexing (numbers and dates).
std::optional<size_t> equalityHash(const Foundation::Value& value);

} // namespace CoreData
