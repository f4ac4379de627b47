#include "sdk/tamblet/TambletJSONSerialization.h"

#include "platform/foundation/JSONSerialization.h"

bool TambletJSONSerialization::isValidJSONObject(const Foundation::Value& object)
{
    return Foundation::JSONSerialization::isValidJSONObject(object);
}

std::optional<Foundation::Data> TambletJSONSerialization::dataWithJSONObject(const Foundation::Value& object,
                                                                             Foundation::ErrorPtr* error)
{
    return Foundation::JSONSerialization::dataWithJSONObject(object, 0, error);
}

std::optional<Foundation::Value> TambletJSONSerialization::JSONObjectWithData(const Foundation::Data& data,
                                                                              Foundation::ErrorPtr* error)
{
    return Foundation::JSONSerialization::JSONObjectWithData(data, 0, error);
}
