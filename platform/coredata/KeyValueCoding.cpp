#include "platform/coredata/KeyValueCoding.h"

#include "platform/runtime/Properties.h"

namespace CoreData {

using Foundation::Value;

namespace {

bool isSelfKey(std::string_view key)
{
    return key.size() == 4 && (key[0] | 0x20) == 's' && (key[1] | 0x20) == 'e' && (key[2] | 0x20) == 'l' &&
           (key[3] | 0x20) == 'f';
}

} // namespace

Value valueForKey(const Value& object, std::string_view key)
{
    if (isSelfKey(key))
        return object;
    switch (object.type()) {
    case Value::Type::Dictionary:
        return object.dictionary()[key];
    case Value::Type::Object: {
        auto target = object.object();
        if (!target)
            return {};
        if (auto coding = std::dynamic_pointer_cast<const KeyValueCoding>(target))
            return coding->valueForKey(key);
        return Runtime::valueForKey(*target, key);
    }
    case Value::Type::Array: {
        Foundation::Array values;
        values.reserve(object.array().size());
        for (const Value& element : object.array())
            values.push_back(valueForKey(element, key));
        return Value(std::move(values));
    }
    default:
        return {};
    }
}

Value valueForKeyPath(const Value& object, std::string_view keyPath)
{
    size_t dot = keyPath.find('.');
    if (dot == std::string_view::npos)
        return valueForKey(object, keyPath);
    // Through a to-many step the rest of the walk maps over the elements (valueForKey does).
    return valueForKeyPath(valueForKey(object, keyPath.substr(0, dot)), keyPath.substr(dot + 1));
}

} // namespace CoreData
