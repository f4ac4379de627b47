#include "platform/coredata/RowState.h"
#include "platform/coredata/SlotValues.h"

#include "platform/foundation/Exception.h"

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

    // A copy keeps no room for the slots after its last one set; they are still written.
    SlotValues low(20);
    low.set(2, Value(1));
    SlotValues trimmed = low.copy();
    EXPECT_TRUE(trimmed[15].isNull());
    trimmed.set(15, Value("late"));
    trimmed.set(19, Value(true));
    EXPECT_EQ(trimmed[15].string(), "late");
    EXPECT_TRUE(trimmed[19].boolValue());
    EXPECT_EQ(trimmed[2].intValue(), 1);
    EXPECT_TRUE(low[15].isNull());
}

// Every kind of value a slot holds reads back as it was written, with its type and type code,
// whatever room it takes, also after its slot was rewritten with values of other sizes and the
// block grew past what 16-bit positions reach; the store reads strings and bytes in place.
TEST(SlotValues, EveryKindReadsBackAsWrittenThroughRewritesAndGrowth)
{
    const std::string longText(300, 'x');
    const Value values[] = {Value(true),
                            Value(false),
                            Value(int32_t(-128)),
                            Value(int16_t(300)),
                            Value(int32_t(-70000)),
                            Value(int64_t(1) << 40),
                            Value::unsignedNumber(~uint64_t(0), 'Q'),
                            Value::unsignedNumber(200, 'C'),
                            Value(1.5f),
                            Value(-2.25),
                            Value(Foundation::Date(-12345.5)),
                            Value(""),
                            Value("Сериал"),
                            Value(longText),
                            Value(Foundation::Data()),
                            Value(Foundation::Data::fromString(std::string("a\0b", 3)))};
    const size_t count = std::size(values);
    SlotValues slots(count + 1);
    for (size_t round = 0; round < 3; ++round) {
        for (size_t i = 0; i < count; ++i)
            slots.set(i, values[(i + round) % count]);
        for (size_t i = 0; i < count; ++i) {
            const Value& expected = values[(i + round) % count];
            Value read = slots[i];
            EXPECT_EQ(read.type(), expected.type()) << i;
            EXPECT_EQ(read.objCType(), expected.objCType()) << i;
            EXPECT_EQ(read, expected) << expected.description();
            EXPECT_TRUE(slots.holds(i, expected));
            if (expected.isString()) {
                EXPECT_EQ(slots.field(i).bytes, expected.string());
            }
        }
    }
    EXPECT_FALSE(slots.holds(0, Value(1))) << "a number is not the boolean YES";

    std::string huge(70000, 'y');
    slots.set(count, Value(huge));
    slots.set(0, Value(int32_t(5)));
    EXPECT_EQ(slots[count].string(), huge);
    EXPECT_EQ(slots[0].intValue(), 5);
    EXPECT_EQ(slots.copy()[count].string(), huge);
    EXPECT_EQ(slots[13], values[(13 + 2) % count]);

    EXPECT_THROW(slots.set(1, Value(Foundation::Array{Value(1)})), Foundation::Exception);
}

// The changed slots of a row, in one word up to 64 slots and in words of their own beyond.
TEST(SlotValues, ChangedSlotsAreMarkedForRowsOfAnyWidth)
{
    for (size_t width : {size_t(20), size_t(64), size_t(130)}) {
        CoreData::SlotMask changed;
        EXPECT_TRUE(changed.empty());
        changed.assign(width);
        changed.set(3);
        changed.set(width - 1);
        CoreData::SlotMask copied = changed;
        changed.assign(width);
        EXPECT_FALSE(changed[3]);
        EXPECT_EQ(copied.size(), width);
        for (size_t slot = 0; slot < width + 2; ++slot)
            EXPECT_EQ(copied[slot], slot == 3 || slot == width - 1) << width << " " << slot;
    }
}
