#include "platform/coredata/AttributeDescription.h"

#include <array>
#include <utility>

namespace CoreData {

namespace {

constexpr std::array<std::pair<AttributeType, const char*>, 9> s_typeNames{{
    {AttributeType::Integer16, "integer16"},
    {AttributeType::Integer32, "integer32"},
    {AttributeType::Integer64, "integer64"},
    {AttributeType::Boolean, "boolean"},
    {AttributeType::Float, "float"},
    {AttributeType::Double, "double"},
    {AttributeType::String, "string"},
    {AttributeType::Date, "date"},
    {AttributeType::Binary, "binary"},
}};

} // namespace

SQLStorageKind storageKind(AttributeType type)
{
    switch (type) {
    case AttributeType::Integer16:
    case AttributeType::Integer32:
    case AttributeType::Integer64:
        return SQLStorageKind::Integer;
    case AttributeType::Boolean:
        return SQLStorageKind::Boolean;
    case AttributeType::Float:
    case AttributeType::Double:
        return SQLStorageKind::Real;
    case AttributeType::String:
        return SQLStorageKind::Text;
    case AttributeType::Date:
        return SQLStorageKind::Date;
    case AttributeType::Binary:
        return SQLStorageKind::Binary;
    }
    return SQLStorageKind::Text;
}

const char* attributeTypeName(AttributeType type)
{
    for (const auto& [t, name] : s_typeNames)
        if (t == type)
            return name;
    return "string";
}

std::optional<AttributeType> attributeTypeNamed(std::string_view name)
{
    for (const auto& [t, n] : s_typeNames)
        if (name == n)
            return t;
    return std::nullopt;
}

std::optional<Foundation::Value> normalizedValue(AttributeType type, const Foundation::Value& value)
{
    using Foundation::Value;
    if (value.isNull())
        return value;
    auto integer = [&](char code) -> std::optional<Value> {
        if (!value.isNumber())
            return std::nullopt;
        if (value.isUnsignedInteger() && code == 'q')
            return Value::number(int64_t(value.unsignedLongLongValue()), code);
        // Reals and decimals keep their integer part, as a number stored into an integer
        // column does.
        return Value::number(
            value.isReal() || value.isDecimal() ? int64_t(value.doubleValue()) : value.integerValue(), code);
    };
    switch (type) {
    case AttributeType::Integer16:
        return integer('s');
    case AttributeType::Integer32:
        return integer('i');
    case AttributeType::Integer64:
        return integer('q');
    case AttributeType::Boolean:
        return value.isNumber() ? std::optional<Value>(Value(value.boolValue())) : std::nullopt;
    case AttributeType::Float:
        return value.isNumber() ? std::optional<Value>(Value(value.floatValue())) : std::nullopt;
    case AttributeType::Double:
        return value.isNumber() ? std::optional<Value>(Value(value.doubleValue())) : std::nullopt;
    case AttributeType::String:
        return value.isString() ? std::optional<Value>(value) : std::nullopt;
    case AttributeType::Date:
        return value.isDate() ? std::optional<Value>(value) : std::nullopt;
    case AttributeType::Binary:
        return value.isData() ? std::optional<Value>(value) : std::nullopt;
    }
    return std::nullopt;
}

} // namespace CoreData
