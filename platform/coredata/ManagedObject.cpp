#include "platform/coredata/ManagedObject.h"

#include "platform/coredata/ManagedObjectContext.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/Format.h"
#include "platform/runtime/Properties.h"

namespace CoreData {

namespace {

std::shared_ptr<ManagedObject> asObject(const Foundation::Value& value, std::string_view key)
{
    if (value.isNull())
        return nullptr;
    auto object = value.objectAs<ManagedObject>();
    if (!object)
        Foundation::Exception::raise(Foundation::InvalidArgumentException,
                                     "relationship \"" + std::string(key) + "\" takes managed objects, not " +
                                         value.description());
    return object;
}

} // namespace

ManagedObject::ManagedObject()
{
    m_isObject = true;
}

ManagedObject::~ManagedObject() = default;

std::shared_ptr<ManagedObjectID> ManagedObject::objectID() const
{
    return std::make_shared<ManagedObjectID>(m_entity, m_primaryKey);
}

std::shared_ptr<ManagedObjectContext> ManagedObject::managedObjectContext() const
{
    return m_context ? std::static_pointer_cast<ManagedObjectContext>(m_context->weak_from_this().lock())
                     : nullptr;
}

void ManagedObject::fire() const
{
    if (m_fault && m_context)
        m_context->fireFault(const_cast<ManagedObject&>(*this));
}

const EntityDescription::Property& ManagedObject::property(std::string_view key,
                                                           EntityDescription::Property::Kind kind) const
{
    const auto* p = m_entity ? m_entity->propertyNamed(key) : nullptr;
    if (!p || p->kind != kind)
        Foundation::Exception::raise(
            Foundation::InvalidArgumentException,
            "entity " + (m_entity ? m_entity->name() : std::string("?")) + " has no " +
                (kind == EntityDescription::Property::Kind::ToMany ? "to-many" : "to-one") +
                " relationship \"" + std::string(key) + "\"");
    return *p;
}

Foundation::Dictionary ManagedObject::changedValues() const
{
    Foundation::Dictionary out;
    if (!m_entity || !hasChanges() || isDeleted())
        return out;
    for (size_t slot = 0; slot < m_values.size(); ++slot)
        if (isInserted() || (slot < m_changed.size() && m_changed[slot]))
            out.set(m_entity->valueSlotProperty(slot).name, m_values[slot]);
    return out;
}

Foundation::Value ManagedObject::valueForKey(std::string_view key) const
{
    const auto* p = m_entity ? m_entity->propertyNamed(key) : nullptr;
    if (!p)
        return Runtime::valueForKey(*this, key);
    switch (p->kind) {
    case EntityDescription::Property::Kind::Attribute:
        fire();
        return p->slot < m_values.size() ? m_values[p->slot] : Foundation::Value();
    case EntityDescription::Property::Kind::ToOne:
        return Foundation::Value(toOneObject(key));
    case EntityDescription::Property::Kind::ToMany: {
        Foundation::Array out;
        for (auto& object : toManyObjects(key))
            out.push_back(Foundation::Value(std::move(object)));
        return Foundation::Value(std::move(out));
    }
    }
    return Foundation::Value();
}

void ManagedObject::setValueForKey(std::string_view key, const Foundation::Value& value)
{
    const auto* p = m_entity ? m_entity->propertyNamed(key) : nullptr;
    if (!p) {
        Runtime::setValueForKey(*this, key, value);
        return;
    }
    switch (p->kind) {
    case EntityDescription::Property::Kind::Attribute:
        if (m_context) {
            m_context->setAttribute(*this, *p, value);
        } else if (p->slot < m_values.size()) {
            if (auto normalized = normalizedValue(p->attribute->type, value))
                m_values.set(p->slot, std::move(*normalized));
        }
        break;
    case EntityDescription::Property::Kind::ToOne:
        setToOne(key, asObject(value, key));
        break;
    case EntityDescription::Property::Kind::ToMany: {
        std::vector<std::shared_ptr<ManagedObject>> objects;
        for (const auto& element : value.array())
            if (auto object = asObject(element, key))
                objects.push_back(std::move(object));
        setToMany(key, objects);
        break;
    }
    }
}

std::shared_ptr<ManagedObject> ManagedObject::toOneObject(std::string_view key) const
{
    const auto& p = property(key, EntityDescription::Property::Kind::ToOne);
    fire();
    if (!m_context || p.slot >= m_values.size() || m_values[p.slot].isNull())
        return nullptr;
    return m_context->objectFor(*p.destination, m_values[p.slot].integerValue());
}

std::vector<std::shared_ptr<ManagedObject>> ManagedObject::toManyObjects(std::string_view key) const
{
    const auto& p = property(key, EntityDescription::Property::Kind::ToMany);
    std::vector<std::shared_ptr<ManagedObject>> out;
    if (!m_context)
        return out;
    auto& self = const_cast<ManagedObject&>(*this);
    const std::vector<int64_t> keys = m_context->toManyKeys(self, p);
    out.reserve(keys.size());
    // The members load together when the first of them is used.
    auto batch = std::make_shared<std::vector<uint64_t>>();
    for (int64_t k : keys) {
        auto object = m_context->objectFor(*p.destination, k);
        if (object->m_fault && !object->m_batch) {
            batch->push_back(object->m_rowKey);
            object->m_batch = batch;
        }
        out.push_back(std::move(object));
    }
    return out;
}

void ManagedObject::setToOne(std::string_view key, const std::shared_ptr<ManagedObject>& object)
{
    const auto& p = property(key, EntityDescription::Property::Kind::ToOne);
    if (m_context)
        m_context->setToOne(*this, p, object.get());
}

void ManagedObject::addToMany(std::string_view key, const std::shared_ptr<ManagedObject>& object)
{
    const auto& p = property(key, EntityDescription::Property::Kind::ToMany);
    if (m_context && object)
        m_context->addToMany(*this, p, *object);
}

void ManagedObject::removeFromMany(std::string_view key, const std::shared_ptr<ManagedObject>& object)
{
    const auto& p = property(key, EntityDescription::Property::Kind::ToMany);
    if (m_context && object)
        m_context->removeFromMany(*this, p, *object);
}

void ManagedObject::setToMany(std::string_view key,
                              const std::vector<std::shared_ptr<ManagedObject>>& objects)
{
    auto current = toManyObjects(key);
    for (const auto& object : current)
        if (std::find(objects.begin(), objects.end(), object) == objects.end())
            removeFromMany(key, object);
    for (const auto& object : objects)
        if (std::find(current.begin(), current.end(), object) == current.end())
            addToMany(key, object);
}

std::string_view ManagedObject::className() const
{
    return m_entity ? std::string_view(m_entity->managedObjectClassName()) : staticClassName();
}

std::string ManagedObject::description() const
{
    if (!m_entity)
        return Foundation::format("<%s: %p>", staticClassName(), static_cast<const void*>(this));
    return Foundation::format("<%s: %p> (entity: %s; id: %s; data: %s)", className(),
                              static_cast<const void*>(this), m_entity->name().c_str(),
                              objectID()->URIRepresentation().c_str(), m_fault ? "<fault>" : "{...}");
}

} // namespace CoreData
