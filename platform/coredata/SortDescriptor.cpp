#include "platform/coredata/SortDescriptor.h"

#include "platform/coredata/KeyValueCoding.h"
#include "platform/coredata/detail/ValueOrdering.h"
#include "platform/foundation/Locale.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>

namespace CoreData {

using Foundation::ComparisonResult;
using Foundation::Value;

namespace {

constexpr std::pair<SortDescriptor::Comparator, std::string_view> s_selectors[] = {
    {SortDescriptor::Comparator::Compare, "compare:"},
    {SortDescriptor::Comparator::CaseInsensitiveCompare, "caseInsensitiveCompare:"},
    {SortDescriptor::Comparator::LocalizedCompare, "localizedCompare:"},
    {SortDescriptor::Comparator::LocalizedCaseInsensitiveCompare, "localizedCaseInsensitiveCompare:"},
    {SortDescriptor::Comparator::LocalizedStandardCompare, "localizedStandardCompare:"},
};

ComparisonResult resultOf(int order)
{
    return order < 0   ? ComparisonResult::Ascending
           : order > 0 ? ComparisonResult::Descending
                       : ComparisonResult::Same;
}

// A collator for the current locale, kept per thread and made again when the locale changes;
// nothing when ICU has none for it. Each use keeps its own, since they set different attributes.
class LocaleCollator {
public:
    explicit LocaleCollator(bool numeric) : m_numeric(numeric) {}
    icu::Collator* get()
    {
        std::string name = Foundation::Locale::currentLocaleIdentifier();
        if (!m_collator || m_locale != name) {
            ++m_generation;
            UErrorCode err = U_ZERO_ERROR;
            m_collator.reset(icu::Collator::createInstance(icu::Locale(name.c_str()), err));
            if (U_FAILURE(err) || !m_collator) {
                m_collator.reset();
                return nullptr;
            }
            if (m_numeric)
                m_collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, err);
            m_locale = name;
        }
        return m_collator.get();
    }

    // Changes whenever get() makes a new collator.
    uint64_t generation() const { return m_generation; }

private:
    bool m_numeric;
    uint64_t m_generation = 0;
    std::string m_locale;
    std::unique_ptr<icu::Collator> m_collator;
};

// The Finder-like ordering: the locale's collation, digits by numeric value ("2" before "10").
ComparisonResult standardCompare(std::string_view a, std::string_view b)
{
    thread_local LocaleCollator numeric(true);
    icu::Collator* collator = numeric.get();
    if (!collator)
        return Foundation::compare(a, b, Foundation::CaseInsensitiveSearch | Foundation::NumericSearch);
    UErrorCode err = U_ZERO_ERROR;
    UCollationResult r = collator->compareUTF8(icu::StringPiece(a.data(), int32_t(a.size())),
                                               icu::StringPiece(b.data(), int32_t(b.size())), err);
    return resultOf(r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0);
}

ComparisonResult compareStrings(std::string_view a, std::string_view b, SortDescriptor::Comparator comparator)
{
    switch (comparator) {
    case SortDescriptor::Comparator::Compare:
        // The platform orders strings here by code units, which puts "Ё" before "А" and every
        // capital before every small letter: a plainly wrong catalogue order for its Russian
        // readers. Plain sorts use the locale's collation (case still counts).
        return Foundation::localizedCompare(a, b, false);
    case SortDescriptor::Comparator::CaseInsensitiveCompare:
        return Foundation::compare(a, b, Foundation::CaseInsensitiveSearch);
    case SortDescriptor::Comparator::LocalizedCompare:
        return Foundation::localizedCompare(a, b, false);
    case SortDescriptor::Comparator::LocalizedCaseInsensitiveCompare:
        return Foundation::localizedCompare(a, b, true);
    case SortDescriptor::Comparator::LocalizedStandardCompare:
        return standardCompare(a, b);
    }
    return ComparisonResult::Same;
}

// The order of kinds when two values of different kinds meet; null first.
int kindRank(const Value& v)
{
    if (v.isNull())
        return 0;
    if (v.isNumber())
        return 1;
    switch (v.type()) {
    case Value::Type::String:
        return 2;
    case Value::Type::Date:
        return 3;
    case Value::Type::Data:
        return 4;
    default:
        return 5;
    }
}

// Collation keys made before, by text, for one strength: each text and its key side by side in
// one buffer, found through an open-addressed table of their places, so a look-up reads two
// places in memory rather than a node and two strings.
class KeyMemo {
public:
    // A catalogue's titles many times over; past that it starts again.
    static constexpr size_t Most = size_t(1) << 16;

