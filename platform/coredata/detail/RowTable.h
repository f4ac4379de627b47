// Internal to the Core Data stand-in: a change set's pending rows by row key (see PendingChanges).
// An open-addressed table of the rows themselves (each knows its key), at most three quarters
// full: eight bytes a slot and nothing per row besides, where a node-based map costs a node and a
// bucket per row.
#pragma once

#include "platform/coredata/RowState.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace CoreData {

class RowTable {
public:
    RowState* find(uint64_t key) const;
    // False when a row with the key is there already.
    bool insert(RowState* row);
    // The row that now stands for its key (which is there).
    void replace(RowState* row);
    bool erase(uint64_t key);
    // Room for that many rows without growing.
    void reserve(size_t rows);
    size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    void clear();

private:
    size_t home(uint64_t key) const { return size_t((key * 0x9E3779B97F4A7C15ull) >> m_shift); }
    // Where the key is, or the empty slot where it would go.
    size_t slotOf(uint64_t key) const;
    void rehash(size_t capacity);

    std::vector<RowState*> m_slots;
    size_t m_count = 0;
    int m_shift = 64;
};

} // namespace CoreData
