// Internal to the Core Data stand-in: what a fetch will do, decided before it reads anything.
// The predicate is split into the parts SQL says exactly (pushed into the WHERE clause, among
// them "ANY relationship.attribute" while the chain holds no pending change that could make
// the store's links differ) and the rest, evaluated on the objects. The plan also says how the
// pending rows of the chain are looked up (by a slot's value or a batch of values), and
// whether the store's rows are read for their keys and sort values only.
#pragma once

#include "platform/coredata/SQLFragment.h"
#include "platform/coredata/detail/FetchExecutor.h"

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace CoreData {

class SQLiteStore;

// "attribute == number" over a numeric attribute: the look-up an import makes for each row.
struct EqualityTerm {
    size_t slot;
    const Foundation::Value* constant;
};

class FetchPlan {
public:
    using Property = EntityDescription::Property;
    // `linksSettled` answers whether no pending change in the chain could make a relationship's
    // links (or the values at its other end) differ from the store's.
    FetchPlan(const FetchExecutor::Spec& spec, const SQLiteStore* store,
              std::function<bool(const Property&)> linksSettled);

    // The parts of the predicate said in SQL, over the alias "t0".
    std::vector<SQLFragment> pushed;
    // The parts evaluated on the objects.
    std::vector<Predicate> residual;
    // The whole predicate when it is a conjunction of numeric equalities (its SQL is then left
    // to the store's look-up by equal slots).
    std::vector<EqualityTerm> equalityTerms;
    // slot == constant, to find pending candidates quickly.
    std::optional<std::pair<size_t, Foundation::Value>> hint;
    // slot IN constants (numbers or dates), the same for a batch of values (an import's keys).
    std::optional<std::pair<size_t, const Foundation::Array*>> members;

    const std::vector<SortDescriptor>& sorts;
    // The sort descriptors' value slots, when each sorts by a plain attribute.
    std::vector<size_t> sortSlots;
    bool plainSorts = false;
    // Rows read without their values become faults that load a batch at a time.
    bool batched = false;
    // The store's rows are read for their keys and sort values only.
    bool keysOnly = false;
};

// The fragments joined by the operator, each in parentheses; nothing for none.
std::optional<SQLFragment> combineSQL(std::vector<SQLFragment> parts, const char* op);

} // namespace CoreData
