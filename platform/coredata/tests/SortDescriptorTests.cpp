#include "platform/coredata/SortDescriptor.h"

#include "platform/foundation/Locale.h"

#include <gtest/gtest.h>

using CoreData::SortDescriptor;
using Comparator = CoreData::SortDescriptor::Comparator;
using Foundation::Array;
using Foundation::Date;
using Foundation::Dictionary;
using Foundation::Value;

namespace {

Array titled(std::initializer_list<const char*> titles)
{
    Array out;
    for (const char* t : titles)
        out.push_back(Dictionary{{"title", t}});
    return out;
}

std::vector<std::string> titlesOf(const Array& rows, const char* key = "title")
{
    std::vector<std::string> out;
    for (const Value& r : rows)
        out.push_back(r[key].isNull() ? "<nil>" : r[key].stringValue());
    return out;
}

TEST(SortDescriptor, StringComparatorsOrderAsThePlatformDoes)
{
    Foundation::Locale::setCurrentLocaleIdentifier("ru_RU");
    struct {
        Comparator comparator;
        std::vector<const char*> input;
        std::vector<std::string> expected;
    } cases[] = {
        // Russian collation: Ё sorts with Е (after it when the rest is equal), not before А.
        {Comparator::LocalizedCompare,
         {"Жара", "Ёль", "Армия", "Ель", "Дом", "Ежи", "Ёж"},
         {"Армия", "Дом", "Ёж", "Ежи", "Ель", "Ёль", "Жара"}},
        {Comparator::LocalizedCaseInsensitiveCompare,
         {"жара", "Ёль", "армия", "ель", "Дом"},
         {"армия", "Дом", "ель", "Ёль", "жара"}},
        // The plain comparison collates too (a catalogue sorted by title reads alphabetically),
        // where code-unit order would put every capital first and "Ё" before "А".
        {Comparator::Compare, {"Жара", "Ёлки", "Армия", "ёж", "Ель"}, {"Армия", "ёж", "Ёлки", "Ель", "Жара"}},
        {Comparator::Compare, {"b", "B", "a", "A"}, {"a", "A", "b", "B"}},
        // Equal under the comparator: the input order stays.
        {Comparator::CaseInsensitiveCompare, {"b", "B", "a", "A"}, {"a", "A", "b", "B"}},
        {Comparator::LocalizedCaseInsensitiveCompare, {"б", "А", "а", "Б"}, {"А", "а", "б", "Б"}},
        {Comparator::LocalizedCompare, {"Б", "А", "б", "а"}, {"а", "А", "б", "Б"}},
        {Comparator::LocalizedStandardCompare,
         {"Серия 10", "серия 2", "Серия 1"},
         {"Серия 1", "серия 2", "Серия 10"}},
        {Comparator::Compare, {"Серия 10", "Серия 2"}, {"Серия 10", "Серия 2"}},
    };
    for (const auto& c : cases) {
        Array rows;
        for (const char* t : c.input)
            rows.push_back(Dictionary{{"title", t}});
        SortDescriptor ascending("title", true, c.comparator);
        EXPECT_EQ(titlesOf(CoreData::sortedArray(rows, {ascending})), c.expected) << ascending.description();
    }
}

TEST(SortDescriptor, NullSortsFirstAscendingAndLastDescending)
{
    Array rows{Dictionary{{"title", "b"}, {"n", 3}}, Dictionary{{"title", "x"}},
               Dictionary{{"title", "a"}, {"n", 1}}, Dictionary{{"title", "y"}, {"n", Value()}}};
    EXPECT_EQ(titlesOf(CoreData::sortedArray(rows, {SortDescriptor("n")})),
              (std::vector<std::string>{"x", "y", "a", "b"}));
    EXPECT_EQ(titlesOf(CoreData::sortedArray(rows, {SortDescriptor("n", false)})),
              (std::vector<std::string>{"b", "a", "x", "y"}));
}

TEST(SortDescriptor, ValuesCompareByValueAndKindsInAFixedOrder)
{
    using R = Foundation::ComparisonResult;
    struct {
        Value a, b;
        R expected;
    } cases[] = {
        {Value(2), Value(10), R::Ascending},
        {Value(2.5), Value(2), R::Descending},
        {Value(true), Value(1), R::Same},
        {Value(false), Value(true), R::Ascending},
        {Value(uint64_t(18446744073709551615ull)), Value(int64_t(-1)), R::Descending},
        {Value(Date(100)), Value(Date(50)), R::Descending},
        {Value(), Value(-5), R::Ascending},
        {Value(), Value(), R::Same},
        {Value(7), Value("7"), R::Ascending},
        {Value("z"), Value(Date(0)), R::Ascending},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SortDescriptor::compareValues(c.a, c.b, Comparator::Compare), c.expected)
            << c.a.description() << " vs " << c.b.description();
}

TEST(SortDescriptor, LaterDescriptorsBreakTiesAndTheSortIsStable)
{
    // The catalogue's "Rating" order: rating descending, then title ascending.
    Array shows{Dictionary{{"title", "Вий"}, {"rating", 7}}, Dictionary{{"title", "Бесы"}, {"rating", 9}},
                Dictionary{{"title", "Ася"}, {"rating", 7}}, Dictionary{{"title", "Гроза"}, {"rating", 9}},
                Dictionary{{"title", "Ася"}, {"rating", 7}, {"copy", 2}}};
    Array sorted =
        CoreData::sortedArray(shows, {SortDescriptor("rating", false),
                                      SortDescriptor("title", true, Comparator::LocalizedCompare)});
    EXPECT_EQ(titlesOf(sorted), (std::vector<std::string>{"Бесы", "Гроза", "Ася", "Ася", "Вий"}));
    EXPECT_TRUE(sorted[2]["copy"].isNull());
    EXPECT_EQ(sorted[3]["copy"], Value(2));

    // Downloaded files: artworkTitle ascending, then downloadedDate descending (newest first).
    Array files{Dictionary{{"artworkTitle", "Б - Сезон 1"}, {"downloadedDate", Date(10)}, {"id", 1}},
                Dictionary{{"artworkTitle", "А - Сезон 2"}, {"downloadedDate", Date(5)}, {"id", 2}},
                Dictionary{{"artworkTitle", "Б - Сезон 1"}, {"downloadedDate", Date(30)}, {"id", 3}},
                Dictionary{{"artworkTitle", "А - Сезон 2"}, {"downloadedDate", Date(20)}, {"id", 4}}};
    Array ordered = CoreData::sortedArray(
        files, {SortDescriptor("artworkTitle"), SortDescriptor("downloadedDate", false)});
    EXPECT_EQ(titlesOf(ordered, "id"), (std::vector<std::string>{"4", "2", "3", "1"}));

    EXPECT_EQ(titlesOf(CoreData::sortedArray(titled({"c", "a", "b"}), {})),
              (std::vector<std::string>{"c", "a", "b"}));
}

TEST(SortDescriptor, DescribesItselfAndNamesItsComparator)
{
    SortDescriptor d("favoriteDate", false, Comparator::LocalizedCaseInsensitiveCompare);
    EXPECT_EQ(d.key(), "favoriteDate");
    EXPECT_EQ(d.selectorName(), "localizedCaseInsensitiveCompare:");
    EXPECT_EQ(d.description(), "(favoriteDate, descending, localizedCaseInsensitiveCompare:)");
    EXPECT_TRUE(d.reversedSortDescriptor().ascending());
    EXPECT_EQ(SortDescriptor::comparatorForSelector("localizedStandardCompare:"),
              Comparator::LocalizedStandardCompare);
    EXPECT_FALSE(SortDescriptor::comparatorForSelector("compareNumbers:").has_value());

    Value early = Dictionary{{"favoriteDate", Date(1)}}, late = Dictionary{{"favoriteDate", Date(2)}};
    EXPECT_EQ(d.compareObject(early, late), Foundation::ComparisonResult::Descending);
}

} // namespace

