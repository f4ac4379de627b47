#include "sdk/cadrelle/CdJsonWriter.h"
#include "sdk/cadrelle/NSObject_CdJSON.h"

#include "platform/foundation/Date.h"
#include "sdk/cadrelle/tests/CdJsonTrace.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using Foundation::Array;
using Foundation::Dictionary;
using Foundation::Value;

namespace {

Value nestedValue(int depth)
{
    Value value = Array{};
    for (int i = 1; i < depth; ++i)
        value = Array{value};
    return value;
}

class Stand : public Foundation::Named<Stand, "Stand">, public CdJsonProxy {
public:
    Value proxyForJson() const override { return Dictionary{{"stand", Value("in")}}; }
};

class Plain : public Foundation::Named<Plain, "Plain"> {};

struct WriteCase {
    Value value;
    std::string compact;
};

TEST(CdJsonWriterTest, FragmentsAndDocumentsGiveTheirText)
{
    const WriteCase cases[] = {
        {Value(true), "true"},
        {Value(false), "false"},
        {Value(1), "1"},
        // Numbers of the one-byte character type are the platform's booleans.
        {Value(int8_t(5)), "true"},
        {Value(int8_t(0)), "false"},
        {Value(Foundation::Decimal::fromMantissa(1, -1, false)), "0.1"},
        {Value(*Foundation::Decimal::fromString("-12345678901234567890.5")), "-12345678901234567890.5"},
        {Value(2.5), "2.5"},
        {Value(), "null"},
        {Value("a\"b\\c/\b\f\n\r\t\x01\x1f"
               "é"),
         "\"a\\\"b\\\\c/\\b\\f\\n\\r\\t\\u0001\\u001fé\""},
        {Value(std::string("\0", 1)), "\"\\u0000\""},
        {Array{}, "[]"},
        {Dictionary{}, "{}"},
        {Array{Value(1), Value("x"), Value(), Array{}}, R"([1,"x",null,[]])"},
        {Dictionary{{"b", Value(1)}, {"a", Array{Value(2)}}}, R"({"b":1,"a":[2]})"},
        {Array{Value(std::make_shared<Stand>())}, R"([{"stand":"in"}])"},
    };
    for (const auto& c : cases) {
        CdJsonWriter writer;
        std::optional<std::string> json = writer.stringWithFragment(c.value);
        ASSERT_TRUE(json) << c.compact << ": " << traceText(writer);
        EXPECT_EQ(*json, c.compact);
    }
}

TEST(CdJsonWriterTest, HumanReadableIndentsTwoSpacesALevelAndSortsKeysWhenAsked)
{
    CdJsonWriter writer;
    writer.setHumanReadable(true);
    EXPECT_EQ(writer.stringWithObject(Dictionary{{"a", Array{Value(1), Value(2)}}}),
              "{\n  \"a\" : [\n    1,\n    2\n  ]\n}");
    EXPECT_EQ(writer.stringWithObject(Array{Array{}, Dictionary{}}), "[\n  [],\n  {}\n]");
    EXPECT_EQ(writer.stringWithObject(Array{}), "[]");

    writer.setHumanReadable(false);
    writer.setSortKeys(true);
    EXPECT_EQ(writer.stringWithObject(Dictionary{{"b", Value(1)}, {"a", Value(2)}, {"B", Value(3)}}),
              R"({"B":3,"a":2,"b":1})");
}

struct RefusalCase {
    Value value;
    std::string trace;
};

TEST(CdJsonWriterTest, UnwritableValuesAreRefusedWithTheirTrace)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const RefusalCase cases[] = {
        // NaN and the infinities have no JSON form.
        {Array{Value(nan)}, "1 JSON serialisation not supported for NSNumber"},
        {Array{Value(infinity)}, "1 JSON serialisation not supported for NSNumber"},
        {Array{Value(-infinity)}, "1 JSON serialisation not supported for NSNumber"},
        {Array{Value(float(nan))}, "1 JSON serialisation not supported for NSNumber"},
        {Array{Value(Foundation::Decimal::notANumber())},
         "1 JSON serialisation not supported for NSDecimalNumber"},
        {Array{Value(Foundation::Date(0))}, "1 JSON serialisation not supported for NSDate"},
        {Array{Value(Foundation::Data::fromString("x"))}, "1 JSON serialisation not supported for NSData"},
        {Array{Value(std::make_shared<Plain>())}, "1 JSON serialisation not supported for Plain"},
        {Dictionary{{"when", Value(Foundation::Date(0))}},
         "1 JSON serialisation not supported for NSDate | 1 Unsupported value for key when in object"},
        {Array{Dictionary{{"k", Array{Value(nan)}}}},
         "1 JSON serialisation not supported for NSNumber | 1 Unsupported value for key k in object"},
        {Value("text"), "4 Not valid type for JSON"},
        {Value(1), "4 Not valid type for JSON"},
        {nestedValue(513), "7 Nested too deep"},
    };
    for (const auto& c : cases) {
        CdJsonWriter writer;
        EXPECT_FALSE(writer.stringWithObject(c.value)) << c.trace;
        EXPECT_EQ(traceText(writer), c.trace);
    }
    CdJsonWriter writer;
    EXPECT_TRUE(writer.stringWithObject(nestedValue(512)));
    EXPECT_TRUE(writer.errorTrace().empty());
}

TEST(CdJsonWriterTest, TheObjectOperationsLogTheWholeTraceOnFailure)
{
    Testing::LogCapture log;
    EXPECT_EQ(NSObject_CdJSON::JSONRepresentation(Dictionary{{"a", Value(1)}}), R"({"a":1})");
    EXPECT_EQ(NSObject_CdJSON::JSONFragment(Value("x")), R"("x")");
    EXPECT_FALSE(NSObject_CdJSON::JSONRepresentation(Value("x")));
    EXPECT_FALSE(NSObject_CdJSON::JSONFragment(Value(std::nan(""))));
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0].rfind("-JSONRepresentation failed. Error trace is: (", 0), 0u) << log.lines()[0];
    EXPECT_NE(log.lines()[0].find("Not valid type for JSON"), std::string::npos);
    EXPECT_EQ(log.lines()[1].rfind("-JSONFragment failed. Error trace is: (", 0), 0u) << log.lines()[1];
}

} // namespace
