#include "platform/coredata/SlotValues.h"

#include <gtest/gtest.h>

#include <string>

using CoreData::SlotValues;
using Foundation::Value;

// Slots take room as they are first set; the block grows past its first room without losing
// what it held, and a holder that shares it writes into a copy of its own.
TEST(SlotValues, GrowAsSlotsAreSetAndWritesNeverReachASharer)
{
    SlotValues mine(20);
    for (size_t slot = 0; slot < 20; slot += 2)
        mine.set(slot, Value("value " + std::to_string(slot)));
    mine.set(1, Value());
    EXPECT_TRUE(mine[1].isNull());
    EXPECT_TRUE(mine[19].isNull());
    EXPECT_TRUE(mine[25].isNull()) << "past the end reads as null";
    EXPECT_EQ(mine[18].string(), "value 18");

    SlotValues theirs = mine;
    mine.set(0, Value(7));
    mine.set(3, Value(true));
    EXPECT_EQ(theirs[0].string(), "value 0");
    EXPECT_TRUE(theirs[3].isNull());
    EXPECT_EQ(mine[0].intValue(), 7);
    EXPECT_TRUE(mine[3].boolValue());

    SlotValues copied = theirs.copy();
    theirs.set(18, Value());
    EXPECT_TRUE(theirs[18].isNull());
    EXPECT_EQ(copied[18].string(), "value 18");
    EXPECT_EQ(copied[2].string(), "value 2");
    EXPECT_EQ(mine[18].string(), "value 18");
}
