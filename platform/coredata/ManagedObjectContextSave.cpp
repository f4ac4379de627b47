// Saving, resetting and merging of ManagedObjectContext.
#include "platform/coredata/CoreDataErrors.h"
#include "platform/coredata/ManagedObjectContext.h"
#include "platform/coredata/PendingChanges.h"
#include "platform/coredata/SQLiteStore.h"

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
                               {ValidationObjectErrorKey, Value(std::const_pointer_cast<Foundation::Object>(
                                                              object.shared_from_this()))}});
}

template <class F> void forEachPending(const PendingChanges& pending, F&& body)
{
    for (const auto& list : pending.byEntity())
        for (const auto& object : list)
            body(object);
}

} // namespace

Foundation::ErrorPtr ManagedObjectContext::validate()
{
    // Reading relationships below never changes the pending lists, so they are walked in place.
    for (const auto& list : m_pending->byEntity())
        for (const auto& object : list) {
            const EntityDescription& entity = object->entity();
            if (object->isDeleted()) {
                if (object->isInserted())
                    continue;
                for (const Property& p : entity.properties()) {
                    if (p.isAttribute() || p.relationship->deleteRule != DeleteRule::Deny)
                        continue;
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
                if (!optional && object->m_values[slot].isNull())
                    return validationError(ValidationMissingMandatoryPropertyError,
                                           "\"" + p.name + "\" is a required value.", *object, p.name);
            }
        }
    return nullptr;
}

Foundation::Dictionary ManagedObjectContext::changeInfo() const
{
    Foundation::Array inserted, updated, deleted;
    size_t counts[3] = {0, 0, 0};
    forEachPending(*m_pending, [&](const std::shared_ptr<ManagedObject>& o) {
        if (!(o->isInserted() && o->isDeleted()))
            ++counts[o->isDeleted() ? 2 : o->isInserted() ? 0 : 1];
    });
    inserted.reserve(counts[0]);
    updated.reserve(counts[1]);
    deleted.reserve(counts[2]);
    forEachPending(*m_pending, [&](const std::shared_ptr<ManagedObject>& o) {
        if (o->isInserted() && o->isDeleted())
            return;
        (o->isDeleted() ? deleted : o->isInserted() ? inserted : updated).push_back(Value(o));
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
    auto self = std::static_pointer_cast<ManagedObjectContext>(shared_from_this());
    auto& center = Foundation::NotificationCenter::defaultCenter();
    Foundation::Dictionary info = changeInfo();
    size_t pendingBefore = m_pending->objectCount();
    center.post(ManagedObjectContextWillSaveNotification, Value(self), info);
    if (auto failure = validate()) {
        if (error)
            *error = failure;
        return false;
    }
    // Observers of the will-save notification may have changed objects.
    if (m_pending->objectCount() != pendingBefore)
        info = changeInfo();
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
    std::vector<uint64_t> saved = clearChanges();
    if (m_releaseSavedWithContext) {
        center.post(ManagedObjectContextDidSaveNotification, Value(self), info);
        m_savedChangeInfo.push_back(std::move(info));
        return true;
    }
    center.post(ManagedObjectContextDidSaveNotification, Value(self), std::move(info));
    // Saved objects that nobody holds went with the notification; their registrations go now
    // rather than in a sweep of every registration later.
    forgetReleased(saved);
    return true;
}

void ManagedObjectContext::absorb(ManagedObjectContext& child, bool shareValues)
{
    ensurePending();
    // The child waits for this while its save runs, so its pending lists are read in place.
    const PendingChanges& theirs = *child.m_pending;

    // Updated objects take the child's changed properties over this context's own view of the
    // rest, so the faults this context holds for them are loaded first, a batch per entity. An
    // object this context does not hold takes the child's whole view (read through this one).
    std::map<const EntityDescription*, std::vector<int64_t>> toLoad;
    forEachPending(theirs, [&](const std::shared_ptr<ManagedObject>& c) {
        if (c->isInserted() || c->isDeleted())
            return;
        if (auto mine = registered(c->m_rowKey); mine && mine->m_fault)
            toLoad[&c->entity()].push_back(c->m_primaryKey);
    });
    for (const auto& [entity, keys] : toLoad) {
        loadRows(
            *entity, keys,
            [&](int64_t key, SlotValues* values) {
                auto mine = registered(ManagedObjectID::rowKey(entity->index(), key));
                if (mine && mine->m_fault && values)
                    fill(*mine, std::move(*values));
            },
            nullptr);
    }

    // This context's objects for the child's, made before the lock is taken (making an object
    // runs its class's constructor), then every change applied under one lock.
    std::vector<std::shared_ptr<ManagedObject>> mine;
    mine.reserve(theirs.objectCount());
    forEachPending(theirs, [&](const std::shared_ptr<ManagedObject>& c) {
        if (c->isInserted() && c->isDeleted())
            mine.push_back(nullptr);
        else if (auto existing = registered(c->m_rowKey))
            mine.push_back(std::move(existing));
        else
            mine.push_back(newFault(c->entity(), c->m_primaryKey));
    });
    {
        std::lock_guard lock(m_mutex);
        m_pending->reserve(theirs.objectCount());
        m_registered.reserve(m_registered.size() + theirs.objectCount());
        size_t i = 0;
        forEachPending(theirs, [&](const std::shared_ptr<ManagedObject>& c) {
            const std::shared_ptr<ManagedObject>& m = mine[i++];
            if (!m)
                return;
            if (m->m_context != this)
                registerLocked(m);
            if (c->isDeleted()) {
                if (m->isInserted()) {
                    // Never stored: it simply goes.
                    m_pending->remove(*m);
                    m->m_state = 0;
                    m->m_missing = true;
                    m->m_context = nullptr;
                    m_registered.erase(m->m_rowKey);
                } else {
                    markChangedLocked(*m, ManagedObject::Deleted);
                }
            } else if (c->isInserted() || m->m_fault) {
                m->m_values = shareValues ? c->m_values : c->m_values.copy();
                m->m_fault = false;
                m->m_missing = false;
                markChangedLocked(*m, c->isInserted() ? ManagedObject::Inserted : ManagedObject::Updated);
                if (!m->m_changed.empty())
                    m->m_changed =
                        c->m_changed.empty() ? std::vector<bool>(m->m_changed.size(), false) : c->m_changed;
            } else if (!m->isDeleted()) {
                markChangedLocked(*m, ManagedObject::Updated);
                for (size_t slot = 0; slot < c->m_changed.size(); ++slot) {
                    if (!c->m_changed[slot])
                        continue;
                    m->m_values.mut(slot) = c->m_values[slot];
                    if (!m->m_changed.empty())
                        m->m_changed[slot] = true;
                    m_pending->noteValue(*m, slot);
                }
            }
        });
        for (size_t join = 0; join < theirs.joinCount(); ++join)
            for (const auto& change : theirs.linkChanges(int(join)))
                m_pending->setPair(int(join), change.source, change.target, change.present);
    }
    forEachPending(theirs, [&](const std::shared_ptr<ManagedObject>& c) {
        if (!(c->isInserted() && c->isDeleted()))
            noteChange(c->entity().index(), c->m_rowKey);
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
    forEachPending(*m_pending, [&](const std::shared_ptr<ManagedObject>& o) {
        if (o->isInserted() && o->isDeleted())
            return;
        if (o->isDeleted())
            changes.deletes.emplace_back(&o->entity(), o->m_primaryKey);
        else if (o->isInserted())
            changes.inserts.push_back({&o->entity(), o->m_primaryKey, o->m_values.data(), nullptr});
        else if (!o->m_changed.empty())
            changes.updates.push_back({&o->entity(), o->m_primaryKey, o->m_values.data(), &o->m_changed});
    });
    // Link changes are written in the order made, which leaves each link as its latest says.
    for (size_t join = 0; join < m_pending->joinCount(); ++join)
        for (const auto& change : m_pending->linkChanges(int(join)))
            changes.joins.push_back({int(join), change.source, change.target, change.present});
    return sqlite->write(changes, error);
}

std::vector<uint64_t> ManagedObjectContext::clearChanges()
{
    // The saved change set is swapped out under the lock and freed after it, so children
    // reading through this context wait only for the swap.
    auto saved = std::make_unique<PendingChanges>(m_entities.size());
    std::vector<uint64_t> kept;
    kept.reserve(m_pending->objectCount());
    {
        std::lock_guard lock(m_mutex);
        forEachPending(*m_pending, [&](const std::shared_ptr<ManagedObject>& o) {
            if (o->isDeleted()) {
                m_registered.erase(o->m_rowKey);
                o->m_context = nullptr;
            } else {
                kept.push_back(o->m_rowKey);
            }
            o->m_state = 0;
            o->m_changed.clear();
        });
        std::swap(saved, m_pending);
    }
    return kept;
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
            forEachPending(*m_pending, [](const std::shared_ptr<ManagedObject>& o) {
                o->m_state = 0;
                o->m_changed.clear();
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
            if (auto mine = registered(theirs.m_rowKey);
                mine && !mine->m_fault && !mine->isDeleted() && !theirs.m_fault) {
                std::lock_guard lock(m_mutex);
                // This context's own unsaved changes stay; the rest takes the saved values.
                for (size_t slot = 0; slot < mine->m_values.size(); ++slot)
                    if (!(mine->isUpdated() && !mine->m_changed.empty() && mine->m_changed[slot]))
                        mine->m_values.mut(slot) = theirs.m_values[slot];
            }
            noteChange(theirs.entity().index(), theirs.m_rowKey);
        });
        each(InsertedObjectsKey,
             [&](const ManagedObject& theirs) { noteChange(theirs.entity().index(), theirs.m_rowKey); });
        each(DeletedObjectsKey, [&](const ManagedObject& theirs) {
            if (auto mine = registered(theirs.m_rowKey); mine && !mine->isDeleted()) {
                std::lock_guard lock(m_mutex);
                if (mine->m_state)
                    m_pending->remove(*mine);
                mine->m_state = 0;
                mine->m_context = nullptr;
                m_registered.erase(mine->m_rowKey);
            }
            noteChange(theirs.entity().index(), theirs.m_rowKey);
        });
        invalidateRelationships();
    });
}

} // namespace CoreData
