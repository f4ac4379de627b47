// Internal to the Core Data stand-in: the values of an object's slots (attributes and to-one
// keys), packed into one block of bytes with their reference count. Only the slots that were ever
// given a value take room, and each takes only what its value needs: a tag, the integer in as few
// bytes as hold it, a string's bytes in place. A row of a large import thus costs one small block
// instead of a value object per slot and a heap block per string; a slot never set reads as null.
// Reading a slot makes its Value; the store binds strings and bytes straight from the block.
//
// A save into a parent that takes the changes in on the saving thread (the main context into the
// root) hands its rows' values over by sharing them, not copying them, so one unsaved row costs
// one block however many contexts of the chain hold it; a write copies the block first when
// another holder still shares it.
//
// Thread rules: every write to an object's values, and every read of another context's object,
// happens under that object's context's mutex (see ManagedObjectContext), so a block shared
// between contexts is never written in place.
#pragma once

#include "platform/foundation/Value.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace CoreData {

class SlotValues {
public:
    // What a slot holds, read without making a Value.
    struct Field {
        enum class Kind : uint8_t { Null, Bool, Integer, Real, Date, String, Data };
        Kind kind = Kind::Null;
        // The platform's type code of a number ('i', 'q', 'f', ...).
        char code = 0;
        // Booleans and integers (an unsigned integer's bits).
        int64_t integer = 0;
        // Reals, and dates as seconds since 1970.
        double real = 0;
        // Strings and bytes, inside the block.
        std::string_view bytes;
    };

    SlotValues() = default;
    // `count` slots, all null, with room for `capacity` bytes of values before the block grows
    // (by default what a row of an import usually sets).
    explicit SlotValues(size_t count, size_t capacity = DefaultCapacity);
    SlotValues(const SlotValues& other) : m_block(other.m_block), m_size(other.m_size)
    {
        if (m_block)
            m_block->refs.fetch_add(1, std::memory_order_relaxed);
    }
    SlotValues(SlotValues&& other) noexcept : m_block(other.m_block), m_size(other.m_size)
    {
        other.m_block = nullptr;
        other.m_size = 0;
    }
    SlotValues& operator=(SlotValues other) noexcept
    {
        std::swap(m_block, other.m_block);
        std::swap(m_size, other.m_size);
        return *this;
    }
    ~SlotValues() { release(m_block); }

    size_t size() const { return m_size; }
    // Null for a slot never set (or past the end, as for a fault not yet loaded).
    Foundation::Value operator[](size_t slot) const;
    bool isNull(size_t slot) const { return offset(slot) == 0; }
    Field field(size_t slot) const;
    // Whether the slot holds a value of the same type equal to this one.
    bool holds(size_t slot, const Foundation::Value& value) const;
    // Values of their own with the same contents, in a block just large enough.
    SlotValues copy() const;
    // Values no longer written often give back the room kept for writes (not when shared).
    void shrinkToFit();
    // Writes the value; a null leaves the slot taking no room. Raises for a kind of value no
    // attribute holds (arrays, dictionaries, objects, decimals).
    void set(size_t slot, const Foundation::Value& value);

    // The bytes a value takes in a block.
    static size_t encodedSize(const Foundation::Value& value);

    static constexpr size_t DefaultCapacity = 128;

private:
    // The reference count, the length of the index, the bytes used and the room, then the index:
    // a position (from 1; 0: not set) into the bytes that follow it per slot up to the last one
    // set (a copy leaves out the slots after it), in the fewest of 8, 16 or 32 bits that hold
    // every position of the block's room. A slot written anew with a value of another size moves
    // to the end; what it leaves behind is dropped when the block next grows or is copied.
    struct Block {
        std::atomic<uint32_t> refs;
        uint16_t slots;
        uint8_t width; // of a position: 1, 2 or 4 bytes
        uint32_t used;
        uint32_t capacity;

        size_t indexSize() const { return slots * size_t(width); }
        size_t position(size_t slot) const;
        void setPosition(size_t slot, size_t position);
        unsigned char* bytes() { return reinterpret_cast<unsigned char*>(this + 1) + indexSize(); }
        const unsigned char* bytes() const
        {
            return reinterpret_cast<const unsigned char*>(this + 1) + indexSize();
        }
    };

    static Block* make(size_t slots, size_t capacity);
    static void release(Block* block);
    // A block of its own holding the live values with room for `extra` more bytes, its index
    // long enough for `slots` slots and for the last one set (the slots after it need none).
    static Block* compacted(const Block& block, size_t extra, size_t slots);
    size_t offset(size_t slot) const
    {
        return m_block && slot < m_block->slots ? m_block->position(slot) : 0;
    }

    Block* m_block = nullptr;
    uint32_t m_size = 0;
};

} // namespace CoreData
