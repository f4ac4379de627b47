#include "libs/datastack/EntityOperations.h"

#include "libs/datastack/ContextWaiting.h"
#include "libs/datastack/DataStack.h"
#include "libs/datastack/DataStackContext.h"
#include "libs/datastack/DataStackState.h"
#include "libs/datastack/DataStackThreading.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/String.h"

#include <cstdlib>

namespace DS {

namespace {

// The application's own controllers use this number directly.
constexpr size_t ApplicationBatchSize = 20;

std::string entityName(const EntityClass& entity, const Context& context)
{
    if (entity.entityInContext)
        if (const auto* description = entity.entityInContext(context))
            return description->name();
    return entity.name;
}

EntityOperations::Request newRequest(const EntityClass& entity, const Context& context)
{
    return CoreData::FetchRequest::fetchRequestWithEntityName(entityName(entity, context));
}

} // namespace

const CoreData::EntityDescription* EntityOperations::entityDescription(const EntityClass& entity,
                                                                       const Context& context)
{
    if (!context)
        return nullptr;
    if (entity.entityInContext)
        return entity.entityInContext(context);
    auto model = context->managedObjectModel();
    return model ? model->entityNamed(entity.name) : nullptr;
}

EntityOperations::Properties
EntityOperations::propertiesNamed(const EntityClass& entity, const Context& context,
                                  const std::optional<std::vector<std::string>>& names)
{
    Properties properties;
    const auto* description = entityDescription(entity, context);
    if (!names || !description)
        return properties;
    for (const auto& name : *names)
        if (const auto* property = description->propertyNamed(name))
            properties.push_back(property);
    return properties;
}

EntityOperations::Sorts EntityOperations::sortDescriptors(bool ascending,
                                                          const std::vector<std::string>& attributes)
{
    Sorts sorts;
    for (const auto& attribute : attributes)
        sorts.emplace_back(attribute, ascending);
    return sorts;
}

EntityOperations::Sorts EntityOperations::sortTerm(const std::string& term, bool ascending)
{
    if (term.empty())
        return {};
    return sortDescriptors(ascending, Foundation::componentsSeparatedByString(term, ","));
}

EntityOperations::Request EntityOperations::requestAll(const EntityClass& entity, const Context& context)
{
    return newRequest(entity, context);
}

EntityOperations::Request EntityOperations::requestAllWithPredicate(const EntityClass& entity,
                                                                    const OptionalPredicate& predicate,
                                                                    const Context& context)
{
    auto request = newRequest(entity, context);
    request->setPredicate(predicate);
    return request;
}

EntityOperations::Request EntityOperations::requestAllWhere(const EntityClass& entity,
                                                            const std::string& attribute,
                                                            const Foundation::Value& value,
                                                            const Context& context)
{
    return requestAllWithPredicate(entity,
                                   CoreData::Predicate::predicateWithFormatArgumentArray(
                                       "%K = %@", {Foundation::Value(attribute), value}),
                                   context);
}

EntityOperations::Request EntityOperations::requestFirstWithPredicate(const EntityClass& entity,
                                                                      const OptionalPredicate& predicate,
                                                                      const Context& context)
{
    auto request = requestAllWithPredicate(entity, predicate, context);
    request->setFetchLimit(1);
    return request;
}

EntityOperations::Request EntityOperations::requestFirstByAttribute(const EntityClass& entity,
                                                                    const std::string& attribute,
                                                                    const Foundation::Value& value,
                                                                    const Context& context)
{
    auto request = requestAllWhere(entity, attribute, value, context);
    request->setFetchLimit(1);
    return request;
}

EntityOperations::Request EntityOperations::requestAllSortedBy(const EntityClass& entity,
                                                               const std::string& term, bool ascending,
                                                               const OptionalPredicate& predicate,
                                                               const Context& context)
{
    auto request = requestAllWithPredicate(entity, predicate, context);
    request->setFetchBatchSize(defaultBatchSize());
    request->setSortDescriptors(sortTerm(term, ascending));
    return request;
}

std::optional<Objects> EntityOperations::executeFetchRequest(const Request& request, const Context& context)
{
    if (!request || !context)
        return std::nullopt;
    std::optional<Objects> objects;
    Foundation::ErrorPtr error;
    performAndWait(context, [&] { objects = context->fetchObjects(*request, &error); });
    if (!objects)
        DataStack::handleErrors(error);
    return objects;
}

Object EntityOperations::executeFetchRequestAndReturnFirstObject(const Request& request,
                                                                 const Context& context)
{
    if (!request)
        return nullptr;
    request->setFetchLimit(1);
    auto objects = executeFetchRequest(request, context);
    return objects && !objects->empty() ? objects->front() : nullptr;
}

Objects EntityOperations::findAll(const Request& request, const Context& context)
{
    auto objects = executeFetchRequest(request, context);
    return objects ? std::move(*objects) : Objects();
}

EntityOperations::Controller
EntityOperations::fetchController(const EntityClass& entity, const Request& request, const Delegate& delegate,
                                  bool useFileCache, const std::string& groupBy, const Context& context)
{
    if (!request || !context)
        return nullptr;
    std::string cacheName =
        useFileCache ? Foundation::format("DataStack-Cache-%@", entity.name) : std::string();
    auto controller = CoreData::FetchedResultsController::create(request, context, groupBy, cacheName);
    controller->setDelegate(delegate);
    return controller;
}

bool EntityOperations::performFetch(const Controller& controller)
{
    if (!controller)
        return false;
    bool fetched = false;
    Foundation::ErrorPtr error;
    performAndWait(controller->managedObjectContext(), [&] { fetched = controller->performFetch(&error); });
    if (!fetched)
        DataStack::handleErrors(error);
    return fetched;
}

EntityOperations::Controller EntityOperations::fetchAllWithDelegate(const EntityClass& entity,
                                                                    const Delegate& delegate,
                                                                    const Context& context)
{
    auto controller = fetchController(entity, requestAll(entity, context), delegate, false, {}, context);
    performFetch(controller);
    return controller;
}

EntityOperations::Controller
EntityOperations::fetchAllGroupedBy(const EntityClass& entity, const std::string& groupBy,
                                    const OptionalPredicate& predicate, const std::string& term,
                                    bool ascending, const Delegate& delegate, const Context& context)
{
    auto request = requestAllSortedBy(entity, term, ascending, predicate, context);
    auto controller = fetchController(entity, request, delegate, false, groupBy, context);
    performFetch(controller);
    return controller;
}

EntityOperations::Controller EntityOperations::dovanFetchAllGroupedBy(const EntityClass& entity,
                                                                      const std::string& groupBy,
                                                                      const OptionalPredicate& predicate,
                                                                      const Sorts& sortDescriptors,
                                                                      const Delegate& delegate)
{
    auto context = DataStackThreading::DS_contextForCurrentThread();
    auto request = requestAllWithPredicate(entity, predicate, context);
    request->setFetchBatchSize(defaultBatchSize());
    request->setSortDescriptors(sortDescriptors);
    auto controller = fetchController(entity, request, delegate, false, groupBy, context);
    performFetch(controller);
    return controller;
}

Object EntityOperations::create(const EntityClass& entity, const Context& context)
{
    if (!context)
        return nullptr;
    if (entity.insertInContext)
        return entity.insertInContext(context);
    return context->insertNewObject(entityName(entity, context));
}

bool EntityOperations::deleteObject(const Object& object, const Context& context)
{
    if (!object || !context)
        return false;
    auto owned =
        object->managedObjectContext() == context ? object : context->objectWithID(*object->objectID());
    context->deleteObject(owned);
    return true;
}

bool EntityOperations::deleteAllMatching(const EntityClass& entity, const OptionalPredicate& predicate,
                                         const Context& context)
{
    auto request = requestAllWithPredicate(entity, predicate, context);
    request->setReturnsObjectsAsFaults(true);
    request->setIncludesPropertyValues(false);
    for (const auto& object : findAll(request, context))
        context->deleteObject(object);
    return true;
}

bool EntityOperations::truncateAll(const EntityClass& entity, const Context& context)
{
    for (const auto& object : findAll(requestAll(entity, context), context))
        context->deleteObject(object);
    return true;
}

Object EntityOperations::inContext(const Object& object, const Context& context)
{
    if (!object || !context)
        return nullptr;
    Foundation::ErrorPtr error;
    auto found = context->existingObjectWithID(*object->objectID(), &error);
    if (!found)
        DataStack::handleErrors(error);
    return found;
}

size_t EntityOperations::defaultBatchSize()
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.defaultBatchSize;
}