    std::optional<std::string_view> find(std::string_view text, size_t hash) const
    {
        if (m_slots.empty())
            return std::nullopt;
        size_t mask = m_slots.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot& slot = m_slots[i];
            if (!slot.at)
                return std::nullopt;
            if (slot.hash != uint32_t(hash))
                continue;
            auto [kept, key] = at(slot.at - 1);
            if (kept == text)
                return key;
        }
    }

    void add(std::string_view text, size_t hash, std::string_view key)
    {
        if (m_count >= Most || m_bytes.size() + text.size() + key.size() + 8 > uint32_t(-1))
            clear();
        if ((m_count + 1) * 2 > m_slots.size())
            grow();
        size_t at = m_bytes.size();
        uint32_t lengths[2] = {uint32_t(text.size()), uint32_t(key.size())};
        m_bytes.append(reinterpret_cast<const char*>(lengths), sizeof lengths);
        m_bytes.append(text);
        m_bytes.append(key);
        place(uint32_t(hash), uint32_t(at + 1));
        ++m_count;
    }

    void clear()
    {
        m_bytes.clear();
        m_slots.clear();
        m_count = 0;
    }

private:
    struct Slot {
        uint32_t hash = 0;
        uint32_t at = 0; // the entry's offset in m_bytes plus one; zero for an empty slot
    };

    std::pair<std::string_view, std::string_view> at(size_t offset) const
    {
        uint32_t lengths[2];
        std::memcpy(lengths, m_bytes.data() + offset, sizeof lengths);
        std::string_view all(m_bytes);
        return {all.substr(offset + sizeof lengths, lengths[0]),
                all.substr(offset + sizeof lengths + lengths[0], lengths[1])};
    }

    void place(uint32_t hash, uint32_t at)
    {
        size_t mask = m_slots.size() - 1;
        size_t i = hash & mask;
        while (m_slots[i].at)
            i = (i + 1) & mask;
        m_slots[i] = {hash, at};
    }

    void grow()
    {
        std::vector<Slot> old = std::move(m_slots);
        m_slots.assign(std::max<size_t>(64, old.size() * 2), Slot{});
        for (const Slot& slot : old)
            if (slot.at)
                place(slot.hash, slot.at);
    }

    std::string m_bytes;
    std::vector<Slot> m_slots;
    size_t m_count = 0;
};

// The kept keys of one thread, for the collator of one generation.
struct KeptKeys {
    uint64_t generation = 0;
    KeyMemo byStrength[2]; // tertiary, secondary
};

ComparisonResult directed(ComparisonResult r, bool ascending)
{
    return ascending ? r : resultOf(-int(r));
}

} // namespace

std::optional<std::string> SortDescriptor::collationKey(std::string_view text, Comparator comparator)
{
    std::string key;
    std::vector<size_t> ends;
    if (!appendCollationKeys(std::span(&text, 1), comparator, key, ends))
        return std::nullopt;
    return key;
}

bool SortDescriptor::appendCollationKeys(std::span<const std::string_view> texts, Comparator comparator,
                                         std::string& bytes, std::vector<size_t>& ends)
{
    CollationKeyWriter writer(comparator);
    if (!writer.usable())
        return false;
    ends.reserve(ends.size() + texts.size());
    for (std::string_view text : texts) {
        writer.append(text, bytes);
        ends.push_back(bytes.size());
    }
    return true;
}

SortDescriptor::CollationKeyWriter::CollationKeyWriter(Comparator comparator)
{
    m_caseInsensitive = comparator == Comparator::LocalizedCaseInsensitiveCompare;
    if (comparator != Comparator::Compare && comparator != Comparator::LocalizedCompare && !m_caseInsensitive)
        return;
    // The collator Foundation::localizedCompare uses, so the keys order as it does.
    thread_local LocaleCollator plain(false);
    icu::Collator* collator = plain.get();
    if (!collator)
        return;
    // A list sorted again and again (a catalogue refetched on every keystroke, a screen fetched
    // afresh) asks for the same texts' keys each time: they are kept per thread and strength, by
    // text, for the collator they came from, so a changed text simply asks for its own key.
    // Making a key costs many times a look-up.
    thread_local KeptKeys memo;
    if (memo.generation != plain.generation()) {
        memo.generation = plain.generation();
        for (KeyMemo& kept : memo.byStrength)
            kept.clear();
    }
    m_collator = collator;
    m_kept = &memo.byStrength[m_caseInsensitive ? 1 : 0];
}

