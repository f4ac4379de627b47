#include "platform/coredata/detail/FetchExecutor.h"

#include "platform/coredata/detail/FetchOrder.h"
#include "platform/coredata/detail/FetchPlan.h"
#include "platform/coredata/detail/ObjectAccess.h"
#include "platform/coredata/detail/PendingChanges.h"
#include "platform/coredata/detail/SQLiteStore.h"
#include "platform/coredata/detail/SlotMatcher.h"
#include "platform/coredata/detail/StoreRows.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/Log.h"

#include <algorithm>

namespace CoreData {

using Foundation::Value;
using Property = EntityDescription::Property;

// The pending rows of the chain that may match, nearest layer first.
struct FetchExecutor::Pending {
    // A row of an ancestor's layer, copied: a nearer layer's version hides it (dropped).
    struct Foreign {
        size_t level;
        uint64_t key;
        int64_t primaryKey;
        bool deleted;
        bool dropped = false;
        SlotValues values;
    };
    // The entity's pending rows in the whole chain, matching or not.
    size_t total = 0;
    // This context's rows: its objects, and bare rows that become objects once the chain's
    // locks are let go.
    std::vector<std::shared_ptr<ManagedObject>> own;
    std::vector<RowState*> ownBare;
    std::vector<Foreign> foreign;
    // Pending rows are first tested on their values (equalities, and a predicate of slot
    // tests), so rows that cannot match are neither copied nor made objects of. Made at the
    // first row tested.
    std::optional<SlotMatcher> slotMatcher;
    bool matcherBuilt = false;
};

const EntityDescription* FetchExecutor::entityFor(const FetchRequest& request, Foundation::ErrorPtr* error)
{
    const EntityDescription* entity = m_context.requireModel().entityNamed(request.entityName());
    if (!entity)
        Foundation::Exception::raise(Foundation::InvalidArgumentException,
                                     "executeFetchRequest: no entity named \"" + request.entityName() + "\"");
    return entity;
}

bool FetchExecutor::run(const Spec& spec, std::vector<Entry>& out, Foundation::ErrorPtr* error)
{
    auto contexts = m_context.chain();
    auto store = m_context.store();
    FetchPlan plan(spec, store.get(),
                   [&](const Property& relationship) { return linksSettled(contexts, relationship); });
    Pending pending;
    gatherPending(spec, plan, contexts, pending);
    StoreRows rows(*spec.entity, plan);
    if (store) {
        if (!rows.read(*store, spec, plan, pending.total, error))
            return false;
        if (pending.total)
            excludePendingRows(*spec.entity, contexts, rows);
    }
    std::vector<Entry> entries = matchingEntries(spec, plan, pending, rows);
    // The entries' order when sorted by descriptors: places in `entries`.
    std::vector<uint32_t> order;
    if (plan.sorts.empty()) {
        std::sort(entries.begin(), entries.end(),
                  [](const Entry& a, const Entry& b) { return a.key < b.key; });
    } else {
        readSortValues(plan, entries);
        order = FetchOrder(plan.sorts, rows, entries).sorted();
    }
    takeRange(entries, order, spec.offset, spec.limit, out);
    if (plan.batched)
        makeBatchedFaults(*spec.entity, spec.batchSize, out);
    return true;
}

bool FetchExecutor::linksSettled(const std::vector<ManagedObjectContext*>& contexts,
                                 const Property& relationship) const
{
    bool settled = true;
    for (ManagedObjectContext* context : contexts)
        context->withPending([&](PendingChanges& pending) {
            if (pending.count(relationship.destination->index()) ||
                (relationship.isManyToMany() && pending.hasJoinChanges(relationship.joinIndex)))
                settled = false;
        });
    return settled;
}

void FetchExecutor::gatherPending(const Spec& spec, const FetchPlan& plan,
                                  const std::vector<ManagedObjectContext*>& contexts, Pending& out) const
{
    const EntityDescription& entity = *spec.entity;
    const uint32_t entityIndex = entity.index();
    auto equalitiesHold = [&](const RowState& row) {
        for (const auto& [slot, value] : spec.equalities)
            if (!(row.m_values[slot] == value))
                return false;
        return true;
    };
    auto mayMatch = [&](const RowState& row) {
        if (!equalitiesHold(row))
            return false;
        if (!spec.predicate)
            return true;
        if (!out.matcherBuilt) {
            out.matcherBuilt = true;
            if (!plan.equalityTerms.empty())
                out.slotMatcher.emplace(plan.equalityTerms);
            else if (out.slotMatcher.emplace(entity, *spec.predicate); !out.slotMatcher->usable())
                out.slotMatcher.reset();
        }
        return !out.slotMatcher || out.slotMatcher->matches(row);
    };
    const auto& members = plan.members;
    const auto& hint = plan.hint;
    std::vector<RowState*> candidates;
    for (size_t level = 0; level < contexts.size(); ++level) {
        contexts[level]->withPending([&](PendingChanges& pending) {
            out.total += pending.count(entityIndex);
            if (!pending.count(entityIndex))
                return;
            candidates.clear();
            // A batch of values is looked up value by value (when there are fewer of them than
            // rows), rather than by an equality beside it, which may hold for every row (a type
            // all share) and would index a slot of one value.
            if (members)
                pending.candidates(entityIndex, members->first, *members->second, candidates);
            else if (hint)
                pending.candidates(entityIndex, hint->first, hint->second, candidates);
            else
                for (const auto& e : pending.entries(entityIndex))
                    candidates.push_back(e.row);
            for (RowState* o : candidates) {
                // A deleted row matches nothing; a nearer layer hides a farther one by its key alone.
                if (o->isDeleted() || !mayMatch(*o))
                    continue;
                if (level > 0)
                    out.foreign.push_back(
                        {level, o->m_rowKey, o->m_primaryKey, false, false, o->m_values.copy()});
                else if (o->m_isObject)
                    out.own.push_back(ObjectAccess::shared(*o));
                else
                    out.ownBare.push_back(o);
            }
        });
    }
    // A nearer layer's version of a row hides a farther one.
    for (size_t level = 0; level + 1 < contexts.size() && !out.foreign.empty(); ++level)
        contexts[level]->withPending([&](PendingChanges& pending) {
            for (Pending::Foreign& f : out.foreign)
                if (f.level > level && pending.find(f.key))
                    f.dropped = true;
        });
}

void FetchExecutor::excludePendingRows(const EntityDescription& entity,
                                       const std::vector<ManagedObjectContext*>& contexts,
                                       StoreRows& rows) const
{
    const uint32_t entityIndex = entity.index();
    for (ManagedObjectContext* context : contexts)
        context->withPending([&](PendingChanges& pending) {
            if (!pending.count(entityIndex))
                return;
            for (StoreRows::Row& row : rows.rows)
                if (!row.excluded && pending.find(ManagedObjectID::rowKey(entityIndex, row.key)))
                    row.excluded = true;
        });
}

std::vector<FetchExecutor::Entry> FetchExecutor::matchingEntries(const Spec& spec, const FetchPlan& plan,
                                                                 Pending& pending, StoreRows& rows)
{
    const EntityDescription& entity = *spec.entity;
    // What passed the tests above matches when they said all there is to say; the rest is
    // evaluated on the objects.
    const bool tested = !spec.predicate || pending.slotMatcher.has_value();
    auto matches = [&](const std::shared_ptr<ManagedObject>& object) {
        return tested || spec.predicate->evaluateWithObject(Value(object));
    };
    // This context's bare rows that may match become objects (making one takes the lock the
    // walk of the chain held).
    for (RowState* row : pending.ownBare)
        pending.own.push_back(m_context.materialize(*row));
    auto refresh = [&](ManagedObject& object, SlotValues values) {
        if (object.m_state != 0)
            return;
        if (!object.m_fault) {
            for (size_t s = 0; s < values.size(); ++s)
                if (entity.valueSlotProperty(s).isToOne() && !(object.m_values[s] == values[s])) {
                    m_context.invalidateRelationships();
                    break;
                }
        }
        m_context.fill(object, std::move(values));
    };

    std::vector<Entry> entries;
    entries.reserve(pending.own.size() + pending.foreign.size() + rows.rows.size());
    for (auto& object : pending.own)
        if (!object->isDeleted() && matches(object))
            entries.push_back({object->m_primaryKey, object, {}});
    for (Pending::Foreign& f : pending.foreign) {
        if (f.dropped || f.deleted)
            continue;
        auto object = m_context.objectFor(entity, f.primaryKey);
        refresh(*object, std::move(f.values));
        if (matches(object))
            entries.push_back({f.primaryKey, object, {}});
    }
    for (size_t n = 0; n < rows.rows.size(); ++n) {
        StoreRows::Row& row = rows.rows[n];
        if (row.excluded)
            continue;
        if (plan.keysOnly) {
            entries.push_back({row.key, nullptr, {}, uint32_t(n)});
            continue;
        }
        auto object = m_context.objectFor(entity, row.key);
        refresh(*object, std::move(row.slots));
        bool keep = true;
        for (const auto& residual : plan.residual)
            if (!residual.evaluateWithObject(Value(object))) {
                keep = false;
                break;
            }
        if (keep)
            entries.push_back({row.key, object, {}});
    }
    return entries;
}

void FetchExecutor::readSortValues(const FetchPlan& plan, std::vector<Entry>& entries)
{
    const auto& sorts = plan.sorts;
    for (Entry& e : entries) {
        if (!e.object)
            continue;
        e.sortValues.clear();
        for (size_t i = 0; i < sorts.size(); ++i) {
            if (plan.plainSorts) {
                m_context.fireFault(*e.object);
                e.sortValues.push_back(e.object->m_values[plan.sortSlots[i]]);
            } else {
                e.sortValues.push_back(valueForKeyPath(Value(e.object), sorts[i].key()));
            }
        }
    }
}

void FetchExecutor::takeRange(std::vector<Entry>& entries, const std::vector<uint32_t>& order, size_t offset,
                              size_t limit, std::vector<Entry>& out)
{
    // The entries asked for are moved once, straight into their places in `out`.
    size_t begin = std::min(offset, entries.size());
    size_t end = limit ? std::min(entries.size(), begin + limit) : entries.size();
    if (order.empty()) {
        out.assign(std::make_move_iterator(entries.begin() + long(begin)),
                   std::make_move_iterator(entries.begin() + long(end)));
    } else {
        out.clear();
        out.reserve(end - begin);
        for (size_t n = begin; n < end; ++n)
            out.push_back(std::move(entries[order[n]]));
    }
}

void FetchExecutor::makeBatchedFaults(const EntityDescription& entity, size_t batchSize,
                                      std::vector<Entry>& out)
{
    // Rows read without their values become faults that load a batch at a time.
    std::vector<int64_t> keys;
    for (const Entry& e : out)
        if (!e.object)
            keys.push_back(e.key);
    std::vector<std::shared_ptr<ManagedObject>> made;
    m_context.objectsFor(entity, keys, made);
    for (size_t i = 0, next = 0; i < out.size(); ++i)
        if (!out[i].object)
            out[i].object = std::move(made[next++]);
    for (size_t start = 0; start < out.size(); start += batchSize) {
        size_t stop = std::min(out.size(), start + batchSize);
        auto batch = std::make_shared<std::vector<uint64_t>>();
        batch->reserve(stop - start);
        for (size_t i = start; i < stop; ++i) {
            Entry& e = out[i];
            if (e.object->m_fault && !e.object->m_batch) {
                batch->push_back(e.object->m_rowKey);
                e.object->m_batch = batch;
            }
        }
    }
}

std::optional<std::vector<std::shared_ptr<ManagedObject>>> FetchExecutor::objects(const FetchRequest& request,
                                                                                  Foundation::ErrorPtr* error)
{
    Spec spec;
    spec.entity = entityFor(request, error);
    spec.predicate = request.predicate() ? &*request.predicate() : nullptr;
    spec.sorts = &request.sortDescriptors();
    spec.limit = request.fetchLimit();
    spec.offset = request.fetchOffset();
    spec.batchSize =
        request.resultType() == FetchRequest::ResultType::ManagedObject ? request.fetchBatchSize() : 0;
    std::vector<Entry> entries;
    if (!run(spec, entries, error))
        return std::nullopt;
    std::vector<std::shared_ptr<ManagedObject>> out;
    out.reserve(entries.size());
    for (auto& e : entries)
        out.push_back(e.object ? std::move(e.object) : m_context.objectFor(*spec.entity, e.key));
    return out;
}

std::optional<size_t> FetchExecutor::count(const FetchRequest& request, Foundation::ErrorPtr* error)
{
    Spec spec;
    spec.entity = entityFor(request, error);
    spec.predicate = request.predicate() ? &*request.predicate() : nullptr;
    spec.mode = Spec::Mode::Keys;
    spec.limit = request.fetchLimit();
    spec.offset = request.fetchOffset();
    std::vector<Entry> entries;
    if (!run(spec, entries, error))
        return std::nullopt;
    return entries.size();
}

std::vector<int64_t> FetchExecutor::relatedKeys(const EntityDescription& entity, size_t slot, int64_t key)
{
    Spec spec;
    spec.entity = &entity;
    spec.mode = Spec::Mode::Keys;
    spec.equalities.emplace_back(slot, Value(key));
    std::vector<Entry> entries;
    Foundation::ErrorPtr error;
    if (!run(spec, entries, &error))
        Foundation::log("CoreData: could not read a relationship of %s: %@", entity.name().c_str(),
                        Value(error));
    std::vector<int64_t> keys;
    keys.reserve(entries.size());
    for (const auto& e : entries)
        keys.push_back(e.key);
    return keys;
}

} // namespace CoreData
