// Internal to the data stack: the work behind its entity categories (requests, finders, objects,
// fetched-results controllers and the application's fetch functions), on entity classes as
// EntityClass describes them. The category templates only add the entity class and the types.
// A null context answers nothing (as a message to nil would).
#pragma once

#include "libs/datastack/EntityClass.h"
#include "platform/coredata/FetchRequest.h"
#include "platform/coredata/FetchedResultsController.h"
#include "platform/coredata/FetchedResultsControllerDelegate.h"
#include "platform/coredata/Predicate.h"
#include "platform/coredata/SortDescriptor.h"
#include "platform/foundation/Value.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace DS {

class EntityOperations {
public:
    using Request = std::shared_ptr<CoreData::FetchRequest>;
    using Controller = std::shared_ptr<CoreData::FetchedResultsController>;
    using Delegate = std::shared_ptr<CoreData::FetchedResultsControllerDelegate>;
    using OptionalPredicate = std::optional<CoreData::Predicate>;
    using Sorts = std::vector<CoreData::SortDescriptor>;
    using Properties = std::vector<const CoreData::EntityDescription::Property*>;

    static const CoreData::EntityDescription* entityDescription(const EntityClass& entity,
                                                                const Context& context);
    static Properties propertiesNamed(const EntityClass& entity, const Context& context,
                                      const std::optional<std::vector<std::string>>& names);
    static Sorts sortDescriptors(bool ascending, const std::vector<std::string>& attributes);
    // A sort term: keys separated by ",", used exactly as split.
    static Sorts sortTerm(const std::string& term, bool ascending);

    static Request requestAll(const EntityClass& entity, const Context& context);
    static Request requestAllWithPredicate(const EntityClass& entity, const OptionalPredicate& predicate,
                                           const Context& context);
    static Request requestAllWhere(const EntityClass& entity, const std::string& attribute,
                                   const Foundation::Value& value, const Context& context);
    static Request requestFirstWithPredicate(const EntityClass& entity, const OptionalPredicate& predicate,
                                             const Context& context);
    static Request requestFirstByAttribute(const EntityClass& entity, const std::string& attribute,
                                           const Foundation::Value& value, const Context& context);
    static Request requestAllSortedBy(const EntityClass& entity, const std::string& term, bool ascending,
                                      const OptionalPredicate& predicate, const Context& context);

    // On the context's queue, waiting; a failure goes to DataStack::handleErrors.
    static std::optional<Objects> executeFetchRequest(const Request& request, const Context& context);
    // Sets the request's fetch limit to 1.
    static Object executeFetchRequestAndReturnFirstObject(const Request& request, const Context& context);
    static Objects findAll(const Request& request, const Context& context);

    static Controller fetchController(const EntityClass& entity, const Request& request,
                                      const Delegate& delegate, bool useFileCache, const std::string& groupBy,
                                      const Context& context);
    // A failure goes to DataStack::handleErrors.
    static bool performFetch(const Controller& controller);
    static Controller fetchAllWithDelegate(const EntityClass& entity, const Delegate& delegate,
                                           const Context& context);
    static Controller fetchAllGroupedBy(const EntityClass& entity, const std::string& groupBy,
                                        const OptionalPredicate& predicate, const std::string& term,
                                        bool ascending, const Delegate& delegate, const Context& context);
    static Controller dovanFetchAllGroupedBy(const EntityClass& entity, const std::string& groupBy,
                                             const OptionalPredicate& predicate, const Sorts& sortDescriptors,
                                             const Delegate& delegate);

    static Object create(const EntityClass& entity, const Context& context);
    static bool deleteObject(const Object& object, const Context& context);
    static bool deleteAllMatching(const EntityClass& entity, const OptionalPredicate& predicate,
                                  const Context& context);
    static bool truncateAll(const EntityClass& entity, const Context& context);
    static Object inContext(const Object& object, const Context& context);
    static size_t defaultBatchSize();
    static void setDefaultBatchSize(size_t batchSize);

    static Object fetchOrCreate(const EntityClass& entity, const OptionalPredicate& predicate,
                                const Context& context);
    static Controller newFetchedResultsController(const EntityClass& entity,
                                                  const OptionalPredicate& predicate,
                                                  const std::string& sectionNameKeyPath,
                                                  const Sorts& sortDescriptors);
    // Fatal on failure: "Unresolved error %@, %@" is logged and the process ends.
    static void performFetchForFetchedResultsController(const Controller& controller);
};

} // namespace DS
