// Key-value coding as predicates, sort descriptors and sections read it: objects that answer
// values by key name. Managed objects implement KeyValueCoding (an attribute answers its value,
// a to-one relationship the related object or null, a to-many relationship an Array of object
// references). The free functions read any Value: a dictionary by its keys, an object through
// KeyValueCoding or else through the runtime's per-class property tables, an array element by
// element. Reading never fails: an unknown key answers null.
#pragma once

#include "platform/foundation/Value.h"

#include <string_view>

namespace CoreData {

class KeyValueCoding {
public:
    virtual ~KeyValueCoding() = default;
    virtual Foundation::Value valueForKey(std::string_view key) const = 0;
};

// "self" (any case) answers the object itself. On an array each element answers for itself
// and the answers come back as an array, as the platform's collections do.
Foundation::Value valueForKey(const Foundation::Value& object, std::string_view key);
// Walks a dotted path ("season.artworks.backendId"); a to-many step turns the rest of the walk
// into one walk per element, so the answer is an array of their answers.
Foundation::Value valueForKeyPath(const Foundation::Value& object, std::string_view keyPath);

} // namespace CoreData
