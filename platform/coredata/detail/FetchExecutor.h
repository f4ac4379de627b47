// Internal to the Core Data stand-in: runs a fetch in a context. The predicate is split into
// the parts SQL can say exactly (pushed into the store's WHERE clause with bound parameters)
// and the rest (evaluated on the objects); the store's rows are merged with the pending objects
// of the context and its ancestors (the nearest version of a row wins, deleted rows drop out);
// the results are sorted with the sort descriptors, then cut by offset and limit. With a batch
// size and nothing to evaluate in memory, only the keys and sort columns are read and the
// objects stay faults that load a batch at a time.
#pragma once

#include "platform/coredata/FetchRequest.h"
#include "platform/coredata/ManagedObjectContext.h"

#include <optional>
#include <vector>

namespace CoreData {

class FetchExecutor {
public:
    explicit FetchExecutor(ManagedObjectContext& context) : m_context(context) {}

    std::optional<std::vector<std::shared_ptr<ManagedObject>>> objects(const FetchRequest& request,
                                                                       Foundation::ErrorPtr* error);
    std::optional<size_t> count(const FetchRequest& request, Foundation::ErrorPtr* error);
    // The keys of the entity's objects whose slot holds the key (a to-many relationship's
    // members through the inverse), ascending.
    std::vector<int64_t> relatedKeys(const EntityDescription& entity, size_t slot, int64_t key);

private:
    struct Spec;
    struct Entry;
    bool run(const Spec& spec, std::vector<Entry>& out, Foundation::ErrorPtr* error);
    const EntityDescription* entityFor(const FetchRequest& request, Foundation::ErrorPtr* error);

    ManagedObjectContext& m_context;
};

} // namespace CoreData
