// One attribute of an entity, as the model defined in code declares it: its name, its kind of
// value, whether it may stay empty, whether the store keeps an index on it, and the value a
// new object starts with. Entities are built from these with EntityDescription::addAttribute:
//     artwork.addAttribute({.name = "backendId", .type = AttributeType::Integer32, .indexed = true});
#pragma once

#include "platform/coredata/SQLFragment.h"
#include "platform/foundation/Dictionary.h"
#include "platform/foundation/Value.h"

#include <optional>
#include <string>

namespace CoreData {

enum class AttributeType { Integer16, Integer32, Integer64, Boolean, Float, Double, String, Date, Binary };

struct AttributeDescription {
    std::string name;
    AttributeType type = AttributeType::String;
    bool optional = true;
    bool indexed = false;
    Foundation::Value defaultValue{};
    // Free for the model's users (import mappings and the like); the store ignores it.
    Foundation::Dictionary userInfo{};
};

// How the store keeps values of the type (see SQLFragment.h).
SQLStorageKind storageKind(AttributeType type);
// "integer32", "string", ... as the schema recorded in a store file names them.
const char* attributeTypeName(AttributeType type);
std::optional<AttributeType> attributeTypeNamed(std::string_view name);
// The value in the form objects of this attribute hold it (an Integer32 attribute holds 32-bit
// numbers, a Boolean one booleans, ...); null stays null. Nothing when the value cannot be held
// by the attribute (a string for a number, a number for a date).
std::optional<Foundation::Value> normalizedValue(AttributeType type, const Foundation::Value& value);

} // namespace CoreData
