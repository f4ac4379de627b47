#include "platform/uikit/detail/JSONValues.h"

#include <cmath>
#include <cstdint>

namespace UIKit::detail {

using Foundation::Value;

Value valueFromJSON(const Json& json)
{
    switch (json.type()) {
    case Json::value_t::boolean:
        return json.get<bool>();
    case Json::value_t::number_integer:
        return json.get<int64_t>();
    case Json::value_t::number_unsigned:
        return Value::unsignedNumber(json.get<uint64_t>());
    case Json::value_t::number_float:
        return json.get<double>();
    case Json::value_t::string:
        return json.get<std::string>();
    case Json::value_t::array: {
        Foundation::Array items;
        for (const Json& item : json)
            items.push_back(valueFromJSON(item));
        return items;
    }
    case Json::value_t::object: {
        Foundation::Dictionary entries;
        for (const auto& [key, item] : json.items())
            entries.set(key, valueFromJSON(item));
        return entries;
    }
    default:
        return {};
    }
}

Json jsonFromValue(const Value& value)
{
    switch (value.type()) {
    case Value::Type::Null:
        return nullptr;
    case Value::Type::Bool:
        return value.boolValue();
    case Value::Type::Integer:
        if (value.isUnsignedInteger())
            return value.unsignedLongLongValue();
        return value.longLongValue();
    case Value::Type::Real:
    case Value::Type::Decimal: {
        double v = value.doubleValue();
        if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e15)
            return int64_t(v);
        return std::isfinite(v) ? Json(v) : Json(nullptr);
    }
    case Value::Type::String:
        return value.string();
    case Value::Type::Array: {
        auto array = Json::array();
        for (const auto& element : value.array())
            array.push_back(jsonFromValue(element));
        return array;
    }
    case Value::Type::Dictionary: {
        auto object = Json::object();
        for (const auto& [key, element] : value.dictionary())
            object[key] = jsonFromValue(element);
        return object;
    }
    case Value::Type::Data:
    case Value::Type::Date:
    case Value::Type::Object:
        return value.description();
    }
    return nullptr;
}

} // namespace UIKit::detail
