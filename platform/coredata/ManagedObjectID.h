// The identity of a stored object: its entity and its integer primary key. IDs are permanent
// from the moment an object is inserted, the same in every context, and may be handed between
// threads to find the object again in another context (ManagedObjectContext::existingObjectWithID).
// An ID keeps its model alive.
#pragma once

#include "platform/foundation/Object.h"

#include <cstdint>
#include <memory>
#include <string>

namespace CoreData {

class EntityDescription;

class ManagedObjectID : public Foundation::Named<ManagedObjectID, "NSManagedObjectID"> {
public:
    ManagedObjectID(std::shared_ptr<const EntityDescription> entity, int64_t primaryKey);

    const EntityDescription& entity() const { return *m_entity; }
    int64_t primaryKey() const { return m_primaryKey; }
    bool isTemporaryID() const { return false; }
    // "x-kelmora-data://<entity>/p<key>": stable across launches for the same store.
    std::string URIRepresentation() const;

    // Entity index and primary key in one number: what contexts key their objects by.
    static uint64_t rowKey(uint32_t entityIndex, int64_t primaryKey)
    {
        return (uint64_t(entityIndex) << 48) | (uint64_t(primaryKey) & ((uint64_t(1) << 48) - 1));
    }
    uint64_t rowKey() const;

    std::string description() const override;
    bool isEqual(const Foundation::Object& other) const override;

private:
    std::shared_ptr<const EntityDescription> m_entity;
    int64_t m_primaryKey;
};

} // namespace CoreData
