// The agent's JSON wrapper: every document it writes or reads goes through the platform's
// JSON serialisation, looked up by name, so that on a system without it the agent fails
// gracefully (no value, an error of the domain "json.not.available", code -1).
#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

#include <optional>

class DVJSON {
public:
    DVJSON() = delete;
    static std::optional<Foundation::Data> dataWithJSONObject(const Foundation::Value& object,
                                                              unsigned options, Foundation::ErrorPtr* error);
    static std::optional<Foundation::Value> JSONObjectWithData(const Foundation::Data& data, unsigned options,
                                                               Foundation::ErrorPtr* error);
};
