#include "platform/coredata/detail/PendingChanges.h"

#include "platform/coredata/detail/ObjectAccess.h"

#include <algorithm>
#include <functional>

namespace CoreData {

namespace {

// Below this many pending objects of an entity a scan is as quick as an index.
constexpr size_t IndexThreshold = 24;

} // namespace

std::optional<size_t> equalityHash(const Foundation::Value& value)
{
    double d;
    if (value.isNumber())
        d = value.doubleValue();
    else if (value.isDate())
        d = value.date().timeIntervalSince1970();
    else
        return std::nullopt;
    if (d == 0)
        d = 0; // -0.0 and 0.0 are equal
    return std::hash<double>{}(d);
}

PendingChanges::~PendingChanges()
{
    destroyRows();
}

RowState* PendingChanges::find(uint64_t key) const
{
    return m_objects.find(key);
}

void PendingChanges::reserve(size_t moreRows, const PendingChanges& incoming)
{
    m_objects.reserve(m_objects.size() + moreRows);
    if (m_joins.size() < incoming.m_joins.size())
        m_joins.resize(incoming.m_joins.size());
}

static_assert(sizeof(PendingChanges::LinkChange) == 16);

void PendingChanges::add(const std::shared_ptr<ManagedObject>& object)
{
    RowState& row = ObjectAccess::row(*object);
    if (!m_objects.insert(&row))
        return;
    auto& list = m_byEntity[row.m_rowEntity->index()];
    row.m_dirtyPosition = uint32_t(list.size());
    list.push_back({&row});
    m_objectRefs.emplace(row.m_rowKey, object);
    m_held.push_back(row.m_rowKey);
    indexRow(row);
}

RowState& PendingChanges::addRow(const EntityDescription& entity, int64_t primaryKey, uint8_t state)
{
    std::pmr::polymorphic_allocator<RowState> allocator(&m_memory);
    RowState* row = allocator.new_object<RowState>();
    row->m_rowEntity = &entity;
    row->m_primaryKey = primaryKey;
    row->m_rowKey = ManagedObjectID::rowKey(entity.index(), primaryKey);
    row->m_state = state;
    m_objects.insert(row);
    auto& list = m_byEntity[entity.index()];
    row->m_dirtyPosition = uint32_t(list.size());
    list.push_back({row});
    // Indexed once its values are set (see noteValues).
    return *row;
}

void PendingChanges::replace(RowState& row, std::shared_ptr<ManagedObject> object)
{
    RowState& objectRow = ObjectAccess::row(*object);
    objectRow.m_dirtyPosition = row.m_dirtyPosition;
    m_objects.replace(&objectRow);
    m_byEntity[row.m_rowEntity->index()][row.m_dirtyPosition] = {&objectRow};
    m_objectRefs[row.m_rowKey] = std::move(object);
    m_held.push_back(row.m_rowKey);
    std::pmr::polymorphic_allocator<RowState>(&m_memory).delete_object(&row);
}

void PendingChanges::releaseUnheld(std::vector<std::shared_ptr<ManagedObject>>& released)
{
    std::pmr::polymorphic_allocator<RowState> allocator(&m_memory);
    size_t kept = 0;
    for (uint64_t key : m_held) {
        RowState* row = find(key);
        if (!row || !row->m_isObject)
            continue;
        auto held = m_objectRefs.find(key);
        // Only the owning context's queue makes new references to its objects, and it is the
        // one asking, so an object held by the change set alone stays unheld.
        if (held == m_objectRefs.end() || held->second.use_count() != 1) {
            m_held[kept++] = key;
            continue;
        }
        RowState* bare = allocator.new_object<RowState>();
        bare->m_rowEntity = row->m_rowEntity;
        bare->m_primaryKey = row->m_primaryKey;
        bare->m_rowKey = row->m_rowKey;
        bare->m_values = std::move(row->m_values);
        bare->m_values.shrinkToFit();
        bare->m_changed = std::move(row->m_changed);
        bare->m_dirtyPosition = row->m_dirtyPosition;
        bare->m_state = row->m_state;
        bare->m_fault = row->m_fault;
        bare->m_missing = row->m_missing;
        row->m_state = 0;
        m_objects.replace(bare);
        m_byEntity[row->m_rowEntity->index()][row->m_dirtyPosition].row = bare;
        released.push_back(std::move(held->second));
        m_objectRefs.erase(held);
    }
    m_held.resize(kept);
}

void PendingChanges::remove(RowState& row)
{
    if (!m_objects.erase(row.m_rowKey))
        return;
    auto& list = m_byEntity[row.m_rowEntity->index()];
    size_t position = row.m_dirtyPosition;
    if (position + 1 != list.size()) {
        list[position] = list.back();
        list[position].row->m_dirtyPosition = uint32_t(position);
    }
    list.pop_back();
    if (row.m_isObject)
        m_objectRefs.erase(row.m_rowKey);
    else
        std::pmr::polymorphic_allocator<RowState>(&m_memory).delete_object(&row);
}

std::shared_ptr<ManagedObject> PendingChanges::Entry::object() const
{
    return row->m_isObject ? ObjectAccess::shared(*row) : nullptr;
}

PendingChanges::ValueIndex* PendingChanges::index(uint32_t entity, size_t slot)
{
    for (ValueIndex& index : m_indexes)
        if (index.entity == entity && index.slot == slot)
            return &index;
    return nullptr;
}

RowState* PendingChanges::current(const ValueIndex& index, uint64_t key, size_t hash) const
{
    RowState* row = find(key);
    return row && equalityHash(row->m_values[index.slot]) == hash ? row : nullptr;
}

void PendingChanges::addToIndex(ValueIndex& index, size_t hash, uint64_t key)
{
    auto place = [&](size_t h, uint64_t k) {
        uint32_t& head = index.buckets[h & (index.buckets.size() - 1)];
        index.links.push_back({k, h, head});
        head = uint32_t(index.links.size() - 1);
    };
    if (index.links.size() + 1 > index.buckets.size()) {
        // Grown (or rebuilt in place) with the keys that still hold: rows still pending whose
        // value still has the hash; at most half as many keys as buckets.
        std::vector<ValueIndex::Link> old;
        old.swap(index.links);
        std::vector<std::pair<size_t, uint64_t>> live;
        live.reserve(old.size());
        for (const ValueIndex::Link& link : old)
            if (current(index, link.key, link.hash))
                live.emplace_back(link.hash, link.key);
        size_t size = 64;
        while (size < (live.size() + 1) * 2)
            size *= 2;
        index.buckets.assign(size, ValueIndex::End);
        index.links.reserve(size);
        for (const auto& [h, k] : live)
            place(h, k);
    }
    place(hash, key);
}

void PendingChanges::indexRow(const RowState& row)
{
    for (ValueIndex& index : m_indexes)
        if (index.entity == row.m_rowEntity->index())
            if (auto hash = equalityHash(row.m_values[index.slot]))
                addToIndex(index, *hash, row.m_rowKey);
}

void PendingChanges::noteValue(const RowState& row, size_t slot)
{
    if (m_indexes.empty())
        return;
    if (ValueIndex* found = index(row.m_rowEntity->index(), slot))
        if (auto hash = equalityHash(row.m_values[slot]))
            addToIndex(*found, *hash, row.m_rowKey);
}

void PendingChanges::noteValues(const RowState& row)
{
    indexRow(row);
}

void PendingChanges::candidates(uint32_t entity, size_t slot, const Foundation::Value& value,
                                std::vector<RowState*>& out)
{
    const auto& list = m_byEntity[entity];
    auto hash = equalityHash(value);
    if (!hash || list.size() < IndexThreshold) {
        for (const Entry& entry : list)
            out.push_back(entry.row);
        return;
    }
    ValueIndex* found = index(entity, slot);
    if (!found) {
        found = &m_indexes.emplace_back(ValueIndex{entity, slot, {}, {}});
        for (const Entry& entry : list)
            if (auto h = equalityHash(entry.row->m_values[slot]))
                addToIndex(*found, *h, entry.row->m_rowKey);
    }
    const auto& buckets = found->buckets;
    if (buckets.empty())
        return;
    size_t first = out.size();
    for (uint32_t at = buckets[*hash & (buckets.size() - 1)]; at != ValueIndex::End;) {
        const ValueIndex::Link& link = found->links[at];
        if (link.hash == *hash)
            if (RowState* row = current(*found, link.key, *hash))
                out.push_back(row);
        at = link.next;
    }
    // A row whose value was written more than once may be found more than once.
    if (out.size() - first > 1) {
        std::sort(out.begin() + long(first), out.end());
        out.erase(std::unique(out.begin() + long(first), out.end()), out.end());
    }
}

void PendingChanges::candidates(uint32_t entity, size_t slot, const Foundation::Array& values,
                                std::vector<RowState*>& out)
{
    const auto& list = m_byEntity[entity];
    bool indexable = list.size() >= IndexThreshold && values.size() < list.size() &&
                     std::all_of(values.begin(), values.end(),
                                 [](const Foundation::Value& v) { return equalityHash(v).has_value(); });
    if (!indexable) {
        for (const Entry& entry : list)
            out.push_back(entry.row);
        return;
    }
    size_t first = out.size();
    for (const Foundation::Value& value : values)
        candidates(entity, slot, value, out);
    // Values of equal hashes find the same rows.
    if (out.size() - first > 1) {
        std::sort(out.begin() + long(first), out.end());
        out.erase(std::unique(out.begin() + long(first), out.end()), out.end());
    }
}

void PendingChanges::setPair(int join, int64_t source, int64_t target, bool present)
{
    if (m_joins.size() <= size_t(join))
        m_joins.resize(size_t(join) + 1);
    Join& links = m_joins[size_t(join)];
    links.changes.push_back({source, target, present});
    ++m_joinChanges;
    // The lookups are kept up only once a reader asked for them.
    if (links.bySource)
        links.bySource->insert_or_assign({source, target}, present);
    if (links.byTarget)
        links.byTarget->insert_or_assign({target, source}, present);
}

const PendingChanges::PairMap* PendingChanges::pairs(int join, bool bySource) const
{
    if (m_joins.size() <= size_t(join))
        return nullptr;
    const Join& links = m_joins[size_t(join)];
    std::optional<PairMap>& lookup = bySource ? links.bySource : links.byTarget;
    if (!lookup) {
        lookup.emplace();
        for (const LinkChange& change : links.changes)
            if (bySource)
                lookup->insert_or_assign({change.source, change.target}, change.present);
            else
                lookup->insert_or_assign({change.target, change.source}, change.present);
    }
    return &*lookup;
}

bool PendingChanges::hasJoinChanges(int join) const
{
    return m_joins.size() > size_t(join) && !m_joins[size_t(join)].changes.empty();
}

void PendingChanges::destroyRows()
{
    std::pmr::polymorphic_allocator<RowState> allocator(&m_memory);
    for (auto& list : m_byEntity) {
        for (Entry& entry : list)
            if (!entry.row->m_isObject)
                allocator.delete_object(entry.row);
        list.clear();
    }
    m_objectRefs.clear();
}

void PendingChanges::clear()
{
    destroyRows();
    m_indexes.clear();
    m_objects.clear();
    m_memory.release();
    m_held.clear();
    m_joins.clear();
    m_joinChanges = 0;
}

} // namespace CoreData
