// Fetch requests for an entity class (the category DataStackRequests of managed objects): static
// members of a template over the entity class, each answering a new request for the class's
// entity. A sort term is a text of attribute keys separated by "," (used exactly as split), all
// sorted with the one ascending flag; sorted requests fetch in batches of DS_defaultBatchSize.
// The forms without a context use the calling thread's context.
#pragma once

#include "libs/datastack/DataStackThreading.h"
#include "libs/datastack/EntityOperations.h"

#include <memory>
#include <optional>
#include <string>

template <class T> class DataStackRequests {
public:
    using Context = std::shared_ptr<CoreData::ManagedObjectContext>;
    using Request = std::shared_ptr<CoreData::FetchRequest>;
    using OptionalPredicate = std::optional<CoreData::Predicate>;

    static Request DS_createFetchRequestInContext(const Context& context)
    {
        return Ops::requestAll(entity(), context);
    }
    static Request DS_createFetchRequest() { return DS_createFetchRequestInContext(current()); }
    static Request DS_requestAllInContext(const Context& context)
    {
        return Ops::requestAll(entity(), context);
    }
    static Request DS_requestAll() { return DS_requestAllInContext(current()); }
    static Request DS_requestAllWithPredicate(const OptionalPredicate& predicate, const Context& context)
    {
        return Ops::requestAllWithPredicate(entity(), predicate, context);
    }
    static Request DS_requestAllWithPredicate(const OptionalPredicate& predicate)
    {
        return DS_requestAllWithPredicate(predicate, current());
    }
    // "%K = %@" with the attribute and the value.
    static Request DS_requestAllWhere(const std::string& attribute, const Foundation::Value& value,
                                      const Context& context)
    {
        return Ops::requestAllWhere(entity(), attribute, value, context);
    }
    static Request DS_requestAllWhere(const std::string& attribute, const Foundation::Value& value)
    {
        return DS_requestAllWhere(attribute, value, current());
    }
    static Request DS_requestFirstWithPredicate(const OptionalPredicate& predicate, const Context& context)
    {
        return Ops::requestFirstWithPredicate(entity(), predicate, context);
    }
    static Request DS_requestFirstWithPredicate(const OptionalPredicate& predicate)
    {
        return DS_requestFirstWithPredicate(predicate, current());
    }
    static Request DS_requestFirstByAttribute(const std::string& attribute, const Foundation::Value& value,
                                              const Context& context)
    {
        return Ops::requestFirstByAttribute(entity(), attribute, value, context);
    }
    static Request DS_requestFirstByAttribute(const std::string& attribute, const Foundation::Value& value)
    {
        return DS_requestFirstByAttribute(attribute, value, current());
    }
    static Request DS_requestAllSortedBy(const std::string& sortTerm, bool ascending, const Context& context)
    {
        return Ops::requestAllSortedBy(entity(), sortTerm, ascending, std::nullopt, context);
    }
    static Request DS_requestAllSortedBy(const std::string& sortTerm, bool ascending)
    {
        return DS_requestAllSortedBy(sortTerm, ascending, current());
    }
    static Request DS_requestAllSortedBy(const std::string& sortTerm, bool ascending,
                                         const OptionalPredicate& predicate, const Context& context)
    {
        return Ops::requestAllSortedBy(entity(), sortTerm, ascending, predicate, context);
    }
    static Request DS_requestAllSortedBy(const std::string& sortTerm, bool ascending,
                                         const OptionalPredicate& predicate)
    {
        return DS_requestAllSortedBy(sortTerm, ascending, predicate, current());
    }

private:
    using Ops = DS::EntityOperations;
    static const DS::EntityClass& entity() { return DS::entityClassOf<T>(); }
    static Context current() { return DataStackThreading::DS_contextForCurrentThread(); }
};
