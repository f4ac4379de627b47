// One relationship of an entity: its destination entity, its inverse on the destination (every
// relationship has one), whether it is to-one or to-many, and what deleting the source does to
// the objects it reaches. Declared in code with EntityDescription::addRelationship:
//     season.addRelationship({.name = "episodes", .destinationEntityName = "Episode",
//                             .inverseName = "season", .toMany = true, .deleteRule = DeleteRule::Cascade});
#pragma once

#include "platform/foundation/Dictionary.h"

#include <string>

namespace CoreData {

enum class DeleteRule {
    NoAction, // the related objects keep pointing at the deleted one
    Nullify,  // the related objects forget it
    Cascade,  // the related objects are deleted too
    Deny,     // saving fails while related objects exist
};

struct RelationshipDescription {
    std::string name;
    std::string destinationEntityName;
    std::string inverseName;
    bool toMany = false;
    DeleteRule deleteRule = DeleteRule::Nullify;
    // A to-one relationship that is not optional must be set before a save.
    bool optional = true;
    // Free for the model's users (import mappings and the like); the store ignores it.
    Foundation::Dictionary userInfo{};
};

} // namespace CoreData
