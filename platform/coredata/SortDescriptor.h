// One ordering term of a fetch or of an array sort: a key path, a direction and the comparison
// the platform names by selector ("compare:", "localizedCaseInsensitiveCompare:", ...). The store
// and array sorts read each object's value at the key path and order by the descriptors in turn.
//
// Strings: "compare:" and "localizedCompare:" use the current locale's collation (Russian by
// default: "ё" with "е", Cyrillic in alphabet order) rather than code-unit order, so a catalogue
// sorted by title reads alphabetically; "caseInsensitiveCompare:" folds case without collation;
// the localized case-insensitive and standard comparators use the collation too. Numbers (booleans too)
// compare by value, dates by time. Null orders before every value, so it comes first ascending and last
// descending. Values of different kinds order by kind (numbers, strings, dates, data, others) rather than
// fail.
#pragma once

#include "platform/foundation/String.h"
#include "platform/foundation/Value.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace CoreData {

class SortDescriptor {
public:
    enum class Comparator {
        Compare,
        CaseInsensitiveCompare,
        LocalizedCompare,
        LocalizedCaseInsensitiveCompare,
        LocalizedStandardCompare,
    };

    explicit SortDescriptor(std::string key, bool ascending = true,
                            Comparator comparator = Comparator::Compare);

    const std::string& key() const { return m_key; }
    bool ascending() const { return m_ascending; }
    Comparator comparator() const { return m_comparator; }
    // "compare:", "localizedCaseInsensitiveCompare:", ...
    std::string_view selectorName() const;
    static std::optional<Comparator> comparatorForSelector(std::string_view selector);
    SortDescriptor reversedSortDescriptor() const;

    // Orders two objects by their values at the key path, in this descriptor's direction.
    Foundation::ComparisonResult compareObject(const Foundation::Value& a, const Foundation::Value& b) const;
    // Orders two values already read (ascending).
    static Foundation::ComparisonResult compareValues(const Foundation::Value& a, const Foundation::Value& b,
                                                      Comparator comparator);
    // For sorting many strings at once: a byte string whose plain byte order is the order
    // compareValues gives two strings under the comparator. Nothing for comparators without one
    // (case-insensitive and standard compare) or when the locale's collation is unavailable.
    static std::optional<std::string> collationKey(std::string_view text, Comparator comparator);
    // The keys of many strings at once, one after another in `bytes`, the key of texts[i]
    // ending at ends[i] (both appended to): the collator is looked up once, not per string, and
    // a text whose key this thread made before for the same collator and strength reuses it.
    // False, with nothing appended, where collationKey answers nothing.
    static bool appendCollationKeys(std::span<const std::string_view> texts, Comparator comparator,
                                    std::string& bytes, std::vector<size_t>& ends);

    // Writes collation keys one text at a time, as appendCollationKeys writes many: for one
    // sort, on one thread (the collator and the thread's kept keys are looked up once, when it
    // is made). Texts can come from anywhere (a row being read, say) without being gathered first.
    class CollationKeyWriter {
    public:
        explicit CollationKeyWriter(Comparator comparator);
        // False where collationKey answers nothing: then append must not be called.
        bool usable() const { return m_collator != nullptr; }
        // Appends the key of the text to `bytes`.
        void append(std::string_view text, std::string& bytes);

    private:
        void* m_collator = nullptr;
        void* m_kept = nullptr;
        bool m_caseInsensitive = false;
    };

    // "(title, ascending, compare:)", for logs.
    std::string description() const;

    bool operator==(const SortDescriptor&) const = default;

private:
    std::string m_key;
    bool m_ascending;
    Comparator m_comparator;
};

// A stable sort by the descriptors in turn; no descriptors keep the array's order. Each
// element's values are read once.
Foundation::Array sortedArray(const Foundation::Array& array, const std::vector<SortDescriptor>& descriptors);

} // namespace CoreData
