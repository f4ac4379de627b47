// Internal to the data stack: the work behind its dictionary import and aggregation categories.
// Data objects are Values (a parsed JSON dictionary, usually); looking a key up that the data
// lacks answers "absent", so an import never changes how other objects answer unknown keys.
#pragma once

#include "libs/datastack/EntityClass.h"
#include "platform/coredata/Predicate.h"
#include "platform/foundation/Value.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace DS {

class DataImport {
public:
    using Property = CoreData::EntityDescription::Property;
    using RelationshipBlock =
        std::function<void(const Property& relationship, const Foundation::Value& item)>;
    using OptionalPredicate = std::optional<CoreData::Predicate>;

    static Object importFromObject(const EntityClass& entity, const Foundation::Value& data,
                                   const Context& context);
    static Objects importFromArray(const EntityClass& entity, const Foundation::Array& array,
                                   const Context& context);
    static bool importValuesForKeysWithObject(const Object& object, const Foundation::Value& data);
    static bool performDataImportFromObject(const Object& object, const Foundation::Value& data,
                                            const RelationshipBlock& relationshipBlock);
    static bool importValue(const Object& object, const Foundation::Value& value, const std::string& key);
    static Object findObjectForRelationship(const Object& object, const Property& relationship,
                                            const Foundation::Value& data);
    // Raises NSInternalInconsistencyException for a missing object or one of another entity.
    static void addObject(const Object& object, const Object& related, const Property& relationship);
    // Absent when the data has nothing under the key path (a null stored there is a value).
    static std::optional<Foundation::Value> lookup(const Foundation::Value& data, const std::string& keyPath);
    // "rgba(r,g,b,a)": red, green and blue divided by 255 and alpha as it is.
    static std::optional<Foundation::Array> colorFromString(const std::string& text);

    static size_t countOfEntities(const EntityClass& entity, const OptionalPredicate& predicate,
                                  const Context& context);
    // "sum:", "count:", "min:", "max:", "average:" over the attribute among the matches.
    static Foundation::Value aggregateOperation(const EntityClass& entity, const std::string& function,
                                                const std::string& attribute,
                                                const OptionalPredicate& predicate, const Context& context);
};

} // namespace DS
