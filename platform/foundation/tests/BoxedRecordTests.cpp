#include "platform/foundation/BoxedRecord.h"

#include <gtest/gtest.h>

using namespace Foundation;

namespace {

struct Pair {
    float width;
    float height;
};
constexpr const char* PairEncoding = "{Pair=ff}";

TEST(BoxedRecordTest, ARecordReadsBackOnlyAsItsOwnEncodingAndSize)
{
    Array list{BoxedRecord::valueWith(Pair{320, 50}, PairEncoding), Value("320x50")};
    Value copy = Value(list); // arrays hold the record by reference, copies read the same bytes

    auto pair = BoxedRecord::recordOf<Pair>(copy.at(0), PairEncoding);
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->width, 320);
    EXPECT_EQ(pair->height, 50);

    EXPECT_FALSE(BoxedRecord::recordOf<Pair>(copy.at(0), "{Other=ff}"));
    EXPECT_FALSE(BoxedRecord::recordOf<uint32_t>(copy.at(0), PairEncoding)); // same encoding, other size
    EXPECT_FALSE(BoxedRecord::recordOf<Pair>(copy.at(1), PairEncoding));     // not a record
    EXPECT_EQ(copy.at(0).objectAs<BoxedRecord>()->objCType(), PairEncoding);
}

TEST(BoxedRecordTest, RecordsAreEqualByEncodingAndBytes)
{
    Value a = BoxedRecord::valueWith(Pair{1, 2}, PairEncoding);
    EXPECT_EQ(a, BoxedRecord::valueWith(Pair{1, 2}, PairEncoding));
    EXPECT_FALSE(a == BoxedRecord::valueWith(Pair{2, 1}, PairEncoding));
    EXPECT_FALSE(a == BoxedRecord::valueWith(Pair{1, 2}, "{Twin=ff}"));
    // 1.0f and 2.0f, little-endian, four bytes to a group.
    EXPECT_EQ(a.description(), "<0000803f 00000040>");
}

} // namespace