TEST(SortDescriptorTest, CollationKeysOrderAsTheComparatorDoes)
{
    const char* words[] = {"ёжик", "Ежик", "ежик", "Яблоко", "яблоко", "Apple", "apple", "Ä", "10", "2", "",
                           "Елка", "Ёлка", "Жук", "Zebra", "zebra", "Мир 2", "Мир 10",
                           // Few characters with long keys (U+FDFA stands for eighteen letters).
                           "\uFDFA\uFDFA\uFDFA\uFDFA", "\uFDFA\uFDFA\uFDFA\uFDFA\uFDFA"};
    for (Comparator comparator :
         {Comparator::Compare, Comparator::LocalizedCompare, Comparator::LocalizedCaseInsensitiveCompare}) {
        for (const char* a : words)
            for (const char* b : words) {
                auto ka = SortDescriptor::collationKey(a, comparator);
                auto kb = SortDescriptor::collationKey(b, comparator);
                ASSERT_TRUE(ka && kb);
                int byKey = ka->compare(*kb);
                int expected = int(SortDescriptor::compareValues(Value(a), Value(b), comparator));
                EXPECT_EQ(byKey < 0 ? -1 : byKey > 0 ? 1 : 0, expected) << a << " / " << b;
            }
    }
    // Keys follow the current locale, also for texts whose keys were asked for before.
    Foundation::Locale::setCurrentLocaleIdentifier("en_US");
    EXPECT_LT(*SortDescriptor::collationKey("ä", Comparator::Compare),
              *SortDescriptor::collationKey("z", Comparator::Compare));
    Foundation::Locale::setCurrentLocaleIdentifier("sv_SE");
    EXPECT_GT(*SortDescriptor::collationKey("ä", Comparator::Compare),
              *SortDescriptor::collationKey("z", Comparator::Compare));
    EXPECT_FALSE(SortDescriptor::collationKey("x", Comparator::CaseInsensitiveCompare));
    EXPECT_FALSE(SortDescriptor::collationKey("x", Comparator::LocalizedStandardCompare));
}

