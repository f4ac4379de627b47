// Internal to the Core Data stand-in: the store's rows of one fetch. Rows read whole keep
// their values in an object's form. Rows read for their keys only keep their sort values, one
// row's after another; a string under a comparator with collation keys is read straight from
// the statement into its key instead (its value stays null), so no row's text is copied.
#pragma once

#include "platform/coredata/SlotValues.h"
#include "platform/coredata/SortDescriptor.h"
#include "platform/coredata/detail/FetchPlan.h"
#include "platform/coredata/detail/SQLiteStore.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace CoreData {

// Where a key is in a buffer still growing: (start, length), length None for no key.
struct KeyPlace {
    static constexpr size_t None = size_t(-1);
    size_t start = 0;
    size_t length = None;
    std::string_view in(const std::string& bytes) const
    {
        return length == None ? std::string_view() : std::string_view(bytes.data() + start, length);
    }
};

class StoreRows {
public:
    struct Row {
        int64_t key;
        SlotValues slots;
        // A pending version in the chain takes its place.
        bool excluded = false;
    };
    // The collation keys of a keys-only sort position over strings: a row's key, or none where
    // its value is not a string (the value is kept then).
    struct Keys {
        std::optional<SortDescriptor::CollationKeyWriter> writer;
        std::string bytes;
        std::vector<KeyPlace> places;
    };

    StoreRows(const EntityDescription& entity, const FetchPlan& plan);

    // Reads the rows that the plan's SQL selects (the pushed fragments are taken from it).
    // Without sorts or anything to evaluate in memory, a limit reads no more rows than the cut
    // may need, counting `pendingTotal` rows of the chain that may take their places.
    bool read(SQLiteStore& store, const FetchExecutor::Spec& spec, FetchPlan& plan, size_t pendingTotal,
              Foundation::ErrorPtr* error);

    // The sort value at position i of a row read for its keys only.
    const Foundation::Value& sortValue(uint32_t row, size_t i) const { return values[row * m_width + i]; }

    std::vector<Row> rows;
    // Keys-only rows' sort values, a row's one after another.
    std::vector<Foundation::Value> values;
    // Per sort position, for keys-only reads.
    std::vector<Keys> keys;

private:
    SQLiteStore::Query query(const FetchExecutor::Spec& spec, const FetchPlan& plan,
                             size_t pendingTotal) const;
    void collect(const SQLiteStore::Row& r, const std::vector<size_t>& slots);
    std::optional<SQLFragment> where(const FetchExecutor::Spec& spec, FetchPlan& plan) const;

    const EntityDescription& m_entity;
    const bool m_keysOnly;
    const size_t m_width;
};

} // namespace CoreData
