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
