#include "platform/coredata/ManagedObjectModel.h"

#include "platform/coredata/CoreDataClasses.h"
#include "platform/foundation/Exception.h"

namespace CoreData {

ManagedObjectModel::ManagedObjectModel()
{
    registerClasses();
}

std::shared_ptr<ManagedObjectModel> ManagedObjectModel::create()
{
    return std::make_shared<ManagedObjectModel>();
}

EntityDescription& ManagedObjectModel::addEntity(std::string name, std::string className)
{
    std::lock_guard lock(m_mutex);
    if (m_sealed)
        Foundation::Exception::raise(Foundation::InternalInconsistencyException,
                                     "the model is sealed and can no longer change");
    if (name.empty() || name[0] == '_')
        Foundation::Exception::raiseInvalidArgument("invalid entity name \"" + name + "\"");
    for (const auto& e : m_entities)
        if (e->name() == name)
            Foundation::Exception::raiseInvalidArgument("duplicate entity " + name);
    m_entities.push_back(std::make_unique<EntityDescription>(this, uint32_t(m_entities.size()),
                                                             std::move(name), std::move(className)));
    return *m_entities.back();
}

const EntityDescription* ManagedObjectModel::entityNamed(std::string_view name) const
{
    for (const auto& e : m_entities)
        if (e->name() == name)
            return e.get();
    return nullptr;
}

std::vector<const EntityDescription*> ManagedObjectModel::entities() const
{
    std::vector<const EntityDescription*> out;
    out.reserve(m_entities.size());
    for (const auto& e : m_entities)
        out.push_back(e.get());
    return out;
}

bool ManagedObjectModel::isSealed() const
{
    std::lock_guard lock(m_mutex);
    return m_sealed;
}

void ManagedObjectModel::seal()
{
    std::lock_guard lock(m_mutex);
    if (m_sealed)
        return;
    if (m_entities.size() >= (1u << 15))
        Foundation::Exception::raiseInvalidArgument("too many entities");
    for (auto& e : m_entities)
        e->sealProperties();
    for (auto& e : m_entities) {
        for (auto& p : e->m_properties) {
            if (p.isAttribute())
                continue;
            const RelationshipDescription& r = *p.relationship;
            const EntityDescription* destination = entityNamed(r.destinationEntityName);
            if (!destination)
                Foundation::Exception::raiseInvalidArgument("relationship " + e->name() + "." + r.name +
                                                            " names no entity \"" + r.destinationEntityName +
                                                            "\"");
            const EntityDescription::Property* inverse = destination->propertyNamed(r.inverseName);
            if (!inverse || inverse->isAttribute() ||
                inverse->relationship->destinationEntityName != e->name() ||
                inverse->relationship->inverseName != r.name)
                Foundation::Exception::raiseInvalidArgument("relationship " + e->name() + "." + r.name +
                                                            " has no matching inverse \"" + r.inverseName +
                                                            "\" on " + destination->name());
            p.destination = destination;
            p.inverse = inverse;
        }
    }
    for (auto& e : m_entities) {
        for (auto& p : e->m_properties) {
            if (!p.isToMany() || !p.inverse->isToMany() || p.joinIndex >= 0)
                continue;
            // The side whose entity and relationship names sort first is the source.
            auto& other = const_cast<EntityDescription::Property&>(*p.inverse);
            bool thisFirst =
                std::make_pair(e->name(), p.name) <= std::make_pair(p.destination->name(), other.name);
            JoinTable join;
            join.source = thisFirst ? e.get() : p.destination;
            join.sourceProperty = thisFirst ? &p : &other;
            join.target = thisFirst ? p.destination : e.get();
            join.targetProperty = thisFirst ? &other : &p;
            join.name = "_join_" + join.source->name() + "_" + join.sourceProperty->name;
            p.joinIndex = other.joinIndex = int(m_joinTables.size());
            p.joinSource = thisFirst;
            other.joinSource = !thisFirst;
            m_joinTables.push_back(std::move(join));
        }
    }
    m_sealed = true;
}

std::shared_ptr<const EntityDescription>
ManagedObjectModel::entityPointer(const EntityDescription& entity) const
{
    return std::shared_ptr<const EntityDescription>(weak_from_this().lock(), &entity);
}

} // namespace CoreData
