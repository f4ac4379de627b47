#include "platform/coredata/Predicate.h"

#include "NestedFormat.h"

#include "platform/foundation/Exception.h"

#include <gtest/gtest.h>

using CoreData::Predicate;
using Foundation::Array;
using Foundation::Date;
using Foundation::Dictionary;
using Foundation::Value;

namespace {

Value show()
{
    return Dictionary{
        {"backendId", 42},
        {"type", 1},
        {"active", 1},
        {"title", "Ёлки-палки"},
        {"inFavorite", true},
        {"rating", 8},
        {"year", "2010"},
        {"favoriteDate", Date::fromReferenceDate(1000)},
        {"categories", Array{Dictionary{{"backendId", 3}, {"title", "Драма"}},
                             Dictionary{{"backendId", 7}, {"title", "Комедия"}}}},
        {"tags", Array{"new", "hd"}},
    };
}

Value record(Dictionary d)
{
    return Value(std::move(d));
}

struct Case {
    const char* format;
    Array arguments;
    Value object;
    bool expected;
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.format;
    for (const Value& v : c.arguments)
        *os << " | " << v.description();
}

class PredicateEvaluation : public testing::TestWithParam<Case> {};

TEST_P(PredicateEvaluation, MatchesAsThePlatformDoes)
{
    const Case& c = GetParam();
    Predicate p = Predicate::predicateWithFormatArgumentArray(c.format, c.arguments);
    EXPECT_EQ(p.evaluateWithObject(c.object), c.expected) << p.predicateFormat();
}

// Every format text the application builds, each with a matching and a failing object.
INSTANTIATE_TEST_SUITE_P(
    SystemFormats, PredicateEvaluation,
    testing::Values(
        Case{"(backendId == %d) AND (type == %d)", {42, 1}, show(), true},
        Case{"(backendId == %d) AND (type == %d)", {42, 0}, show(), false},
        Case{"(type == %d) AND (backendId == %d)", {1, 42}, show(), true},
        Case{"backendId == %d", {42}, show(), true}, Case{"backendId == %d", {43}, show(), false},
        // "%@" with a number is a number; with a text it is a text, never equal to a number.
        Case{"backendId == %@", {Value(42)}, show(), true},
        Case{"backendId == %@", {Value("42")}, show(), false},
        Case{"%K = %@", {"title", "Ёлки-палки"}, show(), true},
        Case{"%K = %@", {"title", "ёлки-палки"}, show(), false},
        Case{"(parentId == %d) AND (number == %d)", {42, 2}, record({{"parentId", 42}, {"number", 2}}), true},
        Case{
            "(parentId == %d) AND (number == %d)", {42, 0}, record({{"parentId", 42}, {"number", 2}}), false},
        Case{"(parentId == %d) AND (seasonNumber == %d) AND (episodeNumber == %d)",
             {42, 1, 5},
             record({{"parentId", 42}, {"seasonNumber", 1}, {"episodeNumber", 5}}),
             true},
        Case{"(parentId == %d) AND (seasonNumber == %d) AND (episodeNumber == %d)",
             {42, 1, 6},
             record({{"parentId", 42}, {"seasonNumber", 1}, {"episodeNumber", 5}}),
             false},
        Case{"(backendId == %d) && (artworkType == %d)",
             {9, 1},
             record({{"backendId", 9}, {"artworkType", 1}}),
             true},
        Case{"(backendId == %d) AND (artworkType == %d)",
             {9, 0},
             record({{"backendId", 9}, {"artworkType", 1}}),
             false},
        Case{"(langId == %d) AND (qualityName LIKE %@)",
             {5, "(2)Среднее"},
             record({{"langId", 5}, {"qualityName", "(2)Среднее"}}),
             true},
        Case{"(langId == %d) AND (qualityName LIKE %@)",
             {5, "(2)среднее"},
             record({{"langId", 5}, {"qualityName", "(2)Среднее"}}),
             false},
        Case{"(languageId == %d) AND (artworkType == %d)",
             {77, 1},
             record({{"languageId", 77}, {"artworkType", 1}}),
             true},
        Case{"artworkType == %d AND languageId == %d",
             {1, 77},
             record({{"languageId", 77}, {"artworkType", 1}}),
             true},
        Case{"artworkType == %d AND languageId == %d",
             {1, 78},
             record({{"languageId", 77}, {"artworkType", 1}}),
             false},
        Case{"(isWaiting == TRUE)", {}, record({{"isWaiting", true}}), true},
        Case{"(isWaiting == TRUE)", {}, record({{"isWaiting", false}}), false},
        Case{"(isWaiting == TRUE)", {}, record({}), false},
        Case{"alreadyDownloaded == YES", {}, record({{"alreadyDownloaded", true}}), true},
        Case{"alreadyDownloaded == YES", {}, record({{"alreadyDownloaded", false}}), false},
        Case{"alreadyDownloaded == TRUE", {}, record({{"alreadyDownloaded", 1}}), true},
        // A boolean read as NO equals 0; a missing one (nil) equals nothing.
        Case{"userRead == %d", {0}, record({{"userRead", false}}), true},
        Case{"userRead == %d", {0}, record({{"userRead", true}}), false},
        Case{"userRead == %d", {0}, record({}), false},
        // An integer attribute holding 1 equals YES.
        Case{"active == YES AND inFavorite == TRUE", {}, show(), true},
        Case{"active == YES AND inFavorite == TRUE",
             {},
             record({{"active", 1}, {"inFavorite", false}}),
             false},
        Case{
            "active == YES AND inFavorite == TRUE", {}, record({{"active", 2}, {"inFavorite", true}}), false},
        Case{"type == %d", {1}, show(), true}, Case{"(active == 1) AND (type == %d)", {1}, show(), true},
        Case{"(active == 1) AND (type == %d)", {0}, show(), false},
        Case{"title == %@", {"Ёлки-палки"}, show(), true}, Case{"title == %@", {"Елки-палки"}, show(), false},
        Case{"(ANY categories.backendId == %d)", {7}, show(), true},
        Case{"(ANY categories.backendId == %d)", {9}, show(), false},
        Case{"(ANY categories.backendId == %d)", {7}, record({{"categories", Array{}}}), false},
        Case{"(ANY categories.backendId == %d)", {7}, record({}), false},
        Case{"(year == %@)", {"2010"}, show(), true}, Case{"(year == %@)", {"2011"}, show(), false},
        Case{"(title CONTAINS[cd] %@)", {"ЕЛКИ"}, show(), true},
        Case{"(title CONTAINS[cd] %@)", {"палк"}, show(), true},
        Case{"(title CONTAINS[cd] %@)", {"ab"}, record({{"title", "xABy"}}), true},
        Case{"(title CONTAINS[cd] %@)", {"ёжик"}, show(), false},
        Case{"(title CONTAINS[cd] %@)", {"ёлки"}, record({}), false},
        Case{"self IN %@", {Value(Array{1, 5})}, Value(5), true}, Case{"self IN %@", {Value(Array{1, 5})}, Value(6), false},
        Case{"fromExUa == YES", {}, record({{"fromExUa", true}}), true},
        Case{"fromExUa != YES", {}, record({{"fromExUa", true}}), false},
        // nil differs from YES.
        Case{"fromExUa != YES", {}, record({}), true},
        Case{"isActive == YES", {}, record({{"isActive", true}}), true}));

// Case and diacritic folding of Cyrillic text, and the string operators.
INSTANTIATE_TEST_SUITE_P(
    StringMatching, PredicateEvaluation,
    testing::Values(
        // "ё" and "е", "й" and "и" differ only by diacritics.
        Case{"title CONTAINS[d] %@", {"Елки"}, show(), true},
        Case{"title CONTAINS[c] %@", {"ЁЛКИ"}, show(), true},
        Case{"title CONTAINS[c] %@", {"елки"}, show(), false},
        Case{"title CONTAINS %@", {"Ёлки"}, show(), true}, Case{"title CONTAINS %@", {"ёлки"}, show(), false},
        Case{"title CONTAINS[cd] %@", {"мои"}, record({{"title", "Мой сосед"}}), true},
        Case{"title CONTAINS[c] %@", {"мои"}, record({{"title", "Мой сосед"}}), false},
        Case{"title ==[cd] %@", {"елки-палки"}, show(), true},
        Case{"title ==[c] %@", {"ЁЛКИ-ПАЛКИ"}, show(), true},
        Case{"title BEGINSWITH %@", {"Ёлки"}, show(), true},
        Case{"title BEGINSWITH %@", {"палки"}, show(), false},
        Case{"title BEGINSWITH[cd] %@", {"ел"}, show(), true},
        Case{"title ENDSWITH %@", {"палки"}, show(), true},
        Case{"title ENDSWITH[c] %@", {"ПАЛКИ"}, show(), true},
        Case{"title ENDSWITH %@", {"Ёлки"}, show(), false}, Case{"title LIKE %@", {"Ёлки*"}, show(), true},
        Case{"title LIKE %@", {"?лки-палки"}, show(), true}, Case{"title LIKE %@", {"*-*"}, show(), true},
        Case{"title LIKE %@", {"Ёлки"}, show(), false}, Case{"title LIKE[cd] %@", {"е?ки*"}, show(), true},
        Case{"title LIKE[c] %@", {"е?ки*"}, show(), false},
        Case{"title LIKE %@", {"a\\*b"}, record({{"title", "a*b"}}), true},
        Case{"title LIKE %@", {"a\\*b"}, record({{"title", "axb"}}), false},
        Case{"title LIKE 'Ёлки*'", {}, show(), true}, Case{"title like[c] \"ёлки*\"", {}, show(), true},
        // A string operator on a number does not match.
        Case{"backendId CONTAINS %@", {"4"}, show(), false},
        Case{"title IN[c] {'a', 'ёлки-палки'}", {}, show(), true}, Case{"'hd' IN tags", {}, show(), true},
        Case{"tags CONTAINS 'new'", {}, show(), true}, Case{"tags CONTAINS 'old'", {}, show(), false},
        Case{"'лки' IN title", {}, show(), true}));

// Comparison operators and their spellings, constants, connectives, arguments.
INSTANTIATE_TEST_SUITE_P(
    Grammar, PredicateEvaluation,
    testing::Values(Case{"rating > 7", {}, show(), true}, Case{"rating > 8", {}, show(), false},
                    Case{"rating >= 8", {}, show(), true}, Case{"rating => 8", {}, show(), true},
                    Case{"rating <= 8", {}, show(), true}, Case{"rating =< 7", {}, show(), false},
                    Case{"rating < 8.5", {}, show(), true}, Case{"rating < %f", {7.5}, show(), false},
                    Case{"rating <> 8", {}, show(), false}, Case{"rating != 7", {}, show(), true},
                    Case{"rating = 8", {}, show(), true}, Case{"8 == rating", {}, show(), true},
                    Case{"7 < rating", {}, show(), true}, Case{"rating == %ld", {8L}, show(), true},
                    Case{"rating == %i", {8}, show(), true}, Case{"rating == -8", {}, show(), false},
                    Case{"rating BETWEEN {5, 8}", {}, show(), true},
                    Case{"rating BETWEEN %@", {Value(Array{1, 7})}, show(), false},
                    Case{"rating IN {1, 8}", {}, show(), true},
                    Case{"rating IN %@", {Value(Array{1, 2})}, show(), false},
                    // Ordering needs two values of one kind: nil and mixed kinds never match.
                    Case{"missing < 5", {}, show(), false}, Case{"missing > 5", {}, show(), false},
                    Case{"title < 5", {}, show(), false}, Case{"missing == nil", {}, show(), true},
                    Case{"missing == NULL", {}, show(), true}, Case{"title != nil", {}, show(), true},
                    Case{"missing == %@", {Value()}, show(), true}, Case{"title < 'Я'", {}, show(), true},
                    Case{"title > 'Ё'", {}, show(), true},
                    Case{"favoriteDate > %@", {Date::fromReferenceDate(999)}, show(), true},
                    Case{"favoriteDate == %@", {Date::fromReferenceDate(1000)}, show(), true},
                    Case{"favoriteDate < %@", {Date::fromReferenceDate(999)}, show(), false},
                    Case{"favoriteDate > 5", {}, show(), false}, Case{"inFavorite == 1", {}, show(), true},
                    Case{"inFavorite == NO", {}, show(), false},
                    Case{"inFavorite == false", {}, show(), false},
                    Case{"NOT inFavorite == NO", {}, show(), true}, Case{"!(rating == 8)", {}, show(), false},
                    Case{"rating == 1 OR rating == 8", {}, show(), true},
                    Case{"rating == 1 || type == 2", {}, show(), false},
                    Case{"rating == 8 and type == 1 and active == 1", {}, show(), true},
                    Case{"rating == 8 AND (type == 2 OR active == 1)", {}, show(), true},
                    Case{"rating == 1 OR type == 1 AND active == 0", {}, show(), false},
                    Case{"TRUEPREDICATE", {}, show(), true}, Case{"FALSEPREDICATE", {}, show(), false},
                    Case{"SELF == 5", {}, Value(5), true}, Case{"self.rating == 8", {}, show(), true},
                    Case{"ALL categories.backendId > 2", {}, show(), true},
                    Case{"ALL categories.backendId > 3", {}, show(), false},
                    Case{"SOME categories.title BEGINSWITH 'Ком'", {}, show(), true},
                    Case{"NONE categories.backendId == 7", {}, show(), false},
                    Case{"NONE categories.backendId == 8", {}, show(), true},
                    Case{"ANY categories.title ==[c] 'драма'", {}, show(), true},
                    Case{"#in == 3", {}, record({{"in", 3}}), true}, Case{"rating == 0x8", {}, show(), true},
                    Case{"rating < 1e1", {}, show(), true}));

TEST(Predicate, MalformedFormatsRaiseTheInvalidArgumentException)
{
    const char* formats[] = {
        "",
        "title ==",
        "== 5",
        "(a == 1",
        "a == 1)",
        "a === 1",
        "a == 'unterminated",
        "a LIKES 'x'",
        "a == 1 AND",
        "a CONTAINS[x] 'y'",
        "a BETWEEN 1",
        "ANY == 1",
        "a == 5x",
        "a & b",
        "a == 1 b == 2",
        "AND == 1",
        "a[c] == 'x'",
        "a == %Q",
        "a == $variable",
    };
    for (const char* format : formats) {
        try {
            Predicate::predicateWithFormat(format);
            ADD_FAILURE() << "parsed: " << format;
        } catch (const Foundation::Exception& e) {
            EXPECT_EQ(e.name(), "NSInvalidArgumentException") << format;
            EXPECT_EQ(e.reason(), "Unable to parse the format string \"" + std::string(format) + "\"");
        }
    }
}

// Nesting is taken to 100 levels (NOT, parentheses, braces); deeper text is refused as it is
// read, however deep, instead of running the parser out of stack.
TEST(Predicate, NestingDeeperThanTheParserTakesIsAParseError)
{
    struct DepthCase {
        std::string format;
        bool parses;
    };
    const DepthCase cases[] = {
        {nestedFormat("!", "rating == 8", "", 100), true},
        {nestedFormat("NOT ", "rating == 8", "", 100), true},
        {nestedFormat("(", "rating == 8", ")", 100), true},
        {"rating IN " + nestedFormat("{8, ", "8", "}", 99), true},
        {nestedFormat("NOT (", "rating == 8", ")", 50), true},
        {nestedFormat("!", "rating == 8", "", 101), false},
        {nestedFormat("(", "rating == 8", ")", 101), false},
        {"rating IN " + nestedFormat("{", "8", "}", 101), false},
        {nestedFormat("!", "rating == 8", "", 10000), false},
        {nestedFormat("NOT ", "rating == 8", "", 10000), false},
        {nestedFormat("(", "rating == 8", ")", 10000), false},
        {nestedFormat("!(", "", "", 10000), false},
        {"rating IN " + nestedFormat("{", "", "", 10000), false},
    };
    for (const DepthCase& c : cases) {
        SCOPED_TRACE(c.format.substr(0, 60));
        try {
            Predicate p = Predicate::predicateWithFormat(c.format);
            EXPECT_TRUE(c.parses);
            EXPECT_TRUE(p.evaluateWithObject(show())) << "an even number of negations";
            EXPECT_EQ(Predicate::predicateWithFormat(p.predicateFormat()).predicateFormat(),
                      p.predicateFormat());
        } catch (const Foundation::Exception& e) {
            EXPECT_FALSE(c.parses);
            EXPECT_EQ(e.name(), "NSInvalidArgumentException");
            EXPECT_EQ(e.reason(), "Unable to parse the format string \"" + c.format +
                                      "\": nested deeper than 100 levels");
        }
    }
}

TEST(Predicate, KeyConversionWithoutATextRaises)
{
    EXPECT_THROW(Predicate::predicateWithFormat("%K == 1", 5), Foundation::Exception);
    EXPECT_THROW(Predicate::predicateWithFormat("backendId == %d"), Foundation::Exception);
}

TEST(Predicate, FormatTextIsThePlatformsNormalisedForm)
{
    struct FormatCase {
        Predicate predicate;
        const char* text;
    };
    FormatCase cases[] = {
        {Predicate::predicateWithFormat("(backendId == %d) AND (type == %d)", 5, 1),
         "backendId == 5 AND type == 1"},
        {Predicate::predicateWithFormat("(title CONTAINS[cd] %@)", "abc"), "title CONTAINS[cd] \"abc\""},
        {Predicate::predicateWithFormat("(ANY categories.backendId == %d)", 3),
         "ANY categories.backendId == 3"},
        {Predicate::predicateWithFormat("a = 1 OR (b == 2 && c == 3)"), "a == 1 OR (b == 2 AND c == 3)"},
        {Predicate::predicateWithFormat("NOT (a == 1)"), "NOT a == 1"},
        {Predicate::predicateWithFormat("NOT (a == 1 OR b == 2)"), "NOT (a == 1 OR b == 2)"},
        {Predicate::predicateWithFormat("NONE tags == 'x'"), "NOT ANY tags == \"x\""},
        {Predicate::predicateWithFormat("x =< 1 AND y <> nil"), "x <= 1 AND y != nil"},
        {Predicate::predicateWithFormat("active == YES AND inFavorite == FALSE"),
         "active == 1 AND inFavorite == 0"},
        {Predicate::predicateWithFormat("self IN %@", Array{1, "a"}), "SELF IN {1, \"a\"}"},
        {Predicate::predicateWithFormat("qualityName LIKE[c] %@", "say \"hi\""),
         "qualityName LIKE[c] \"say \\\"hi\\\"\""},
        {Predicate::predicateWithFormat("d < %@", Date::fromReferenceDate(10)),
         "d < CAST(10.000000, \"NSDate\")"},
        {Predicate::predicateWithFormat("rating BETWEEN {1, 2.5}"), "rating BETWEEN {1, 2.5}"},
        {Predicate::predicateWithFormat("TRUEPREDICATE"), "TRUEPREDICATE"},
        {Predicate(), "TRUEPREDICATE"},
        {Predicate::andPredicateWithSubpredicates(
             {Predicate::predicateWithFormat("(active == 1) AND (type == %d)", 1),
              Predicate::predicateWithFormat("(title CONTAINS[cd] %@)", "ёж")}),
         "(active == 1 AND type == 1) AND title CONTAINS[cd] \"ёж\""},
        {Predicate::comparison("title", Predicate::Operator::BeginsWith, "A",
                               Predicate::DiacriticInsensitive),
         "title BEGINSWITH[d] \"A\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.predicate.predicateFormat(), c.text);
}

TEST(Predicate, CompoundsBuiltInCodeCombineTheirParts)
{
    Predicate base = Predicate::predicateWithFormat("(active == 1) AND (type == %d)", 1);
    Predicate genre = Predicate::predicateWithFormat("(ANY categories.backendId == %d)", 3);
    Predicate search = Predicate::predicateWithFormat("(title CONTAINS[cd] %@)", "елки");
    Predicate all = Predicate::andPredicateWithSubpredicates({base, genre, search});
    EXPECT_TRUE(all.evaluateWithObject(show()));
    Predicate otherGenre = Predicate::andPredicateWithSubpredicates(
        {base, Predicate::predicateWithFormat("(ANY categories.backendId == %d)", 4), search});
    EXPECT_FALSE(otherGenre.evaluateWithObject(show()));

    EXPECT_TRUE(Predicate::orPredicateWithSubpredicates({otherGenre, genre}).evaluateWithObject(show()));
    EXPECT_FALSE(Predicate::notPredicateWithSubpredicate(all).evaluateWithObject(show()));
    EXPECT_TRUE(Predicate::andPredicateWithSubpredicates({}).evaluateWithObject(show()));
    EXPECT_FALSE(Predicate::orPredicateWithSubpredicates({}).evaluateWithObject(show()));
}

TEST(Predicate, FilteredArrayKeepsTheMatchesInOrder)
{
    Array rows{record({{"backendId", 3}, {"userRead", false}}),
               record({{"backendId", 1}, {"userRead", true}}),
               record({{"backendId", 2}, {"userRead", false}}), Value("not a record"), Value()};
    Array unread = CoreData::filteredArray(rows, Predicate::predicateWithFormat("userRead == %d", 0));
    ASSERT_EQ(unread.size(), 2u);
    EXPECT_EQ(unread[0]["backendId"], Value(3));
    EXPECT_EQ(unread[1]["backendId"], Value(2));

    Array numbers{5, 12, 7, 30};
    EXPECT_EQ(CoreData::filteredArray(numbers, Predicate::predicateWithFormat("SELF > 6 AND SELF < 20")),
              (Array{12, 7}));
}

} // namespace

TEST(Predicate, AFormatParsedBeforeTakesEachCallsOwnArguments)
{
    // The same texts again and again, as an import builds them, with new values each time.
    for (int round = 0; round < 2; ++round) {
        for (int id : {42, 7}) {
            auto keyed = Predicate::predicateWithFormat("(backendId == %d) AND (type == %d)", id, 1);
            EXPECT_EQ(keyed.evaluateWithObject(show()), id == 42);
            EXPECT_EQ(keyed.predicateFormat(), "backendId == " + std::to_string(id) + " AND type == 1");
        }
        EXPECT_TRUE(
            Predicate::predicateWithFormat("rating BETWEEN %@", Array{5, 9}).evaluateWithObject(show()));
        EXPECT_FALSE(
            Predicate::predicateWithFormat("rating BETWEEN %@", Array{1, 2}).evaluateWithObject(show()));
        EXPECT_TRUE(Predicate::predicateWithFormat("%K == %@", "year", "2010").evaluateWithObject(show()));
        EXPECT_TRUE(Predicate::predicateWithFormat("%K == %d", "rating", 8).evaluateWithObject(show()));
        EXPECT_THROW(Predicate::predicateWithFormat("rating BETWEEN %@", Array{1}), Foundation::Exception);
        EXPECT_THROW(
            Predicate::predicateWithFormatArgumentArray("(backendId == %d) AND (type == %d)", Array{42}),
            Foundation::Exception);
    }
}
