#include "platform/coredata/ManagedObjectID.h"

#include "platform/coredata/EntityDescription.h"

namespace CoreData {

ManagedObjectID::ManagedObjectID(std::shared_ptr<const EntityDescription> entity, int64_t primaryKey)
    : m_entity(std::move(entity)), m_primaryKey(primaryKey)
{
}

uint64_t ManagedObjectID::rowKey() const
{
    return rowKey(m_entity->index(), m_primaryKey);
}

std::string ManagedObjectID::URIRepresentation() const
{
    std::string uri = "x-kelmora-data://";
    uri.append(m_entity->name()).append("/p").append(std::to_string(m_primaryKey));
    return uri;
}

std::string ManagedObjectID::description() const
{
    std::string out = "<";
    out.append(URIRepresentation()).append(">");
    return out;
}

bool ManagedObjectID::isEqual(const Foundation::Object& other) const
{
    auto* id = dynamic_cast<const ManagedObjectID*>(&other);
    return id && id->m_entity.get() == m_entity.get() && id->m_primaryKey == m_primaryKey;
}

} // namespace CoreData
