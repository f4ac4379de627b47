// The string operations of the codec, as every caller reads JSON text: the application core
// reads each of its documents (settings, alerts, catalogue, details, seed data) with
// JSONValue. Each call builds a parser of its own, so any thread may call them. A failure
// logs one line with the whole error trace ("-JSONValue failed. Error trace is: (...)") and
// answers nothing (the null value from JSONValue).
//
//     Foundation::Value settings = NSString_CdJSON::JSONValue(data);
#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Value.h"

#include <optional>
#include <string_view>

namespace NSString_CdJSON {

// A dictionary or an array.
Foundation::Value JSONValue(std::string_view text);
Foundation::Value JSONValue(const Foundation::Data& data);
// Any JSON value.
std::optional<Foundation::Value> JSONFragmentValue(std::string_view text);

} // namespace NSString_CdJSON
