#include "libs/json/JsonParser.h"
#include "libs/json/JsonProxy.h"
#include "libs/json/JsonStreamWriter.h"
#include "libs/json/JsonStreamWriterAccumulator.h"
#include "libs/json/JsonWriter.h"
#include "libs/json/JsonWriting.h"
#include "testing/TypedDump.h"

#include "platform/foundation/Object.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using Foundation::Array;
using Foundation::Decimal;
using Foundation::Dictionary;
using Foundation::Value;

namespace {

struct WriteCase {
    const char* name;
    Value value;
    std::string text;
};

struct WriteFailureCase {
    const char* name;
    Value value;
    std::string error;
};

Value nestedArrays(int depth)
{
    Value v = Array{};
    for (int i = 1; i < depth; ++i)
        v = Array{v};
    return v;
}

// An object of the application's own that writes itself as a dictionary.
class Episode : public Foundation::Object, public JsonProxy {
public:
    std::string_view className() const override { return "Episode"; }
    Value proxyForJson() const override { return Dictionary{{"episode", 3}}; }
};

class Opaque : public Foundation::Object {
public:
    std::string_view className() const override { return "Opaque"; }
};

TEST(JsonWriterTest, ValuesAreWrittenAsExactText)
{
    const WriteCase cases[] = {
        {"empty object", Dictionary{}, "{}"},
        {"empty array", Array{}, "[]"},
        {"keys in dictionary order", Dictionary{{"b", 1}, {"a", 2}}, R"({"b":1,"a":2})"},
        {"scalars", Array{Value(), true, false, "s"}, R"([null,true,false,"s"])"},
        {"escapes", Array{"line\nfeed\ttab\"quote\\ \b\f\r"}, R"(["line\nfeed\ttab\"quote\\ \b\f\r"])"},
        {"other controls", Array{std::string("\x01\x1f\0", 3)}, R"(["\u0001\u001f\u0000"])"},
        {"slash and non-ASCII unescaped", Array{"/é Привет 😀"}, R"(["/é Привет 😀"])"},
        {"32-bit integer", Array{int32_t(1)}, "[1]"},
        {"char-typed number", Array{Value::number(1, 'c')}, "[1]"},
        {"64-bit extremes", Array{std::numeric_limits<int64_t>::min(), std::numeric_limits<uint64_t>::max()},
         "[-9223372036854775808,18446744073709551615]"},
        {"doubles with 17 digits", Array{0.1, 1.0, -1e21}, "[0.10000000000000001,1,-1e+21]"},
        {"float", Array{0.1f}, "[0.10000000149011612]"},
        {"decimals as their digits",
         Array{*Decimal::fromString("12345678901234567890123.45"), *Decimal::fromString("0.5"),
               *Decimal::fromString("-8.9")},
         "[12345678901234567890123.45,0.5,-8.9]"},
        // The exponent form where it is shorter or the digits alone would not read back (too
        // many digits); a whole decimal keeps a ".0" so it does not read back as an integer.
        {"decimals in exponent form or with a point",
         Array{*Decimal::fromString("1e38"), *Decimal::fromString("-0.00000015"), *Decimal::fromString("1e3"),
               *Decimal::fromString("5"), *Decimal::fromString("-0.0"),
               *Decimal::fromString("9999999999999999999999999999999999999.9e10")},
         "[1e38,-1.5e-7,1e3,5.0,0.0,9.9999999999999999999999999999999999999e46]"},
        {"nested", Dictionary{{"a", Array{Dictionary{}, Array{}}}}, R"({"a":[{},[]]})"},
        {"proxy inside", Array{std::make_shared<Episode>()}, R"([{"episode":3}])"},
        {"proxy outside", Value(std::make_shared<Episode>()), R"({"episode":3})"},
        {"32 levels", nestedArrays(32), std::string(32, '[') + std::string(32, ']')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        JsonWriter writer;
        EXPECT_EQ(writer.stringWithObject(c.value).value_or("<" + writer.error() + ">"), c.text);
    }
}

TEST(JsonWriterTest, UnwritableValuesFailWithTheirExactText)
{
    const double inf = std::numeric_limits<double>::infinity();
    const WriteFailureCase cases[] = {
        {"plain string", "text", "Not valid type for JSON"},
        {"number", 5, "Not valid type for JSON"},
        {"null", Value(), "Not valid type for JSON"},
        {"plus infinity", Array{inf}, "+Infinity is not a valid number in JSON"},
        {"minus infinity", Array{-inf}, "-Infinity is not a valid number in JSON"},
        {"float infinity", Array{-std::numeric_limits<float>::infinity()},
         "-Infinity is not a valid number in JSON"},
        // A double NaN once slipped through as the text "nan".
        {"double NaN", Array{std::nan("")}, "NaN is not a valid number in JSON"},
        {"decimal NaN", Dictionary{{"x", Decimal::notANumber()}}, "NaN is not a valid number in JSON"},
        {"data", Array{Foundation::Data::fromString("ab")}, "JSON serialisation not supported for NSData"},
        {"date", Array{Foundation::Date(0)}, "JSON serialisation not supported for NSDate"},
        {"object", Array{std::make_shared<Opaque>()}, "JSON serialisation not supported for Opaque"},
        {"33 levels", nestedArrays(33), "Nested too deep"},
        {"33 levels through an object", Array{Dictionary{{"a", nestedArrays(31)}}}, "Nested too deep"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        JsonWriter writer;
        EXPECT_FALSE(writer.dataWithObject(c.value));
        EXPECT_EQ(writer.error(), c.error);
    }
}

TEST(JsonWriterTest, SortedKeysUseTheComparatorOrPlainComparison)
{
    Value dictionary = Dictionary{{"b", 1}, {"a", Dictionary{{"z", 1}, {"y", 2}}}, {"B", 3}, {"ä", 4}};
    JsonWriter writer;
    writer.setSortKeys(true);
    EXPECT_EQ(writer.stringWithObject(dictionary), R"({"B":3,"a":{"y":2,"z":1},"ä":4,"b":1})");

    writer.setSortKeysComparator(
        [](const std::string& a, const std::string& b) { return Foundation::compare(b, a); });
    EXPECT_EQ(writer.stringWithObject(dictionary), R"({"b":1,"ä":4,"a":{"z":1,"y":2},"B":3})");
}

TEST(JsonWriterTest, HumanReadableOutputIndentsTwoBlanksPerLevel)
{
    JsonWriter writer;
    writer.setHumanReadable(true);
    EXPECT_EQ(writer.stringWithObject(Dictionary{}), "{\n}");
    EXPECT_EQ(writer.stringWithObject(Array{}), "[\n]");
    Value tree = Dictionary{{"a", Array{1, Dictionary{{"b", Value()}}}}, {"c", Dictionary{}}};
    EXPECT_EQ(writer.stringWithObject(tree), "{\n"
                                             "  \"a\": [\n"
                                             "    1,\n"
                                             "    {\n"
                                             "      \"b\": null\n"
                                             "    }\n"
                                             "  ],\n"
                                             "  \"c\": {\n"
                                             "  }\n"
                                             "}");
}

TEST(JsonWriterTest, StreamWriterRefusesWhatTheGrammarDoesNotAllow)
{
    auto accumulator = std::make_shared<JsonStreamWriterAccumulator>();
    JsonStreamWriter writer;
    writer.setDelegate(accumulator);
    ASSERT_TRUE(writer.writeObjectOpen());
    EXPECT_FALSE(writer.writeNumber(1));
    EXPECT_EQ(writer.error(), "JSON object key must be string");
    EXPECT_FALSE(writer.writeArrayClose());
    EXPECT_TRUE(writer.writeString("k"));
    EXPECT_TRUE(writer.writeArrayOpen());
    EXPECT_TRUE(writer.writeBool(true));
    EXPECT_TRUE(writer.writeNull());
    EXPECT_TRUE(writer.writeArrayClose());
    EXPECT_FALSE(writer.writeArrayOpen());
    EXPECT_TRUE(writer.writeObjectClose());
    EXPECT_FALSE(writer.writeArrayOpen());
    EXPECT_EQ(writer.error(), "Stream is closed");
    EXPECT_FALSE(writer.writeString("more"));
    EXPECT_EQ(accumulator->data().toString(), R"({"k":[true,null]})");
}

TEST(JsonWriterTest, StreamWriterRefusesClosesThatMatchNoOpenContainer)
{
    struct CloseCase {
        const char* name;
        std::function<bool(JsonStreamWriter&)> before;
        bool closeArray;
        std::string error;
        std::string written;
    };
    auto nothing = [](JsonStreamWriter&) { return true; };
    auto arrayOpen = [](JsonStreamWriter& w) { return w.writeArrayOpen(); };
    auto objectOpen = [](JsonStreamWriter& w) { return w.writeObjectOpen(); };
    auto keyWritten = [](JsonStreamWriter& w) { return w.writeObjectOpen() && w.writeString("k"); };
    const CloseCase cases[] = {
        {"array close with nothing open", nothing, true, "JSON array close does not match an open array", ""},
        {"object close with nothing open", nothing, false, "JSON object close does not match an open object",
         ""},
        {"object close in an array", arrayOpen, false, "JSON object close does not match an open object",
         "["},
        {"array close in an object", objectOpen, true, "JSON object key must be string", "{"},
        {"object close after a key", keyWritten, false, "JSON object key must have a value", R"({"k")"},
        {"array close after a key", keyWritten, true, "JSON object key must have a value", R"({"k")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto accumulator = std::make_shared<JsonStreamWriterAccumulator>();
        JsonStreamWriter writer;
        writer.setDelegate(accumulator);
        ASSERT_TRUE(c.before(writer));
        EXPECT_FALSE(c.closeArray ? writer.writeArrayClose() : writer.writeObjectClose());
        EXPECT_EQ(writer.error(), c.error);
        EXPECT_EQ(accumulator->data().toString(), c.written);
    }
}

TEST(JsonWriterTest, TreesDeeperThanCanBeWrittenFailEvenWithoutALimit)
{
    JsonWriter writer;
    writer.setMaxDepth(0);
    EXPECT_TRUE(writer.dataWithObject(nestedArrays(1024)));
    EXPECT_FALSE(writer.dataWithObject(nestedArrays(1025)));
    EXPECT_EQ(writer.error(), "Nested too deep");
    EXPECT_FALSE(writer.dataWithObject(nestedArrays(2000)));
    EXPECT_EQ(writer.error(), "Nested too deep");
}

TEST(JsonWriterTest, FailuresReachTheErrorObjectAndTheConsole)
{
    Testing::LogCapture log;
    EXPECT_EQ(JSONRepresentation(Array{1, "a"}), R"([1,"a"])");
    EXPECT_FALSE(JSONRepresentation("plain"));
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"-JSONRepresentation failed. Error is: Not valid type for JSON"});

    JsonWriter writer;
    Foundation::ErrorPtr error;
    EXPECT_FALSE(writer.stringWithObject(nestedArrays(40), &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), "org.tolvarind.JsonWriter.ErrorDomain");
    EXPECT_EQ(error->code(), 0);
    EXPECT_EQ(error->localizedDescription(), "Nested too deep");

    writer.setMaxDepth(0);
    EXPECT_TRUE(writer.stringWithObject(nestedArrays(40), &error));
    EXPECT_EQ(writer.error(), "");
}

TEST(JsonWriterTest, WrittenTextParsesBackToTheSameTree)
{
    Value tree = Dictionary{
        {"title", "Игра \"престолов\"\n\t\x01"},
        {"numbers", Array{int64_t(-7), *Decimal::fromString("8.9"),
                          *Decimal::fromString("123456789012345678901234567")}},
        {"flags", Array{true, false, Value()}},
        {"nested", Dictionary{{"deep", Array{Value(Array{Dictionary{}})}}}},
    };
    for (bool humanReadable : {false, true}) {
        JsonWriter writer;
        writer.setHumanReadable(humanReadable);
        std::optional<std::string> text = writer.stringWithObject(tree);
        ASSERT_TRUE(text) << writer.error();
        EXPECT_EQ(typedDump(JsonParser().objectWithString(*text)), typedDump(tree));
    }
}

std::string repeated(std::string_view piece, size_t times)
{
    std::string out;
    for (size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

// Alternately arrays and objects, `depth` levels in all, around a number.
std::string nestedDocument(int depth)
{
    std::string open, close;
    for (int i = 0; i < depth; ++i) {
        open += i % 2 ? "{\"k\":" : "[";
        close.insert(0, i % 2 ? "}" : "]");
    }
    return open + "1" + close;
}

// Every document the parser takes must read back, once written, as the very same tree: the
// same numbers of the same kinds, the same strings byte for byte, the same nesting.
TEST(JsonWriterTest, EverythingTheParserAcceptsSurvivesAWriteAndReread)
{
    const std::string edgeDocuments[] = {
        "[1e38,-1e38,1e127,1e-128,-1e-128,99999999999999999999999999999999999999e127]",
        "[12345678901234567890123456789012345678,0.0000000000000000000000000000000000001]",
        "[1.2345678901234567890123456789012345678e-90,10e127,100e-128]",
        "[0.1,1.5,-7.25,123456789.123456789,1e-7,0.001,8.9e0]",
        "[-0,0,-0.0,0.0,-0e5,1.0,1e2,5e0,-3E+2]",
        "[9223372036854775807,-9223372036854775808,9223372036854775808,-9223372036854775809]",
        "[18446744073709551615,18446744073709551616,99999999999999999999,100000000000000000000]",
        R"(["\u00e9\uD83D\uDE00\uDBFF\uDFFF\u0000\u001F\u007f\uFFFF\u2028", "Привет 😀", "", "\/"])",
        "[\"" + repeated(R"(a\n\"\\\t\b\f\r\u0001/é😀\uD834\uDD1E)", 5000) + "\"]",
        R"({"k\"\\\n":1,"":2,"a":1,"a":[true,false,null,{},[]],"ключ":{"b":"c"}})",
        nestedDocument(32),
    };
    for (const std::string& document : edgeDocuments) {
        SCOPED_TRACE(document.substr(0, 120));
        JsonParser parser;
        Value parsed = parser.objectWithString(document);
        ASSERT_FALSE(parsed.isNull()) << parser.error();
        for (bool humanReadable : {false, true}) {
            JsonWriter writer;
            writer.setHumanReadable(humanReadable);
            std::optional<std::string> text = writer.stringWithObject(parsed);
            ASSERT_TRUE(text) << writer.error();
            JsonParser rereader;
            Value reread = rereader.objectWithString(*text);
            ASSERT_FALSE(reread.isNull()) << rereader.error() << " in " << text->substr(0, 200);
            EXPECT_EQ(typedDump(reread), typedDump(parsed));
            EXPECT_EQ(writer.stringWithObject(reread), text) << "a second write changes nothing";
        }
    }
}

} // namespace
