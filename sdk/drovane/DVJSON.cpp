#include "sdk/drovane/DVJSON.h"

#include "platform/foundation/JSONSerialization.h"
#include "platform/runtime/Class.h"

namespace {

bool serializationPresent(Foundation::ErrorPtr* error)
{
    if (Runtime::classNamed(Foundation::JSONSerialization::staticClassName()))
        return true;
    if (error)
        *error = Foundation::Error::create("json.not.available", -1);
    return false;
}

} // namespace

std::optional<Foundation::Data> DVJSON::dataWithJSONObject(const Foundation::Value& object, unsigned options,
                                                           Foundation::ErrorPtr* error)
{
    if (!serializationPresent(error))
        return std::nullopt;
    return Foundation::JSONSerialization::dataWithJSONObject(object, options, error);
}

std::optional<Foundation::Value> DVJSON::JSONObjectWithData(const Foundation::Data& data, unsigned options,
                                                            Foundation::ErrorPtr* error)
{
    if (!serializationPresent(error))
        return std::nullopt;
    return Foundation::JSONSerialization::JSONObjectWithData(data, options, error);
}