void EntityOperations::setDefaultBatchSize(size_t batchSize)
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.defaultBatchSize = batchSize;
}

Object EntityOperations::fetchOrCreate(const EntityClass& entity, const OptionalPredicate& predicate,
                                       const Context& context)
{
    if (auto found = executeFetchRequestAndReturnFirstObject(
            requestFirstWithPredicate(entity, predicate, context), context))
        return found;
    return create(entity, context);
}

EntityOperations::Controller
EntityOperations::newFetchedResultsController(const EntityClass& entity, const OptionalPredicate& predicate,
                                              const std::string& sectionNameKeyPath,
                                              const Sorts& sortDescriptors)
{
    auto context = DataStackContext::DS_defaultContext();
    auto request = requestAllWithPredicate(entity, predicate, context);
    request->setFetchBatchSize(ApplicationBatchSize);
    request->setSortDescriptors(sortDescriptors);
    auto controller = CoreData::FetchedResultsController::create(request, context, sectionNameKeyPath);
    performFetchForFetchedResultsController(controller);
    return controller;
}

void EntityOperations::performFetchForFetchedResultsController(const Controller& controller)
{
    if (!controller)
        return;
    bool fetched = false;
    Foundation::ErrorPtr error;
    performAndWait(controller->managedObjectContext(), [&] { fetched = controller->performFetch(&error); });
    if (fetched)
        return;
    Foundation::log("Unresolved error %@, %@", Foundation::Value(error),
                    error ? Foundation::Value(error->userInfo()) : Foundation::Value());
    std::abort();
}

} // namespace DS
