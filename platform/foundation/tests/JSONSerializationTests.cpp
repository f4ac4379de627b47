#include "platform/foundation/JSONSerialization.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Foundation;

namespace {

TEST(JSONSerializationTest, WritesCompactOrPrettyAndReadsBackInOrder)
{
    Value document =
        Array{Dictionary{{"b", 1}, {"a", Array{true, Value(), "t"}}}, 0.0015f, uint64_t(5000000000)};
    auto compact = JSONSerialization::dataWithJSONObject(document, 0, nullptr);
    ASSERT_TRUE(compact);
    EXPECT_EQ(compact->toString(), "[{\"b\":1,\"a\":[true,null,\"t\"]},0.0015,5000000000]");
    auto pretty = JSONSerialization::dataWithJSONObject(document, JSONSerialization::PrettyPrinted, nullptr);
    ASSERT_TRUE(pretty);
    EXPECT_NE(pretty->toString().find("\n  "), std::string::npos);
    auto back = JSONSerialization::JSONObjectWithData(*pretty, 0, nullptr);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->at(0).dictionary().keys(), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(back->at(2).unsignedLongLongValue(), 5000000000ull);
}

TEST(JSONSerializationTest, RefusesWhatJSONCannotHold)
{
    const Value refused[] = {Value("top-level text"), Array{Data::fromString("x")}, Array{Date(0)},
                             Array{std::numeric_limits<double>::infinity()}};
    for (const Value& value : refused) {
        ErrorPtr error;
        EXPECT_FALSE(JSONSerialization::dataWithJSONObject(value, 0, &error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), 3840);
    }
    ErrorPtr error;
    EXPECT_FALSE(JSONSerialization::JSONObjectWithData(Data::fromString("[1,"), 0, &error));
    EXPECT_TRUE(error);
    EXPECT_FALSE(JSONSerialization::JSONObjectWithData(Data::fromString("7"), 0, nullptr));
    EXPECT_EQ(JSONSerialization::JSONObjectWithData(Data::fromString("7"), JSONSerialization::AllowFragments,
                                                    nullptr),
              Value(7));
}

} // namespace

namespace {

TEST(JSONSerializationTest, DecimalsKeepEveryDigitBothWays)
{
    const std::string text = "{\"price\":12345678901234567890.125,\"n\":7,\"big\":123456789012345678901234,"
                             "\"e\":1.5e3,\"neg\":-0.001}";
    auto read = JSONSerialization::JSONObjectWithData(Data::fromString(text),
                                                      JSONSerialization::DecimalNumbers, nullptr);
    ASSERT_TRUE(read);
    for (const char* key : {"price", "n", "big", "e", "neg"})
        EXPECT_TRUE((*read)[key].isDecimal()) << key;
    EXPECT_EQ((*read)["n"], Value(7));
    auto written = JSONSerialization::dataWithJSONObject(*read, 0, nullptr);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->toString(),
              "{\"price\":12345678901234567890.125,\"n\":7,\"big\":123456789012345678901234,"
              "\"e\":1500,\"neg\":-0.001}");
    // Without the option reals stay binary.
    auto plain = JSONSerialization::JSONObjectWithData(Data::fromString(text), 0, nullptr);
    ASSERT_TRUE(plain);
    EXPECT_TRUE((*plain)["e"].isReal());
    EXPECT_TRUE((*plain)["n"].isInteger());
    // A number no decimal holds fails the decimal read.
    ErrorPtr error;
    EXPECT_FALSE(JSONSerialization::JSONObjectWithData(Data::fromString("[1e400]"),
                                                       JSONSerialization::DecimalNumbers, &error));
    EXPECT_TRUE(error);
    EXPECT_FALSE(JSONSerialization::dataWithJSONObject(Array{Decimal::notANumber()}, 0, nullptr));
}

TEST(JSONSerializationTest, RefusesDocumentsNestedTooDeeply)
{
    std::string deep(600, '[');
    deep += std::string(600, ']');
    ErrorPtr error;
    EXPECT_FALSE(JSONSerialization::JSONObjectWithData(Data::fromString(deep), 0, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 3840);
    std::string fine(500, '[');
    fine += std::string(500, ']');
    EXPECT_TRUE(JSONSerialization::JSONObjectWithData(Data::fromString(fine), 0, nullptr));
}

TEST(JSONSerializationTest, PrettyLayoutAndRepeatedKeys)
{
    auto pretty = JSONSerialization::dataWithJSONObject(
        Dictionary{{"a", Array{}}, {"b", Array{1, Dictionary{}}}}, JSONSerialization::PrettyPrinted, nullptr);
    ASSERT_TRUE(pretty);
    EXPECT_EQ(pretty->toString(), "{\n  \"a\": [],\n  \"b\": [\n    1,\n    {}\n  ]\n}");
    auto read =
        JSONSerialization::JSONObjectWithData(Data::fromString("{\"k\":1,\"j\":2,\"k\":3}"), 0, nullptr);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->dictionary().keys(), (std::vector<std::string>{"k", "j"}));
    EXPECT_EQ((*read)["k"], Value(3));
    EXPECT_FALSE(JSONSerialization::dataWithJSONObject(Array{std::string("\xff")}, 0, nullptr));
}

} // namespace
