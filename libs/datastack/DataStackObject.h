// Entity classes asked for their entity, for new objects and for deletions (the category
// DataStack of managed objects): static members of a template over the entity class, so an
// entity class reaches them as DataStackObject<Artwork>::DS_createEntity(), or directly as
// Artwork::DS_createEntity() when it derives from DataStackCategories<Artwork>. The entity of a
// class is the one named like the class (see EntityClass.h). The forms without a context use the
// calling thread's context (DataStackThreading). Creation, deletion and DS_inContext act on the
// context directly and belong on its thread or queue; fetches run on its queue, waiting.
#pragma once

#include "libs/datastack/DataStackThreading.h"
#include "libs/datastack/EntityOperations.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

template <class T> class DataStackObject {
public:
    using Context = std::shared_ptr<CoreData::ManagedObjectContext>;
    using Pointer = std::shared_ptr<T>;
    using Request = std::shared_ptr<CoreData::FetchRequest>;
    using Controller = std::shared_ptr<CoreData::FetchedResultsController>;
    using OptionalPredicate = std::optional<CoreData::Predicate>;
    using Sorts = std::vector<CoreData::SortDescriptor>;

    static std::string DS_entityName() { return entity().name; }
    static const CoreData::EntityDescription* DS_entityDescriptionInContext(const Context& context)
    {
        return DS::EntityOperations::entityDescription(entity(), context);
    }
    static const CoreData::EntityDescription* DS_entityDescription()
    {
        return DS_entityDescriptionInContext(current());
    }
    // The named properties in the given order, skipping names the entity lacks.
    static DS::EntityOperations::Properties
    DS_propertiesNamed(const std::optional<std::vector<std::string>>& names)
    {
        return DS::EntityOperations::propertiesNamed(entity(), current(), names);
    }
    static Sorts DS_sortAscending(bool ascending, const std::vector<std::string>& attributes)
    {
        return DS::EntityOperations::sortDescriptors(ascending, attributes);
    }
    static Sorts DS_ascendingSortDescriptors(const std::vector<std::string>& attributes)
    {
        return DS_sortAscending(true, attributes);
    }
    static Sorts DS_descendingSortDescriptors(const std::vector<std::string>& attributes)
    {
        return DS_sortAscending(false, attributes);
    }

    // Nothing on failure (reported to DataStack::handleErrors).
    static std::optional<std::vector<Pointer>> DS_executeFetchRequest(const Request& request,
                                                                      const Context& context)
    {
        auto objects = DS::EntityOperations::executeFetchRequest(request, context);
        if (!objects)
            return std::nullopt;
        return DS::typed<T>(*objects);
    }
    static std::optional<std::vector<Pointer>> DS_executeFetchRequest(const Request& request)
    {
        return DS_executeFetchRequest(request, current());
    }
    // Leaves the request with fetch limit 1.
    static Pointer DS_executeFetchRequestAndReturnFirstObject(const Request& request, const Context& context)
    {
        return DS::typed<T>(DS::EntityOperations::executeFetchRequestAndReturnFirstObject(request, context));
    }
    static Pointer DS_executeFetchRequestAndReturnFirstObject(const Request& request)
    {
        return DS_executeFetchRequestAndReturnFirstObject(request, current());
    }
    static bool DS_performFetch(const Controller& controller)
    {
        return DS::EntityOperations::performFetch(controller);
    }

    static Pointer DS_createInContext(const Context& context)
    {
        return DS::typed<T>(DS::EntityOperations::create(entity(), context));
    }
    static Pointer DS_createEntity() { return DS_createInContext(current()); }
    static bool DS_deleteInContext(const std::shared_ptr<CoreData::ManagedObject>& object,
                                   const Context& context)
    {
        return DS::EntityOperations::deleteObject(object, context);
    }
    static bool DS_deleteEntity(const std::shared_ptr<CoreData::ManagedObject>& object)
    {
        return object && DS_deleteInContext(object, object->managedObjectContext());
    }
    static bool DS_deleteAllMatchingPredicate(const OptionalPredicate& predicate, const Context& context)
    {
        return DS::EntityOperations::deleteAllMatching(entity(), predicate, context);
    }
    static bool DS_deleteAllMatchingPredicate(const OptionalPredicate& predicate)
    {
        return DS_deleteAllMatchingPredicate(predicate, current());
    }
    static bool DS_truncateAllInContext(const Context& context)
    {
        return DS::EntityOperations::truncateAll(entity(), context);
    }
    static bool DS_truncateAll() { return DS_truncateAllInContext(current()); }
    // The same object in the other context; nothing when it cannot be had there (reported).
    static Pointer DS_inContext(const std::shared_ptr<CoreData::ManagedObject>& object,
                                const Context& context)
    {
        return DS::typed<T>(DS::EntityOperations::inContext(object, context));
    }
    static Pointer DS_inThreadContext(const std::shared_ptr<CoreData::ManagedObject>& object)
    {
        return DS_inContext(object, current());
    }

    static size_t DS_defaultBatchSize() { return DS::EntityOperations::defaultBatchSize(); }
    static void DS_setDefaultBatchSize(size_t batchSize)
    {
        DS::EntityOperations::setDefaultBatchSize(batchSize);
    }

private:
    static const DS::EntityClass& entity() { return DS::entityClassOf<T>(); }
    static Context current() { return DataStackThreading::DS_contextForCurrentThread(); }
};
