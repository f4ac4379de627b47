// Property lists (XML and binary) read into and written from Values, through libplist.
// User defaults, keyed archives, Info.plist and stored reports use them. A property list has
// no null and no objects: writing a tree that holds one fails (as the platform refuses it).
#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Value.h"

#include <optional>
#include <string>

namespace Foundation {

class PropertyList {
public:
    enum class Format { XML, Binary };

    // Reads XML or binary (detected); nothing for malformed input.
    static std::optional<Value> fromData(const Data& data);
    static std::optional<Value> fromFile(const std::string& path);
    // Nothing when the tree holds a value a property list cannot (null, objects, NaN decimals).
    static std::optional<Data> toData(const Value& value, Format format = Format::Binary);
    static bool isPropertyList(const Value& value);
};

} // namespace Foundation
