#include "platform/coredata/detail/RowTable.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>

using CoreData::RowState;
using CoreData::RowTable;

// Keys that share runs of the table: every row stays found by its key while others are taken out
// between them, up to the fullest the table gets, and a key is there once.
TEST(RowTable, RowsStayFoundAsOthersAreTakenOutOfTheirRuns)
{
    std::mt19937_64 random(7);
    std::deque<RowState> rows(3000);
    for (RowState& row : rows)
        row.m_rowKey = random();
    RowTable table;
    for (RowState& row : rows)
        ASSERT_TRUE(table.insert(&row));
    RowState twin;
    twin.m_rowKey = rows[5].m_rowKey;
    EXPECT_FALSE(table.insert(&twin));
    table.replace(&twin);
    EXPECT_EQ(table.find(twin.m_rowKey), &twin);
    table.replace(&rows[5]);

    for (size_t i = 0; i < rows.size(); i += 2)
        ASSERT_TRUE(table.erase(rows[i].m_rowKey));
    EXPECT_FALSE(table.erase(rows[0].m_rowKey));
    EXPECT_EQ(table.size(), rows.size() / 2);
    for (size_t i = 0; i < rows.size(); ++i)
        ASSERT_EQ(table.find(rows[i].m_rowKey), i % 2 ? &rows[i] : nullptr) << i;
    table.clear();
    EXPECT_TRUE(table.empty());
    EXPECT_EQ(table.find(rows[1].m_rowKey), nullptr);
}
