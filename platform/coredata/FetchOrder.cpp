#include "platform/coredata/detail/FetchOrder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <span>

namespace CoreData {

using Foundation::Value;

namespace {

// Compares a value at a keyed sort position where at most one side has a key: the side with a
// key is a string, which orders against the other's kind as any string does.
int compareUnkeyed(std::string_view keyA, const Value& a, std::string_view keyB, const Value& b,
                   SortDescriptor::Comparator comparator)
{
    static const Value someString{std::string()};
    return int(SortDescriptor::compareValues(keyA.data() ? someString : a, keyB.data() ? someString : b,
                                             comparator));
}

// The eight bytes from `at` as a number that orders as the bytes do (shorter texts padded with
// zeros); texts with equal prefixes still need their whole bytes compared.
uint64_t bigEndianPrefix(std::string_view bytes, size_t at = 0)
{
    if (bytes.size() >= at + 8) {
        uint64_t word;
        std::memcpy(&word, bytes.data() + at, 8);
        if constexpr (std::endian::native == std::endian::little)
            word = __builtin_bswap64(word);
        return word;
    }
    uint64_t prefix = 0;
    for (size_t i = at; i < at + 8; ++i)
        prefix = prefix << 8 | (i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0u);
    return prefix;
}

// Sorts records by byte strings eight bytes at a time: by the number the first eight bytes make,
// then each run of records that agree on those by the next eight, and so on, so a sort of many
// strings that share their first words compares numbers kept in the records rather than bytes
// read from all over memory. Runs too short to be worth it, and runs whose strings agree to
// their ends (zero padding hides a difference in length or in trailing zero bytes), go to
// `order`, the full ordering, which must order by the bytes first.
// `Record` has `uint64_t prefix` and `std::string_view first` (the bytes).
template <class Record, class Order>
void sortByBytes(std::span<Record> records, bool ascending, const Order& order)
{
    constexpr size_t Few = 24;
    struct Run {
        size_t begin, end, depth;
    };
    std::vector<Run> runs{{0, records.size(), 0}};
    while (!runs.empty()) {
        Run run = runs.back();
        runs.pop_back();
        auto first = records.begin() + long(run.begin), last = records.begin() + long(run.end);
        if (run.end - run.begin < Few) {
            std::sort(first, last, order);
            continue;
        }
        bool longer = false;
        for (auto r = first; r != last; ++r) {
            r->prefix = bigEndianPrefix(r->first, run.depth);
            longer |= r->first.size() > run.depth + 8;
        }
        if (ascending)
            std::sort(first, last, [](const Record& a, const Record& b) { return a.prefix < b.prefix; });
        else
            std::sort(first, last, [](const Record& a, const Record& b) { return a.prefix > b.prefix; });
        for (size_t begin = run.begin; begin < run.end;) {
            size_t end = begin + 1;
            while (end < run.end && records[end].prefix == records[begin].prefix)
                ++end;
            if (end - begin > 1) {
                bool more =
                    longer && std::any_of(records.begin() + long(begin), records.begin() + long(end),
                                          [&](const Record& r) { return r.first.size() > run.depth + 8; });
                if (more)
                    runs.push_back({begin, end, run.depth + 8});
                else
                    std::sort(records.begin() + long(begin), records.begin() + long(end), order);
            }
            begin = end;
        }
    }
}

// An integer that fits a signed 64-bit number: such values order as their numbers do.
bool plainInteger(const Value& v)
{
    return v.isNumber() && !v.isReal() && !v.isDecimal() &&
           !(v.isUnsignedInteger() &&
             v.unsignedLongLongValue() > uint64_t(std::numeric_limits<int64_t>::max()));
}

} // namespace

void FetchOrder::collationKeys(size_t i, std::optional<CollationKeys>& keys) const
{
    StoreRows::Keys* made = i < m_rows.keys.size() && m_rows.keys[i].writer ? &m_rows.keys[i] : nullptr;
    if (!made &&
        (m_entries.size() < 32 || !std::all_of(m_entries.begin(), m_entries.end(),
                                               [&](const Entry& e) { return sortValue(e, i).isString(); })))
        return;
    std::optional<SortDescriptor::CollationKeyWriter> writer;
    if (!made && !writer.emplace(m_sorts[i].comparator()).usable())
        return;
    // Made in place: the views point into the bytes, which a move could copy elsewhere.
    CollationKeys& column = keys.emplace();
    std::vector<KeyPlace> places(m_entries.size());
    for (size_t n = 0; n < m_entries.size(); ++n) {
        const Entry& e = m_entries[n];
        if (e.row != Entry::NoRow || !e.sortValues[i].isString())
            continue;
        size_t at = column.bytes.size();
        (made ? *made->writer : *writer).append(e.sortValues[i].string(), column.bytes);
        places[n] = {at, column.bytes.size() - at};
    }
    column.of.resize(m_entries.size());
    for (size_t n = 0; n < m_entries.size(); ++n) {
        const Entry& e = m_entries[n];
        column.of[n] =
            e.row != Entry::NoRow ? made->places[e.row].in(made->bytes) : places[n].in(column.bytes);
    }
}

bool FetchOrder::integerPrefixes(std::vector<Place>& places) const
{
    if (m_entries.size() < 32 || !std::all_of(m_entries.begin(), m_entries.end(),
                                              [&](const Entry& e) { return plainInteger(sortValue(e, 0)); }))
        return false;
    for (Place& place : places)
        place.prefix = uint64_t(sortValue(m_entries[place.entry], 0).longLongValue()) ^ (uint64_t(1) << 63);
    return true;
}

std::vector<uint32_t> FetchOrder::sorted() const
{
    std::vector<std::optional<CollationKeys>> keys(m_sorts.size());
    for (size_t i = 0; i < m_sorts.size(); ++i)
        collationKeys(i, keys[i]);
    std::vector<Place> places(m_entries.size());
    for (size_t n = 0; n < m_entries.size(); ++n)
        places[n] = {0, keys[0] ? keys[0]->of[n] : std::string_view(), uint32_t(n)};
    // Equal integers say nothing more: ties go on to the next descriptor.
    const bool byPrefix = !keys[0] && integerPrefixes(places);
    const size_t firstCompared = byPrefix ? 1 : 0;
    const bool firstAscending = m_sorts[0].ascending();
    auto byValues = [&](const Place& a, const Place& b) {
        for (size_t i = firstCompared; i < m_sorts.size(); ++i) {
            int c;
            if (keys[i]) {
                std::string_view x = i == 0 ? a.first : keys[i]->of[a.entry];
                std::string_view y = i == 0 ? b.first : keys[i]->of[b.entry];
                c = x.data() && y.data()
                        ? x.compare(y)
                        : compareUnkeyed(x, sortValue(m_entries[a.entry], i), y,
                                         sortValue(m_entries[b.entry], i), m_sorts[i].comparator());
            } else {
                c = int(SortDescriptor::compareValues(sortValue(m_entries[a.entry], i),
                                                      sortValue(m_entries[b.entry], i),
                                                      m_sorts[i].comparator()));
            }
            if (c)
                return m_sorts[i].ascending() ? c < 0 : c > 0;
        }
        return m_entries[a.entry].key < m_entries[b.entry].key;
    };
    if (keys[0] && std::all_of(places.begin(), places.end(), [](const Place& p) { return p.first.data(); }))
        sortByBytes(std::span(places), firstAscending, byValues);
    else
        std::sort(places.begin(), places.end(), [&](const Place& a, const Place& b) {
            if (byPrefix && a.prefix != b.prefix)
                return firstAscending ? a.prefix < b.prefix : a.prefix > b.prefix;
            return byValues(a, b);
        });
    std::vector<uint32_t> order(places.size());
    for (size_t n = 0; n < places.size(); ++n)
        order[n] = places[n].entry;
    return order;
}

} // namespace CoreData
