// Counting and aggregating objects of an entity class (the category DataStackAggregation of
// managed objects): static members of a template over the entity class. Counts come from the
// store (a failure goes to DataStack::handleErrors and counts 0). Forms without a context use the
// calling thread's context, except DS_countOfEntitiesWithPredicate and DS_aggregateOperation,
// which use the default context.
#pragma once

#include "libs/datastack/DataImport.h"
#include "libs/datastack/DataStackContext.h"
#include "libs/datastack/DataStackThreading.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

template <class T> class DataStackAggregation {
public:
    using Context = std::shared_ptr<CoreData::ManagedObjectContext>;
    using OptionalPredicate = std::optional<CoreData::Predicate>;

    static size_t DS_countOfEntities() { return DS_countOfEntitiesWithContext(current()); }
    static size_t DS_countOfEntitiesWithContext(const Context& context)
    {
        return DS::DataImport::countOfEntities(DS::entityClassOf<T>(), std::nullopt, context);
    }
    static size_t DS_countOfEntitiesWithPredicate(const OptionalPredicate& predicate)
    {
        return DS_countOfEntitiesWithPredicate(predicate, DataStackContext::DS_defaultContext());
    }
    static size_t DS_countOfEntitiesWithPredicate(const OptionalPredicate& predicate, const Context& context)
    {
        return DS::DataImport::countOfEntities(DS::entityClassOf<T>(), predicate, context);
    }
    static Foundation::Value DS_numberOfEntities() { return number(DS_countOfEntities()); }
    static Foundation::Value DS_numberOfEntitiesWithContext(const Context& context)
    {
        return number(DS_countOfEntitiesWithContext(context));
    }
    static Foundation::Value DS_numberOfEntitiesWithPredicate(const OptionalPredicate& predicate)
    {
        return number(DS_countOfEntitiesWithPredicate(predicate, current()));
    }
    static Foundation::Value DS_numberOfEntitiesWithPredicate(const OptionalPredicate& predicate,
                                                              const Context& context)
    {
        return number(DS_countOfEntitiesWithPredicate(predicate, context));
    }
    static bool DS_hasAtLeastOneEntity() { return DS_countOfEntities() > 0; }
    static bool DS_hasAtLeastOneEntityInContext(const Context& context)
    {
        return DS_countOfEntitiesWithContext(context) > 0;
    }

    // The aggregate function ("sum:", "count:", "min:", "max:", "average:") over the attribute
    // among the matches, in the attribute's kind; nothing for no matches (0 for sum and count).
    static Foundation::Value DS_aggregateOperation(const std::string& function, const std::string& attribute,
                                                   const OptionalPredicate& predicate, const Context& context)
    {
        return DS::DataImport::aggregateOperation(DS::entityClassOf<T>(), function, attribute, predicate,
                                                  context);
    }
    static Foundation::Value DS_aggregateOperation(const std::string& function, const std::string& attribute,
                                                   const OptionalPredicate& predicate)
    {
        return DS_aggregateOperation(function, attribute, predicate, DataStackContext::DS_defaultContext());
    }

private:
    static Context current() { return DataStackThreading::DS_contextForCurrentThread(); }
    static Foundation::Value number(size_t count) { return Foundation::Value::unsignedNumber(count); }
};
