// Values and JSON documents (nlohmann's ordered documents), both ways, for what the platform
// reads and writes as JSON: the nib files it reads and the view-tree dump it writes. Object
// keys keep their order both ways. Internal to the platform's user interface.
#pragma once

#include "platform/foundation/Value.h"

#include <nlohmann/json.hpp>

namespace UIKit::detail {

using Json = nlohmann::ordered_json;

// Objects become dictionaries, arrays arrays; integers stay integers (unsigned ones beyond
// the signed range unsigned), other numbers reals; null, and anything else, null.
Foundation::Value valueFromJSON(const Json& json);
// A real or decimal that is whole (and below 10^15 in size) is written as an integer, so a
// dump reads 12 rather than 12.0; one that is not finite as null. Data, dates and object
// references are written as their descriptions.
Json jsonFromValue(const Foundation::Value& value);

} // namespace UIKit::detail