void SortDescriptor::CollationKeyWriter::append(std::string_view text, std::string& bytes)
{
    KeyMemo& kept = *static_cast<KeyMemo*>(m_kept);
    size_t hash = std::hash<std::string_view>()(text);
    if (auto known = kept.find(text, hash)) {
        bytes += *known;
        return;
    }
    auto* collator = static_cast<icu::Collator*>(m_collator);
    // Writers of both strengths may be at work in one sort, so the strength is checked for each
    // key; setting it costs much more than reading it.
    auto strength = m_caseInsensitive ? icu::Collator::SECONDARY : icu::Collator::TERTIARY;
    if (collator->getStrength() != strength)
        collator->setStrength(strength);
    // One UTF-16 buffer for every text; ill-formed UTF-8 reads as U+FFFD, as
    // UnicodeString::fromUTF8 reads it.
    thread_local std::u16string unicode;
    UErrorCode err = U_ZERO_ERROR;
    if (unicode.size() < text.size() + 1)
        unicode.resize(text.size() + 1);
    int32_t units = 0;
    u_strFromUTF8WithSub(unicode.data(), int32_t(unicode.size()), &units, text.data(), int32_t(text.size()),
                         0xFFFD, nullptr, &err);
    if (U_FAILURE(err))
        units = 0;
    size_t at = bytes.size();
    // Most keys fit in a few bytes per character; a longer one is written again.
    size_t room = std::max<size_t>(64, size_t(units) * 4 + 16);
    bytes.resize(at + room);
    int32_t length =
        collator->getSortKey(unicode.data(), units, reinterpret_cast<uint8_t*>(&bytes[at]), int32_t(room));
    if (length > int32_t(room)) {
        bytes.resize(at + size_t(length));
        length = collator->getSortKey(unicode.data(), units, reinterpret_cast<uint8_t*>(&bytes[at]), length);
    }
    // The length counts the closing zero byte.
    bytes.resize(at + (length > 0 ? size_t(length - 1) : 0));
    kept.add(text, hash, std::string_view(bytes).substr(at));
}

SortDescriptor::SortDescriptor(std::string key, bool ascending, Comparator comparator)
    : m_key(std::move(key)), m_ascending(ascending), m_comparator(comparator)
{
}

std::string_view SortDescriptor::selectorName() const
{
    for (auto [comparator, selector] : s_selectors)
        if (comparator == m_comparator)
            return selector;
    return "compare:";
}

std::optional<SortDescriptor::Comparator> SortDescriptor::comparatorForSelector(std::string_view selector)
{
    for (auto [comparator, name] : s_selectors)
        if (name == selector)
            return comparator;
    return std::nullopt;
}

SortDescriptor SortDescriptor::reversedSortDescriptor() const
{
    return SortDescriptor(m_key, !m_ascending, m_comparator);
}

ComparisonResult SortDescriptor::compareValues(const Value& a, const Value& b, Comparator comparator)
{
    int rankA = kindRank(a), rankB = kindRank(b);
    if (rankA != rankB)
        return resultOf(rankA - rankB);
    switch (a.type()) {
    case Value::Type::String:
        return compareStrings(a.string(), b.string(), comparator);
    case Value::Type::Date:
        return resultOf(a.date() < b.date() ? -1 : b.date() < a.date() ? 1 : 0);
    case Value::Type::Data: {
        std::string_view x = a.data().view(), y = b.data().view();
        return resultOf(x.compare(y));
    }
    default:
        break;
    }
    if (rankA == 1)
        return resultOf(detail::compareNumbers(a, b).value_or(0));
    return ComparisonResult::Same;
}

ComparisonResult SortDescriptor::compareObject(const Value& a, const Value& b) const
{
    return directed(compareValues(valueForKeyPath(a, m_key), valueForKeyPath(b, m_key), m_comparator),
                    m_ascending);
}

std::string SortDescriptor::description() const
{
    return "(" + m_key + ", " + (m_ascending ? "ascending" : "descending") + ", " +
           std::string(selectorName()) + ")";
}

Foundation::Array sortedArray(const Foundation::Array& array, const std::vector<SortDescriptor>& descriptors)
{
    if (descriptors.empty() || array.size() < 2)
        return array;
    // Read every key of every element once, then sort indices.
    size_t width = descriptors.size();
    std::vector<Value> keys(array.size() * width);
    for (size_t i = 0; i < array.size(); ++i)
        for (size_t d = 0; d < width; ++d)
            keys[i * width + d] = valueForKeyPath(array[i], descriptors[d].key());
    std::vector<size_t> order(array.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) {
        for (size_t d = 0; d < width; ++d) {
            const SortDescriptor& descriptor = descriptors[d];
            ComparisonResult r =
                directed(SortDescriptor::compareValues(keys[x * width + d], keys[y * width + d],
                                                       descriptor.comparator()),
                         descriptor.ascending());
            if (r != ComparisonResult::Same)
                return r == ComparisonResult::Ascending;
        }
        return false;
    });
    Foundation::Array out;
    out.reserve(array.size());
    for (size_t i : order)
        out.push_back(array[i]);
    return out;
}

} // namespace CoreData
