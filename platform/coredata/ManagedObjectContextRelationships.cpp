// Relationships of ManagedObjectContext: to-one and to-many changes with their inverses,
// reading to-many relationships through the chain, and deletion with its delete rules.
#include "platform/coredata/ManagedObjectContext.h"
#include "platform/coredata/detail/FetchExecutor.h"
#include "platform/coredata/detail/PendingChanges.h"
#include "platform/coredata/detail/SQLiteStore.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/Log.h"

#include <algorithm>
#include <unordered_set>

namespace CoreData {

bool ManagedObjectContext::cacheValid(const ManagedObject& object, const Property& property) const
{
    return object.m_toMany.size() > property.slot &&
           object.m_toMany[property.slot].generation == m_generation;
}

void ManagedObjectContext::setToOne(ManagedObject& object, const Property& property, ManagedObject* target)
{
    if (target && target->m_context != this)
        Foundation::Exception::raiseInvalidArgument("Illegal attempt to establish a relationship \"" +
                                                    property.name +
                                                    "\" between objects in different contexts");
    if (target && &target->entity() != property.destination)
        Foundation::Exception::raiseInvalidArgument("relationship \"" + property.name +
                                                    "\" takes objects of " + property.destination->name());
    fireFault(object);
    Foundation::Value newValue = target ? Foundation::Value(target->m_primaryKey) : Foundation::Value();
    const Foundation::Value oldValue = object.m_values[property.slot];
    if (oldValue == newValue)
        return;
    std::shared_ptr<ManagedObject> oldTarget =
        oldValue.isNull() ? nullptr : objectFor(*property.destination, oldValue.integerValue());
    setSlot(object, property, newValue);

    const Property& inverse = *property.inverse;
    const Foundation::Value self(object.m_primaryKey);
    if (inverse.isToMany()) {
        if (oldTarget) {
            if (cacheValid(*oldTarget, inverse))
                std::erase(oldTarget->m_toMany[inverse.slot].keys, object.m_primaryKey);
            markRelationshipChanged(*oldTarget);
        }
        if (target) {
            if (cacheValid(*target, inverse)) {
                auto& keys = target->m_toMany[inverse.slot].keys;
                if (std::find(keys.begin(), keys.end(), object.m_primaryKey) == keys.end())
                    keys.push_back(object.m_primaryKey);
            }
            markRelationshipChanged(*target);
        }
        return;
    }
    // One-to-one: both sides hold the other's key.
    if (oldTarget) {
        fireFault(*oldTarget);
        if (oldTarget->m_values[inverse.slot] == self)
            setSlot(*oldTarget, inverse, Foundation::Value());
    }
    if (target) {
        fireFault(*target);
        const Foundation::Value previous = target->m_values[inverse.slot];
        if (!previous.isNull() && previous != self) {
            auto other = objectFor(object.entity(), previous.integerValue());
            fireFault(*other);
            setSlot(*other, property, Foundation::Value());
        }
        setSlot(*target, inverse, self);
    }
}

const std::vector<int64_t>& ManagedObjectContext::toManyKeys(ManagedObject& object, const Property& property)
{
    if (object.m_toMany.size() < object.entity().toManyCount())
        object.m_toMany.resize(object.entity().toManyCount());
    auto& cache = object.m_toMany[property.slot];
    if (cache.generation == m_generation)
        return cache.keys;
    std::vector<int64_t> keys;
    if (!object.m_context) {
        cache.keys.clear();
        return cache.keys;
    }
    if (!property.isManyToMany()) {
        keys = FetchExecutor(*this).relatedKeys(*property.destination, property.inverse->slot,
                                                object.m_primaryKey);
    } else {
        Foundation::ErrorPtr error;
        if (auto sqlite = store(); sqlite && !object.isInserted())
            if (!sqlite->joinedKeys(property.joinIndex, property.joinSource, object.m_primaryKey, keys,
                                    &error))
                Foundation::log("CoreData: could not read relationship %s: %@", property.name.c_str(),
                                Foundation::Value(error));
        auto contexts = chain();
        std::unordered_map<int64_t, bool> changes;
        // Nearer layers decide: walk from self up and keep the first word on each link.
        for (ManagedObjectContext* context : contexts)
            context->withPending([&](PendingChanges& pending) {
                const auto* pairs = pending.pairs(property.joinIndex, property.joinSource);
                if (!pairs)
                    return;
                for (auto it = pairs->lower_bound({object.m_primaryKey, INT64_MIN});
                     it != pairs->end() && it->first.first == object.m_primaryKey; ++it)
                    changes.try_emplace(it->first.second, it->second);
            });
        for (const auto& [key, present] : changes) {
            bool has = std::find(keys.begin(), keys.end(), key) != keys.end();
            if (present && !has)
                keys.push_back(key);
            else if (!present && has)
                std::erase(keys, key);
        }
        // Objects deleted in the chain are gone from every relationship.
        uint32_t destination = property.destination->index();
        std::unordered_set<int64_t> deleted;
        for (ManagedObjectContext* context : contexts)
            context->withPending([&](PendingChanges& pending) {
                for (int64_t key : keys)
                    if (RowState* o = pending.find(ManagedObjectID::rowKey(destination, key));
                        o && o->isDeleted())
                        deleted.insert(key);
            });
        if (!deleted.empty())
            std::erase_if(keys, [&](int64_t key) { return deleted.count(key) != 0; });
        std::sort(keys.begin(), keys.end());
    }
    cache.keys = std::move(keys);
    cache.generation = m_generation;
    return cache.keys;
}

void ManagedObjectContext::addToMany(ManagedObject& object, const Property& property, ManagedObject& target)
{
    if (target.m_context != this)
        Foundation::Exception::raiseInvalidArgument("Illegal attempt to establish a relationship \"" +
                                                    property.name +
                                                    "\" between objects in different contexts");
    if (&target.entity() != property.destination)
        Foundation::Exception::raiseInvalidArgument("relationship \"" + property.name +
                                                    "\" takes objects of " + property.destination->name());
    if (!property.isManyToMany()) {
        setToOne(target, *property.inverse, &object);
        return;
    }
    if (cacheValid(object, property)) {
        const auto& keys = object.m_toMany[property.slot].keys;
        if (std::find(keys.begin(), keys.end(), target.m_primaryKey) != keys.end())
            return;
    }
    fireFault(object);
    fireFault(target);
    {
        std::lock_guard lock(m_mutex);
        int64_t source = property.joinSource ? object.m_primaryKey : target.m_primaryKey;
        int64_t other = property.joinSource ? target.m_primaryKey : object.m_primaryKey;
        m_pending->setPair(property.joinIndex, source, other, true);
        for (auto [o, p, k] : {std::tuple{&object, &property, target.m_primaryKey},
                               std::tuple{&target, property.inverse, object.m_primaryKey}}) {
            if (cacheValid(*o, *p)) {
                auto& keys = o->m_toMany[p->slot].keys;
                if (std::find(keys.begin(), keys.end(), k) == keys.end())
                    keys.push_back(k);
            }
            markChangedLocked(*o, ManagedObject::Updated);
        }
    }
    noteChange(object);
    noteChange(target);
}

void ManagedObjectContext::removeFromMany(ManagedObject& object, const Property& property,
                                          ManagedObject& target)
{
    if (target.m_context != this)
        return;
    if (!property.isManyToMany()) {
        fireFault(target);
        if (target.m_values[property.inverse->slot] == Foundation::Value(object.m_primaryKey))
            setToOne(target, *property.inverse, nullptr);
        return;
    }
    fireFault(object);
    fireFault(target);
    {
        std::lock_guard lock(m_mutex);
        int64_t source = property.joinSource ? object.m_primaryKey : target.m_primaryKey;
        int64_t other = property.joinSource ? target.m_primaryKey : object.m_primaryKey;
        m_pending->setPair(property.joinIndex, source, other, false);
        for (auto [o, p, k] : {std::tuple{&object, &property, target.m_primaryKey},
                               std::tuple{&target, property.inverse, object.m_primaryKey}}) {
            if (cacheValid(*o, *p))
                std::erase(o->m_toMany[p->slot].keys, k);
            markChangedLocked(*o, ManagedObject::Updated);
        }
    }
    noteChange(object);
    noteChange(target);
}

void ManagedObjectContext::deleteObject(const std::shared_ptr<ManagedObject>& object)
{
    if (!object || object->isDeleted())
        return;
    if (object->m_context != this)
        Foundation::Exception::raiseInvalidArgument("An object can only be deleted in its own context");
    fireFault(*object);
    {
        std::lock_guard lock(m_mutex);
        markChangedLocked(*object, ManagedObject::Deleted);
    }
    const EntityDescription& entity = object->entity();
    for (const Property& property : entity.properties()) {
        if (property.isAttribute())
            continue;
        DeleteRule rule = property.relationship->deleteRule;
        if (rule == DeleteRule::NoAction || rule == DeleteRule::Deny)
            continue;
        std::vector<std::shared_ptr<ManagedObject>> related;
        if (property.isToOne()) {
            const Foundation::Value& key = object->m_values[property.slot];
            if (!key.isNull())
                related.push_back(objectFor(*property.destination, key.integerValue()));
        } else {
            for (int64_t key : toManyKeys(*object, property))
                related.push_back(objectFor(*property.destination, key));
        }
        for (auto& other : related) {
            if (rule == DeleteRule::Cascade) {
                deleteObject(other);
                continue;
            }
            if (other->isDeleted())
                continue;
            const Property& inverse = *property.inverse;
            if (inverse.isToOne()) {
                fireFault(*other);
                if (other->m_values[inverse.slot] == Foundation::Value(object->m_primaryKey))
                    setSlot(*other, inverse, Foundation::Value());
            } else if (property.isManyToMany()) {
                removeFromMany(*object, property, *other);
            } else {
                if (cacheValid(*other, inverse))
                    std::erase(other->m_toMany[inverse.slot].keys, object->m_primaryKey);
                markRelationshipChanged(*other);
            }
        }
    }
    invalidateRelationships();
    noteChange(*object);
}

} // namespace CoreData
