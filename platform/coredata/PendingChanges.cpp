#include "platform/coredata/PendingChanges.h"

#include "platform/coredata/ObjectAccess.h"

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

ManagedObject* PendingChanges::find(uint64_t key) const
{
    auto it = m_objects.find(key);
    return it == m_objects.end() ? nullptr : it->second;
}

void PendingChanges::add(const std::shared_ptr<ManagedObject>& object)
{
    uint64_t key = ObjectAccess::rowKey(*object);
    if (!m_objects.emplace(key, object.get()).second)
        return;
    uint32_t entity = object->entity().index();
    auto& list = m_byEntity[entity];
    ObjectAccess::position(*object) = list.size();
    list.push_back(object);
    for (auto& [indexKey, index] : m_indexes) {
        if ((indexKey >> 32) != entity)
            continue;
        size_t slot = size_t(indexKey & 0xffffffff);
        if (auto hash = equalityHash(ObjectAccess::values(*object)[slot]))
            index[*hash].push_back(key);
    }
}

void PendingChanges::remove(ManagedObject& object)
{
    uint64_t key = ObjectAccess::rowKey(object);
    if (!m_objects.erase(key))
        return;
    auto& list = m_byEntity[object.entity().index()];
    size_t position = ObjectAccess::position(object);
    if (position + 1 != list.size()) {
        list[position] = std::move(list.back());
        ObjectAccess::position(*list[position]) = position;
    }
    list.pop_back();
}

void PendingChanges::noteValue(const ManagedObject& object, size_t slot)
{
    if (m_indexes.empty())
        return;
    auto it = m_indexes.find(indexKey(object.entity().index(), slot));
    if (it == m_indexes.end())
        return;
    if (auto hash = equalityHash(ObjectAccess::values(object)[slot]))
        it->second[*hash].push_back(ObjectAccess::rowKey(object));
}

void PendingChanges::candidates(uint32_t entity, size_t slot, const Foundation::Value& value,
                                std::vector<ManagedObject*>& out)
{
    const auto& list = m_byEntity[entity];
    auto hash = equalityHash(value);
    if (!hash || list.size() < IndexThreshold) {
        for (const auto& object : list)
            out.push_back(object.get());
        return;
    }
    auto [it, created] = m_indexes.try_emplace(indexKey(entity, slot));
    if (created)
        for (const auto& object : list)
            if (auto h = equalityHash(ObjectAccess::values(*object)[slot]))
                it->second[*h].push_back(ObjectAccess::rowKey(*object));
    auto found = it->second.find(*hash);
    if (found == it->second.end())
        return;
    // Keys may repeat (a value set twice) or be stale (the object changed or left).
    auto& keys = found->second;
    size_t kept = 0;
    for (uint64_t key : keys) {
        ManagedObject* object = find(key);
        if (!object || equalityHash(ObjectAccess::values(*object)[slot]) != hash)
            continue;
        bool seen = false;
        for (size_t i = 0; i < kept && !seen; ++i)
            seen = keys[i] == key;
        if (seen)
            continue;
        keys[kept++] = key;
        out.push_back(object);
    }
    keys.resize(kept);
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

void PendingChanges::clear()
{
    // The lookups go (with the buckets they hold) before their memory is handed back.
    decltype(m_objects)(&m_memory).swap(m_objects);
    decltype(m_indexes)(&m_memory).swap(m_indexes);
    m_memory.release();
    for (auto& list : m_byEntity)
        list.clear();
    m_joins.clear();
    m_joinChanges = 0;
}

} // namespace CoreData
