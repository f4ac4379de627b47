// One entity of the model: its name (which is also the name of the class its objects are made
// of), its attributes and its relationships. The model fixes, once sealed, where each property
// lives in an object (its slot) and in the store (its column), and which class makes the
// objects: a factory set here, else a class registered with the runtime under the entity's
// class name (see ManagedObject.h), else the plain ManagedObject.
#pragma once

#include "platform/coredata/AttributeDescription.h"
#include "platform/coredata/RelationshipDescription.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace CoreData {

class ManagedObject;
class ManagedObjectModel;

class EntityDescription {
public:
    using Factory = std::function<std::shared_ptr<ManagedObject>()>;

    // A property as objects and the store address it. Attributes and to-one relationships
    // hold a value slot (a to-one relationship holds the related object's primary key); to-many
    // relationships are derived from the other side's key or from a join table.
    struct Property {
        enum class Kind { Attribute, ToOne, ToMany };
        Kind kind = Kind::Attribute;
        std::string name;
        size_t slot = 0; // value slot, or to-many index
        const AttributeDescription* attribute = nullptr;
        const RelationshipDescription* relationship = nullptr;
        const EntityDescription* destination = nullptr;
        const Property* inverse = nullptr;
        // Many-to-many: the join table and whether this side is its "source" column.
        int joinIndex = -1;
        bool joinSource = false;

        bool isAttribute() const { return kind == Kind::Attribute; }
        bool isToOne() const { return kind == Kind::ToOne; }
        bool isToMany() const { return kind == Kind::ToMany; }
        bool isManyToMany() const { return joinIndex >= 0; }
    };

    EntityDescription(const ManagedObjectModel* model, uint32_t index, std::string name,
                      std::string className);
    EntityDescription(const EntityDescription&) = delete;
    EntityDescription& operator=(const EntityDescription&) = delete;

    const std::string& name() const { return m_name; }
    const std::string& managedObjectClassName() const { return m_className; }
    const ManagedObjectModel& model() const { return *m_model; }
    uint32_t index() const { return m_index; }

    // Declaring (before the model is sealed; afterwards these raise).
    EntityDescription& addAttribute(AttributeDescription attribute);
    EntityDescription& addRelationship(RelationshipDescription relationship);
    void setManagedObjectFactory(Factory factory);
    // Free for the model's users (import mappings and the like); the store ignores it.
    EntityDescription& setUserInfo(Foundation::Dictionary userInfo);
    const Foundation::Dictionary& userInfo() const { return m_userInfo; }

    const std::vector<AttributeDescription>& attributes() const { return m_attributes; }
    const std::vector<RelationshipDescription>& relationships() const { return m_relationships; }
    const AttributeDescription* attributeNamed(std::string_view name) const;
    const RelationshipDescription* relationshipNamed(std::string_view name) const;

    // After sealing: every property by name, in declaration order, and their slots.
    const Property* propertyNamed(std::string_view name) const;
    const std::vector<Property>& properties() const { return m_properties; }
    const Property& valueSlotProperty(size_t slot) const { return m_properties[m_valueSlots[slot]]; }
    const Property& toManyProperty(size_t index) const { return m_properties[m_toManySlots[index]]; }
    size_t valueSlotCount() const { return m_valueSlots.size(); }
    size_t toManyCount() const { return m_toManySlots.size(); }

    // A new, unregistered object of the entity's class.
    std::shared_ptr<ManagedObject> makeObject() const;
    // Many objects at once: the class is looked up once for all of them.
    void makeObjects(size_t count, std::vector<std::shared_ptr<ManagedObject>>& out) const;

private:
    friend class ManagedObjectModel;
    void requireUnsealed() const;
    void sealProperties();

    const ManagedObjectModel* m_model;
    uint32_t m_index;
    std::string m_name;
    std::string m_className;
    std::vector<AttributeDescription> m_attributes;
    std::vector<RelationshipDescription> m_relationships;
    Foundation::Dictionary m_userInfo;
    std::vector<Property> m_properties;
    std::vector<size_t> m_valueSlots;  // property index of each value slot
    std::vector<size_t> m_toManySlots; // property index of each to-many relationship
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view k) const { return std::hash<std::string_view>{}(k); }
    };
    std::unordered_map<std::string, size_t, KeyHash, std::equal_to<>> m_propertyIndex;
    // Held by pointer, so making an object copies no function (a copy would allocate).
    mutable std::mutex m_factoryMutex;
    mutable std::shared_ptr<const Factory> m_factory;
    mutable bool m_factoryResolved = false;
    std::shared_ptr<const Factory> factory() const;
};

} // namespace CoreData
