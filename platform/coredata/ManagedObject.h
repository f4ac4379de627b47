// An object of the store: an instance of an entity that lives in exactly one context and is
// read and changed on that context's queue. Attributes read as Values (null until set, as the
// platform's nil), to-one relationships as the related object, to-many relationships as the
// related objects; setting a relationship keeps its inverse in step. An object fetched but not
// yet read is a fault: its values are loaded on first use.
//
// The entity classes of an application derive from ManagedObject, declare typed accessors
// over the generic access, and register with the runtime under the entity's class name so a
// context makes objects of the right class:
//     class Season : public CoreData::ManagedObject {
//     public:
//         Foundation::Value number() const { return valueForKey("number"); }
//         void setNumber(const Foundation::Value& v) { setValueForKey("number", v); }
//         std::shared_ptr<Artwork> artworks() const { return toOne<Artwork>("artworks"); }
//         void setArtworks(const std::shared_ptr<Artwork>& a) { setToOne("artworks", a); }
//         std::vector<std::shared_ptr<Episode>> episodes() const { return toMany<Episode>("episodes"); }
//         void addEpisodesObject(const std::shared_ptr<Episode>& e) { addToMany("episodes", e); }
//     };
//     Runtime::registerClass(CoreData::ManagedObject::classDescription<Season>("Season"));  // in
//     registerClasses()
// Keys the entity does not declare (derived properties) are read and written through the
// runtime's property tables of the class.
#pragma once

#include "platform/coredata/EntityDescription.h"
#include "platform/coredata/KeyValueCoding.h"
#include "platform/coredata/ManagedObjectID.h"
#include "platform/coredata/RowState.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"
#include "platform/runtime/Class.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace CoreData {

class ManagedObjectContext;

class ManagedObject : public Foundation::Named<ManagedObject, "NSManagedObject">,
                      public KeyValueCoding,
                      private RowState {
public:
    // The runtime registration of an entity class, which is named after its entity rather than
    // its C++ class (ManagedObject's own is in CoreData::registerClasses).
    template <class T> static Runtime::ClassDescription classDescription(std::string name)
    {
        return Runtime::ClassDescription{.name = std::move(name),
                                         .superclassName = std::string(staticClassName()),
                                         .factory = Runtime::factoryOf<T>()};
    }

    // Objects are made by contexts (insertNewObject, fetches); a bare object has no entity.
    ManagedObject();
    ~ManagedObject() override;

    const EntityDescription& entity() const { return *m_entity; }
    std::shared_ptr<ManagedObjectID> objectID() const;
    // Nothing once the object was deleted and saved, or its context reset or gone.
    std::shared_ptr<ManagedObjectContext> managedObjectContext() const;

    using RowState::hasChanges;
    using RowState::isDeleted;
    using RowState::isFault;
    using RowState::isInserted;
    using RowState::isUpdated;
    // The changed attributes and to-one relationships with their new values.
    Foundation::Dictionary changedValues() const;

    Foundation::Value valueForKey(std::string_view key) const override;
    // Attributes take values of their kind (numbers convert between kinds; anything else
    // raises NSInvalidArgumentException); to-one relationships an object reference or null;
    // to-many relationships an array of object references.
    virtual void setValueForKey(std::string_view key, const Foundation::Value& value);

    std::shared_ptr<ManagedObject> toOneObject(std::string_view key) const;
    std::vector<std::shared_ptr<ManagedObject>> toManyObjects(std::string_view key) const;
    template <class T> std::shared_ptr<T> toOne(std::string_view key) const
    {
        return std::dynamic_pointer_cast<T>(toOneObject(key));
    }
    template <class T> std::vector<std::shared_ptr<T>> toMany(std::string_view key) const
    {
        std::vector<std::shared_ptr<T>> out;
        for (auto& object : toManyObjects(key))
            if (auto typed = std::dynamic_pointer_cast<T>(object))
                out.push_back(std::move(typed));
        return out;
    }
    void setToOne(std::string_view key, const std::shared_ptr<ManagedObject>& object);
    void addToMany(std::string_view key, const std::shared_ptr<ManagedObject>& object);
    void removeFromMany(std::string_view key, const std::shared_ptr<ManagedObject>& object);
    void setToMany(std::string_view key, const std::vector<std::shared_ptr<ManagedObject>>& objects);

    // The entity's class name (the text lives as long as the entity).
    std::string_view className() const override;
    std::string description() const override;

private:
    friend class ManagedObjectContext;
    friend struct ObjectAccess;
    friend class PendingChanges;
    friend class FetchExecutor;

    const EntityDescription::Property& property(std::string_view key,
                                                EntityDescription::Property::Kind kind) const;
    void fire() const;

    struct ToManyCache {
        uint64_t generation = 0;
        std::vector<int64_t> keys;
    };

    // Holds the entity the row state points at, so an object outlives its context safely.
    std::shared_ptr<const EntityDescription> m_entity;
    // The context is not owned: it detaches its objects when it goes.
    ManagedObjectContext* m_context = nullptr;
    std::vector<ToManyCache> m_toMany;
    // Objects fetched together fire together.
    std::shared_ptr<std::vector<uint64_t>> m_batch;
};

} // namespace CoreData
