// Internal to the Core Data stand-in: the values of an object's slots (attributes and to-one
// keys), in one block with their reference count. Only the slots that were ever given a value
// take room (a row of twenty columns of which eight are set holds eight values and a small index),
// so the values of a large import cost a fraction of a full row each; a slot never set reads as
// null. A save into a parent that takes the changes in on the saving thread (the main context
// into the root) hands its rows' values over by sharing them, not copying them, so one unsaved
// row costs one set of values however many contexts of the chain hold it; a write copies them
// first when another holder still shares them.
//
// Thread rules: every write to an object's values, and every read of another context's object,
// happens under that object's context's mutex (see ManagedObjectContext), so a set shared
// between contexts is never written in place.
#pragma once

#include "platform/foundation/Value.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

namespace CoreData {

class SlotValues {
public:
    SlotValues() = default;
    // `count` slots, all null, with room for `capacity` values (by default eight, what a row of an
    // import usually sets) before the block grows.
    explicit SlotValues(size_t count, size_t capacity = 0) : m_size(count)
    {
        if (count)
            m_block = Block::make(count, capacity);
    }
    SlotValues(const SlotValues& other) : m_block(other.m_block), m_size(other.m_size)
    {
        if (m_block)
            m_block->refs.fetch_add(1, std::memory_order_relaxed);
    }
    SlotValues(SlotValues&& other) noexcept
        : m_block(std::exchange(other.m_block, nullptr)), m_size(std::exchange(other.m_size, 0))
    {
    }
    SlotValues& operator=(SlotValues other) noexcept
    {
        std::swap(m_block, other.m_block);
        std::swap(m_size, other.m_size);
        return *this;
    }
    ~SlotValues() { Block::release(m_block); }

    size_t size() const { return m_size; }
    // Null for a slot never set (or past the end, as for a fault not yet loaded).
    const Foundation::Value& operator[](size_t slot) const
    {
        if (!m_block || slot >= m_size || !m_block->index()[slot])
            return null();
        return m_block->values()[m_block->index()[slot] - 1];
    }
    // Values of their own with the same contents, in a block just large enough.
    SlotValues copy() const
    {
        SlotValues out;
        out.m_size = m_size;
        if (m_block)
            out.m_block = m_block->copy(m_block->count);
        return out;
    }

    // The slot for writing: the values become this holder's own first.
    Foundation::Value& mut(size_t slot)
    {
        if (m_block->refs.load(std::memory_order_relaxed) != 1)
            *this = copy();
        else
            // The last other holder let go with a release; its reads come before this write.
            std::atomic_thread_fence(std::memory_order_acquire);
        uint16_t& position = m_block->index()[slot];
        if (!position) {
            if (m_block->count == m_block->capacity) {
                Block* grown = m_block->copy(std::min<size_t>(m_size, size_t(m_block->capacity) * 2));
                Block::release(m_block);
                m_block = grown;
            }
            Block& block = *m_block;
            new (block.values() + block.count) Foundation::Value();
            block.index()[slot] = ++block.count;
        }
        return m_block->values()[m_block->index()[slot] - 1];
    }
    // Writes the value; a null for a slot never set leaves it taking no room.
    void set(size_t slot, Foundation::Value value)
    {
        if (value.isNull() && (!m_block || !m_block->index()[slot]))
            return;
        mut(slot) = std::move(value);
    }

private:
    // The reference count, the slot count, then an index of a position (from 1; 0: not set) per
    // slot, then the values set, in the order first set.
    struct Block {
        std::atomic<uint32_t> refs;
        uint16_t slots;
        uint16_t count;
        uint16_t capacity;

        static size_t valuesOffset(size_t slots)
        {
            size_t end = sizeof(Block) + slots * sizeof(uint16_t);
            return (end + alignof(Foundation::Value) - 1) / alignof(Foundation::Value) *
                   alignof(Foundation::Value);
        }
        uint16_t* index() { return reinterpret_cast<uint16_t*>(this + 1); }
        Foundation::Value* values()
        {
            return std::launder(
                reinterpret_cast<Foundation::Value*>(reinterpret_cast<char*>(this) + valuesOffset(slots)));
        }

        static Block* make(size_t slots, size_t capacity)
        {
            capacity = std::max<size_t>(std::min<size_t>(capacity ? capacity : 8, slots), 1);
            void* memory = ::operator new(valuesOffset(slots) + capacity * sizeof(Foundation::Value));
            Block* block = new (memory) Block{{1}, uint16_t(slots), 0, uint16_t(capacity)};
            std::fill_n(block->index(), slots, uint16_t(0));
            return block;
        }
        Block* copy(size_t capacity)
        {
            Block* out = make(slots, std::max<size_t>(capacity, count));
            std::copy_n(index(), slots, out->index());
            std::uninitialized_copy_n(values(), count, out->values());
            out->count = count;
            return out;
        }
        static void release(Block* block)
        {
            if (!block || block->refs.fetch_sub(1, std::memory_order_acq_rel) != 1)
                return;
            std::destroy_n(block->values(), block->count);
            block->~Block();
            ::operator delete(block);
        }
    };

    static const Foundation::Value& null()
    {
        static const Foundation::Value s_null;
        return s_null;
    }

    Block* m_block = nullptr;
    size_t m_size = 0;
};

} // namespace CoreData