TEST(SortDescriptorTest, KeysMadeTogetherAreEachTextsOwnKey)
{
    // Short and long texts, one whose few characters expand to a long key (U+FDFA stands for
    // eighteen letters), an empty one and ill-formed UTF-8, after what is already in the buffer.
    const std::string texts[] = {"Мир",
                                 "",
                                 std::string(200, 'z').append("ё"),
                                 "a\xff\xfe"
                                 "b",
                                 "\uFDFA\uFDFA\uFDFA\uFDFA\uFDFA",
                                 "Ёлка"};
    std::vector<std::string_view> views(std::begin(texts), std::end(texts));
    std::string bytes = "earlier";
    std::vector<size_t> ends{bytes.size()};
    ASSERT_TRUE(
        SortDescriptor::appendCollationKeys(views, Comparator::LocalizedCaseInsensitiveCompare, bytes, ends));
    ASSERT_EQ(ends.size(), views.size() + 1);
    for (size_t i = 0; i < views.size(); ++i)
        EXPECT_EQ(bytes.substr(ends[i], ends[i + 1] - ends[i]),
                  SortDescriptor::collationKey(views[i], Comparator::LocalizedCaseInsensitiveCompare))
            << i;
    EXPECT_FALSE(SortDescriptor::appendCollationKeys(views, Comparator::CaseInsensitiveCompare, bytes, ends));
    EXPECT_EQ(ends.size(), views.size() + 1);
}

TEST(SortDescriptorTest, KeptKeysAreTheKeysMadeAfresh)
{
    // Enough texts for the thread's kept keys to grow many times, each asked for twice in one
    // batch: the second time it is read back from what was kept.
    Foundation::Locale::setCurrentLocaleIdentifier("ru_RU");
    std::vector<std::string> texts;
    for (int i = 0; i < 3000; ++i)
        texts.push_back((i % 2 ? "Мир " : "Star ") + std::to_string(i * 7919 % 3001));
    std::vector<std::string_view> views(texts.begin(), texts.end());
    views.insert(views.end(), texts.begin(), texts.end());
    std::string bytes;
    std::vector<size_t> ends;
    ASSERT_TRUE(SortDescriptor::appendCollationKeys(views, Comparator::Compare, bytes, ends));
    auto keyOf = [&](size_t i) { return bytes.substr(i ? ends[i - 1] : 0, ends[i] - (i ? ends[i - 1] : 0)); };
    for (size_t i = 0; i < texts.size(); ++i)
        ASSERT_EQ(keyOf(i), keyOf(i + texts.size())) << texts[i];
    // Another collator drops what was kept: these keys are made afresh.
    Foundation::Locale::setCurrentLocaleIdentifier("en_US");
    Foundation::Locale::setCurrentLocaleIdentifier("ru_RU");
    for (size_t i = 0; i < texts.size(); i += 7)
        EXPECT_EQ(keyOf(i), SortDescriptor::collationKey(texts[i], Comparator::Compare)) << texts[i];
    // The other strength keeps its own keys.
    EXPECT_EQ(SortDescriptor::collationKey("Star 1", Comparator::LocalizedCaseInsensitiveCompare),
              SortDescriptor::collationKey("star 1", Comparator::LocalizedCaseInsensitiveCompare));
    EXPECT_NE(SortDescriptor::collationKey("Star 1", Comparator::Compare),
              SortDescriptor::collationKey("star 1", Comparator::Compare));
}
