// Saving, resetting and merging of ManagedObjectContext.
#include "platform/coredata/CoreDataErrors.h"
#include "platform/coredata/ManagedObjectContext.h"
#include "platform/coredata/detail/ObjectAccess.h"
#include "platform/coredata/detail/PendingChanges.h"
#include "platform/coredata/detail/SQLiteStore.h"

#include <map>
#include <thread>

namespace CoreData {

using Foundation::Value;

namespace {

Foundation::ErrorPtr validationError(int64_t code, const std::string& description,
                                     const ManagedObject& object, const std::string& key)
{
    return Foundation::Error::create(
        Foundation::CocoaErrorDomain, code,
        Foundation::Dictionary{{Foundation::LocalizedDescriptionKey, description},
                               {ValidationKeyErrorKey, key},
                               {ValidationObjectErrorKey, Value(std::const_pointer_cast<ManagedObject>(
                                                              object.self<ManagedObject>()))}});
}

template <class F> void forEachPending(const PendingChanges& pending, F&& body)
{
    for (const auto& list : pending.byEntity())
        for (const auto& entry : list)
            body(entry);
}

} // namespace

Foundation::ErrorPtr ManagedObjectContext::validate()
{
    // Reading relationships below never adds or drops pending rows (a bare row that has to
    // become an object takes its own place), so the lists are walked in place, by position.
    const auto& lists = m_pending->byEntity();
    for (size_t e = 0; e < lists.size(); ++e)
        for (size_t i = 0; i < lists[e].size(); ++i) {
            RowState& row = *lists[e][i].row;
            const EntityDescription& entity = *row.m_rowEntity;
            if (row.isDeleted()) {
                if (row.isInserted())
                    continue;
                for (const Property& p : entity.properties()) {
                    if (p.isAttribute() || p.relationship->deleteRule != DeleteRule::Deny)
                        continue;
                    auto object = row.m_isObject ? ObjectAccess::shared(row) : materialize(row);
                    bool related =
                        p.isToOne() ? !object->m_values[p.slot].isNull() : !toManyKeys(*object, p).empty();
                    if (related)
                        return validationError(ValidationRelationshipDeniedDeleteError,
                                               "The object cannot be deleted while \"" + p.name +
                                                   "\" is not empty.",
                                               *object, p.name);
                }
                continue;
            }
            for (size_t slot = 0; slot < entity.valueSlotCount(); ++slot) {
                const Property& p = entity.valueSlotProperty(slot);
                bool optional = p.isAttribute() ? p.attribute->optional : p.relationship->optional;
                if (!optional && row.m_values[slot].isNull()) {
                    auto object = row.m_isObject ? ObjectAccess::shared(row) : materialize(row);
                    return validationError(ValidationMissingMandatoryPropertyError,
                                           "\"" + p.name + "\" is a required value.", *object, p.name);
                }
            }
        }
    return nullptr;
}

Foundation::Dictionary ManagedObjectContext::changeInfo()
{
    // Bare rows become objects first, each in its own place, so the lists keep their order.
    const auto& lists = m_pending->byEntity();
    for (const auto& list : lists)
        for (size_t i = 0; i < list.size(); ++i)
            if (!list[i].row->m_isObject)
                materialize(*list[i].row);
    Foundation::Array inserted, updated, deleted;
    size_t counts[3] = {0, 0, 0};
    forEachPending(*m_pending, [&](const PendingChanges::Entry& e) {
        if (!(e.row->isInserted() && e.row->isDeleted()))
            ++counts[e.row->isDeleted() ? 2 : e.row->isInserted() ? 0 : 1];
    });
    inserted.reserve(counts[0]);
    updated.reserve(counts[1]);
    deleted.reserve(counts[2]);
    forEachPending(*m_pending, [&](const PendingChanges::Entry& e) {
        const RowState& o = *e.row;
        if (o.isInserted() && o.isDeleted())
            return;
        (o.isDeleted() ? deleted : o.isInserted() ? inserted : updated).push_back(Value(e.object()));
    });
    return Foundation::Dictionary{{InsertedObjectsKey, Value(std::move(inserted))},
                                  {UpdatedObjectsKey, Value(std::move(updated))},
                                  {DeletedObjectsKey, Value(std::move(deleted))}};
}

bool ManagedObjectContext::save(Foundation::ErrorPtr* error)
{
    ensurePending();
    if (!hasChanges())
        return true;
    auto self = this->self<ManagedObjectContext>();
    auto& center = Foundation::NotificationCenter::defaultCenter();
    // As on the platform, the will-save notification lists nothing: listing the objects would
    // make one of every row taken in from a child.
    center.post(ManagedObjectContextWillSaveNotification, Value(self));
    if (auto failure = validate()) {
        if (error)
            *error = failure;
        return false;
    }
    if (m_parent) {
        auto parent = m_parent;
        // Values made on this thread are shared with the parent when it takes them in on this
        // thread too; across threads they are copied, so each thread frees only memory it
        // allocated (freeing another thread's memory while that thread allocates makes both wait
        // on its heap's lock, which costs more than the copy).
        auto saver = std::this_thread::get_id();
        parent->performBlockAndWait([&] { parent->absorb(*this, std::this_thread::get_id() == saver); });
    } else if (!writeToStore(error)) {
        return false;
    }
    // The saved objects are listed only for an observer of the did-save notification (its rows
    // taken in from a child become objects for it).
    Value sender(self);
    bool observed = center.hasObserver(ManagedObjectContextDidSaveNotification, sender);
    Foundation::Dictionary info;
    if (observed)
        info = changeInfo();
    std::vector<uint64_t> kept;
    std::unique_ptr<PendingChanges> saved = clearChanges(kept);
    if (observed)
        center.post(ManagedObjectContextDidSaveNotification, sender, std::move(info));
    if (m_releaseSavedWithContext) {
        m_savedChanges.push_back(std::move(saved));
        return true;
    }
    // Saved objects that nobody holds go with the change set; their registrations go now rather
    // than in a sweep of every registration later.
    saved.reset();
    forgetReleased(kept);
    return true;
}

void ManagedObjectContext::absorb(ManagedObjectContext& child, bool shareValues)
{
    ensurePending();
    // The child waits for this while its save runs, so its pending lists are read in place.
    const PendingChanges& theirs = *child.m_pending;

    // Updated rows take the child's changed properties over this context's own view of the
    // rest, so the faults this context holds for them are loaded first, a batch per entity. A
    // row this context holds nothing for takes the child's whole view (read through this one).
    std::map<const EntityDescription*, std::vector<int64_t>> toLoad;
    forEachPending(theirs, [&](const PendingChanges::Entry& e) {
        const RowState& c = *e.row;
        if (c.isInserted() || c.isDeleted())
            return;
        if (auto mine = registered(c.m_rowKey); mine && mine->m_fault)
            toLoad[c.m_rowEntity].push_back(c.m_primaryKey);
    });
    for (const auto& batch : toLoad) {
        const EntityDescription* entity = batch.first;
        loadRows(
            *entity, batch.second,
            [&](int64_t key, SlotValues* values) {
                auto mine = registered(ManagedObjectID::rowKey(entity->index(), key));
                if (mine && mine->m_fault && values)
                    fill(*mine, std::move(*values));
            },
            nullptr);
    }

    // Every change applied under one lock. Rows this context holds no object for become bare
    // rows of its change set: no object is made for them unless something asks for one.
    {
        std::lock_guard lock(m_mutex);
        m_pending->reserve(theirs.objectCount(), theirs);
        forEachPending(theirs, [&](const PendingChanges::Entry& e) {
            const RowState& c = *e.row;
            if (c.isInserted() && c.isDeleted())
                return;
            std::shared_ptr<ManagedObject> holder;
            RowState* m = rowFor(c.m_rowKey, holder);
            if (c.isDeleted()) {
                if (!m) {
                    m_pending->addRow(*c.m_rowEntity, c.m_primaryKey, RowState::Deleted);
                } else if (m->isInserted()) {
                    // Never stored: it simply goes.
                    m_pending->remove(*m);
                    if (holder) {
                        holder->m_state = 0;
                        holder->m_missing = true;
                        holder->m_context = nullptr;
                        m_registered.erase(holder->m_rowKey);
                    }
                } else {
                    markChangedLocked(*m, RowState::Deleted);
                }
            } else if (c.isInserted() || !m || m->m_fault) {
                uint8_t state = c.isInserted() ? RowState::Inserted : RowState::Updated;
                bool bare = !m;
                if (bare)
                    m = &m_pending->addRow(*c.m_rowEntity, c.m_primaryKey, state);
                m->m_values = shareValues ? c.m_values : c.m_values.copy();
                m->m_fault = false;
                m->m_missing = false;
                markChangedLocked(*m, state);
                if (!m->m_changed.empty()) {
                    if (c.m_changed.empty())
                        m->m_changed.assign(m->m_changed.size());
                    else
                        m->m_changed = c.m_changed;
                }
                if (bare)
                    m_pending->noteValues(*m);
            } else if (!m->isDeleted()) {
                markChangedLocked(*m, RowState::Updated);
                for (size_t slot = 0; slot < c.m_changed.size(); ++slot) {
                    if (!c.m_changed[slot])
                        continue;
                    m->m_values.set(slot, c.m_values[slot]);
                    if (!m->m_changed.empty())
                        m->m_changed.set(slot);
                    m_pending->noteValue(*m, slot);
                }
            }
        });
        for (size_t join = 0; join < theirs.joinCount(); ++join)
            for (const auto& change : theirs.linkChanges(int(join)))
                m_pending->setPair(int(join), change.source, change.target, change.present);
    }
    forEachPending(theirs, [&](const PendingChanges::Entry& e) {
        if (!(e.row->isInserted() && e.row->isDeleted()))
            noteChange(e.row->m_rowEntity->index(), e.row->m_rowKey);
    });
    invalidateRelationships();
}

bool ManagedObjectContext::writeToStore(Foundation::ErrorPtr* error)
{
    auto sqlite = store();
    if (!sqlite) {
        if (error)
            *error =
                Foundation::Error::withDescription(Foundation::CocoaErrorDomain, PersistentStoreSaveError,
                                                   "This coordinator has no persistent stores.");
        return false;
    }
    SQLiteStore::Changes changes;
    changes.inserts.reserve(m_pending->objectCount());
    forEachPending(*m_pending, [&](const PendingChanges::Entry& e) {
        const RowState& o = *e.row;
        if (o.isInserted() && o.isDeleted())
            return;
        if (o.isDeleted())
            changes.deletes.emplace_back(o.m_rowEntity, o.m_primaryKey);
        else if (o.isInserted())
            changes.inserts.push_back({o.m_rowEntity, o.m_primaryKey, &o.m_values, nullptr});
        else if (!o.m_changed.empty())
            changes.updates.push_back({o.m_rowEntity, o.m_primaryKey, &o.m_values, &o.m_changed});
    });
    // Link changes are written in the order made, which leaves each link as its latest says.
    for (size_t join = 0; join < m_pending->joinCount(); ++join)
        for (const auto& change : m_pending->linkChanges(int(join)))
            changes.joins.push_back({int(join), change.source, change.target, change.present});
    return sqlite->write(changes, error);
}

std::unique_ptr<PendingChanges> ManagedObjectContext::clearChanges(std::vector<uint64_t>& kept)
{
    // The saved change set is swapped out under the lock and handed back to be freed after it,
    // so children reading through this context wait only for the swap. Its bare rows go with it.
    auto saved = std::make_unique<PendingChanges>(m_entities.size());
    {
        std::lock_guard lock(m_mutex);
        forEachPending(*m_pending, [&](const PendingChanges::Entry& e) {
            if (!e.row->m_isObject)
                return;
            ManagedObject& o = ObjectAccess::object(*e.row);
            if (o.isDeleted()) {
                m_registered.erase(o.m_rowKey);
                o.m_context = nullptr;
            } else {
                kept.push_back(o.m_rowKey);
            }
            o.m_state = 0;
            o.m_changed.clear();
        });
        std::swap(saved, m_pending);
    }
    return saved;
}

void ManagedObjectContext::forgetReleased(const std::vector<uint64_t>& keys)
{
    std::lock_guard lock(m_mutex);
    for (uint64_t key : keys)
        if (auto it = m_registered.find(key); it != m_registered.end() && it->second.expired())
            m_registered.erase(it);
}

void ManagedObjectContext::reset()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_pending) {
            forEachPending(*m_pending, [](const PendingChanges::Entry& e) {
                e.row->m_state = 0;
                e.row->m_changed.clear();
            });
            m_pending->clear();
        }
    }
    detachAll();
    invalidateRelationships();
    noteEverythingChanged();
}

