// Internal to the Core Data stand-in: a context's unsaved changes — its inserted, updated and
// deleted rows, grouped by entity, and its changes to many-to-many links — as its save pushes
// them on and as its child contexts read through them. A pending row is one of the context's
// objects or a bare row state (see RowState.h) that lives in the change set's own memory.
// Guarded by the owning context's mutex. Fetches that look for one value of an attribute among
// many pending rows (the fetch-or-create of an import) find their candidates through an index
// built on first use.
#pragma once

#include "platform/coredata/ManagedObject.h"
#include "platform/coredata/detail/RowTable.h"

#include <cstdint>
#include <deque>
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
    // One change to a many-to-many link: added (present) or removed. Keys are positive, so the
    // target's top bit holds the flag.
    struct LinkChange {
        int64_t source;
        int64_t target : 63;
        bool present : 1;
    };
    // The changes of one join table, in blocks that are never moved as more come (a large
    // import's links never stand twice in memory while their list grows).
    using LinkChanges = std::deque<LinkChange>;

    // A pending row: a bare row state, or an object's (which the change set holds meanwhile).
    struct Entry {
        RowState* row;
        // Nothing for a bare row.
        std::shared_ptr<ManagedObject> object() const;
    };

    explicit PendingChanges(size_t entityCount) : m_byEntity(entityCount) {}
    ~PendingChanges();
    PendingChanges(const PendingChanges&) = delete;
    PendingChanges& operator=(const PendingChanges&) = delete;

    bool empty() const { return m_objects.empty() && m_joinChanges == 0; }
    size_t objectCount() const { return m_objects.size(); }
    RowState* find(uint64_t key) const;
    size_t count(uint32_t entity) const { return m_byEntity[entity].size(); }
    const std::vector<Entry>& entries(uint32_t entity) const { return m_byEntity[entity]; }
    const std::vector<std::vector<Entry>>& byEntity() const { return m_byEntity; }

    // Room for that many more rows, so absorbing a large child save does not rehash.
    void reserve(size_t moreRows, const PendingChanges& incoming);
    // An object enters when it first changes and leaves when saved, reset or un-inserted.
    void add(const std::shared_ptr<ManagedObject>& object);
    // A new bare row in the given state, its values still to be set.
    RowState& addRow(const EntityDescription& entity, int64_t primaryKey, uint8_t state);
    // The object takes the bare row's place; the caller has moved the row's state into it.
    void replace(RowState& row, std::shared_ptr<ManagedObject> object);
    // Objects among the pending rows that nothing but the change set holds give way to bare rows
    // of their state, so an import's objects do not stay alive until its save; the objects go
    // into `released` (for the caller to drop their registrations and free them).
    void releaseUnheld(std::vector<std::shared_ptr<ManagedObject>>& released);
    // Pending objects added since the last release, and those it found held.
    size_t heldCount() const { return m_held.size(); }
    void remove(RowState& row);
    // After a slot of a pending row was written, or all of a new bare row's.
    void noteValue(const RowState& row, size_t slot);
    void noteValues(const RowState& row);
    // Pending rows of the entity that may hold the value in the slot (every pending row of the
    // entity when the value is not indexable); callers check the value themselves.
    void candidates(uint32_t entity, size_t slot, const Foundation::Value& value,
                    std::vector<RowState*>& out);
    // The same for a slot holding any of the values (a membership test), each row once.
    void candidates(uint32_t entity, size_t slot, const Foundation::Array& values,
                    std::vector<RowState*>& out);

    // Many-to-many links (source key, target key) added (true) or removed (false).
    void setPair(int join, int64_t source, int64_t target, bool present);
    // The latest word on each link, by (source, target) or by (target, source).
    const PairMap* pairs(int join, bool bySource) const;
    bool hasJoinChanges(int join) const;
    // Per join table, every change in the order made: applied in order, they leave each link
    // as its latest change says.
    size_t joinCount() const { return m_joins.size(); }
    const LinkChanges& linkChanges(int join) const { return m_joins[size_t(join)].changes; }

    void clear();

private:
    // Pending rows of one entity by the hash of one slot's value: buckets of row keys chained
    // through one array, each key with the hash it was placed by, no allocation per row; a
    // look-up passes keys of other hashes by and checks each row's own value. A key goes stale
    // when its row's value changes or the row leaves (users check each row found); stale keys
    // are dropped when the buckets grow. Chains keep the many new rows that share a value
    // before they are filled (a key's default) to their own bucket: open addressing would lay
    // them out as one run that look-ups and additions of other values landing in it would walk.
    struct ValueIndex {
        static constexpr uint32_t End = ~uint32_t(0);
        struct Link {
            uint64_t key;
            size_t hash;
            uint32_t next;
        };
        uint32_t entity;
        size_t slot;
        std::vector<uint32_t> buckets; // a power of two in size, each its chain's first link
        std::vector<Link> links;
    };

    void destroyRows();
    ValueIndex* index(uint32_t entity, size_t slot);
    void indexRow(const RowState& row);
    void addToIndex(ValueIndex& index, size_t hash, uint64_t key);
    // The row of the key when its value in the index's slot still has the hash.
    RowState* current(const ValueIndex& index, uint64_t key, size_t hash) const;

    // The bare rows take their memory from here and give it back all at once when the change set
    // is saved or cleared, not one by one.
    std::pmr::monotonic_buffer_resource m_memory;
    RowTable m_objects;
    std::vector<std::vector<Entry>> m_byEntity;
    // The pending objects, which the change set keeps alive, by row key.
    std::unordered_map<uint64_t, std::shared_ptr<ManagedObject>> m_objectRefs;
    // The keys of pending rows that were objects when last looked at (see releaseUnheld).
    std::vector<uint64_t> m_held;
    // Built on first use per (entity, slot) and kept up from then on.
    std::vector<ValueIndex> m_indexes;
    // Per join table: the changes as made (a save hands them on as they are), and the latest
    // word on each link by (source, target) and by (target, source), each built when first
    // asked for (pairs() runs under the owning context's lock) and kept up from then on.
    struct Join {
        LinkChanges changes;
        mutable std::optional<PairMap> bySource;
        mutable std::optional<PairMap> byTarget;
    };
    std::vector<Join> m_joins;
    size_t m_joinChanges = 0;
};

// A hash consistent with equality in predicates for values worth indexing (numbers and dates).
std::optional<size_t> equalityHash(const Foundation::Value& value);

} // namespace CoreData
