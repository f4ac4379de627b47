#include "sdk/hvx/support/HVXMacros.h"

#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/RepeatedLineLimiter.h"

#include <mutex>

namespace {

struct LogCheckerSlot {
    std::mutex lock;
    std::weak_ptr<HVXLogChecker> checker;
};

LogCheckerSlot& logCheckerSlot()
{
    static Foundation::NoDestructor<LogCheckerSlot> s_slot;
    return *s_slot;
}

Foundation::RepeatedLineLimiter& pubLogLimiter()
{
    static Foundation::NoDestructor<Foundation::RepeatedLineLimiter> s_limiter(
        [] { return std::string("<Harlund>"); });
    return *s_limiter;
}

// The value with every leaf that JSON has no type for replaced by its stringValue.
Foundation::Value jsonTypesOnly(const Foundation::Value& value)
{
    using Foundation::Value;
    switch (value.type()) {
    case Value::Type::Null:
    case Value::Type::Bool:
    case Value::Type::Integer:
    case Value::Type::Real:
    case Value::Type::Decimal:
    case Value::Type::String:
        return value;
    case Value::Type::Array: {
        Foundation::Array items;
        items.reserve(value.array().size());
        for (const Value& element : value.array())
            items.push_back(jsonTypesOnly(element));
        return items;
    }
    case Value::Type::Dictionary: {
        std::vector<Foundation::Dictionary::Entry> entries;
        entries.reserve(value.dictionary().size());
        for (const auto& [key, element] : value.dictionary())
            entries.emplace_back(key, jsonTypesOnly(element));
        return Foundation::Dictionary(std::move(entries));
    }
    default:
        return value.stringValue();
    }
}

std::optional<std::string> jsonify(const Foundation::Value& value)
{
    if (value.isNull())
        return std::nullopt;
    auto data = Foundation::JSONSerialization::dataWithJSONObject(jsonTypesOnly(value), 0, nullptr);
    if (!data)
        return std::string();
    return HVXMacros::escapeScriptLineTerminators(data->toString());
}

std::optional<Foundation::Value> readJson(std::optional<std::string_view> text)
{
    if (!text)
        return std::nullopt;
    return Foundation::JSONSerialization::JSONObjectWithData(
        Foundation::Data(text->data(), text->size()), Foundation::JSONSerialization::DecimalNumbers, nullptr);
}

} // namespace

std::optional<std::string> HVXMacros::jsonifyDictionary(const Foundation::Value& dictionary)
{
    return jsonify(dictionary);
}

std::optional<std::string> HVXMacros::jsonifyArray(const Foundation::Value& array)
{
    return jsonify(array);
}

std::optional<Foundation::Dictionary> HVXMacros::readJsonIntoDictionary(std::optional<std::string_view> text)
{
    auto value = readJson(text);
    if (!value || !value->isDictionary())
        return std::nullopt;
    return value->dictionary();
}

std::optional<Foundation::Array> HVXMacros::readJsonIntoArray(std::optional<std::string_view> text)
{
    auto value = readJson(text);
    if (!value || !value->isArray())
        return std::nullopt;
    return value->array();
}

std::string HVXMacros::escapeScriptLineTerminators(std::string text)
{
    // U+2028 is E2 80 A8, U+2029 is E2 80 A9 in UTF-8.
    std::string out;
    size_t from = 0;
    for (size_t at = text.find("\xE2\x80"); at != std::string::npos; at = text.find("\xE2\x80", at + 1)) {
        if (at + 2 >= text.size())
            break;
        char last = text[at + 2];
        if (last != '\xA8' && last != '\xA9')
            continue;
        out.append(text, from, at - from);
        out += last == '\xA8' ? "\\u2028" : "\\u2029";
        from = at + 3;
        at += 2;
    }
    if (from == 0)
        return text;
    out.append(text, from, std::string::npos);
    return out;
}

void HVXMacros::pubLog(const std::string& text)
{
    std::shared_ptr<HVXLogChecker> checker;
    {
        std::lock_guard guard(logCheckerSlot().lock);
        checker = logCheckerSlot().checker.lock();
    }
    if (checker)
        checker->message(text);
    pubLogLimiter().log("<Harlund> " + text);
}

size_t HVXMacros::pubLogDropped()
{
    return pubLogLimiter().droppedInAll();
}

void HVXMacros::setLogChecker(std::weak_ptr<HVXLogChecker> checker)
{
    std::lock_guard guard(logCheckerSlot().lock);
    logCheckerSlot().checker = std::move(checker);
}