void ManagedObjectContext::mergeChangesFromContextDidSaveNotification(
    const Foundation::Notification& notification)
{
    performBlockAndWait([&] {
        ensurePending();
        const ManagedObjectModel& model = requireModel();
        auto each = [&](const char* key, const auto& body) {
            for (const Value& v : notification.userInfo[key].array())
                if (auto object = v.objectAs<ManagedObject>(); object && &object->entity().model() == &model)
                    body(*object);
        };
        each(UpdatedObjectsKey, [&](const ManagedObject& theirs) {
            std::shared_ptr<ManagedObject> holder;
            if (RowState* mine = rowFor(theirs.m_rowKey, holder);
                mine && !mine->m_fault && !mine->isDeleted() && !theirs.m_fault) {
                std::lock_guard lock(m_mutex);
                // This context's own unsaved changes stay; the rest takes the saved values.
                for (size_t slot = 0; slot < mine->m_values.size(); ++slot)
                    if (!(mine->isUpdated() && !mine->m_changed.empty() && mine->m_changed[slot]))
                        mine->m_values.set(slot, theirs.m_values[slot]);
            }
            noteChange(theirs.entity().index(), theirs.m_rowKey);
        });
        each(InsertedObjectsKey,
             [&](const ManagedObject& theirs) { noteChange(theirs.entity().index(), theirs.m_rowKey); });
        each(DeletedObjectsKey, [&](const ManagedObject& theirs) {
            std::shared_ptr<ManagedObject> holder;
            if (RowState* mine = rowFor(theirs.m_rowKey, holder); mine && !mine->isDeleted()) {
                std::lock_guard lock(m_mutex);
                if (mine->m_state)
                    m_pending->remove(*mine);
                if (holder) {
                    holder->m_state = 0;
                    holder->m_context = nullptr;
                    m_registered.erase(holder->m_rowKey);
                }
            }
            noteChange(theirs.entity().index(), theirs.m_rowKey);
        });
        invalidateRelationships();
    });
}

} // namespace CoreData
