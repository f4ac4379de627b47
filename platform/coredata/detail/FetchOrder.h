// Internal to the Core Data stand-in: the order of a fetch's entries under its sort
// descriptors, found over small records (an entry's place and its first key) rather than by
// moving entries about. Ties at one descriptor go to the next, and last to the primary key.
//
// Many strings sort faster by their collation keys, made once each, than by collating every
// pair the sort compares: rows read for their keys only come with theirs (StoreRows), the
// other entries' strings get theirs here. The first descriptor's collation keys sort eight
// bytes at a time as numbers; integers there as the one unsigned number each is.
#pragma once

#include "platform/coredata/detail/FetchExecutor.h"
#include "platform/coredata/detail/StoreRows.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace CoreData {

class FetchOrder {
public:
    using Entry = FetchExecutor::Entry;
    // Entries read from objects carry their sort values; the others are keys-only rows of `rows`.
    FetchOrder(const std::vector<SortDescriptor>& sorts, StoreRows& rows, const std::vector<Entry>& entries)
        : m_sorts(sorts), m_rows(rows), m_entries(entries)
    {
    }

    // The entries' places in `entries`, in sorted order.
    std::vector<uint32_t> sorted() const;

private:
    // The collation keys of the entries' strings at one sort position, entry by entry (a view
    // with no data for an entry whose value is not a string: it compares by value). Keys and
    // values order alike: strings after null and numbers, before dates and the rest, among
    // themselves by key.
    struct CollationKeys {
        std::string bytes;
        std::vector<std::string_view> of;
    };
    struct Place {
        uint64_t prefix;
        std::string_view first;
        uint32_t entry;
    };

    const Foundation::Value& sortValue(const Entry& e, size_t i) const
    {
        return e.row != Entry::NoRow ? m_rows.sortValue(e.row, i) : e.sortValues[i];
    }
    // Makes the keys at position i where they pay: keys-only rows brought theirs, or enough
    // entries all hold strings there.
    void collationKeys(size_t i, std::optional<CollationKeys>& keys) const;
    // The first values as numbers in the records' prefixes, where they are all plain integers
    // (and enough of them).
    bool integerPrefixes(std::vector<Place>& places) const;

    const std::vector<SortDescriptor>& m_sorts;
    StoreRows& m_rows;
    const std::vector<Entry>& m_entries;
};

} // namespace CoreData
