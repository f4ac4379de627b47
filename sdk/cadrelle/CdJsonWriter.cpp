#include "sdk/cadrelle/CdJsonWriter.h"

#include "sdk/cadrelle/detail/CdJsonStringBytes.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/String.h"

#include <algorithm>
#include <cmath>

using Foundation::Value;

std::optional<std::string> CdJsonWriter::stringWithFragment(const Value& value)
{
    clearErrorTrace();
    resetDepth();
    std::string json;
    json.reserve(128);
    if (!appendValue(value, json))
        return std::nullopt;
    return json;
}

std::optional<std::string> CdJsonWriter::stringWithObject(const Value& value)
{
    if (!value.isDictionary() && !value.isArray()) {
        clearErrorTrace();
        addErrorWithCode(4, "Not valid type for JSON");
        return std::nullopt;
    }
    return stringWithFragment(value);
}

bool CdJsonWriter::refuse(std::string_view className)
{
    addErrorWithCode(1,
                     Foundation::format("JSON serialisation not supported for %@", std::string(className)));
    return false;
}

bool CdJsonWriter::appendValue(const Value& value, std::string& json)
{
    switch (value.type()) {
    case Value::Type::Dictionary:
        return appendDictionary(value.dictionary(), json);
    case Value::Type::Array:
        return appendArray(value.array(), json);
    case Value::Type::String:
        appendString(value.string(), json);
        return true;
    case Value::Type::Bool:
    case Value::Type::Integer:
    case Value::Type::Real:
    case Value::Type::Decimal:
        return appendNumber(value, json);
    case Value::Type::Null:
        json += "null";
        return true;
    case Value::Type::Object:
        if (auto proxy = std::dynamic_pointer_cast<CdJsonProxy>(value.object()))
            return appendValue(proxy->proxyForJson(), json);
        return refuse(value.object()->className());
    case Value::Type::Data:
        return refuse("NSData");
    case Value::Type::Date:
        return refuse("NSDate");
    }
    return false;
}

bool CdJsonWriter::appendNumber(const Value& number, std::string& json)
{
    // The platform's booleans are numbers of the one-byte character type, and so is every
    // other number of that type.
    if (number.objCType() == 'c') {
        json += number.boolValue() ? "true" : "false";
        return true;
    }
    // NaN and the infinities have no JSON form.
    if (number.isReal() && !std::isfinite(number.doubleValue()))
        return refuse("NSNumber");
    if (number.isDecimal() && number.decimalValue().isNaN())
        return refuse("NSDecimalNumber");
    json += number.stringValue();
    return true;
}

void CdJsonWriter::appendIndentation(std::string& json)
{
    json += '\n';
    json.append(size_t(depth()) * 2, ' ');
}

bool CdJsonWriter::appendArray(const Foundation::Array& array, std::string& json)
{
    if (!enterLevel())
        return false;
    json += '[';
    bool first = true;
    for (const Value& element : array) {
        if (!first)
            json += ',';
        first = false;
        if (m_humanReadable)
            appendIndentation(json);
        if (!appendValue(element, json))
            return false;
    }
    leaveLevel();
    if (m_humanReadable && !array.empty())
        appendIndentation(json);
    json += ']';
    return true;
}

bool CdJsonWriter::appendDictionary(const Foundation::Dictionary& dictionary, std::string& json)
{
    if (!enterLevel())
        return false;
    json += '{';
    std::vector<const Foundation::Dictionary::Entry*> entries;
    entries.reserve(dictionary.size());
    for (const auto& entry : dictionary)
        entries.push_back(&entry);
    if (m_sortKeys)
        std::stable_sort(entries.begin(), entries.end(), [](const auto* a, const auto* b) {
            return Foundation::compare(a->first, b->first) == Foundation::ComparisonResult::Ascending;
        });
    bool first = true;
    for (const auto* entry : entries) {
        if (!first)
            json += ',';
        first = false;
        if (m_humanReadable)
            appendIndentation(json);
        appendString(entry->first, json);
        json += m_humanReadable ? " : " : ":";
        if (!appendValue(entry->second, json)) {
            addErrorWithCode(1, Foundation::format("Unsupported value for key %@ in object", entry->first));
            return false;
        }
    }
    leaveLevel();
    if (m_humanReadable && !dictionary.empty())
        appendIndentation(json);
    json += '}';
    return true;
}

void CdJsonWriter::appendString(std::string_view string, std::string& json)
{
    json += '"';
    auto escaped = [](char c) { return CdJsonDetail::kStringSpecialBytes[static_cast<unsigned char>(c)]; };
    if (std::none_of(string.begin(), string.end(), escaped)) {
        json.append(string);
        json += '"';
        return;
    }
    for (char c : string) {
        if (!escaped(c)) {
            json += c;
            continue;
        }
        switch (c) {
        case '\b':
            json += "\\b";
            break;
        case '\t':
            json += "\\t";
            break;
        case '\n':
            json += "\\n";
            break;
        case '\f':
            json += "\\f";
            break;
        case '\r':
            json += "\\r";
            break;
        case '"':
        case '\\':
            json += '\\';
            json += c;
            break;
        default:
            json += Foundation::format("\\u%04x", unsigned(static_cast<unsigned char>(c)));
        }
    }
    json += '"';
}
