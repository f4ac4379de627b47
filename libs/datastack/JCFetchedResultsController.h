// The application's fetched-results controllers (the category JCFetchedResultsController of
// managed objects): a controller over the entity class in the default context, with the
// predicate (none: every object), sections by the key path (empty: none), the sort descriptors,
// batches of 20 and no cache, already fetched when handed back; the caller owns it and sets its
// delegate. A fetch that fails is fatal: "Unresolved error %@, %@" is logged and the process ends.
//     auto downloads = JCFetchedResultsController<Download>::newFetchedResultsControllerWithPredicate(
//         std::nullopt, "", CoreData::SortDescriptor("createDate", true));
#pragma once

#include "libs/datastack/EntityOperations.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

template <class T> class JCFetchedResultsController {
public:
    using Controller = std::shared_ptr<CoreData::FetchedResultsController>;
    using OptionalPredicate = std::optional<CoreData::Predicate>;

    static Controller
    newFetchedResultsControllerWithPredicate(const OptionalPredicate& predicate,
                                             const std::string& sectionNameKeyPath,
                                             const std::vector<CoreData::SortDescriptor>& sortDescriptors)
    {
        return DS::EntityOperations::newFetchedResultsController(DS::entityClassOf<T>(), predicate,
                                                                 sectionNameKeyPath, sortDescriptors);
    }
    // One descriptor (none: no order).
    static Controller
    newFetchedResultsControllerWithPredicate(const OptionalPredicate& predicate,
                                             const std::string& sectionNameKeyPath,
                                             const std::optional<CoreData::SortDescriptor>& sortDescriptor)
    {
        std::vector<CoreData::SortDescriptor> sorts;
        if (sortDescriptor)
            sorts.push_back(*sortDescriptor);
        return newFetchedResultsControllerWithPredicate(predicate, sectionNameKeyPath, sorts);
    }
    static void performFetchForFetchedResultsController(const Controller& controller)
    {
        DS::EntityOperations::performFetchForFetchedResultsController(controller);
    }
};
