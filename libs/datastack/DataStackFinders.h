// Finding objects of an entity class (the category DataStackFinders of managed objects): static
// members of a template over the entity class. The find-all forms answer the objects (none when
// the fetch failed, which goes to DataStack::handleErrors), the find-first forms one object or
// nothing; the fetch-all forms answer a fetched-results controller that has already fetched.
// Sort terms are as in DataStackRequests. The forms without a context use the calling thread's
// context; Dovan_fetchAllGroupedBy always does.
#pragma once

#include "libs/datastack/DataStackThreading.h"
#include "libs/datastack/EntityOperations.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

template <class T> class DataStackFinders {
public:
    using Context = std::shared_ptr<CoreData::ManagedObjectContext>;
    using Pointer = std::shared_ptr<T>;
    using Objects = std::vector<Pointer>;
    using Request = std::shared_ptr<CoreData::FetchRequest>;
    using Controller = std::shared_ptr<CoreData::FetchedResultsController>;
    using Delegate = std::shared_ptr<CoreData::FetchedResultsControllerDelegate>;
    using OptionalPredicate = std::optional<CoreData::Predicate>;
    using Sorts = std::vector<CoreData::SortDescriptor>;

    static Objects DS_findAllInContext(const Context& context)
    {
        return all(Ops::requestAll(entity(), context), context);
    }
    static Objects DS_findAll() { return DS_findAllInContext(current()); }
    static Objects DS_findAllSortedBy(const std::string& sortTerm, bool ascending, const Context& context)
    {
        return DS_findAllSortedBy(sortTerm, ascending, std::nullopt, context);
    }
    static Objects DS_findAllSortedBy(const std::string& sortTerm, bool ascending)
    {
        return DS_findAllSortedBy(sortTerm, ascending, current());
    }
    static Objects DS_findAllSortedBy(const std::string& sortTerm, bool ascending,
                                      const OptionalPredicate& predicate, const Context& context)
    {
        return all(Ops::requestAllSortedBy(entity(), sortTerm, ascending, predicate, context), context);
    }
    static Objects DS_findAllSortedBy(const std::string& sortTerm, bool ascending,
                                      const OptionalPredicate& predicate)
    {
        return DS_findAllSortedBy(sortTerm, ascending, predicate, current());
    }
    static Objects DS_findAllWithPredicate(const OptionalPredicate& predicate, const Context& context)
    {
        return all(Ops::requestAllWithPredicate(entity(), predicate, context), context);
    }
    static Objects DS_findAllWithPredicate(const OptionalPredicate& predicate)
    {
        return DS_findAllWithPredicate(predicate, current());
    }
    static Objects DS_findByAttribute(const std::string& attribute, const Foundation::Value& value,
                                      const Context& context)
    {
        return all(Ops::requestAllWhere(entity(), attribute, value, context), context);
    }
    static Objects DS_findByAttribute(const std::string& attribute, const Foundation::Value& value)
    {
        return DS_findByAttribute(attribute, value, current());
    }
    static Objects DS_findByAttribute(const std::string& attribute, const Foundation::Value& value,
                                      const std::string& orderBy, bool ascending, const Context& context)
    {
        auto request = Ops::requestAllWhere(entity(), attribute, value, context);
        request->setSortDescriptors(Ops::sortTerm(orderBy, ascending));
        return all(request, context);
    }
    static Objects DS_findByAttribute(const std::string& attribute, const Foundation::Value& value,
                                      const std::string& orderBy, bool ascending)
    {
        return DS_findByAttribute(attribute, value, orderBy, ascending, current());
    }

    static Pointer DS_findFirstInContext(const Context& context)
    {
        return first(Ops::requestAll(entity(), context), context);
    }
    static Pointer DS_findFirst() { return DS_findFirstInContext(current()); }
    static Pointer DS_findFirstByAttribute(const std::string& attribute, const Foundation::Value& value,
                                           const Context& context)
    {
        return first(Ops::requestFirstByAttribute(entity(), attribute, value, context), context);
    }
    static Pointer DS_findFirstByAttribute(const std::string& attribute, const Foundation::Value& value)
    {
        return DS_findFirstByAttribute(attribute, value, current());
    }
    static Pointer DS_findFirstOrderedByAttribute(const std::string& sortTerm, bool ascending,
                                                  const Context& context)
    {
        return first(Ops::requestAllSortedBy(entity(), sortTerm, ascending, std::nullopt, context), context);
    }
    static Pointer DS_findFirstOrderedByAttribute(const std::string& sortTerm, bool ascending)
    {
        return DS_findFirstOrderedByAttribute(sortTerm, ascending, current());
    }
    static Pointer DS_findFirstWithPredicate(const OptionalPredicate& predicate, const Context& context)
    {
        return first(Ops::requestFirstWithPredicate(entity(), predicate, context), context);
    }
    static Pointer DS_findFirstWithPredicate(const OptionalPredicate& predicate)
    {
        return DS_findFirstWithPredicate(predicate, current());
    }
    static Pointer DS_findFirstWithPredicate(const OptionalPredicate& predicate, const std::string& sortTerm,
                                             bool ascending, const Context& context)
    {
        return first(Ops::requestAllSortedBy(entity(), sortTerm, ascending, predicate, context), context);
    }
    static Pointer DS_findFirstWithPredicate(const OptionalPredicate& predicate, const std::string& sortTerm,
                                             bool ascending)
    {
        return DS_findFirstWithPredicate(predicate, sortTerm, ascending, current());
    }
    // Fetching only the named attributes.
    static Pointer DS_findFirstWithPredicate(const OptionalPredicate& predicate,
                                             const std::vector<std::string>& attributes,
                                             const Context& context)
    {
        auto request = Ops::requestFirstWithPredicate(entity(), predicate, context);
        request->setPropertiesToFetch(attributes);
        return first(request, context);
    }
    static Pointer DS_findFirstWithPredicate(const OptionalPredicate& predicate,
                                             const std::vector<std::string>& attributes)
    {
        return DS_findFirstWithPredicate(predicate, attributes, current());
    }
    static Pointer DS_findFirstWithPredicate(const OptionalPredicate& predicate, const std::string& sortTerm,
                                             bool ascending, const Context& context,
                                             const std::vector<std::string>& attributes)
    {
        auto request = Ops::requestAllSortedBy(entity(), sortTerm, ascending, predicate, context);
        request->setPropertiesToFetch(attributes);
        return first(request, context);
    }
    static Pointer DS_findFirstWithPredicate(const OptionalPredicate& predicate, const std::string& sortTerm,
                                             bool ascending, const std::vector<std::string>& attributes)
    {
        return DS_findFirstWithPredicate(predicate, sortTerm, ascending, current(), attributes);
    }

    // Not yet fetched; the cache name is "DataStack-Cache-<class>" when a file cache is asked for.
    static Controller DS_fetchController(const Request& request, const Delegate& delegate, bool useFileCache,
                                         const std::string& groupBy, const Context& context)
    {
        return Ops::fetchController(entity(), request, delegate, useFileCache, groupBy, context);
    }
    static Controller DS_fetchAllWithDelegate(const Delegate& delegate, const Context& context)
    {
        return Ops::fetchAllWithDelegate(entity(), delegate, context);
    }
    static Controller DS_fetchAllWithDelegate(const Delegate& delegate)
    {
        return DS_fetchAllWithDelegate(delegate, current());
    }
    static Controller DS_fetchAllGroupedBy(const std::string& groupBy, const OptionalPredicate& predicate,
                                           const std::string& sortTerm, bool ascending,
                                           const Delegate& delegate, const Context& context)
    {
        return Ops::fetchAllGroupedBy(entity(), groupBy, predicate, sortTerm, ascending, delegate, context);
    }
    static Controller DS_fetchAllGroupedBy(const std::string& groupBy, const OptionalPredicate& predicate,
                                           const std::string& sortTerm, bool ascending,
                                           const Delegate& delegate)
    {
        return DS_fetchAllGroupedBy(groupBy, predicate, sortTerm, ascending, delegate, current());
    }
    static Controller DS_fetchAllGroupedBy(const std::string& groupBy, const OptionalPredicate& predicate,
                                           const std::string& sortTerm, bool ascending,
                                           const Context& context)
    {
        return DS_fetchAllGroupedBy(groupBy, predicate, sortTerm, ascending, Delegate(), context);
    }
    static Controller DS_fetchAllGroupedBy(const std::string& groupBy, const OptionalPredicate& predicate,
                                           const std::string& sortTerm, bool ascending)
    {
        return DS_fetchAllGroupedBy(groupBy, predicate, sortTerm, ascending, Delegate(), current());
    }
    static Controller DS_fetchAllSortedBy(const std::string& sortTerm, bool ascending,
                                          const OptionalPredicate& predicate, const std::string& groupBy,
                                          const Context& context)
    {
        return DS_fetchAllGroupedBy(groupBy, predicate, sortTerm, ascending, Delegate(), context);
    }
    static Controller DS_fetchAllSortedBy(const std::string& sortTerm, bool ascending,
                                          const OptionalPredicate& predicate, const std::string& groupBy)
    {
        return DS_fetchAllSortedBy(sortTerm, ascending, predicate, groupBy, current());
    }
    static Controller DS_fetchAllSortedBy(const std::string& sortTerm, bool ascending,
                                          const OptionalPredicate& predicate, const std::string& groupBy,
                                          const Delegate& delegate, const Context& context)
    {
        return DS_fetchAllGroupedBy(groupBy, predicate, sortTerm, ascending, delegate, context);
    }
    static Controller DS_fetchAllSortedBy(const std::string& sortTerm, bool ascending,
                                          const OptionalPredicate& predicate, const std::string& groupBy,
                                          const Delegate& delegate)
    {
        return DS_fetchAllSortedBy(sortTerm, ascending, predicate, groupBy, delegate, current());
    }

    // The application's own finder: a controller in the calling thread's context over the matches
    // (every object without a predicate), sorted by a copy of the descriptors, in sections by the
    // key path, with the delegate; a failed fetch is reported, not fatal.
    static Controller Dovan_fetchAllGroupedBy(const std::string& groupBy, const OptionalPredicate& predicate,
                                              const Sorts& sortDescriptors, const Delegate& delegate)
    {
        return Ops::dovanFetchAllGroupedBy(entity(), groupBy, predicate, sortDescriptors, delegate);
    }

private:
    using Ops = DS::EntityOperations;
    static const DS::EntityClass& entity() { return DS::entityClassOf<T>(); }
    static Context current() { return DataStackThreading::DS_contextForCurrentThread(); }
    static Objects all(const Request& request, const Context& context)
    {
        return DS::typed<T>(Ops::findAll(request, context));
    }
    static Pointer first(const Request& request, const Context& context)
    {
        return DS::typed<T>(Ops::executeFetchRequestAndReturnFirstObject(request, context));
    }
};
