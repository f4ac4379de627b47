#include "platform/foundation/JSONSerialization.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace Foundation {

namespace {

using OrderedJson = nlohmann::ordered_json;

constexpr int64_t JSONErrorCode = 3840;

ErrorPtr jsonError(const std::string& reason)
{
    return Error::withDescription(CocoaErrorDomain, JSONErrorCode, reason);
}

bool isValidLeaf(const Value& value, int depth);

bool isValidContainer(const Value& value, int depth)
{
    if (depth > 512)
        return false;
    if (value.isArray()) {
        for (const Value& element : value.array())
            if (!isValidLeaf(element, depth + 1))
                return false;
        return true;
    }
    if (value.isDictionary()) {
        for (const auto& [key, element] : value.dictionary())
            if (!isValidLeaf(element, depth + 1))
                return false;
        return true;
    }
    return false;
}

bool isValidLeaf(const Value& value, int depth)
{
    switch (value.type()) {
    case Value::Type::Null:
    case Value::Type::Bool:
    case Value::Type::Integer:
    case Value::Type::String:
        return true;
    case Value::Type::Real:
    case Value::Type::Decimal:
        return std::isfinite(value.doubleValue());
    case Value::Type::Array:
    case Value::Type::Dictionary:
        return isValidContainer(value, depth);
    default:
        return false;
    }
}

// A 32-bit float is written with the digits that name it (0.0015, not 0.001500000013...).
double shortestDouble(float value)
{
    char text[64];
    auto result = std::to_chars(text, text + sizeof text, value);
    *result.ptr = 0;
    return std::strtod(text, nullptr);
}

OrderedJson toJson(const Value& value)
{
    switch (value.type()) {
    case Value::Type::Bool:
        return value.boolValue();
    case Value::Type::Integer:
        if (value.isUnsignedInteger())
            return uint64_t(value.unsignedLongLongValue());
        return int64_t(value.longLongValue());
    case Value::Type::Real:
        if (value.objCType() == 'f')
            return shortestDouble(value.floatValue());
        return value.doubleValue();
    case Value::Type::Decimal:
        return value.doubleValue();
    case Value::Type::String:
        return value.string();
    case Value::Type::Array: {
        OrderedJson array = OrderedJson::array();
        for (const Value& element : value.array())
            array.push_back(toJson(element));
        return array;
    }
    case Value::Type::Dictionary: {
        OrderedJson object = OrderedJson::object();
        for (const auto& [key, element] : value.dictionary())
            object[key] = toJson(element);
        return object;
    }
    default:
        return nullptr;
    }
}

Value fromJson(const OrderedJson& json)
{
    switch (json.type()) {
    case OrderedJson::value_t::boolean:
        return json.get<bool>();
    case OrderedJson::value_t::number_integer:
        return json.get<int64_t>();
    case OrderedJson::value_t::number_unsigned: {
        uint64_t number = json.get<uint64_t>();
        if (number <= uint64_t(INT64_MAX))
            return int64_t(number);
        return Value::unsignedNumber(number);
    }
    case OrderedJson::value_t::number_float:
        return json.get<double>();
    case OrderedJson::value_t::string:
        return json.get<std::string>();
    case OrderedJson::value_t::array: {
        Array items;
        items.reserve(json.size());
        for (const OrderedJson& element : json)
            items.push_back(fromJson(element));
        return items;
    }
    case OrderedJson::value_t::object: {
        std::vector<Dictionary::Entry> entries;
        entries.reserve(json.size());
        for (const auto& [key, element] : json.items())
            entries.emplace_back(key, fromJson(element));
        return Dictionary(std::move(entries));
    }
    default:
        return {};
    }
}

} // namespace

bool JSONSerialization::isValidJSONObject(const Value& object)
{
    return isValidContainer(object, 0);
}

std::optional<Data> JSONSerialization::dataWithJSONObject(const Value& object, unsigned options,
                                                          ErrorPtr* error)
{
    if (!isValidJSONObject(object)) {
        if (error)
            *error = jsonError("Invalid type in JSON write");
        return std::nullopt;
    }
    std::string text;
    try {
        text = toJson(object).dump((options & PrettyPrinted) ? 2 : -1, ' ', false,
                                   OrderedJson::error_handler_t::strict);
    } catch (const nlohmann::json::exception& exception) {
        if (error)
            *error = jsonError(exception.what());
        return std::nullopt;
    }
    return Data::fromString(text);
}

std::optional<Value> JSONSerialization::JSONObjectWithData(const Data& data, unsigned options,
                                                           ErrorPtr* error)
{
    OrderedJson json = OrderedJson::parse(data.view(), nullptr, false);
    if (json.is_discarded()) {
        if (error)
            *error = jsonError("The data couldn't be read because it isn't in the correct format.");
        return std::nullopt;
    }
    if (!(options & AllowFragments) && !json.is_array() && !json.is_object()) {
        if (error)
            *error = jsonError("JSON text did not start with array or object and option to allow fragments "
                               "not set.");
        return std::nullopt;
    }
    return fromJson(json);
}

} // namespace Foundation
