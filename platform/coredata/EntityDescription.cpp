#include "platform/coredata/EntityDescription.h"

#include "platform/coredata/ManagedObject.h"
#include "platform/coredata/ManagedObjectModel.h"
#include "platform/foundation/Exception.h"
#include "platform/runtime/Class.h"

#include <cstring>

namespace CoreData {

namespace {

constexpr size_t LinearLookupLimit = 48;

} // namespace

EntityDescription::EntityDescription(const ManagedObjectModel* model, uint32_t index, std::string name,
                                     std::string className)
    : m_model(model), m_index(index), m_name(std::move(name)), m_className(std::move(className))
{
    if (m_className.empty())
        m_className = m_name;
}

void EntityDescription::requireUnsealed() const
{
    if (m_model->isSealed())
        Foundation::Exception::raise(Foundation::InternalInconsistencyException,
                                     "the model of entity " + m_name + " is sealed and can no longer change");
}

EntityDescription& EntityDescription::addAttribute(AttributeDescription attribute)
{
    requireUnsealed();
    if (auto normalized = normalizedValue(attribute.type, attribute.defaultValue))
        attribute.defaultValue = *normalized;
    else
        Foundation::Exception::raise(Foundation::InvalidArgumentException, "default value of " + m_name +
                                                                               "." + attribute.name +
                                                                               " does not fit its type");
    m_attributes.push_back(std::move(attribute));
    return *this;
}

EntityDescription& EntityDescription::setUserInfo(Foundation::Dictionary userInfo)
{
    requireUnsealed();
    m_userInfo = std::move(userInfo);
    return *this;
}

EntityDescription& EntityDescription::addRelationship(RelationshipDescription relationship)
{
    requireUnsealed();
    m_relationships.push_back(std::move(relationship));
    return *this;
}

void EntityDescription::setManagedObjectFactory(Factory factory)
{
    std::lock_guard lock(m_factoryMutex);
    m_factoryResolved = static_cast<bool>(factory);
    m_factory = m_factoryResolved ? std::make_shared<const Factory>(std::move(factory)) : nullptr;
}

const AttributeDescription* EntityDescription::attributeNamed(std::string_view name) const
{
    for (const auto& a : m_attributes)
        if (a.name == name)
            return &a;
    return nullptr;
}

const RelationshipDescription* EntityDescription::relationshipNamed(std::string_view name) const
{
    for (const auto& r : m_relationships)
        if (r.name == name)
            return &r;
    return nullptr;
}

const EntityDescription::Property* EntityDescription::propertyNamed(std::string_view name) const
{
    // Entities have a few dozen properties: comparing lengths first finds one sooner than
    // hashing the name (every value read or written by key comes here).
    if (m_properties.size() <= LinearLookupLimit) {
        for (const Property& p : m_properties)
            if (p.name.size() == name.size() && std::memcmp(p.name.data(), name.data(), name.size()) == 0)
                return &p;
        return nullptr;
    }
    auto it = m_propertyIndex.find(name);
    return it == m_propertyIndex.end() ? nullptr : &m_properties[it->second];
}

void EntityDescription::sealProperties()
{
    auto checkName = [&](const std::string& name) {
        if (name.empty() || name[0] == '_' || name.find('.') != std::string::npos)
            Foundation::Exception::raise(Foundation::InvalidArgumentException,
                                         "invalid property name \"" + name + "\" in entity " + m_name);
        if (m_propertyIndex.count(name))
            Foundation::Exception::raise(Foundation::InvalidArgumentException,
                                         "duplicate property " + name + " in entity " + m_name);
    };
    m_properties.clear();
    m_properties.reserve(m_attributes.size() + m_relationships.size());
    for (const auto& a : m_attributes) {
        checkName(a.name);
        Property p;
        p.kind = Property::Kind::Attribute;
        p.name = a.name;
        p.slot = m_valueSlots.size();
        p.attribute = &a;
        m_valueSlots.push_back(m_properties.size());
        m_propertyIndex.emplace(a.name, m_properties.size());
        m_properties.push_back(std::move(p));
    }
    for (const auto& r : m_relationships) {
        checkName(r.name);
        Property p;
        p.kind = r.toMany ? Property::Kind::ToMany : Property::Kind::ToOne;
        p.name = r.name;
        p.relationship = &r;
        if (r.toMany) {
            p.slot = m_toManySlots.size();
            m_toManySlots.push_back(m_properties.size());
        } else {
            p.slot = m_valueSlots.size();
            m_valueSlots.push_back(m_properties.size());
        }
        m_propertyIndex.emplace(r.name, m_properties.size());
        m_properties.push_back(std::move(p));
    }
}

std::shared_ptr<const EntityDescription::Factory> EntityDescription::factory() const
{
    std::lock_guard lock(m_factoryMutex);
    if (!m_factoryResolved) {
        m_factoryResolved = true;
        auto cls = Runtime::classNamed(m_className);
        if (cls && cls->canInstantiate() && cls->isSubclassOf(ManagedObject::staticClassName()))
            m_factory = std::make_shared<const Factory>(
                [cls] { return std::dynamic_pointer_cast<ManagedObject>(cls->instantiate()); });
    }
    return m_factory;
}

std::shared_ptr<ManagedObject> EntityDescription::makeObject() const
{
    if (auto made = factory())
        if (auto object = (*made)())
            return object;
    return std::make_shared<ManagedObject>();
}

void EntityDescription::makeObjects(size_t count, std::vector<std::shared_ptr<ManagedObject>>& out) const
{
    out.reserve(out.size() + count);
    auto made = factory();
    for (size_t n = 0; n < count; ++n) {
        std::shared_ptr<ManagedObject> object = made ? (*made)() : nullptr;
        out.push_back(object ? std::move(object) : std::make_shared<ManagedObject>());
    }
}

} // namespace CoreData
