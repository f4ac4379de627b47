// A compact text of a value tree that shows each number's kind, so a table of cases can
// state the exact tree a document must give: i12 (64-bit integer), d1.5 (decimal), r0.5
// (real), "text", true, null, [a,b], {"key":value} in dictionary order.
#pragma once

#include "platform/foundation/Value.h"

#include <string>

inline std::string typedDump(const Foundation::Value& value)
{
    using Foundation::Value;
    switch (value.type()) {
    case Value::Type::Null:
        return "null";
    case Value::Type::Bool:
        return value.boolValue() ? "true" : "false";
    case Value::Type::Integer:
        return (value.objCType() == 'q' ? "i" : std::string("i:") + value.objCType() + ":") +
               std::to_string(value.longLongValue());
    case Value::Type::Decimal:
        return "d" + value.decimalValue().toString();
    case Value::Type::Real:
        return "r" + value.stringValue();
    case Value::Type::String:
        return "\"" + value.string() + "\"";
    case Value::Type::Array: {
        std::string out = "[";
        for (const Value& element : value.array())
            out += (out.size() > 1 ? "," : "") + typedDump(element);
        return out + "]";
    }
    case Value::Type::Dictionary: {
        std::string out = "{";
        for (const auto& [key, element] : value.dictionary())
            out += (out.size() > 1 ? ",\"" : "\"") + key + "\":" + typedDump(element);
        return out + "}";
    }
    default:
        return "<" + value.description() + ">";
    }
}
