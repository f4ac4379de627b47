// The schema of an object store, defined in code: a set of entities with their attributes and
// relationships. A model is built once, then sealed (a coordinator seals the model it is given),
// which resolves destinations and inverses, checks the declarations and fixes slots, columns and
// join tables; a sealed model no longer changes and may be shared by every thread.
//     auto model = CoreData::ManagedObjectModel::create();
//     auto& show = model->addEntity("Artwork");
//     show.addAttribute({.name = "title", .type = CoreData::AttributeType::String});
#pragma once

#include "platform/coredata/EntityDescription.h"
#include "platform/foundation/Object.h"

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace CoreData {

class ManagedObjectModel : public Foundation::Named<ManagedObjectModel, "NSManagedObjectModel"> {
public:
    // A many-to-many relationship pair is kept in a table of (source, target) primary keys.
    struct JoinTable {
        std::string name;
        const EntityDescription* source = nullptr;
        const EntityDescription::Property* sourceProperty = nullptr; // on the source entity
        const EntityDescription* target = nullptr;
        const EntityDescription::Property* targetProperty = nullptr; // on the target entity
    };

    static std::shared_ptr<ManagedObjectModel> create();
    // Registers the module's classes with the run time (CoreData::registerClasses).
    ManagedObjectModel();
    ManagedObjectModel(const ManagedObjectModel&) = delete;
    ManagedObjectModel& operator=(const ManagedObjectModel&) = delete;

    // The class name defaults to the entity name.
    EntityDescription& addEntity(std::string name, std::string className = {});

    const EntityDescription* entityNamed(std::string_view name) const;
    std::vector<const EntityDescription*> entities() const;
    const EntityDescription& entityAt(uint32_t index) const { return *m_entities[index]; }
    size_t entityCount() const { return m_entities.size(); }
    const std::vector<JoinTable>& joinTables() const { return m_joinTables; }

    // Resolves and checks the declarations; raises NSInvalidArgumentException on a dangling
    // destination or inverse, an inverse that does not point back, or a duplicate name.
    void seal();
    bool isSealed() const;

    // A pointer to the entity that keeps this model alive (object IDs and objects hold one).
    std::shared_ptr<const EntityDescription> entityPointer(const EntityDescription& entity) const;

private:
    friend class EntityDescription;
    mutable std::mutex m_mutex;
    bool m_sealed = false;
    std::vector<std::unique_ptr<EntityDescription>> m_entities;
    std::vector<JoinTable> m_joinTables;
};

} // namespace CoreData
