// Saving, resetting and merging of ManagedObjectContext.
#include "platform/coredata/CoreDataErrors.h"
#include "platform/coredata/ManagedObjectContext.h"
#include "platform/coredata/PendingChanges.h"
#include "platform/coredata/SQLiteStore.h"

#include <map>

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
    std::vector<std::shared_ptr<ManagedObject>> objects;
    forEachPending(*m_pending, [&](const auto& o) { objects.push_back(o); });
    for (const auto& object : objects) {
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
        parent->performBlockAndWait([&] { parent->absorb(*this); });
    } else if (!writeToStore(error)) {
        return false;
    }
    clearChanges();
    center.post(ManagedObjectContextDidSaveNotification, Value(self), std::move(info));
    return true;
}

void ManagedObjectContext::absorb(ManagedObjectContext& child)
{
    ensurePending();
    std::vector<std::shared_ptr<ManagedObject>> changed;
    forEachPending(*child.m_pending, [&](const auto& o) { changed.push_back(o); });

    // Updated objects take the child's changed properties over this context's own view of the
    // rest, so load the rows this context has not loaded yet, a batch per entity.
    std::map<const EntityDescription*, std::vector<int64_t>> toLoad;
    for (const auto& c : changed) {
        if (c->isInserted() || c->isDeleted())
            continue;
        auto mine = registered(c->m_rowKey);
        if (!mine || mine->m_fault)
            toLoad[&c->entity()].push_back(c->m_primaryKey);
    }
    for (const auto& [entity, keys] : toLoad) {
        for (int64_t key : keys)
            objectFor(*entity, key);
        loadRows(
            *entity, keys,
            [&](int64_t key, Values* values) {
                auto mine = registered(ManagedObjectID::rowKey(entity->index(), key));
                if (mine && mine->m_fault && values)
                    fill(*mine, std::move(*values));
            },
            nullptr);
    }

    for (const auto& c : changed) {
        if (c->isInserted() && c->isDeleted())
            continue;
        auto mine = objectFor(c->entity(), c->m_primaryKey);
        {
            std::lock_guard lock(m_mutex);
            if (c->isDeleted()) {
                if (mine->isInserted()) {
                    // Never stored: it simply goes.
                    m_pending->remove(*mine);
                    mine->m_state = 0;
                    mine->m_missing = true;
                    mine->m_context = nullptr;
                    m_registered.erase(mine->m_rowKey);
                } else {
                    markChangedLocked(*mine, ManagedObject::Deleted);
                }
            } else if (c->isInserted() || mine->m_fault) {
                mine->m_values = c->m_values;
                mine->m_fault = false;
                mine->m_missing = false;
                markChangedLocked(*mine, c->isInserted() ? ManagedObject::Inserted : ManagedObject::Updated);
                if (!mine->m_changed.empty())
                    mine->m_changed = c->m_changed.empty() ? std::vector<bool>(mine->m_changed.size(), false)
                                                           : c->m_changed;
            } else if (!mine->isDeleted()) {
                markChangedLocked(*mine, ManagedObject::Updated);
                for (size_t slot = 0; slot < c->m_changed.size(); ++slot) {
                    if (!c->m_changed[slot])
                        continue;
                    mine->m_values[slot] = c->m_values[slot];
                    if (!mine->m_changed.empty())
                        mine->m_changed[slot] = true;
                    m_pending->noteValue(*mine, slot);
                }
            }
        }
        noteChange(c->entity().index(), c->m_rowKey);
    }
    {
        std::lock_guard lock(m_mutex);
        const auto& joins = child.m_pending->joins();
        for (size_t join = 0; join < joins.size(); ++join)
            for (const auto& [link, present] : joins[join].first)
                m_pending->setPair(int(join), link.first, link.second, present);
    }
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
            changes.inserts.push_back({&o->entity(), o->m_primaryKey, &o->m_values, nullptr});
        else if (!o->m_changed.empty())
            changes.updates.push_back({&o->entity(), o->m_primaryKey, &o->m_values, &o->m_changed});
    });
    const auto& joins = m_pending->joins();
    for (size_t join = 0; join < joins.size(); ++join)
        for (const auto& [link, present] : joins[join].first)
            changes.joins.push_back({int(join), link.first, link.second, present});
    return sqlite->write(changes, error);
}

void ManagedObjectContext::clearChanges()
{
    std::lock_guard lock(m_mutex);
    forEachPending(*m_pending, [&](const std::shared_ptr<ManagedObject>& o) {
        if (o->isDeleted()) {
            m_registered.erase(o->m_rowKey);
            o->m_context = nullptr;
        }
        o->m_state = 0;
        o->m_changed.clear();
    });
    m_pending->clear();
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
                        mine->m_values[slot] = theirs.m_values[slot];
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
