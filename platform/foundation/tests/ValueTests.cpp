#include "platform/foundation/Value.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

using namespace Foundation;

namespace {

struct ConversionCase {
    Value value;
    int intValue;
    long long longLongValue;
    bool boolValue;
    double doubleValue;
    std::string stringValue;
};

TEST(ValueTest, ConversionsAnswerAsThePlatformDoes)
{
    const ConversionCase cases[] = {
        {Value("12abc"), 12, 12, true, 12.0, "12abc"},
        {Value("abc"), 0, 0, false, 0.0, "abc"},
        {Value("  -42 "), -42, -42, true, -42.0, "  -42 "},
        {Value("+7"), 7, 7, true, 7.0, "+7"},
        {Value("YES"), 0, 0, true, 0.0, "YES"},
        {Value("true"), 0, 0, true, 0.0, "true"},
        {Value("y"), 0, 0, true, 0.0, "y"},
        {Value("no"), 0, 0, false, 0.0, "no"},
        {Value("0001"), 1, 1, true, 1.0, "0001"},
        {Value("-0"), 0, 0, false, -0.0, "-0"},
        {Value("3.75e2x"), 3, 3, true, 375.0, "3.75e2x"},
        {Value("99999999999"), INT_MAX, 99999999999LL, true, 99999999999.0, "99999999999"},
        {Value("-99999999999999999999"), INT_MIN, LLONG_MIN, true, -1e20, "-99999999999999999999"},
        {Value(true), 1, 1, true, 1.0, "1"},
        {Value(false), 0, 0, false, 0.0, "0"},
        {Value(int64_t(5000000000)), 705032704, 5000000000LL, true, 5e9, "5000000000"},
        {Value(2.9), 2, 2, true, 2.9, "2.9"},
        {Value(-2.9), -2, -2, true, -2.9, "-2.9"},
        {Value(0.1f), 0, 0, true, double(0.1f), "0.1"},
        {Value(1.0 / 3.0), 0, 0, true, 1.0 / 3.0, "0.3333333333333333"},
        {Value(), 0, 0, false, 0.0, "<null>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.description());
        EXPECT_EQ(c.value.intValue(), c.intValue);
        EXPECT_EQ(c.value.longLongValue(), c.longLongValue);
        EXPECT_EQ(c.value.boolValue(), c.boolValue);
        EXPECT_DOUBLE_EQ(c.value.doubleValue(), c.doubleValue);
        EXPECT_EQ(c.value.stringValue(), c.stringValue);
    }
}

TEST(ValueTest, NumbersKeepTheirTypeCodeAndWidth)
{
    EXPECT_EQ(Value(int32_t(-1)).objCType(), 'i');
    EXPECT_EQ(Value(int64_t(-1)).objCType(), 'q');
    EXPECT_EQ(Value(uint32_t(7)).objCType(), 'I');
    EXPECT_EQ(Value(1.5).objCType(), 'd');
    EXPECT_EQ(Value(1.5f).objCType(), 'f');
    EXPECT_EQ(Value(true).objCType(), 'c');
    EXPECT_EQ(Value::unsignedNumber(UINT64_MAX).stringValue(), "18446744073709551615");
    EXPECT_EQ(Value::number(-1, 'I').stringValue(), "4294967295");
    EXPECT_EQ(Value(uint32_t(4294967295u)).intValue(), -1);
}

TEST(ValueTest, EqualityComparesNumbersByValueAndCollectionsDeeply)
{
    EXPECT_EQ(Value(true), Value(1));
    EXPECT_EQ(Value(1), Value(1.0));
    EXPECT_EQ(Value(int64_t(-1)), Value(int32_t(-1)));
    EXPECT_NE(Value::unsignedNumber(UINT64_MAX), Value(int64_t(-1)));
    EXPECT_NE(Value("1"), Value(1));
    EXPECT_EQ(Value(*Decimal::fromString("2.50")), Value(2.5));

    Dictionary a{{"id", 1}, {"items", Array{Value("x"), Value(Dictionary{{"n", 2}})}}};
    Dictionary b{{"items", Array{Value("x"), Value(Dictionary{{"n", 2.0}})}}, {"id", true}};
    EXPECT_EQ(Value(a), Value(b));
    b.set("id", 2);
    EXPECT_NE(Value(a), Value(b));
}

TEST(ValueTest, CollectionsAreCopiedBeforeTheFirstWrite)
{
    Value original(Array{1, 2});
    Value copy = original;
    copy.mutableArray().push_back(3);
    EXPECT_EQ(original.count(), 2u);
    EXPECT_EQ(copy.count(), 3u);

    Value dict(Dictionary{{"k", "v"}});
    Value other = dict;
    other.mutableDictionary().set("k", "changed");
    EXPECT_EQ(dict["k"].string(), "v");
    EXPECT_EQ(other["k"].string(), "changed");
}

TEST(ValueTest, DictionaryKeepsInsertionOrderAndReplacesInPlace)
{
    Dictionary d;
    for (int i = 0; i < 40; ++i)
        d.set("k" + std::to_string(i), i);
    d.set("k3", "three");
    EXPECT_EQ(d.keys()[3], "k3");
    EXPECT_EQ(d["k3"].string(), "three");
    EXPECT_EQ(d["k39"].intValue(), 39);
    EXPECT_TRUE(d.remove("k0"));
    EXPECT_EQ(d.keys().front(), "k1");
    EXPECT_TRUE(d["k0"].isNull());
    EXPECT_EQ(d["k20"].intValue(), 20);
}

TEST(ValueTest, DescriptionUsesTheOldPropertyListStyle)
{
    Value v(Dictionary{{"b", Array{1, "two words"}}, {"a", "привет"}, {"c", Value()}});
    EXPECT_EQ(v.description(), "{\n"
                               "    a = \"\\U043f\\U0440\\U0438\\U0432\\U0435\\U0442\";\n"
                               "    b =     (\n"
                               "        1,\n"
                               "        \"two words\"\n"
                               "    );\n"
                               "    c = \"<null>\";\n"
                               "}");
    EXPECT_EQ(Value(Array{Value(Dictionary{{"id", 1}}), 2.5}).description(), "(\n"
                                                                             "        {\n"
                                                                             "        id = 1;\n"
                                                                             "    },\n"
                                                                             "    2.5\n"
                                                                             ")");
    EXPECT_EQ(Value(Array{}).description(), "(\n)");
    EXPECT_EQ(Value(Data::fromString("abcdefgh")).description(), "<61626364 65666768>");
    EXPECT_EQ(Value(Date(0)).description(), "1970-01-01 00:00:00 +0000");
    // Dates from outside data may lie beyond any calendar: shown at its ends, never garbage.
    EXPECT_EQ(Value(Date(1e300)).description(), "316889355-01-25 17:46:40 +0000");
    EXPECT_EQ(Value(Date(-1e20)).description(), "-316885416-12-06 06:13:20 +0000");
    EXPECT_EQ(Value(Date(std::nan(""))).description(), "1970-01-01 00:00:00 +0000");
}

struct DecimalCase {
    const char* text;
    const char* canonical;
    bool integer;
};

TEST(DecimalTest, ParsesAndPrintsWithoutLosingDigits)
{
    const DecimalCase cases[] = {
        {"12345678901234567890123", "12345678901234567890123", true},
        {"-18446744073709551616", "-18446744073709551616", true},
        {"3.14159", "3.14159", false},
        {"1.50", "1.5", false},
        {"1e3", "1000", true},
        {"2.5E-3", "0.0025", false},
        {"-0", "0", true},
        {"0.000", "0", true},
        {"123456789012345678901234567890123456789", "123456789012345678901234567890123456790", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto d = Decimal::fromString(c.text);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->toString(), c.canonical);
        EXPECT_EQ(d->isInteger(), c.integer);
    }
    EXPECT_FALSE(Decimal::fromString("1.2.3"));
    EXPECT_FALSE(Decimal::fromString("e5"));
    EXPECT_FALSE(Decimal::fromString("1e"));
    EXPECT_TRUE(Decimal::fromString("1e200")->isNaN());
    EXPECT_DOUBLE_EQ(Decimal::fromString("-2.5e10")->doubleValue(), -2.5e10);
    EXPECT_LT(*Decimal::fromString("-3"), *Decimal::fromString("2.5"));
    EXPECT_LT(*Decimal::fromString("0.09"), *Decimal::fromString("0.1"));
    EXPECT_EQ(Decimal::fromString("9223372036854775808")->int64Value(), INT64_MAX);
}

TEST(DictionaryTest, BuiltFromEntriesRepeatedKeysKeepFirstPlaceAndLastValue)
{
    using Entries = std::vector<Dictionary::Entry>;
    Dictionary small(Entries{{"a", 1}, {"b", 2}, {"a", 3}, {"c", 4}, {"b", 5}});
    EXPECT_EQ(small.keys(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(small["a"], Value(3));
    EXPECT_EQ(small["b"], Value(5));

    Entries many;
    for (int i = 0; i < 40; ++i)
        many.emplace_back("key" + std::to_string(i % 25), i);
    Dictionary large(std::move(many));
    ASSERT_EQ(large.size(), 25u);
    EXPECT_EQ(large.begin()->first, "key0");
    EXPECT_EQ(large["key0"], Value(25));
    EXPECT_EQ(large["key24"], Value(24));
    EXPECT_EQ(Dictionary(Entries{{"x", 1}, {"y", 2}}).keys(), (std::vector<std::string>{"x", "y"}));
}

// A write to one of two copies never shows in the other, whichever side writes and whatever
// the write; until then the copies share their entries.
TEST(DictionaryTest, CopiesShareTheirEntriesUntilOneIsWritten)
{
    struct Write {
        const char* name;
        std::function<void(Dictionary&)> apply;
    };
    const Write writes[] = {
        {"set an existing key", [](Dictionary& d) { d.set("k1", "changed"); }},
        {"set a new key", [](Dictionary& d) { d.set("new", 1); }},
        {"remove", [](Dictionary& d) { d.remove("k1"); }},
        {"clear", [](Dictionary& d) { d.clear(); }},
        {"merge",
         [](Dictionary& d) {
             d.merge(Dictionary{{"k1", "merged"}, {"other", 2}});
         }},
        {"write through find", [](Dictionary& d) { *d.find("k1") = "found"; }},
        {"assign",
         [](Dictionary& d) {
             d = Dictionary{{"x", 0}};
         }},
    };
    for (size_t size : {size_t(3), size_t(30)}) { // linear and hashed lookups
        Dictionary original;
        for (size_t i = 0; i < size; ++i)
            original.set("k" + std::to_string(i), int(i));
        const Dictionary pristine = original;
        for (const Write& write : writes) {
            for (bool writeTheCopy : {true, false}) {
                SCOPED_TRACE(testing::Message() << write.name << ", size " << size << ", "
                                                << (writeTheCopy ? "the copy" : "the original") << " writes");
                Dictionary source = pristine;
                Dictionary copy = source;
                EXPECT_EQ(&*copy.begin(), &*source.begin()) << "a copy shares the entries";
                Dictionary& written = writeTheCopy ? copy : source;
                const Dictionary& other = writeTheCopy ? source : copy;
                write.apply(written);
                EXPECT_EQ(other.keys(), pristine.keys());
                EXPECT_EQ(other["k1"], Value(1));
                EXPECT_FALSE(written == pristine);
                EXPECT_EQ(written.contains("k1"), std::string(write.name) != "remove" &&
                                                      std::string(write.name) != "clear" &&
                                                      std::string(write.name) != "assign");
            }
        }
        EXPECT_EQ(original, pristine);
        EXPECT_EQ(original["k2"], Value(2));
    }
}

TEST(DictionaryTest, APointerFromTheWritableFindNeverWritesIntoALaterCopy)
{
    Dictionary d{{"k", 1}, {"j", 2}};
    Value* kept = d.find("k");
    ASSERT_TRUE(kept);
    EXPECT_EQ(d.find("absent"), nullptr);
    Dictionary copy = d;
    Dictionary assigned;
    assigned = d;
    *kept = 5;
    EXPECT_EQ(d["k"], Value(5));
    EXPECT_EQ(copy["k"], Value(1));
    EXPECT_EQ(assigned["k"], Value(1));
    // The copy itself shares freely again.
    Dictionary second = copy;
    EXPECT_EQ(&*second.begin(), &*copy.begin());
}

// Threads that share one large dictionary look keys up at once (its hashed index is built by
// the first of them) while each writes its own copy.
TEST(DictionaryTest, ThreadsReadASharedDictionaryWhileWritingTheirCopies)
{
    Dictionary shared;
    for (int i = 0; i < 64; ++i)
        shared.set("key" + std::to_string(i), i);
    for (int round = 0; round < 20; ++round) {
        const Dictionary snapshot = shared;
        std::vector<std::thread> threads;
        std::atomic<int> wrong{0};
        for (int t = 0; t < 6; ++t) {
            threads.emplace_back([&snapshot, &wrong, t] {
                Dictionary mine = snapshot;
                for (int i = 0; i < 64; ++i)
                    if (snapshot["key" + std::to_string(i)] != Value(i))
                        ++wrong;
                mine.set("key" + std::to_string(t), -t);
                mine.remove("key63");
                if (mine["key" + std::to_string(t)] != Value(-t) || mine.contains("key63") ||
                    mine["key62"] != Value(62))
                    ++wrong;
            });
        }
        for (auto& thread : threads)
            thread.join();
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(snapshot.size(), 64u);
    }
}

TEST(DecimalTest, FromMantissaScalesAndSignsTheDigits)
{
    EXPECT_EQ(Decimal::fromMantissa(150, -2, false).toString(), "1.5");
    EXPECT_EQ(Decimal::fromMantissa(5, -1, true).toString(), "-0.5");
    EXPECT_EQ(Decimal::fromMantissa(UINT64_MAX, 2, false).toString(), "1844674407370955161500");
    EXPECT_EQ(Decimal::fromMantissa(0, -5, true).toString(), "0");
    EXPECT_EQ(Decimal::fromMantissa(1, 127, false), *Decimal::fromString("1e127"));
    EXPECT_TRUE(Decimal::fromMantissa(1, 128, false).isNaN());
    EXPECT_TRUE(Decimal::fromMantissa(1, -129, false).isNaN());
}

} // namespace
