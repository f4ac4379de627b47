#include "platform/coredata/detail/RowTable.h"

#include <algorithm>
#include <bit>

namespace CoreData {

size_t RowTable::slotOf(uint64_t key) const
{
    size_t mask = m_slots.size() - 1;
    size_t at = home(key);
    while (m_slots[at] && m_slots[at]->m_rowKey != key)
        at = (at + 1) & mask;
    return at;
}

RowState* RowTable::find(uint64_t key) const
{
    return m_slots.empty() ? nullptr : m_slots[slotOf(key)];
}

void RowTable::rehash(size_t capacity)
{
    std::vector<RowState*> old(capacity, nullptr);
    old.swap(m_slots);
    m_shift = 64 - std::countr_zero(capacity);
    for (RowState* row : old)
        if (row)
            m_slots[slotOf(row->m_rowKey)] = row;
}

void RowTable::reserve(size_t rows)
{
    size_t capacity = std::max<size_t>(m_slots.size(), 16);
    while (rows * 4 > capacity * 3)
        capacity *= 2;
    if (capacity != m_slots.size())
        rehash(capacity);
}

bool RowTable::insert(RowState* row)
{
    reserve(m_count + 1);
    size_t at = slotOf(row->m_rowKey);
    if (m_slots[at])
        return false;
    m_slots[at] = row;
    ++m_count;
    return true;
}

void RowTable::replace(RowState* row)
{
    m_slots[slotOf(row->m_rowKey)] = row;
}

bool RowTable::erase(uint64_t key)
{
    if (m_slots.empty())
        return false;
    size_t mask = m_slots.size() - 1;
    size_t at = slotOf(key);
    if (!m_slots[at])
        return false;
    // Later rows of the same run move back into the gap when their home lets them, so every row
    // stays reachable from its home without markers for removed ones.
    for (size_t next = (at + 1) & mask; m_slots[next]; next = (next + 1) & mask) {
        size_t wanted = home(m_slots[next]->m_rowKey);
        if (((next - wanted) & mask) >= ((next - at) & mask)) {
            m_slots[at] = m_slots[next];
            at = next;
        }
    }
    m_slots[at] = nullptr;
    --m_count;
    return true;
}

void RowTable::clear()
{
    m_slots = std::vector<RowState*>();
    m_count = 0;
    m_shift = 64;
}

} // namespace CoreData
