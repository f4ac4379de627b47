// The application's fetch functions for single objects (the category JCFetchRequest of managed
// objects): the first object of the entity class matching a predicate, or, for the fetch-or-create
// forms, a new object inserted into the context when none matches (its attributes are left for
// the caller to fill). Imports find their rows by natural key this way, inside block saves:
//     auto show = JCFetchRequest<Artwork>::fetchOrCreateOneObjectWithPredicate(
//         CoreData::Predicate::predicateWithFormat("(backendId == %d) AND (type == %d)", id, 1), context);
// The forms without a context use the calling thread's context.
#pragma once

#include "libs/datastack/DataStackThreading.h"
#include "libs/datastack/EntityOperations.h"

#include <memory>
#include <optional>

template <class T> class JCFetchRequest {
public:
    using Context = std::shared_ptr<CoreData::ManagedObjectContext>;
    using Pointer = std::shared_ptr<T>;
    using OptionalPredicate = std::optional<CoreData::Predicate>;

    static Pointer fetchOneObjectWithPredicate(const OptionalPredicate& predicate, const Context& context)
    {
        auto request = DS::EntityOperations::requestFirstWithPredicate(entity(), predicate, context);
        return DS::typed<T>(DS::EntityOperations::executeFetchRequestAndReturnFirstObject(request, context));
    }
    static Pointer fetchOneObjectWithPredicate(const OptionalPredicate& predicate)
    {
        return fetchOneObjectWithPredicate(predicate, current());
    }
    static Pointer fetchOrCreateOneObjectWithPredicate(const OptionalPredicate& predicate,
                                                       const Context& context)
    {
        return DS::typed<T>(DS::EntityOperations::fetchOrCreate(entity(), predicate, context));
    }
    static Pointer fetchOrCreateOneObjectWithPredicate(const OptionalPredicate& predicate)
    {
        return fetchOrCreateOneObjectWithPredicate(predicate, current());
    }

private:
    static const DS::EntityClass& entity() { return DS::entityClassOf<T>(); }
    static Context current() { return DataStackThreading::DS_contextForCurrentThread(); }
};
