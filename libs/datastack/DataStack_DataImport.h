// Filling objects of an entity class from parsed data, steered by the model's user info (the
// category DataStack_DataImport of managed objects): static members of a template over the entity
// class. The keys read from the model:
//   entity, relationship: "relatedByAttribute" — the attribute that identifies an object (default:
//       the entity name with a lower-case first letter followed by "ID");
//   attribute: "mappedKeyName" — the key path to read it from (default: its name), with
//       alternatives "mappedKeyName.1" to ".9" tried in turn while none gave a value;
//       "attributeValueClassName" ending in "Color" — the text "rgba(r,g,b,a)" becomes a colour
//       (four numbers: red, green and blue divided by 255, alpha as it is);
//       "dateFormat" — the pattern of a date's text (default "yyyy-MM-dd'T'HH:mm:ss'Z'", local
//       time zone); "useDefaultValueWhenNotPresent" — set the default value when the data has none.
// Related objects are found by their identifying attribute, or made, imported in turn and linked.
// An entity class may steer its own import (DataStackImportHooks). A key the data lacks simply
// answers "absent": nothing about other objects changes while an import runs.
#pragma once

#include "libs/datastack/DataImport.h"
#include "libs/datastack/DataStackContext.h"
#include "libs/datastack/DataStackImportHooks.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// A value in the data cannot be held by its attribute (reported; the attribute is left as it was).
inline constexpr int64_t DataStackImportValueError = 2;

// The text with its first character in upper case; an empty text unchanged.
std::string DS_capitalizedFirstCharacterString(std::string_view text);

template <class T> class DataStack_DataImport {
public:
    using Context = std::shared_ptr<CoreData::ManagedObjectContext>;
    using Pointer = std::shared_ptr<T>;
    using Object = std::shared_ptr<CoreData::ManagedObject>;
    using RelationshipBlock = DS::DataImport::RelationshipBlock;

    // The object whose identifying attribute equals the data's value for it, or a new one, filled
    // from the data.
    static Pointer DS_importFromObject(const Foundation::Value& data, const Context& context)
    {
        return DS::typed<T>(DS::DataImport::importFromObject(DS::entityClassOf<T>(), data, context));
    }
    static Pointer DS_importFromObject(const Foundation::Value& data)
    {
        return DS_importFromObject(data, DataStackContext::DS_defaultContext());
    }
    // Imports every element in one block save, waits for it to reach the store, and answers the
    // imported objects as the given context sees them.
    static std::vector<Pointer> DS_importFromArray(const Foundation::Array& array, const Context& context)
    {
        return DS::typed<T>(DS::DataImport::importFromArray(DS::entityClassOf<T>(), array, context));
    }
    static std::vector<Pointer> DS_importFromArray(const Foundation::Array& array)
    {
        return DS_importFromArray(array, DataStackContext::DS_defaultContext());
    }

    // False when the object's shouldImport vetoed.
    static bool DS_importValuesForKeysWithObject(const Object& object, const Foundation::Value& data)
    {
        return DS::DataImport::importValuesForKeysWithObject(object, data);
    }
    static bool DS_performDataImportFromObject(const Object& object, const Foundation::Value& data,
                                               const RelationshipBlock& relationshipBlock)
    {
        return DS::DataImport::performDataImportFromObject(object, data, relationshipBlock);
    }
    // Whether the object's "import<Key>:" hook took the value.
    static bool DS_importValue(const Object& object, const Foundation::Value& value, const std::string& key)
    {
        return DS::DataImport::importValue(object, value, key);
    }
    static Object DS_findObjectForRelationship(const Object& object,
                                               const CoreData::EntityDescription::Property& relationship,
                                               const Foundation::Value& data)
    {
        return DS::DataImport::findObjectForRelationship(object, relationship, data);
    }
    static void DS_addObject(const Object& object, const Object& related,
                             const CoreData::EntityDescription::Property& relationship)
    {
        DS::DataImport::addObject(object, related, relationship);
    }
};
