// Internal to the Core Data stand-in: runs a fetch in a context. The predicate is split into
// the parts SQL can say exactly (pushed into the store's WHERE clause with bound parameters)
// and the rest (evaluated on the objects); the store's rows are merged with the pending objects
// of the context and its ancestors (the nearest version of a row wins, deleted rows drop out);
// the results are sorted with the sort descriptors, then cut by offset and limit. With a batch
// size and nothing to evaluate in memory, only the keys and sort columns are read and the
// objects stay faults that load a batch at a time.
//
// A run is a sequence of steps, each in a place of its own: the plan (FetchPlan), the pending
// rows of the chain (here, tested with SlotMatcher), the store's rows (StoreRows), the entries
// made of both (here), their order (FetchOrder), the cut by offset and limit, and the batches
// of faults (here).
#pragma once

#include "platform/coredata/FetchRequest.h"
#include "platform/coredata/ManagedObjectContext.h"

#include <optional>
#include <vector>

namespace CoreData {

class FetchPlan;
class StoreRows;

class FetchExecutor {
public:
    explicit FetchExecutor(ManagedObjectContext& context) : m_context(context) {}

    std::optional<std::vector<std::shared_ptr<ManagedObject>>> objects(const FetchRequest& request,
                                                                       Foundation::ErrorPtr* error);
    std::optional<size_t> count(const FetchRequest& request, Foundation::ErrorPtr* error);
    // The keys of the entity's objects whose slot holds the key (a to-many relationship's
    // members through the inverse), ascending.
    std::vector<int64_t> relatedKeys(const EntityDescription& entity, size_t slot, int64_t key);

    // What one run is asked for.
    struct Spec {
        enum class Mode { Objects, Keys };
        const EntityDescription* entity = nullptr;
        const Predicate* predicate = nullptr;
        // Exact conditions on slots, besides the predicate.
        std::vector<std::pair<size_t, Foundation::Value>> equalities;
        const std::vector<SortDescriptor>* sorts = nullptr;
        size_t limit = 0;
        size_t offset = 0;
        size_t batchSize = 0;
        Mode mode = Mode::Objects;
    };
    // One object a run answers.
    struct Entry {
        static constexpr uint32_t NoRow = uint32_t(-1);
        int64_t key = 0;
        std::shared_ptr<ManagedObject> object;
        std::vector<Foundation::Value> sortValues;
        // A store row read for its keys only: its place among the rows read, whose sort values
        // are kept together (sortValues stays empty).
        uint32_t row = NoRow;
    };

private:
    struct Pending;
    bool run(const Spec& spec, std::vector<Entry>& out, Foundation::ErrorPtr* error);
    const EntityDescription* entityFor(const FetchRequest& request, Foundation::ErrorPtr* error);

    // The steps of a run, in their order.
    bool linksSettled(const std::vector<ManagedObjectContext*>& contexts,
                      const EntityDescription::Property& relationship) const;
    void gatherPending(const Spec& spec, const FetchPlan& plan,
                       const std::vector<ManagedObjectContext*>& contexts, Pending& pending) const;
    void excludePendingRows(const EntityDescription& entity,
                            const std::vector<ManagedObjectContext*>& contexts, StoreRows& rows) const;
    std::vector<Entry> matchingEntries(const Spec& spec, const FetchPlan& plan, Pending& pending,
                                       StoreRows& rows);
    void readSortValues(const FetchPlan& plan, std::vector<Entry>& entries);
    static void takeRange(std::vector<Entry>& entries, const std::vector<uint32_t>& order, size_t offset,
                          size_t limit, std::vector<Entry>& out);
    void makeBatchedFaults(const EntityDescription& entity, size_t batchSize, std::vector<Entry>& out);

    ManagedObjectContext& m_context;
};

} // namespace CoreData
