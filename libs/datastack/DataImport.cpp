#include "libs/datastack/DataImport.h"

#include "libs/datastack/ContextWaiting.h"
#include "libs/datastack/DataStack.h"
#include "libs/datastack/DataStackImportHooks.h"
#include "libs/datastack/DataStack_DataImport.h"
#include "libs/datastack/EntityOperations.h"
#include "platform/coredata/KeyValueCoding.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/String.h"

#include <algorithm>

namespace DS {

namespace {

using Foundation::Value;
using Property = DataImport::Property;

constexpr const char* RelatedByAttributeKey = "relatedByAttribute";
constexpr const char* MappedKeyNameKey = "mappedKeyName";
constexpr const char* AttributeValueClassNameKey = "attributeValueClassName";
constexpr const char* DateFormatKey = "dateFormat";
constexpr const char* UseDefaultValueWhenNotPresentKey = "useDefaultValueWhenNotPresent";
constexpr const char* DefaultDateFormat = "yyyy-MM-dd'T'HH:mm:ss'Z'";

DataStackImportHooks* hooksOf(const Object& object)
{
    return dynamic_cast<DataStackImportHooks*>(object.get());
}

std::string userInfoText(const Foundation::Dictionary& userInfo, std::string_view key)
{
    const Value* value = userInfo.find(key);
    return value && value->isString() ? value->string() : std::string();
}

// The entity name with its first letter in lower case, followed by "ID".
std::string defaultIdentifyingAttribute(const std::string& entityName)
{
    if (entityName.empty())
        return "ID";
    std::string first = Foundation::substringToUTF16(entityName, 1);
    return Foundation::lowercase(first) + entityName.substr(first.size()) + "ID";
}

std::string mappedKey(const CoreData::AttributeDescription* attribute, const std::string& name)
{
    if (attribute)
        if (auto mapped = userInfoText(attribute->userInfo, MappedKeyNameKey); !mapped.empty())
            return mapped;
    return name;
}

Object firstWhere(const CoreData::EntityDescription& entity, const std::string& attribute, const Value& value,
                  const Context& context)
{
    auto request = CoreData::FetchRequest::fetchRequestWithEntityName(entity.name());
    request->setPredicate(
        CoreData::Predicate::predicateWithFormatArgumentArray("%K = %@", {Value(attribute), value}));
    return EntityOperations::executeFetchRequestAndReturnFirstObject(request, context);
}

// The attribute's value in the data and whether the data had one (mapped key, then the
// alternatives "mappedKeyName.1" to ".9" in turn).
std::optional<Value> attributeValue(const CoreData::AttributeDescription& attribute, const Value& data)
{
    std::string key = mappedKey(&attribute, attribute.name);
    auto value = DataImport::lookup(data, key);
    for (unsigned n = 1; !value && n <= 9; ++n) {
        std::string alternative =
            userInfoText(attribute.userInfo, Foundation::format("%@.%lu", std::string(MappedKeyNameKey), n));
        if (alternative.empty())
            break;
        value = DataImport::lookup(data, alternative);
    }
    if (!value)
        return std::nullopt;
    if (value->isNull())
        return Value();
    if (Foundation::hasSuffix(userInfoText(attribute.userInfo, AttributeValueClassNameKey), "Color")) {
        auto color = DataImport::colorFromString(value->stringValue());
        return color ? Value(std::move(*color)) : Value();
    }
    if (attribute.type == CoreData::AttributeType::Date && !value->isDate()) {
        std::string format = userInfoText(attribute.userInfo, DateFormatKey);
        Foundation::DateFormatter formatter(format.empty() ? DefaultDateFormat : format);
        auto date = formatter.dateFromString(value->stringValue());
        return date ? Value(*date) : Value();
    }
    return value;
}

// Sets the attribute unless the value cannot be held by it (outside data of the wrong kind is
// reported, not raised).
void setAttribute(const Object& object, const CoreData::AttributeDescription& attribute, const Value& value)
{
    if (!value.isNull() && !CoreData::normalizedValue(attribute.type, value)) {
        DataStack::handleErrors(Foundation::Error::withDescription(
            DataStackErrorDomain, DataStackImportValueError,
            Foundation::format("The value %@ cannot be held by %@.%@", value, object->entity().name(),
                               attribute.name)));
        return;
    }
    object->setValueForKey(attribute.name, value);
}

} // namespace

std::optional<Value> DataImport::lookup(const Value& data, const std::string& keyPath)
{
    Value current = data;
    size_t start = 0;
    while (true) {
        size_t dot = keyPath.find('.', start);
        std::string key = keyPath.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (current.isDictionary()) {
            const Value* found = current.dictionary().find(key);
            if (!found)
                return std::nullopt;
            current = *found;
        } else {
            current = CoreData::valueForKey(current, key);
            if (current.isNull())
                return std::nullopt;
        }
        if (dot == std::string::npos)
            return current;
        start = dot + 1;
    }
}

std::optional<Foundation::Array> DataImport::colorFromString(const std::string& text)
{
    std::string head = text.substr(0, text.find('('));
    if (!Foundation::hasPrefix(head, "rgba"))
        return std::nullopt;
    std::vector<double> parts;
    for (const auto& piece : Foundation::componentsSeparatedByCharacters(text.substr(head.size()), "(,)"))
        if (!Foundation::trim(piece).empty() && parts.size() < 4)
            parts.push_back(double(Foundation::intValue(piece)));
    parts.resize(4, 0.0);
    return Foundation::Array{Value(parts[0] / 255.0), Value(parts[1] / 255.0), Value(parts[2] / 255.0),
                             Value(parts[3])};
}

bool DataImport::importValue(const Object& object, const Value& value, const std::string& key)
{
    auto* hooks = hooksOf(object);
    return hooks && hooks->importValueForKey(key, value);
}

bool DataImport::performDataImportFromObject(const Object& object, const Value& data,
                                             const RelationshipBlock& relationshipBlock)
{
    if (!object)
        return false;
    auto* hooks = hooksOf(object);
    if (hooks) {
        if (hooks->shouldImport(data) == false)
            return false;
        hooks->willImport(data);
    }
    const CoreData::EntityDescription& entity = object->entity();
    for (const auto& attribute : entity.attributes()) {
        std::optional<Value> value = attributeValue(attribute, data);
        if (!value) {
            const Value* useDefault = attribute.userInfo.find(UseDefaultValueWhenNotPresentKey);
            if (!useDefault || !useDefault->boolValue())
                continue;
            value = attribute.defaultValue;
        }
        if (!importValue(object, *value, attribute.name))
            setAttribute(object, attribute, *value);
    }
    for (const auto& property : entity.properties()) {
        if (property.isAttribute())
            continue;
        if (importValue(object, data, property.name))
            continue;
        std::string key = userInfoText(property.relationship->userInfo, MappedKeyNameKey);
        auto related = lookup(data, key.empty() ? property.name : key);
        if (!related || related->isNull())
            continue;
        if (hooks && hooks->shouldImportRelationship(property.name, *related) == false)
            continue;
        if (property.isToMany() && related->isArray()) {
            for (const auto& item : related->array())
                relationshipBlock(property, item);
        } else {
            relationshipBlock(property, *related);
        }
    }
    if (hooks)
        hooks->didImport(data);
    return true;
}

bool DataImport::importValuesForKeysWithObject(const Object& object, const Value& data)
{
    return performDataImportFromObject(object, data, [&](const Property& relationship, const Value& item) {
        auto related = findObjectForRelationship(object, relationship, item);
        if (!related) {
            auto context = object->managedObjectContext();
            if (!context)
                return;
            related = context->insertNewObject(relationship.destination->name());
        }
        importValuesForKeysWithObject(related, item);
        addObject(object, related, relationship);
    });
}

Object DataImport::findObjectForRelationship(const Object& object, const Property& relationship,
                                             const Value& data)
{
    if (!object || !relationship.destination)
        return nullptr;
    const CoreData::EntityDescription& destination = *relationship.destination;
    std::string attribute = userInfoText(relationship.relationship->userInfo, RelatedByAttributeKey);
    if (attribute.empty())
        attribute = defaultIdentifyingAttribute(destination.name());
    std::optional<Value> value;
    if (data.isNumber())
        value = data;
    else
        value = lookup(data, mappedKey(destination.attributeNamed(attribute), attribute));
    if (!value || value->isNull())
        return nullptr;
    return firstWhere(destination, attribute, *value, object->managedObjectContext());
}

void DataImport::addObject(const Object& object, const Object& related, const Property& relationship)
{
    if (!related)
        Foundation::Exception::raise(Foundation::InternalInconsistencyException,
                                     Foundation::format("Cannot add nil to %@ for attribute %@",
                                                        object->className(), relationship.name));
    if (relationship.destination && &related->entity() != relationship.destination)
        Foundation::Exception::raise(
            Foundation::InternalInconsistencyException,
            Foundation::format("related object entity %@ not same as destination entity %@",
                               related->entity().name(), relationship.destination->name()));
    try {
        if (relationship.isToMany())
            object->addToMany(relationship.name, related);
        else
            object->setToOne(relationship.name, related);
    } catch (const std::exception&) {
        // The object stays unlinked, as the layer has always done with a link that raises.
    }
}

Object DataImport::importFromObject(const EntityClass& entityClass, const Value& data, const Context& context)
{
    const auto* entity = EntityOperations::entityDescription(entityClass, context);
    if (!entity)
        return nullptr;
    std::string attribute = userInfoText(entity->userInfo(), RelatedByAttributeKey);
    if (attribute.empty())
        attribute = defaultIdentifyingAttribute(entity->name());
    Object object;
    if (auto value = lookup(data, mappedKey(entity->attributeNamed(attribute), attribute));
        value && !value->isNull())
        object = firstWhere(*entity, attribute, *value, context);
    if (!object)
        object = EntityOperations::create(entityClass, context);
    if (object)
        importValuesForKeysWithObject(object, data);
    return object;
}

Objects DataImport::importFromArray(const EntityClass& entityClass, const Foundation::Array& array,
                                    const Context& context)
{
    if (!context)
        return {};
    // The import is saved through to the store before the objects are looked up in the context.
    std::vector<std::shared_ptr<CoreData::ManagedObjectID>> ids;
    DataStack::saveWithBlockAndWait([&](const Context& local) {
        for (const auto& item : array)
            if (auto object = importFromObject(entityClass, item, local)) {
                local->obtainPermanentIDsForObjects({object});
                ids.push_back(object->objectID());
            }
    });
    Objects objects;
    performAndWait(context, [&] {
        for (const auto& id : ids)
            if (auto object = context->existingObjectWithID(*id))
                objects.push_back(std::move(object));
    });
    return objects;
}

size_t DataImport::countOfEntities(const EntityClass& entity, const OptionalPredicate& predicate,
                                   const Context& context)
{
    if (!context)
        return 0;
    auto request = EntityOperations::requestAllWithPredicate(entity, predicate, context);
    std::optional<size_t> count;
    Foundation::ErrorPtr error;
    performAndWait(context, [&] { count = context->countForFetchRequest(*request, &error); });
    if (!count) {
        DataStack::handleErrors(error);
        return 0;
    }
    return *count;
}

Value DataImport::aggregateOperation(const EntityClass& entity, const std::string& function,
                                     const std::string& attribute, const OptionalPredicate& predicate,
                                     const Context& context)
{
    const auto* description = EntityOperations::entityDescription(entity, context);
    const auto* attributeDescription = description ? description->attributeNamed(attribute) : nullptr;
    if (!attributeDescription)
        return Value();
    std::string name = function.substr(0, function.find(':'));
    std::vector<Value> values;
    for (const auto& object : EntityOperations::findAll(
             EntityOperations::requestAllWithPredicate(entity, predicate, context), context)) {
        Value value;
        performAndWait(context, [&] { value = object->valueForKey(attribute); });
        if (!value.isNull())
            values.push_back(std::move(value));
    }
    auto asAttribute = [&](const Value& result) {
        auto normalized = CoreData::normalizedValue(attributeDescription->type, result);
        return normalized ? *normalized : result;
    };
    if (name == "count")
        return Value(int64_t(values.size()));
    if (name == "sum" || name == "average") {
        double sum = 0;
        for (const auto& v : values)
            sum += v.doubleValue();
        if (name == "sum")
            return asAttribute(Value(sum));
        return values.empty() ? Value() : asAttribute(Value(sum / double(values.size())));
    }
    if (name == "min" || name == "max") {
        if (values.empty())
            return Value();
        auto less = [](const Value& a, const Value& b) {
            return CoreData::SortDescriptor::compareValues(a, b,
                                                           CoreData::SortDescriptor::Comparator::Compare) ==
                   Foundation::ComparisonResult::Ascending;
        };
        return name == "min" ? *std::min_element(values.begin(), values.end(), less)
                             : *std::max_element(values.begin(), values.end(), less);
    }
    return Value();
}

} // namespace DS
