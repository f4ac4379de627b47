// The SDK's JSON: the platform's facility with no options (compact output in insertion order,
// plain results). Every system the application runs on has the facility, so the SDK carries no
// JSON codec of its own.
#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

#include <optional>

class TambletJSONSerialization {
public:
    static bool isValidJSONObject(const Foundation::Value& object);
    static std::optional<Foundation::Data> dataWithJSONObject(const Foundation::Value& object,
                                                              Foundation::ErrorPtr* error);
    static std::optional<Foundation::Value> JSONObjectWithData(const Foundation::Data& data,
                                                               Foundation::ErrorPtr* error);
};
