// Property lists (XML and binary) read into and written from Values: binary ones by our own
// code, XML through libplist. User defaults, keyed archives, Info.plist and stored reports use
// them. A property list has no null and no objects, and its strings are Unicode: writing a
// tree that holds a null, an object or a string that is not valid UTF-8 fails (as the platform
// refuses it). A string holding a NUL is kept whole in binary lists; XML cannot hold one, so
// writing it as XML fails. Reading is defensive: malformed or hostile input gives nothing.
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
    // Nothing when the tree holds a value a property list cannot (null, objects, NaN decimals,
    // text that is not UTF-8; for XML also text holding a NUL). XML keeps dates to the second.
    static std::optional<Data> toData(const Value& value, Format format = Format::Binary);
    // Whether the tree can be written (as a binary list).
    static bool isPropertyList(const Value& value);
};

} // namespace Foundation
